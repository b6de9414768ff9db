/*
 * Shows a chapter audit's findings as a table, one row per finding, and sends the addresses of the
 * selected rows to a caller-given refetch function. The dialog keeps its own copy of the report,
 * because refetchSelected looks findings up by row index. The refetch button is enabled only while
 * at least one row is selected. The result label shows how many entries the callback unchecked.
 */
#include "collector/shell/dialogs/audit_report_dialog.h"

#include "collector/shell/dialogs/dialog_parts.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quillmoss::shell {

// The table is built with one row per finding; row r shows finding r, and refetchSelected relies
// on that.
AuditReportDialog::AuditReportDialog(const book::AuditReport &report, const QString &folder,
                                     std::function<int(const QStringList &)> refetch, QWidget *parent)
    : QDialog(parent), m_report(report), m_refetch(std::move(refetch)),
      m_table(reportTable(this, QStringLiteral("lstFindings"),
                          {QStringLiteral("章节号"), QStringLiteral("文件"), QStringLiteral("类别"), QStringLiteral("问题")},
                          int(report.findings.size()))),
      m_result(new QLabel(this))
{
    setObjectName(QStringLiteral("frmAudit"));
    setWindowTitle(QStringLiteral("章节检查"));
    resize(860, 480);
    auto *layout = new QVBoxLayout(this);
    // The intro line names the folder and the number of chapter files, and either says there is no
    // problem or gives the number of findings.
    auto *intro = new QLabel(QStringLiteral("“%1”：检查了%2个章节文件，%3。")
                                 .arg(folder)
                                 .arg(report.chapters)
                                 .arg(report.findings.isEmpty() ? QStringLiteral("没有发现问题")
                                                                : QStringLiteral("发现%1处问题").arg(report.findings.size())),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    // Several rows can be selected at once, so one click can refetch many findings.
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (int r = 0; r < report.findings.size(); ++r) {
        const book::AuditFinding &f = report.findings[r];
        m_table->setItem(r, 0, new QTableWidgetItem(f.number));
        m_table->setItem(r, 1, new QTableWidgetItem(f.files.join(QStringLiteral("、"))));
        m_table->setItem(r, 2, new QTableWidgetItem(book::findingKindName(f.kind)));
        auto *text = new QTableWidgetItem(f.finding);
        // The tooltip shows the full text when the stretched column cuts it off.
        text->setToolTip(f.finding);
        m_table->setItem(r, 3, text);
    }
    m_table->setColumnWidth(0, 110);
    m_table->setColumnWidth(1, 220);
    m_table->setColumnWidth(2, 100);
    m_table->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    layout->addWidget(m_table, 1);

    m_result->setObjectName(QStringLiteral("lblResult"));
    layout->addWidget(m_result);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("关闭"));
    auto *again = buttons->addButton(QStringLiteral("重新采集所选"), QDialogButtonBox::ActionRole);
    again->setObjectName(QStringLiteral("cmdRefetch"));
    // The button stays disabled until the selection handler below sees at least one selected row.
    again->setEnabled(false);
    connect(m_table, &QTableWidget::itemSelectionChanged, this,
            [this, again] { again->setEnabled(!m_table->selectionModel()->selectedRows().isEmpty()); });
    connect(again, &QPushButton::clicked, this, &AuditReportDialog::refetchSelected);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// All the selected findings' addresses go into one list, which may hold duplicates. For example,
// one row with two addresses and one row with none send two addresses and add a note about one
// finding. The count shown is whatever the callback returns, and it is 0 without a callback.
void AuditReportDialog::refetchSelected()
{
    QStringList addresses;
    int withoutAddress = 0;
    for (const QModelIndex &i : m_table->selectionModel()->selectedRows()) {
        const book::AuditFinding &f = m_report.findings[i.row()];
        if (f.addresses.isEmpty()) {
            ++withoutAddress;
        }
        addresses += f.addresses;
    }
    const int n = m_refetch ? m_refetch(addresses) : 0;
    QString text = QStringLiteral("已取消勾选网址列表中的%1个网址，下次用同一模式采集时将重新采集这些章节。").arg(n);
    if (withoutAddress > 0) {
        text += QStringLiteral("（%1处问题在采集记录中没有对应网址）").arg(withoutAddress);
    }
    m_result->setText(text);
}

} // namespace quillmoss::shell
