#pragma once

#include <QStringList>

class QDialog;
class QDialogButtonBox;
class QTableWidget;
class QWidget;

// Pieces the book dialogs share.
namespace quillmoss::shell {

// A read-only table of whole-row selection with the given column captions and row count.
QTableWidget *reportTable(QWidget *parent, const QString &objectName, const QStringList &headers, int rows);

// OK (with its caption, objectName "cmdOK") and "取消", wired to the dialog's accept and reject.
QDialogButtonBox *okCancelButtons(QDialog *dialog, const QString &okText);

} // namespace quillmoss::shell
