/*
 * A flat list model over m_entries, capped at MaxEntries, with at most one current row in
 * m_current. The current row is kept on the same entry across inserts and removals and announced
 * through currentChanged. Single-entry edits emit dataChanged for the roles they touch, and bulk
 * appends send one insert notification. Replacing the whole list resets the model and reports the
 * current row as -1 or at its new place. A check mark and a failure mark never stay together:
 * checking clears the failure, and failing unchecks. Views get a shared row size through
 * SizeHintRole and an extent fit through extentFitRequested.
 */
#include "collector/tasks/url_list.h"

namespace quillmoss::tasks {

UrlList::UrlList(QObject *parent) : QAbstractListModel(parent) {}

QString UrlList::fullMessage()
{
    return QStringLiteral("网址列表最多只能容纳%1个网址，列表已满，其余网址没有添加!   ").arg(MaxEntries);
}

// A valid parent means a row, and rows have no children.
int UrlList::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : count(); }

QVariant UrlList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count()) {
        return {};
    }
    const UrlEntry &e = m_entries[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return e.url;
    case Qt::ToolTipRole:
        // With a failure the tooltip starts with its reason, followed by the usual
        // count-and-position text.
        return e.failure.isEmpty() ? tooltipText(index.row())
                                   : QStringLiteral("采集失败：%1\n%2").arg(e.failure, tooltipText(index.row()));
    case FailureRole:
        return e.failure;
    case Qt::SizeHintRole:
        // An invalid size gives a null variant, so the view uses its own size.
        return m_rowSize.isValid() ? QVariant(m_rowSize) : QVariant();
    case Qt::CheckStateRole:
        return e.checked ? Qt::Checked : Qt::Unchecked;
    default:
        return {};
    }
}

bool UrlList::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= count()) {
        return false;
    }
    if (role == Qt::CheckStateRole) {
        // Only Qt::Checked checks; PartiallyChecked counts as unchecked.
        setChecked(index.row(), value.toInt() == Qt::Checked);
        return true;
    }
    if (role == Qt::EditRole) {
        setUrl(index.row(), value.toString());
        return true;
    }
    return false;
}

Qt::ItemFlags UrlList::flags(const QModelIndex &index) const
{
    if (!index.isValid()) {
        // The invalid index is the list itself, so drops are accepted on the view's empty area but
        // not on a row.
        return Qt::ItemIsDropEnabled;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

QString UrlList::url(int i) const { return (i >= 0 && i < count()) ? m_entries[i].url : QString(); }

bool UrlList::isChecked(int i) const { return i >= 0 && i < count() && m_entries[i].checked; }

void UrlList::setChecked(int i, bool checked)
{
    if (i < 0 || i >= count()) {
        return;
    }
    // The failure is cleared before the equality test, so it goes even when the check state does
    // not change.
    if (checked && !m_entries[i].failure.isEmpty()) {
        setFailure(i, QString());
    }
    if (m_entries[i].checked == checked) {
        return;
    }
    m_entries[i].checked = checked;
    const QModelIndex idx = index(i);
    Q_EMIT dataChanged(idx, idx, {Qt::CheckStateRole});
}

QString UrlList::failure(int i) const { return (i >= 0 && i < count()) ? m_entries[i].failure : QString(); }

QString UrlList::title(int i) const { return (i >= 0 && i < count()) ? m_entries[i].title : QString(); }

void UrlList::setTitle(int i, const QString &title)
{
    if (i >= 0 && i < count()) {
        m_entries[i].title = title;
    }
}

QString UrlList::volume(int i) const { return (i >= 0 && i < count()) ? m_entries[i].volume : QString(); }

void UrlList::setVolume(int i, const QString &volume)
{
    if (i >= 0 && i < count()) {
        m_entries[i].volume = volume;
    }
}

void UrlList::setFailure(int i, const QString &reason)
{
    if (i < 0 || i >= count() || m_entries[i].failure == reason) {
        return;
    }
    m_entries[i].failure = reason;
    // Failing unchecks the entry, and one dataChanged covers the failure and check roles together.
    if (!reason.isEmpty() && m_entries[i].checked) {
        m_entries[i].checked = false;
    }
    const QModelIndex idx = index(i);
    Q_EMIT dataChanged(idx, idx, {FailureRole, Qt::ToolTipRole, Qt::ForegroundRole, Qt::CheckStateRole});
}

void UrlList::setUrl(int i, const QString &url)
{
    if (i < 0 || i >= count()) {
        return;
    }
    // The URL is not checked or compared, so views are notified on every call.
    m_entries[i].url = url;
    const QModelIndex idx = index(i);
    Q_EMIT dataChanged(idx, idx, {Qt::DisplayRole});
}

void UrlList::setEntries(const QList<UrlEntry> &entries)
{
    beginResetModel();
    // Entries past MaxEntries are dropped with no notice.
    m_entries = entries.size() > MaxEntries ? entries.first(MaxEntries) : entries;
    m_current = -1;
    endResetModel();
    Q_EMIT currentChanged(m_current);
}

void UrlList::setCurrentIndex(int i)
{
    // An out-of-range index clears the current entry rather than being refused: 5 on a 3-entry
    // list gives -1.
    if (i < -1 || i >= count()) {
        i = -1;
    }
    if (i == m_current) {
        return;
    }
    m_current = i;
    Q_EMIT currentChanged(m_current);
}

int UrlList::append(const QString &url, bool checked)
{
    if (count() >= MaxEntries) {
        return -1;
    }
    // The new entry is the last one, so its index is count() - 1.
    insert(count(), url, checked);
    return count() - 1;
}

void UrlList::insert(int i, const QString &url, bool checked)
{
    insert(i, UrlEntry{url, checked, {}, {}, {}});
}

void UrlList::insert(int i, const UrlEntry &entry)
{
    if (count() >= MaxEntries) {
        return;
    }
    // The position is clamped, so -3 inserts first and a large index appends.
    i = qBound(0, i, count());
    beginInsertRows(QModelIndex(), i, i);
    m_entries.insert(i, entry);
    endInsertRows();
    // Rows at or after i moved down by one, so the current index follows its entry: current 2 with
    // an insert at 1 becomes 3.
    if (m_current >= i) {
        setCurrentIndex(m_current + 1);
    }
}

void UrlList::removeAt(int i)
{
    if (i < 0 || i >= count()) {
        return;
    }
    beginRemoveRows(QModelIndex(), i, i);
    m_entries.removeAt(i);
    endRemoveRows();
    // Removing the current entry leaves no current one; a later current entry shifts up by one.
    if (m_current == i) {
        m_current = -1;
        Q_EMIT currentChanged(m_current);
    } else if (m_current > i) {
        setCurrentIndex(m_current - 1);
    }
}

void UrlList::clear()
{
    setEntries({});
}

int UrlList::appendMany(const QStringList &urls)
{
    // With room() at 0 nothing is announced and 0 is returned.
    const int n = int(qMin<qsizetype>(urls.size(), room()));
    if (n <= 0) {
        return 0;
    }
    // The rows are announced before the append: count 10 and n 3 gives rows 10..12.
    beginInsertRows(QModelIndex(), count(), count() + n - 1);
    m_entries.reserve(count() + n);
    for (int i = 0; i < n; ++i) {
        m_entries.append(UrlEntry{urls[i], false, {}});
    }
    endInsertRows();
    return n;
}

int UrlList::appendMany(const QList<UrlEntry> &entries)
{
    const int n = int(qMin<qsizetype>(entries.size(), room()));
    if (n <= 0) {
        return 0;
    }
    beginInsertRows(QModelIndex(), count(), count() + n - 1);
    m_entries.append(entries.first(n));
    endInsertRows();
    return n;
}

void UrlList::setAllChecks(int mode)
{
    if (m_entries.isEmpty()) {
        return;
    }
    for (UrlEntry &e : m_entries) {
        // Mode 2 inverts each mark; mode 1 sets all and 0 clears all.
        e.checked = mode == 2 ? !e.checked : mode == 1;
    }
    // One dataChanged covers every row.
    Q_EMIT dataChanged(index(0), index(count() - 1), {Qt::CheckStateRole});
}

void UrlList::checkAll() { setAllChecks(1); }

void UrlList::uncheckAll() { setAllChecks(0); }

void UrlList::invertChecks() { setAllChecks(2); }

int UrlList::removeChecked()
{
    QList<UrlEntry> kept;
    kept.reserve(count());
    for (const UrlEntry &e : std::as_const(m_entries)) {
        if (!e.checked) {
            kept.append(e);
        }
    }
    const int removed = count() - int(kept.size());
    if (removed == 0) {
        return 0;
    }
    // The current entry keeps its place when it survives.
    int current = -1;
    // The new position is the number of unchecked entries before it: with [checked, unchecked,
    // checked, current unchecked] at 3 it becomes 1.
    if (hasCurrent() && !m_entries[m_current].checked) {
        current = 0;
        for (int i = 0; i < m_current; ++i) {
            current += m_entries[i].checked ? 0 : 1;
        }
    }
    // A reset rather than row removals, since the removed rows need not be next to each other.
    beginResetModel();
    m_entries = std::move(kept);
    m_current = current;
    endResetModel();
    Q_EMIT currentChanged(m_current);
    return removed;
}

int UrlList::indexOfContaining(const QString &text) const
{
    for (int i = 0; i < count(); ++i) {
        if (m_entries[i].url.contains(text, Qt::CaseSensitive)) {
            return i;
        }
    }
    return -1;
}

bool UrlList::hasEntryStartingWith(const QString &text) const
{
    for (const UrlEntry &e : m_entries) {
        if (e.url.startsWith(text, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

QString UrlList::tooltipText(int i) const
{
    if (i < 0 || i >= count()) {
        return {};
    }
    // One pass: a URL may itself hold "%3A" and the like.
    return QStringLiteral("地址总数：%1，当前地址：“%2” 位列第：%3 项")
        .arg(QString::number(count()), m_entries[i].url, QString::number(i + 1));
}

QString UrlList::joinedText() const
{
    QString out;
    qsizetype size = 0;
    for (const UrlEntry &e : m_entries) {
        // Two extra characters per entry for CR LF, so the buffer is reserved once.
        size += e.url.size() + 2;
    }
    out.reserve(size);
    for (const UrlEntry &e : m_entries) {
        out += e.url;
        out += QLatin1String("\r\n");
    }
    return out;
}

void UrlList::setRowSizeHint(const QSize &size)
{
    if (size == m_rowSize) {
        return;
    }
    m_rowSize = size;
    // With no rows there is no range to notify.
    if (!m_entries.isEmpty()) {
        Q_EMIT dataChanged(index(0), index(count() - 1), {Qt::SizeHintRole});
    }
}

} // namespace quillmoss::tasks
