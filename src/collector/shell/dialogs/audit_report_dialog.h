#pragma once

#include "collector/book/chapter_audit.h"

#include <QDialog>
#include <functional>

class QLabel;
class QTableWidget;

namespace quillmoss::shell {

// "章节检查": the audit's findings in a table (number, file, finding). "重新采集所选" unchecks
// the URL list entries of the selected findings so that the next run fetches them again.
class AuditReportDialog final : public QDialog {
    Q_OBJECT
public:
    // refetch gets the addresses of the selected findings and says how many entries it unchecked.
    AuditReportDialog(const book::AuditReport &report, const QString &folder,
                      std::function<int(const QStringList &)> refetch, QWidget *parent = nullptr);

    QTableWidget *table() const { return m_table; }
    QLabel *resultLabel() const { return m_result; }
    // Runs the button's command on the selected rows.
    void refetchSelected();

private:
    book::AuditReport m_report;
    std::function<int(const QStringList &)> m_refetch;
    QTableWidget *m_table;
    QLabel *m_result;
};

} // namespace quillmoss::shell
