#include "collector/tasks/url_list.h"

namespace quillmoss::tasks {

UrlList::UrlList(QObject *parent) : QAbstractListModel(parent) {}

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
    case Qt::ToolTipRole:
        return e.url;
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
        return Qt::ItemIsDropEnabled;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

QString UrlList::url(int i) const { return (i >= 0 && i < count()) ? m_entries[i].url : QString(); }

bool UrlList::isChecked(int i) const { return i >= 0 && i < count() && m_entries[i].checked; }

void UrlList::setChecked(int i, bool checked)
{
    if (i < 0 || i >= count() || m_entries[i].checked == checked) {
        return;
    }
    m_entries[i].checked = checked;
    const QModelIndex idx = index(i);
    Q_EMIT dataChanged(idx, idx, {Qt::CheckStateRole});
}

void UrlList::setUrl(int i, const QString &url)
{
    if (i < 0 || i >= count()) {
        return;
    }
    m_entries[i].url = url;
    const QModelIndex idx = index(i);
    Q_EMIT dataChanged(idx, idx, {Qt::DisplayRole});
}

void UrlList::setEntries(const QList<UrlEntry> &entries)
{
    beginResetModel();
    m_entries = entries;
    m_current = -1;
    endResetModel();
    Q_EMIT currentChanged(m_current);
}

void UrlList::setCurrentIndex(int i)
{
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
    insert(count(), url, checked);
    return count() - 1;
}

void UrlList::insert(int i, const QString &url, bool checked)
{
    i = qBound(0, i, count());
    beginInsertRows(QModelIndex(), i, i);
    m_entries.insert(i, UrlEntry{url, checked});
    endInsertRows();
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

} // namespace quillmoss::tasks
