/*
 * Two builders shared by the book dialogs: a read-only report table and an OK/取消 button box. Each
 * builder gives its widget a parent, so Qt deletes it with that widget or dialog. The caller still
 * places the returned widget in its own layout.
 */
#include "collector/shell/dialogs/dialog_parts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

namespace quillmoss::shell {

QTableWidget *reportTable(QWidget *parent, const QString &objectName, const QStringList &headers, int rows)
{
    auto *table = new QTableWidget(parent);
    table->setObjectName(objectName);
    table->setColumnCount(int(headers.size()));
    table->setHorizontalHeaderLabels(headers);
    table->setRowCount(rows);
    // Row numbers are hidden and editing is off. Cells can still carry check boxes that the caller
    // makes user-checkable, as the repeated-lines dialog does.
    table->verticalHeader()->setVisible(false);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return table;
}

QDialogButtonBox *okCancelButtons(QDialog *dialog, const QString &okText)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(okText);
    // The fixed name lets code find the OK button whatever its caption.
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace quillmoss::shell
