/*
 * Gives menu items their status-bar help and routes the tip of a highlighted item to status panel
 * 3. menuHelpText answers from a table built once from kItemRows. bindMenu copies those texts into
 * any empty status tips and installs this object as the menu's event filter. eventFilter then
 * consumes each StatusTip event that reaches the window or a bound menu.
 */
#include "collector/shell/menus/menu_help.h"

#include "collector/core/ports.h"
#include "collector/shell/menus/main_menus.h"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QStatusTipEvent>
#include <QWidget>

namespace quillmoss::shell {

namespace {

using Table = QHash<QString, QString>;

const Table &table()
{
    // Built on first use; rows whose help starts with a zero char are left out, so looking them up
    // returns an empty QString.
    static const Table t = [] {
        Table out;
        for (const ItemRow &r : kItemRows) {
            if (r.help[0]) {
                out.insert(MainMenus::itemName(r), QString::fromUtf16(r.help));
            }
        }
        return out;
    }();
    return t;
}

} // namespace

QString menuHelpText(const QString &objectName)
{
    // Every task entry of the task submenu shares one text.
    if (objectName.startsWith(QLatin1String("menuierw_"))) {
        return QStringLiteral("打开项目列表中指定项目");
    }
    return table().value(objectName);
}

MenuHelp::MenuHelp(QWidget *window, engine::StatusSink *status, QObject *parent)
    : QObject(parent), m_window(window), m_status(status)
{
    m_window->installEventFilter(this);
}

void MenuHelp::bind(QWidget *root)
{
    if (auto *menu = qobject_cast<QMenu *>(root)) {
        bindMenu(menu);
    }
    const auto menus = root->findChildren<QMenu *>();
    for (QMenu *menu : menus) {
        bindMenu(menu);
    }
}

void MenuHelp::bindMenu(QMenu *menu)
{
    // Removing before installing means that running bind again leaves this filter on the menu
    // once.
    menu->removeEventFilter(this);
    menu->installEventFilter(this);
    const auto actions = menu->actions();
    for (QAction *action : actions) {
        if (action->isSeparator()) {
            action->setStatusTip(separatorHelpText());
            continue;
        }
        // Tips that are already set are kept.
        if (!action->statusTip().isEmpty()) {
            continue;
        }
        const QString text = menuHelpText(action->objectName());
        if (!text.isEmpty()) {
            action->setStatusTip(text);
        }
    }
}

bool MenuHelp::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent *>(event)->tip();
        // Empty tips are consumed too, but they leave panel 3 unchanged.
        if (!tip.isEmpty() && m_status) {
            m_status->setPanel(3, tip);
        }
        // Never as a temporary message over the panels.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quillmoss::shell
