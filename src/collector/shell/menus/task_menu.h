#pragma once

#include "collector/shell/dialogs/shelf_dialog.h"
#include "collector/shell/dialogs/whole_book_dialog.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QWidget;

namespace quillmoss::tasks {
class TaskCommands;
}

namespace quillmoss::shell {

class MainMenus;

// The task items of the first menu "文件(&W)" (menuie_0, 1, 2, 9 with the separators 3 and 8)
// and the entries of the task submenu menuierw, kept in step with TaskCommands; "书架" (menuie_10) and
// "整本书" (menuie_11). The print
// items 4..7 between them are the text menu's.
class TaskMenu final : public QObject {
    Q_OBJECT
public:
    TaskMenu(tasks::TaskCommands *commands, QWidget *window, const MainMenus &menus);

    QMenu *menu() const { return m_menu; }
    QMenu *taskSubmenu() const { return m_submenu; }
    QAction *action(int item) const;
    QAction *printAnchor() const { return m_anchor; }

    // For the window's close event: false keeps the window open.
    bool closeRequest();

    // What "书架" works with; without it the item does nothing.
    void setShelf(ShelfDialog::Setup setup) { m_shelf = std::move(setup); }
    // Shows the bookshelf (one window, kept between showings).
    void openShelf();
    ShelfDialog *shelfDialog() const { return m_shelfDialog; }
    // What "整本书" works with; without it the item does nothing. address gives the page the
    // browser shows when the dialog opens.
    void setWholeBook(WholeBookDialog::Setup setup, std::function<QString()> address = {})
    {
        m_wholeBook = std::move(setup);
        m_shownAddress = std::move(address);
    }
    // Shows the whole-book dialog (one window, kept between showings).
    void openWholeBook();
    WholeBookDialog *wholeBookDialog() const { return m_wholeBookDialog; }

private:
    void rebuild();
    void addItem(int index);

    tasks::TaskCommands *m_commands;
    QWidget *m_window;
    QMenu *m_menu;
    QMenu *m_submenu;
    QList<QAction *> m_actions; // by item number
    QList<QAction *> m_entries; // the task submenu's entries, one per task
    QAction *m_anchor;
    std::optional<ShelfDialog::Setup> m_shelf;
    QPointer<ShelfDialog> m_shelfDialog;
    std::optional<WholeBookDialog::Setup> m_wholeBook;
    std::function<QString()> m_shownAddress;
    QPointer<WholeBookDialog> m_wholeBookDialog;
};

} // namespace quillmoss::shell
