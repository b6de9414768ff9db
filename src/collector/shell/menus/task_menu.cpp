/*
 * Wires the task items of the first menu to TaskCommands and keeps the task submenu's entries in
 * step with the command object's item list. The constructor connects the fixed items, subscribes
 * to itemsReset and itemAdded, and then calls rebuild once so the submenu matches the list from
 * the start. The shelf and whole-book items each open one dialog. That dialog is created on first
 * use from the Setup given earlier through setShelf or setWholeBook. It is held through a QPointer
 * so that later triggers show the same window again.
 */
#include "collector/shell/menus/task_menu.h"

#include "collector/shell/menus/main_menus.h"
#include "collector/tasks/task_commands.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace quillmoss::shell {

// m_anchor is task menu item 8, handed out as printAnchor(); value() yields null rather than
// failing when the menu has fewer than nine items.
TaskMenu::TaskMenu(tasks::TaskCommands *commands, QWidget *window, const MainMenus &menus)
    : QObject(window), m_commands(commands), m_window(window), m_menu(menus.menu(Menu::Task)),
      m_submenu(menus.menu(Menu::TaskList)), m_actions(menus.items(Menu::Task)), m_anchor(m_actions.value(8))
{
    connect(menus.action(Item::TaskNew), &QAction::triggered, m_commands, &tasks::TaskCommands::newTask);
    connect(menus.action(Item::TaskSave), &QAction::triggered, m_commands, [this] { m_commands->saveTask(); });
    connect(menus.action(Item::TaskShelf), &QAction::triggered, this, &TaskMenu::openShelf);
    connect(menus.action(Item::TaskWholeBook), &QAction::triggered, this, &TaskMenu::openWholeBook);
    // Exit only asks the window to close; whether it really closes is decided in the close event
    // through closeRequest().
    connect(menus.action(Item::Exit), &QAction::triggered, m_window, &QWidget::close);

    connect(m_commands, &tasks::TaskCommands::itemsReset, this, &TaskMenu::rebuild);
    connect(m_commands, &tasks::TaskCommands::itemAdded, this, &TaskMenu::addItem);
    // The first rebuild fills the submenu from the items TaskCommands already holds, since no
    // itemsReset has arrived yet.
    rebuild();
}

QAction *TaskMenu::action(int item) const { return m_actions.value(item); }

void TaskMenu::rebuild()
{
    // Entries are reused rather than deleted: the menu may be open.
    const int n = int(m_commands->itemNames().size());
    // Surplus entries are hidden, not removed. For example, with five entries and three names,
    // entries 3 and 4 are hidden and 0 to 2 are refreshed below.
    for (int i = n; i < m_entries.size(); ++i) {
        m_entries[i]->setVisible(false);
    }
    for (int i = 0; i < n; ++i) {
        addItem(i);
    }
}

void TaskMenu::addItem(int index)
{
    // This grows the list up to index. With four entries and index 6, it creates entries 4, 5 and
    // 6, and only then updates entry 6.
    while (m_entries.size() <= index) {
        QAction *a = m_submenu->addAction(QString());
        a->setObjectName(QStringLiteral("menuierw_%1").arg(m_entries.size()));
        a->setStatusTip(QStringLiteral("打开项目列表中指定项目"));
        const int i = int(m_entries.size());
        // Each entry captures its own position, so entry i always opens item i, whatever its text
        // later becomes.
        connect(a, &QAction::triggered, this, [this, i] { m_commands->openItem(i); });
        m_entries.append(a);
    }
    QAction *a = m_entries[index];
    // The visible text comes from caption(index), while rebuild takes its count from itemNames().
    a->setText(m_commands->caption(index));
    a->setVisible(true);
}

bool TaskMenu::closeRequest() { return m_commands->closeRequest(); }

void TaskMenu::openShelf()
{
    if (!m_shelf) {
        return;
    }
    if (!m_shelfDialog) {
        // The stored setup is copied, so m_shelf stays available to build the dialog again if the
        // QPointer has been cleared.
        ShelfDialog::Setup setup = *m_shelf;
        // A double-click opens the book's task as the task menu does.
        setup.openTask = [this](const QString &name) { m_commands->openTask(name); };
        m_shelfDialog = new ShelfDialog(std::move(setup), m_window);
    } else if (!m_shelfDialog->isRunning()) {
        m_shelfDialog->reload();
    }
    m_shelfDialog->show();
    m_shelfDialog->raise();
    m_shelfDialog->activateWindow();
}

void TaskMenu::openWholeBook()
{
    if (!m_wholeBook) {
        return;
    }
    if (!m_wholeBookDialog) {
        WholeBookDialog::Setup setup = *m_wholeBook;
        // The shown address is used only when it starts with "http"; otherwise the setup's own
        // address stays. This is applied only at creation, so later showings keep the first
        // address.
        if (m_shownAddress) {
            const QString shown = m_shownAddress();
            if (shown.startsWith(QLatin1String("http"))) {
                setup.address = shown;
            }
        }
        m_wholeBookDialog = new WholeBookDialog(std::move(setup), m_window);
    }
    m_wholeBookDialog->show();
    m_wholeBookDialog->raise();
    m_wholeBookDialog->activateWindow();
}

} // namespace quillmoss::shell
