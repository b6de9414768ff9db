/*
 * Lists the saved tasks as a bookshelf and drives a shelf::ShelfUpdate to check or update them.
 * reload() rebuilds one row per task name. showBook() fills a row from the book's state file, its
 * URL list and the task lock. The update's signals advance the progress bar, record per-book run
 * notes in m_runState and refresh the affected row. A run starts only when none is running and
 * some books are chosen. Stopping or closing asks the run to end after the current chapter, and
 * closing waits for the finished signal. Books with new chapters are kept on top.
 */
#include "collector/shell/dialogs/shelf_dialog.h"

#include "collector/tasks/task_file.h"
#include "collector/tasks/task_lock.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

namespace quillmoss::shell {

namespace {

// This role holds the value a column sorts by, while the cell text shows what the user sees.
constexpr int kSortRole = Qt::UserRole + 1;

// Numbers and times sort by value, not by their text.
class BookItem final : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // When both rows carry a sort value in the sort column, they compare as integers. Otherwise
    // they fall back to locale-aware text comparison, as for the name and state columns. An item
    // not in a tree uses column 0.
    bool operator<(const QTreeWidgetItem &other) const override
    {
        const int col = treeWidget() ? treeWidget()->sortColumn() : 0;
        const QVariant a = data(col, kSortRole);
        const QVariant b = other.data(col, kSortRole);
        if (a.isValid() && b.isValid()) {
            return a.toLongLong() < b.toLongLong();
        }
        return text(col).localeAwareCompare(other.text(col)) < 0;
    }
};

// The text and the sort value can differ. A never-checked book gets -1 with empty text, so it
// sorts below a found count of 0.
void setNumber(QTreeWidgetItem *item, int col, qint64 value, const QString &text)
{
    item->setText(col, text);
    item->setData(col, kSortRole, value);
    item->setTextAlignment(col, Qt::AlignRight | Qt::AlignVCenter);
}

// An invalid time shows as empty and sorts as -1, before every valid time in ascending order.
void setTime(QTreeWidgetItem *item, int col, const QDateTime &t)
{
    item->setText(col, t.isValid() ? t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString());
    item->setData(col, kSortRole, t.isValid() ? t.toMSecsSinceEpoch() : qint64(-1));
}

} // namespace

ShelfDialog::ShelfDialog(Setup setup, QWidget *parent) : QDialog(parent), m_setup(std::move(setup))
{
    setObjectName(QStringLiteral("frmShelf"));
    setWindowTitle(QStringLiteral("书架"));
    resize(760, 420);

    m_table = new QTreeWidget(this);
    m_table->setObjectName(QStringLiteral("lstBooks"));
    m_table->setColumnCount(ColumnCount);
    m_table->setHeaderLabels({QStringLiteral("书名"), QStringLiteral("已采集"), QStringLiteral("目录章节"),
                              QStringLiteral("新章节"), QStringLiteral("上次检查"), QStringLiteral("上次更新"),
                              QStringLiteral("状态")});
    m_table->setRootIsDecorated(false);
    m_table->setUniformRowHeights(true);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setSortingEnabled(true);
    m_table->header()->setStretchLastSection(true);
    // Double-clicking passes the row's book name to openTask; without that callback, nothing
    // happens.
    connect(m_table, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        if (item && m_setup.openTask) {
            m_setup.openTask(item->text(ColName));
        }
    });

    m_bookLine = new QLabel(this);
    m_bookLine->setObjectName(QStringLiteral("lblBook"));
    m_wholeLine = new QLabel(this);
    m_wholeLine->setObjectName(QStringLiteral("lblWhole"));
    m_wholeBar = new QProgressBar(this);
    m_wholeBar->setObjectName(QStringLiteral("barWhole"));
    // The bar holds a placeholder range until a run sets the real book count.
    m_wholeBar->setRange(0, 1);
    m_wholeBar->setValue(0);

    m_check = new QPushButton(QStringLiteral("检查更新"), this);
    m_check->setObjectName(QStringLiteral("cmdCheck"));
    m_check->setToolTip(QStringLiteral("读取所选的书（未选时全部）的目录，统计新章节，不采集章节"));
    m_updateAll = new QPushButton(QStringLiteral("全部更新"), this);
    m_updateAll->setObjectName(QStringLiteral("cmdUpdateAll"));
    m_updateSelected = new QPushButton(QStringLiteral("更新所选"), this);
    m_updateSelected->setObjectName(QStringLiteral("cmdUpdateSelected"));
    m_stop = new QPushButton(QStringLiteral("停止"), this);
    m_stop->setObjectName(QStringLiteral("cmdStop"));
    m_stop->setToolTip(QStringLiteral("当前章节完成后停止"));
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    // Check covers the selected books when there are any, otherwise all books. "全部更新" ignores the
    // selection.
    connect(m_check, &QPushButton::clicked, this, [this] { checkBooks(!m_table->selectedItems().isEmpty()); });
    connect(m_updateAll, &QPushButton::clicked, this, [this] { updateBooks(false); });
    connect(m_updateSelected, &QPushButton::clicked, this, [this] { updateBooks(true); });
    connect(m_stop, &QPushButton::clicked, this, &ShelfDialog::stop);
    connect(close, &QPushButton::clicked, this, &ShelfDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_check);
    buttons->addWidget(m_updateAll);
    buttons->addWidget(m_updateSelected);
    buttons->addWidget(m_stop);
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_bookLine);
    layout->addWidget(m_wholeLine);
    layout->addWidget(m_wholeBar);
    layout->addLayout(buttons);

    // The http, pacer and clock pointers from setup are dereferenced here, so they must be
    // non-null. The update object is parented to the dialog.
    m_update = new shelf::ShelfUpdate(m_setup.taskFolder, *m_setup.http, *m_setup.pacer, *m_setup.clock,
                                      m_setup.runners, this);
    connect(m_update, &shelf::ShelfUpdate::bookChecked, this, [this](const shelf::BookCheck &check) {
        // Each checked book advances the bar by one, and the label reads done/total straight from
        // the bar.
        m_wholeBar->setValue(m_wholeBar->value() + 1);
        m_wholeLine->setText(QStringLiteral("检查更新：%1/%2 本").arg(m_wholeBar->value()).arg(m_wholeBar->maximum()));
        if (QTreeWidgetItem *item = itemOf(check.name)) {
            showBook(item, check.name);
        }
    });
    // Re-sorts so books that just gained news rise to the top. When total is positive, it resets
    // the bar to 0..total, and bookStarted then sets the bar by book index.
    connect(m_update, &shelf::ShelfUpdate::checkFinished, this, [this](int total) {
        sortNewsFirst();
        if (total > 0) {
            m_wholeBar->setRange(0, total);
            m_wholeBar->setValue(0);
        }
    });
    // The bar takes the zero-based index while the label shows it one-based. Marking the book
    // "更新中" in m_runState makes showBook prefer that text over the saved status.
    connect(m_update, &shelf::ShelfUpdate::bookStarted, this, [this](const QString &name, int index, int total) {
        m_wholeBar->setValue(index);
        m_wholeLine->setText(QStringLiteral("全部更新：第 %1/%2 本《%3》").arg(index + 1).arg(total).arg(name));
        m_bookLine->setText(QStringLiteral("《%1》开始更新").arg(name));
        m_runState.insert(name, QStringLiteral("更新中"));
        if (QTreeWidgetItem *item = itemOf(name)) {
            showBook(item, name);
        }
    });
    connect(m_update, &shelf::ShelfUpdate::bookProgress, this,
            [this](const QString &name, const QString &line, bool) {
                m_bookLine->setText(QStringLiteral("《%1》%2").arg(name, line));
            });
    connect(m_update, &shelf::ShelfUpdate::bookUpdated, this,
            [this](const QString &name, const shelf::BookRunResult &result) {
                using Outcome = shelf::BookRunResult::Outcome;
                m_wholeBar->setValue(m_wholeBar->value() + 1);
                // A book that was not run or was stopped keeps a note. A finished book loses its
                // entry, so its row falls back to the saved status.
                if (result.outcome == Outcome::NotRun) {
                    m_runState.insert(name, QStringLiteral("没有更新：") + result.error);
                } else if (result.outcome == Outcome::Stopped) {
                    m_runState.insert(name, QStringLiteral("已停止"));
                } else {
                    m_runState.remove(name);
                }
                if (QTreeWidgetItem *item = itemOf(name)) {
                    showBook(item, name);
                }
            });
    // Re-enables the buttons, fills the bar, and writes a summary. The wording depends on
    // m_updating (update or check), and "（已停止）" is added when the run was stopped. runFinished
    // goes out last; reject() may be waiting on it.
    connect(m_update, &shelf::ShelfUpdate::finished, this, [this](const shelf::ShelfSummary &s) {
        setRunning(false);
        m_wholeBar->setValue(m_wholeBar->maximum());
        QString line = m_updating ? QStringLiteral("%1结束：更新了 %2 本书，%3 本有失败，%4 本目录读取失败")
                                        .arg(m_selectedOnly ? QStringLiteral("更新所选") : QStringLiteral("全部更新"))
                                        .arg(s.updated)
                                        .arg(s.failed)
                                        .arg(s.unreadable)
                                  : QStringLiteral("检查了 %1 本书，%2 本有新章节，%3 本目录读取失败")
                                        .arg(s.books)
                                        .arg(s.withNews)
                                        .arg(s.unreadable);
        if (s.stopped) {
            line += QStringLiteral("（已停止）");
        }
        m_wholeLine->setText(line);
        Q_EMIT runFinished(s);
    });

    setRunning(false);
    reload();
}

// A run still going when the dialog is destroyed is asked to stop with requestStop(true), unlike
// stop(), which passes false.
ShelfDialog::~ShelfDialog()
{
    if (m_update->isRunning()) {
        m_update->requestStop(true);
    }
}

bool ShelfDialog::isRunning() const { return m_update->isRunning(); }

QString ShelfDialog::bookLine() const { return m_bookLine->text(); }

QString ShelfDialog::wholeLine() const { return m_wholeLine->text(); }

// Sorting is off while rows are added, so inserts do not reorder mid-fill. The hint shows only on
// an empty shelf and is cleared only while it is still the shown text, leaving other progress
// lines alone. setRunning() refreshes the buttons, since the book count may have changed.
void ShelfDialog::reload()
{
    const QStringList names = tasks::TaskFile(m_setup.taskFolder).names();
    m_table->setSortingEnabled(false);
    m_table->clear();
    for (const QString &name : names) {
        auto *item = new BookItem(m_table);
        showBook(item, name);
    }
    m_table->setSortingEnabled(true);
    sortNewsFirst();
    const QString hint = QStringLiteral("书架上还没有书：用“文件 → 整本书...”输入目录页网址采集一本书，"
                                        "或用“文件 → 保存任务”保存当前任务，书就会出现在这里");
    if (names.isEmpty()) {
        m_bookLine->setText(hint);
    } else if (m_bookLine->text() == hint) {
        m_bookLine->clear();
    }
    setRunning(isRunning());
}

// A linear search by name in the name column, returning the first match. It returns nullptr when
// the row is gone, for example after reload() during a run.
QTreeWidgetItem *ShelfDialog::itemOf(const QString &name) const
{
    for (int i = 0; i < m_table->topLevelItemCount(); ++i) {
        if (m_table->topLevelItem(i)->text(ColName) == name) {
            return m_table->topLevelItem(i);
        }
    }
    return nullptr;
}

void ShelfDialog::showBook(QTreeWidgetItem *item, const QString &name)
{
    const tasks::TaskFile file(m_setup.taskFolder);
    const shelf::BookState state = shelf::loadBookState(shelf::stateFilePath(file, name));
    int checked = 0;
    // A task whose URL list cannot be read counts as having no checked entries.
    for (const tasks::UrlEntry &e : file.readUrls(name).value_or(QList<tasks::UrlEntry>())) {
        checked += e.checked ? 1 : 0;
    }
    // Saved placeholders are not chapters yet.
    const int collected = qMax(0, checked - state.placeholders);
    const bool checkedOnce = state.lastCheck.isValid();

    // Sorting is paused while cells change so the row does not move mid-edit, then restored to
    // whatever it was; reload() has it off.
    const bool sorting = m_table->isSortingEnabled();
    m_table->setSortingEnabled(false);
    item->setText(ColName, name);
    setNumber(item, ColCollected, collected, QString::number(collected));
    // Before the first check, the found column is blank and sorts as -1. The new column shows its
    // count once checked, or whenever it is positive.
    setNumber(item, ColFound, checkedOnce ? state.found : -1, checkedOnce ? QString::number(state.found) : QString());
    setNumber(item, ColNew, state.newCount, checkedOnce || state.newCount > 0 ? QString::number(state.newCount) : QString());
    setTime(item, ColLastCheck, state.lastCheck);
    setTime(item, ColLastUpdate, state.lastUpdate);

    QString text;
    // The status text follows an order. A lock held by another process wins, then this dialog's
    // run note, then the saved status with its error when it failed. Notes on vanished and
    // placeholder chapters are appended to any of these.
    if (tasks::TaskLock::heldByOther(file, name)) {
        text = QStringLiteral("使用中（命令行采集）");
    } else if (m_runState.contains(name)) {
        text = m_runState.value(name);
    } else {
        text = shelf::statusText(state.status);
        if (state.status == shelf::BookStatus::Failed && !state.error.isEmpty()) {
            text += QStringLiteral("：") + state.error;
        }
    }
    QStringList notes;
    if (state.vanished > 0) {
        notes.append(QStringLiteral("目录中消失 %1 章（已保留）").arg(state.vanished));
    }
    if (state.placeholders > 0) {
        notes.append(QStringLiteral("占位章节 %1 章待重新采集").arg(state.placeholders));
    }
    if (!notes.isEmpty()) {
        text += QStringLiteral("；") + notes.join(QStringLiteral("；"));
    }
    item->setText(ColState, text);
    item->setToolTip(ColState, text);
    QFont font = item->font(ColName);
    // The whole row turns bold while the book has new chapters.
    font.setBold(state.newCount > 0);
    for (int c = 0; c < ColumnCount; ++c) {
        item->setFont(c, font);
    }
    m_table->setSortingEnabled(sorting);
}

void ShelfDialog::sortNewsFirst()
{
    // Books with news first; among them, and among the rest, by name.
    m_table->sortItems(ColName, Qt::AscendingOrder);
    // After the name sort, all rows are taken out and stable-sorted by whether they have news, so
    // name order survives within each group. B (2 new), A (0) and C (1) sort by name to A, B, C,
    // then to B, C, A.
    QList<QTreeWidgetItem *> items;
    while (m_table->topLevelItemCount() > 0) {
        items.append(m_table->takeTopLevelItem(0));
    }
    std::stable_sort(items.begin(), items.end(), [](QTreeWidgetItem *a, QTreeWidgetItem *b) {
        return (a->data(ColNew, kSortRole).toInt() > 0) > (b->data(ColNew, kSortRole).toInt() > 0);
    });
    const bool sorting = m_table->isSortingEnabled();
    m_table->setSortingEnabled(false);
    m_table->addTopLevelItems(items);
    // The arrow is hidden because the order follows no single column.
    m_table->header()->setSortIndicatorShown(false);
    m_table->setSortingEnabled(sorting);
}

// Returns names in the current display order; with selectedOnly, only the selected rows.
QStringList ShelfDialog::chosen(bool selectedOnly) const
{
    QStringList names;
    for (int i = 0; i < m_table->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_table->topLevelItem(i);
        if (!selectedOnly || item->isSelected()) {
            names.append(item->text(ColName));
        }
    }
    return names;
}

void ShelfDialog::checkBooks(bool selectedOnly)
{
    const QStringList names = chosen(selectedOnly);
    if (isRunning() || names.isEmpty()) {
        return;
    }
    // Clearing old run notes lets rows show their saved state. m_updating = false picks the check
    // wording for the final summary.
    m_runState.clear();
    m_updating = false;
    m_wholeBar->setRange(0, int(names.size()));
    m_wholeBar->setValue(0);
    m_bookLine->clear();
    m_wholeLine->setText(QStringLiteral("检查更新：0/%1 本").arg(names.size()));
    setRunning(true);
    m_update->check(names);
}

void ShelfDialog::updateBooks(bool selectedOnly)
{
    const QStringList names = chosen(selectedOnly);
    if (isRunning() || names.isEmpty()) {
        return;
    }
    // windowBusy is optional; when it is unset, the update goes ahead.
    if (m_setup.windowBusy && m_setup.windowBusy()) {
        // The window's run may be on one of these books and write its list.
        m_wholeLine->setText(QStringLiteral("窗口正在采集，请等它结束后再更新书架"));
        return;
    }
    m_runState.clear();
    m_updating = true;
    // Remembered for the summary, which names "更新所选" or "全部更新".
    m_selectedOnly = selectedOnly;
    m_wholeBar->setRange(0, int(names.size()));
    m_wholeBar->setValue(0);
    m_bookLine->clear();
    m_wholeLine->setText(QStringLiteral("检查更新：0/%1 本").arg(names.size()));
    setRunning(true);
    m_update->update(names);
}

void ShelfDialog::stop()
{
    if (isRunning()) {
        m_wholeLine->setText(QStringLiteral("当前章节完成后停止……"));
        m_update->requestStop(false);
    }
}

void ShelfDialog::reject()
{
    // Closing stops the run after the chapter under way; the dialog goes when it has.
    if (isRunning()) {
        stop();
        // The single-shot link calls QDialog::reject once runFinished arrives, then drops itself.
        connect(this, &ShelfDialog::runFinished, this, &QDialog::reject, Qt::SingleShotConnection);
        return;
    }
    QDialog::reject();
}

void ShelfDialog::setRunning(bool running)
{
    // An empty shelf has nothing to check or update.
    const bool books = m_table->topLevelItemCount() > 0;
    // Stop is enabled only during a run. The other three are enabled only when idle and the shelf
    // has rows.
    m_check->setEnabled(!running && books);
    m_updateAll->setEnabled(!running && books);
    m_updateSelected->setEnabled(!running && books);
    m_stop->setEnabled(running);
}

} // namespace quillmoss::shell
