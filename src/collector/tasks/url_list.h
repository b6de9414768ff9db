#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

namespace quillmoss::tasks {

struct UrlEntry {
    QString url;
    bool checked = false; // already collected
    bool operator==(const UrlEntry &) const = default;
};

// The work queue of a run: ordered URLs with check marks and at most one current entry.
// The list box List1 shows it directly (display text and check state).
class UrlList final : public QAbstractListModel {
    Q_OBJECT
public:
    explicit UrlList(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    int count() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    QString url(int i) const;
    bool isChecked(int i) const;
    void setChecked(int i, bool checked);
    void setUrl(int i, const QString &url);
    const QList<UrlEntry> &entries() const { return m_entries; }
    void setEntries(const QList<UrlEntry> &entries);

    // -1 when no entry is current.
    int currentIndex() const { return m_current; }
    void setCurrentIndex(int i);
    bool hasCurrent() const { return m_current >= 0 && m_current < count(); }

    int append(const QString &url, bool checked = false);
    void insert(int i, const QString &url, bool checked = false);
    void removeAt(int i);
    void clear();

    // Asks the view to fit its horizontal scroll extent to the widest entry.
    void fitExtent() { Q_EMIT extentFitRequested(); }

Q_SIGNALS:
    void currentChanged(int index);
    void extentFitRequested();

private:
    QList<UrlEntry> m_entries;
    int m_current = -1;
};

} // namespace quillmoss::tasks
