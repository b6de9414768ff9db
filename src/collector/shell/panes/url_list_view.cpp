/*
 * Binds a list view to the UrlList model and its commands, and thins out repaints during a run.
 * UrlListBox folds changes that touch only check marks into one waiting row range, which a Pacer
 * later repaints with a single dataChanged. UrlListView keeps the view's current row and the
 * model's current entry in step in both directions, using m_syncing to stop the echo, and paces
 * the model-to-view direction the same way. It also sizes the shared row hint from the widest URL,
 * hands text drops to UrlCommands and pops up the URL menu.
 */
#include "collector/shell/panes/url_list_view.h"

#include "collector/tasks/url_commands.h"
#include "collector/tasks/url_list.h"

#include <QAbstractButton>
#include <QDropEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>

namespace quillmoss::shell {

namespace {

// Entries whose collection failed are drawn in red; their tooltip gives the reason.
class FailureDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Any non-empty FailureRole text marks the entry. Both the plain and the highlighted text
        // colours change, so the mark still reads on a selected row.
        if (!index.data(tasks::UrlList::FailureRole).toString().isEmpty()) {
            option->palette.setColor(QPalette::Text, QColor(0xc0, 0x00, 0x00));
            option->palette.setColor(QPalette::HighlightedText, QColor(0xff, 0xd0, 0xd0));
        }
    }
};

} // namespace

// The pacer runs showMarks when it fires; setPaced(false) flushes it so that marks still waiting
// show at once.
UrlListBox::UrlListBox(QWidget *parent) : QListView(parent), m_marks(250, [this] { showMarks(); }) {}

void UrlListBox::setPaced(bool paced)
{
    m_paced = paced;
    if (!paced) {
        m_marks.flush();
    }
}

void UrlListBox::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    // Only a change whose roles are exactly the check-state role, with valid indexes, is folded,
    // and only while paced. Anything else, including a change that mixes roles, is passed on at
    // once and counted if it touches check marks.
    if (!m_paced || roles != QList<int>{Qt::CheckStateRole} || !topLeft.isValid() || !bottomRight.isValid()) {
        if (roles.contains(Qt::CheckStateRole)) {
            ++m_markRepaints;
        }
        QListView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    // The waiting range grows to cover every folded change: rows 5..5 and then 2..3 give 2..5, so
    // the rows in between are repainted as well.
    m_first = m_first < 0 ? topLeft.row() : qMin(m_first, topLeft.row());
    m_last = qMax(m_last, bottomRight.row());
    m_marks.request();
}

void UrlListBox::showMarks()
{
    if (m_first < 0 || !model()) {
        return;
    }
    // Rows may have gone since the marks changed: repaint what is left of the range.
    const int rows = model()->rowCount(rootIndex());
    // Clamp to the present row count: a waiting range 8..12 with 10 rows left repaints 8..9, and
    // with no rows first becomes -1 and nothing is repainted. The range is cleared either way.
    const int first = qMin(m_first, rows - 1);
    const int last = qMin(m_last, rows - 1);
    m_first = m_last = -1;
    if (first >= 0) {
        ++m_markRepaints;
        QListView::dataChanged(model()->index(first, 0, rootIndex()), model()->index(last, 0, rootIndex()),
                               {Qt::CheckStateRole});
    }
}

// The list is the QObject parent, so this binder lives as long as the view. When the pacer fires
// it shows the model's current index at that moment, so only the latest current entry reaches the
// view.
UrlListView::UrlListView(QListView *list, tasks::UrlList *urls, tasks::UrlCommands *commands, QMenu *urlMenu)
    : QObject(list), m_list(list), m_viewport(list->viewport()), m_urls(urls), m_commands(commands), m_menu(urlMenu),
      m_currentPacer(250, [this] { showCurrent(m_urls->currentIndex()); })
{
    if (m_list->model() != m_urls) {
        m_list->setModel(m_urls);
    }
    // Rows share one size: the view lays out thousands of entries at once, and the shared
    // size hint carries the scroll extent.
    m_list->setUniformItemSizes(true);
    m_list->setItemDelegate(new FailureDelegate(m_list));
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setMouseTracking(true);
    m_list->setAcceptDrops(true);
    m_list->viewport()->setAcceptDrops(true);
    m_list->setDropIndicatorShown(false);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_viewport->installEventFilter(this);

    connect(m_list, &QListView::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (m_menu) {
            m_menu->popup(m_list->viewport()->mapToGlobal(pos));
        }
    });
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &i) {
        m_urls->setCurrentIndex(i.row());
        m_commands->entryClicked(i.row());
    });
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                // View to model. The model emits currentChanged while this runs, and m_syncing
                // stops that signal from driving the view back.
                if (!m_syncing) {
                    m_syncing = true;
                    m_urls->setCurrentIndex(current.isValid() ? current.row() : -1);
                    m_syncing = false;
                }
            });
    connect(m_urls, &tasks::UrlList::currentChanged, this, [this](int row) {
        if (m_syncing) {
            return;
        }
        // While paced, requests fold into the pacer; otherwise the view follows at once.
        if (m_paced) {
            m_currentPacer.request();
        } else {
            showCurrent(row);
        }
    });
    connect(m_urls, &tasks::UrlList::extentFitRequested, this, &UrlListView::SetListExtent);
}

void UrlListView::showCurrent(int row)
{
    // The guard keeps the selection model's currentChanged from writing the row back into the
    // model. An invalid index, such as row -1, clears the current row and skips scrolling.
    m_syncing = true;
    const QModelIndex i = m_urls->index(row);
    m_list->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
    if (i.isValid()) {
        m_list->scrollTo(i);
    }
    m_syncing = false;
}

void UrlListView::setPaced(bool paced)
{
    m_paced = paced;
    if (!paced) {
        m_currentPacer.flush();
    }
}

void UrlListView::bindImport(QAbstractButton *cmdaddurl, QLineEdit *text4)
{
    cmdaddurl->setToolTip(QStringLiteral("导入左侧输入的网址列表文件"));
    text4->setToolTip(QStringLiteral("网址列表文件"));
    connect(cmdaddurl, &QAbstractButton::clicked, this, [this, text4] { m_commands->importFile(text4->text()); });
}

int UrlListView::widestEntry() const
{
    // The cache has one slot for each UTF-16 unit and is refilled with -1 when the font changes.
    // An entry's estimate is the sum of its units' advances, which ignores kerning and shaping.
    // Only the 64 largest estimates are measured exactly, and the widest exact result is returned;
    // an empty list gives 0.
    const QFontMetrics fm(m_list->font());
    // Shaping every entry costs about 10 us each; summing cached character advances costs
    // almost nothing. The sum picks the few widest candidates, which are then measured exactly.
    if (m_advances.isEmpty() || m_advanceFont != m_list->font()) {
        m_advanceFont = m_list->font();
        m_advances.fill(-1, 0x10000);
    }
    const QList<tasks::UrlEntry> &entries = m_urls->entries();
    QList<std::pair<int, int>> approx; // (width, row)
    approx.reserve(entries.size());
    for (int row = 0; row < entries.size(); ++row) {
        int w = 0;
        for (const QChar c : entries[row].url) {
            int &a = m_advances[c.unicode()];
            if (a < 0) {
                a = fm.horizontalAdvance(c);
            }
            w += a;
        }
        approx.append({w, row});
    }
    const qsizetype candidates = qMin<qsizetype>(approx.size(), 64);
    // Sorts only the first candidates slots, largest estimate first.
    std::partial_sort(approx.begin(), approx.begin() + candidates, approx.end(),
                      [](const auto &a, const auto &b) { return a.first > b.first; });
    int widest = 0;
    for (qsizetype i = 0; i < candidates; ++i) {
        widest = qMax(widest, fm.horizontalAdvance(entries[approx[i].second].url));
    }
    return widest;
}

void UrlListView::SetListExtent()
{
    // An empty list clears the shared row size hint as well as the extent.
    if (m_urls->isEmpty()) {
        m_extent = 0;
        m_urls->setRowSizeHint(QSize());
        return;
    }
    // Example: a widest entry of 200 px gives (200 + 8) * 1.05 = 218.4, rounded to 218.
    m_extent = int(std::lround((widestEntry() + 8) * 1.05));
    // The check box sits before the text; the row must hold both.
    const QFontMetrics fm(m_list->font());
    const int indicator = m_list->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 6;
    const int height = qMax(fm.height(), m_list->style()->pixelMetric(QStyle::PM_IndicatorHeight)) + 2;
    m_urls->setRowSizeHint(QSize(m_extent + indicator, height));
}

Qt::DropAction UrlListView::dropData(const QMimeData *data, Qt::KeyboardModifiers modifiers)
{
    // The text goes to UrlCommands whatever the modifiers are. Ctrl only changes the action
    // reported back to the drag source.
    if (!data || !data->hasText()) {
        return Qt::IgnoreAction;
    }
    m_commands->dropText(data->text());
    return (modifiers & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction;
}

bool UrlListView::eventFilter(QObject *watched, QEvent *event)
{
    // Every drag event on the viewport is consumed here, so the view's own drag handling never
    // runs. A drop without text is eaten without being accepted.
    if (watched != m_viewport) {
        return false;
    }
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *e = static_cast<QDropEvent *>(event);
        if (!e->mimeData()->hasText()) {
            e->ignore();
            return true;
        }
        // The action shown during the drag matches what dropData will report on the drop.
        e->setDropAction((e->modifiers() & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction);
        e->accept();
        return true;
    }
    case QEvent::Drop: {
        auto *e = static_cast<QDropEvent *>(event);
        const Qt::DropAction action = dropData(e->mimeData(), e->modifiers());
        if (action != Qt::IgnoreAction) {
            e->setDropAction(action);
            e->accept();
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace quillmoss::shell
