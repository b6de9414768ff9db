/*
 * Builds the task items of the first menu and keeps the task submenu in step with TaskCommands.
 * The constructor first looks up each item in the given menu by object name and adds only the
 * missing ones, so a menu the window prepared is completed rather than duplicated. Item numbers
 * 4..7 stay nullptr for other owners, who insert their items before separator 8, which
 * printAnchor() returns. After construction, itemsReset runs rebuild() and itemAdded runs
 * addItem(); both reuse submenu entries named menuierw_N instead of deleting them.
 */
#include "collector/shell/task_menu.h"

#include "collector/tasks/task_commands.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace quillmoss::shell {

TaskMenu::TaskMenu(tasks::TaskCommands *commands, QWidget *window, QMenu *menu)
    : QObject(window), m_commands(commands), m_window(window),
      m_menu(menu ? menu : new QMenu(QStringLiteral("文件(&W)"), window)), m_submenu(nullptr)
{
    if (m_menu->objectName().isEmpty()) {
        m_menu->setObjectName(QStringLiteral("mnfile"));
    }
    m_actions.fill(nullptr, 10);
    // Each item is found by the name menuie_i before anything is created. An empty caption makes a
    // separator, and a status tip is set only when help text is given.
    auto item = [this](int i, const QString &caption, const QString &help) {
        const QString name = QStringLiteral("menuie_%1").arg(i);
        QAction *a = adopt(name);
        if (!a) {
            a = caption.isEmpty() ? m_menu->addSeparator() : m_menu->addAction(caption);
            a->setObjectName(name);
        }
        if (!help.isEmpty()) {
            a->setStatusTip(help);
        }
        m_actions[i] = a;
        return a;
    };
    connect(item(0, QStringLiteral("新建任务(&N)"), QStringLiteral("新建项目文件")), &QAction::triggered, m_commands,
            &tasks::TaskCommands::newTask);

    // Item 1 holds the submenu. If an existing item already carries a menu, that menu is used;
    // otherwise a child QMenu named menuierw is searched for, and only after that is a new one
    // made.
    QAction *open = adopt(QStringLiteral("menuie_1"));
    m_submenu = open && open->menu() ? open->menu() : m_menu->findChild<QMenu *>(QStringLiteral("menuierw"));
    if (!m_submenu) {
        m_submenu = new QMenu(QStringLiteral("打开任务(&O)"), m_menu);
        m_submenu->setObjectName(QStringLiteral("menuierw"));
    }
    if (!open) {
        open = m_menu->addMenu(m_submenu);
        open->setObjectName(QStringLiteral("menuie_1"));
    }
    open->setStatusTip(QStringLiteral("打开项目文件"));
    m_actions[1] = open;

    connect(item(2, QStringLiteral("保存任务(&S)"), QStringLiteral("保存当前项目文件")), &QAction::triggered, m_commands,
            [this] { m_commands->saveTask(); });
    item(3, QString(), QString());
    // Separator 8 is appended before item 9, so the exit item ends up last. Items other owners
    // insert before the anchor then sit between separators 3 and 8.
    m_anchor = item(8, QString(), QString());
    connect(item(9, QStringLiteral("退出(&Q)"), QStringLiteral("退出软件")), &QAction::triggered, m_window,
            &QWidget::close);

    connect(m_commands, &tasks::TaskCommands::itemsReset, this, &TaskMenu::rebuild);
    connect(m_commands, &tasks::TaskCommands::itemAdded, this, &TaskMenu::addItem);
    rebuild();
}

QAction *TaskMenu::adopt(const QString &name) const
{
    for (QAction *a : m_menu->actions()) {
        if (a->objectName() == name) {
            return a;
        }
    }
    return nullptr;
}

QAction *TaskMenu::action(int item) const { return m_actions.value(item); }

void TaskMenu::rebuild()
{
    // Items are reused by name rather than deleted: others may hold the first one.
    const int n = int(m_commands->itemNames().size());
    // Entries whose suffix after "menuierw_" parses to an index below the new count stay visible,
    // and all others are hidden, including entries with non-numeric names. For example, with
    // entries 0..4 and three names, menuierw_3 and _4 are hidden and 0..2 are refilled by addItem.
    for (QAction *a : m_submenu->actions()) {
        bool ok = false;
        const int i = a->objectName().mid(QStringLiteral("menuierw_").size()).toInt(&ok);
        a->setVisible(ok && i < n);
    }
    for (int i = 0; i < n; ++i) {
        addItem(i);
    }
}

void TaskMenu::addItem(int index)
{
    const QString name = QStringLiteral("menuierw_%1").arg(index);
    QAction *a = nullptr;
    // There is no break, so if two entries share the name, the last one is taken.
    for (QAction *existing : m_submenu->actions()) {
        if (existing->objectName() == name) {
            a = existing;
        }
    }
    if (!a) {
        a = m_submenu->addAction(QString());
        a->setObjectName(name);
    } else {
        // A reused item keeps no earlier connection to an open command.
        disconnect(a, &QAction::triggered, m_commands, nullptr);
        disconnect(a, &QAction::triggered, this, nullptr);
    }
    a->setText(m_commands->caption(index));
    a->setStatusTip(QStringLiteral("打开项目列表中指定项目"));
    a->setVisible(true);
    // The lambda captures the position rather than the caption, so a click opens whatever item is
    // at that index when it fires.
    connect(a, &QAction::triggered, this, [this, index] { m_commands->openItem(index); });
}

bool TaskMenu::closeRequest() { return m_commands->closeRequest(); }

} // namespace quillmoss::shell
