#pragma once

#include <QList>
#include <QObject>

class QAction;
class QMenu;
class QWidget;

namespace quillmoss::tasks {
class TaskCommands;
}

namespace quillmoss::shell {

// The task items of the first menu "文件(&W)" (menuie_0, 1, 2, 9 with the separators 3 and 8)
// and the task submenu menuierw, kept in step with TaskCommands. Other owners add their
// items (the print items 4..7) before printAnchor().
class TaskMenu final : public QObject {
    Q_OBJECT
public:
    // Fills menu when given (the window's own "文件(&W)"): items it already holds (found by
    // name, the submenu menuierw included) are taken over, missing ones added. Else makes one.
    TaskMenu(tasks::TaskCommands *commands, QWidget *window, QMenu *menu = nullptr);

    QMenu *menu() const { return m_menu; }
    QMenu *taskSubmenu() const { return m_submenu; }
    QAction *action(int item) const;
    QAction *printAnchor() const { return m_anchor; }

    // For the window's close event: false keeps the window open.
    bool closeRequest();

private:
    QAction *adopt(const QString &name) const;
    void rebuild();
    void addItem(int index);

    tasks::TaskCommands *m_commands;
    QWidget *m_window;
    QMenu *m_menu;
    QMenu *m_submenu;
    QList<QAction *> m_actions; // by item number; nullptr where other owners' items go
    QAction *m_anchor;
};

} // namespace quillmoss::shell
