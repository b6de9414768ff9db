#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

namespace quillmoss::tasks {

struct UrlEntry {
    QString url;
    bool checked = false; // already collected
    QString failure;      // why the last try to collect it failed; "" when it did not
    QString title;        // the chapter's title (its link text in a table of contents); "" when unknown
    QString volume;       // the volume it belongs to; "" for none
    bool operator==(const UrlEntry &) const = default;
};

// The work queue of a run: ordered URLs with check marks and at most one current entry.
// The list box List1 shows it directly (display text and check state).
// Positions were 16-bit in the original list box; files and tasks rely on that bound.
class UrlList final : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int MaxEntries = 32767;
    // The failure reason of an entry ("" when none); views colour such rows.
    static constexpr int FailureRole = Qt::UserRole + 1;

    explicit UrlList(QObject *parent = nullptr);

    // The message shown when an addition stops at MaxEntries.
    static QString fullMessage();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    int count() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    QString url(int i) const;
    bool isChecked(int i) const;
    // Checking an entry clears its failure mark.
    void setChecked(int i, bool checked);
    QString failure(int i) const;
    // Marks the entry as failed with a reason ("" clears the mark); it stays unchecked.
    void setFailure(int i, const QString &reason);
    void setUrl(int i, const QString &url);
    QString title(int i) const;
    void setTitle(int i, const QString &title);
    QString volume(int i) const;
    void setVolume(int i, const QString &volume);
    const QList<UrlEntry> &entries() const { return m_entries; }
    void setEntries(const QList<UrlEntry> &entries);

    // -1 when no entry is current.
    int currentIndex() const { return m_current; }
    void setCurrentIndex(int i);
    bool hasCurrent() const { return m_current >= 0 && m_current < count(); }

    // Both refuse once the list is full: append then returns -1.
    int append(const QString &url, bool checked = false);
    void insert(int i, const QString &url, bool checked = false);
    // An entry with its title and volume; refused when the list is full.
    void insert(int i, const UrlEntry &entry);
    void removeAt(int i);
    void clear();

    // Bulk forms: one model notification for the whole batch, so a view redraws once.
    // They add as many as fit below MaxEntries and return how many were added.
    int appendMany(const QStringList &urls);
    int appendMany(const QList<UrlEntry> &entries);
    int room() const { return MaxEntries - count(); }

    void checkAll();
    void uncheckAll();
    void invertChecks();
    // Removes every checked entry; returns how many went.
    int removeChecked();
    // First entry containing text (letter case significant), -1 when none.
    int indexOfContaining(const QString &text) const;
    // Whether an entry begins with text, letter case ignored.
    bool hasEntryStartingWith(const QString &text) const;
    // "地址总数：N，当前地址：“url” 位列第：p+1 项"; empty outside the list.
    QString tooltipText(int i) const;
    // Every entry followed by CR LF.
    QString joinedText() const;

    // The size every row reports, so that a view with uniform rows gets its horizontal
    // scroll extent from the widest entry (see the view's SetListExtent). Invalid: none.
    QSize rowSizeHint() const { return m_rowSize; }
    void setRowSizeHint(const QSize &size);

    // Asks the view to fit its horizontal scroll extent to the widest entry.
    void fitExtent() { Q_EMIT extentFitRequested(); }

Q_SIGNALS:
    void currentChanged(int index);
    void extentFitRequested();

private:
    void setAllChecks(int mode); // 0 uncheck, 1 check, 2 invert

    QList<UrlEntry> m_entries;
    int m_current = -1;
    QSize m_rowSize;
};

} // namespace quillmoss::tasks
