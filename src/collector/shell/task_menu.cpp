#include "collector/shell/task_menu.h"

#include "collector/tasks/task_commands.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace quillmoss::shell {

TaskMenu::TaskMenu(tasks::TaskCommands *commands, QWidget *window, QMenu *menu)
    : QObject(window), m_commands(commands), m_window(window),
      m_menu(menu ? menu : new QMenu(QStringLiteral("文件(&W)"), window)), m_submenu(new QMenu(m_menu))
{
    if (m_menu->objectName().isEmpty()) {
        m_menu->setObjectName(QStringLiteral("mnfile"));
    }
    m_actions.fill(nullptr, 10);
    auto add = [this](int item, const QString &caption, const QString &help) {
        QAction *a = m_menu->addAction(caption);
        a->setObjectName(QStringLiteral("menuie_%1").arg(item));
        a->setStatusTip(help);
        m_actions[item] = a;
        return a;
    };
    connect(add(0, QStringLiteral("新建任务(&N)"), QStringLiteral("新建项目文件")), &QAction::triggered, m_commands,
            &tasks::TaskCommands::newTask);

    m_submenu->setTitle(QStringLiteral("打开任务(&O)"));
    m_submenu->setObjectName(QStringLiteral("menuierw"));
    QAction *open = m_menu->addMenu(m_submenu);
    open->setObjectName(QStringLiteral("menuie_1"));
    open->setStatusTip(QStringLiteral("打开项目文件"));
    m_actions[1] = open;

    connect(add(2, QStringLiteral("保存任务(&S)"), QStringLiteral("保存当前项目文件")), &QAction::triggered, m_commands,
            [this] { m_commands->saveTask(); });
    QAction *sep3 = m_menu->addSeparator();
    sep3->setObjectName(QStringLiteral("menuie_3"));
    m_actions[3] = sep3;
    m_anchor = m_menu->addSeparator();
    m_anchor->setObjectName(QStringLiteral("menuie_8"));
    m_actions[8] = m_anchor;
    connect(add(9, QStringLiteral("退出(&Q)"), QStringLiteral("退出软件")), &QAction::triggered, m_window,
            &QWidget::close);

    connect(m_commands, &tasks::TaskCommands::itemsReset, this, &TaskMenu::rebuild);
    connect(m_commands, &tasks::TaskCommands::itemAdded, this, &TaskMenu::addItem);
    rebuild();
}

QAction *TaskMenu::action(int item) const { return m_actions.value(item); }

void TaskMenu::rebuild()
{
    m_submenu->clear();
    for (int i = 0; i < m_commands->itemNames().size(); ++i) {
        addItem(i);
    }
}

void TaskMenu::addItem(int index)
{
    QAction *a = m_submenu->addAction(m_commands->caption(index));
    a->setObjectName(QStringLiteral("menuierw_%1").arg(index));
    a->setStatusTip(QStringLiteral("打开项目列表中指定项目"));
    connect(a, &QAction::triggered, m_commands, [this, index] { m_commands->openItem(index); });
}

bool TaskMenu::closeRequest() { return m_commands->closeRequest(); }

} // namespace quillmoss::shell
