#pragma once

#include "collector/book/repeated_lines.h"

#include <QDialog>
#include <QSet>

class QTableWidget;

namespace quillmoss::shell {

// "去除各章重复广告行": the lines found repeated across the chapters, with their counts and an
// example file; OK removes the ticked ones from every file.
class RepeatedLinesDialog final : public QDialog {
    Q_OBJECT
public:
    RepeatedLinesDialog(const book::RepeatedScan &scan, QWidget *parent = nullptr);

    QSet<QString> tickedLines() const;
    QTableWidget *table() const { return m_table; }

private:
    QTableWidget *m_table;
};

} // namespace quillmoss::shell
