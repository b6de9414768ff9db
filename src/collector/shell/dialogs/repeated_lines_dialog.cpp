/*
 * Shows a RepeatedScan as a checkable table and returns the lines that are left ticked. The
 * constructor writes one row per candidate: the line text with a check box preset from its ticked
 * flag, the file and occurrence counts, and an example file. It adds a note naming the files that
 * could not be read. tickedLines() reads column 0 only.
 */
#include "collector/shell/dialogs/repeated_lines_dialog.h"

#include "collector/shell/dialogs/dialog_parts.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quillmoss::shell {

RepeatedLinesDialog::RepeatedLinesDialog(const book::RepeatedScan &scan, QWidget *parent)
    : QDialog(parent),
      m_table(reportTable(this, QStringLiteral("lstLines"),
                          {QStringLiteral("重复行"), QStringLiteral("文件数"), QStringLiteral("出现次数"),
                           QStringLiteral("示例文件")},
                          int(scan.candidates.size())))
{
    setObjectName(QStringLiteral("frmRepeatedLines"));
    setWindowTitle(QStringLiteral("去除各章重复广告行"));
    resize(820, 460);
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(QStringLiteral("在%1个文件中找到%2行可能是广告的重复行。勾选的行将从所有文件中删除"
                                            "（可用“撤销上次清理”恢复）：")
                                 .arg(scan.files)
                                 .arg(scan.candidates.size()),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    for (int r = 0; r < scan.candidates.size(); ++r) {
        const book::RepeatedLine &c = scan.candidates[r];
        auto *line = new QTableWidgetItem(c.text);
        line->setFlags(line->flags() | Qt::ItemIsUserCheckable);
        line->setCheckState(c.ticked ? Qt::Checked : Qt::Unchecked);
        line->setToolTip(c.text);
        m_table->setItem(r, 0, line);
        // Storing the count under DisplayRole as an int keeps the cell a number, not text.
        auto number = [](int n) {
            auto *item = new QTableWidgetItem;
            item->setData(Qt::DisplayRole, n);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            return item;
        };
        m_table->setItem(r, 1, number(c.files));
        m_table->setItem(r, 2, number(c.occurrences));
        m_table->setItem(r, 3, new QTableWidgetItem(c.exampleFile));
    }
    // The line column takes the spare width, the count columns fit their contents, and the example
    // column stays at 160 pixels.
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->resizeColumnToContents(1);
    m_table->resizeColumnToContents(2);
    m_table->setColumnWidth(3, 160);
    layout->addWidget(m_table, 1);

    // At most the first ten names are listed, joined with "、", with "……" added when there are
    // more. With 12 files the note shows ten names and "……", while its count still says 12.
    if (!scan.unreadable.isEmpty()) {
        auto *note = new QLabel(QStringLiteral("以下%1个文件不是GB18030或UTF-8文本，不会改动：%2")
                                    .arg(scan.unreadable.size())
                                    .arg(scan.unreadable.mid(0, 10).join(QStringLiteral("、")) +
                                         (scan.unreadable.size() > 10 ? QStringLiteral("……") : QString())),
                                this);
        note->setObjectName(QStringLiteral("lblUnreadable"));
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    layout->addWidget(okCancelButtons(this, QStringLiteral("删除勾选的行")));
}

// Collects the text of checked rows into a set, so two rows with the same text count once. A row
// with no item in column 0 is skipped.
QSet<QString> RepeatedLinesDialog::tickedLines() const
{
    QSet<QString> out;
    for (int r = 0; r < m_table->rowCount(); ++r) {
        const QTableWidgetItem *item = m_table->item(r, 0);
        if (item && item->checkState() == Qt::Checked) {
            out.insert(item->text());
        }
    }
    return out;
}

} // namespace quillmoss::shell
