#pragma once

#include "common/ui/pacer.h"

#include <QFont>
#include <QList>
#include <QListView>
#include <QObject>
#include <Qt>

class QAbstractButton;
class QLineEdit;
class QMenu;
class QMimeData;

namespace quillmoss::tasks {
class UrlCommands;
class UrlList;
} // namespace quillmoss::tasks

namespace quillmoss::shell {

// The list box List1. During a run every collected entry gets its check mark; the model
// changes at once, but the box repaints the marks at most a few times a second (all of
// them when pacing ends). Any other change of an entry shows at once.
class UrlListBox final : public QListView {
public:
    explicit UrlListBox(QWidget *parent = nullptr);

    void setPaced(bool paced);
    // How many check-mark changes the box has repainted (one for each folded batch).
    int markRepaints() const { return m_markRepaints; }

protected:
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;

private:
    void showMarks();

    bool m_paced = false;
    int m_first = -1; // rows whose marks wait to be repainted
    int m_last = -1;
    int m_markRepaints = 0;
    common::Pacer m_marks;
};

// Binds the list box List1 to the UrlList: click, right button (the URL menu), tooltips,
// text drops, the current entry both ways, and SetListExtent. Attach to an existing view.
class UrlListView final : public QObject {
    Q_OBJECT
public:
    UrlListView(QListView *list, tasks::UrlList *urls, tasks::UrlCommands *commands, QMenu *urlMenu);

    // The import button Cmdaddurl with its path box Text4.
    void bindImport(QAbstractButton *cmdaddurl, QLineEdit *text4);

    // Fits the horizontal scroll extent to the widest entry: (widest + 8) * 1.05 pixels in
    // the list's font; 0 for an empty list.
    void SetListExtent();
    int extent() const { return m_extent; }

    // During a run the list's current row follows the entry being collected at most a few
    // times a second (the model's current entry changes at once). Turning it off shows it.
    void setPaced(bool paced);

    // A drop on the list: text only; copy with Ctrl held, move otherwise.
    Qt::DropAction dropData(const QMimeData *data, Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int widestEntry() const;
    void showCurrent(int row);

    QListView *m_list;
    // Kept from the start: the filter still sees the viewport's last events while the list
    // is being destroyed, when the list can no longer be asked for it.
    QObject *m_viewport;
    tasks::UrlList *m_urls;
    tasks::UrlCommands *m_commands;
    QMenu *m_menu;
    int m_extent = 0;
    bool m_syncing = false;
    bool m_paced = false;
    common::Pacer m_currentPacer;
    mutable QFont m_advanceFont;
    mutable QList<int> m_advances; // advance of each UTF-16 unit in m_advanceFont, -1 unknown
};

} // namespace quillmoss::shell
