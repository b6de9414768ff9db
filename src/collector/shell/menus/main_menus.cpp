/*
 * Creates the main window's menus and actions from the kMenuRows and kItemRows tables and indexes
 * them three ways: menus by Menu id, actions by Item id, and each menu's actions by row index. All
 * menus are built before any item, so each item and each submenu opener finds its menu. The menu
 * table must list a parent menu before any submenu under it. Command items are MenuAction objects,
 * which let isConnected tell whether an owner has connected to the item.
 */
#include "collector/shell/menus/main_menus.h"

#include "collector/shell/menus/menu_help.h"

#include <QAction>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace quillmoss::shell {

namespace {

// A menu item that can tell whether anyone listens to it. Every menu that shows the item
// listens to its triggered signal itself; those do not count.
class MenuAction final : public QAction {
public:
    using QAction::QAction;
    // receivers() counts every connection. An item shown in one menu with one owner connected
    // gives 2 triggered receivers against 1 menu, which counts as true; any toggled receiver
    // counts on its own.
    bool hasReceivers() const
    {
        int menus = 0;
        for (const QObject *o : associatedObjects()) {
            menus += qobject_cast<const QMenu *>(o) ? 1 : 0;
        }
        return receivers(SIGNAL(triggered(bool))) > menus || receivers(SIGNAL(toggled(bool))) > 0;
    }
};

// Returns the first submenu item row that opens the given menu, or nullptr when none does.
const ItemRow *opener(Menu submenu)
{
    for (const ItemRow &r : kItemRows) {
        if (r.kind == ItemKind::Submenu && r.submenu == submenu) {
            return &r;
        }
    }
    return nullptr;
}

} // namespace

MainMenus::MainMenus(QMainWindow *window) : QObject(window)
{
    QMenuBar *bar = window->menuBar();
    bar->setObjectName(QStringLiteral("MenuBar"));

    // Menus first, a submenu under the menu that opens it (the table lists parents first).
    for (const MenuRow &m : kMenuRows) {
        QWidget *parent = window;
        QString title = QString::fromUtf16(m.title);
        // A submenu takes its title from the item that opens it rather than from its own row, and
        // is parented to that item's menu, which must already have been built.
        if (m.place == MenuPlace::Sub) {
            const ItemRow *from = opener(m.id);
            Q_ASSERT(from && menu(from->menu));
            parent = menu(from->menu);
            title = QString::fromUtf16(from->caption);
        }
        auto *qmenu = new QMenu(title, parent);
        qmenu->setObjectName(QString::fromLatin1(m.objectName));
        // A zero first character marks an empty help text; shortcut and icon use the same test
        // below.
        if (m.help[0]) {
            qmenu->setStatusTip(QString::fromUtf16(m.help));
        }
        // Only bar menus are added to the bar; pop-up menus and submenus are only stored.
        if (m.place == MenuPlace::Bar) {
            bar->addMenu(qmenu);
        }
        m_menus[size_t(m.id)] = qmenu;
    }

    for (const ItemRow &r : kItemRows) {
        QMenu *into = menu(r.menu);
        QAction *a = nullptr;
        switch (r.kind) {
        case ItemKind::Separator:
            a = new QAction(into);
            a->setSeparator(true);
            a->setStatusTip(separatorHelpText());
            into->addAction(a);
            break;
        case ItemKind::Submenu:
            // The opener is the action addMenu returns, so it also lands in the item lists and in
            // m_actions.
            a = into->addMenu(menu(r.submenu));
            break;
        default:
            a = new MenuAction(QString::fromUtf16(r.caption), into);
            into->addAction(a);
            break;
        }
        a->setObjectName(itemName(r));
        if (r.help[0]) {
            a->setStatusTip(QString::fromUtf16(r.help));
        }
        if (r.shortcut[0]) {
            a->setShortcut(QKeySequence(QString::fromLatin1(r.shortcut)));
            // The editor's context menu only shows the editor's own keys.
            a->setShortcutContext(r.menu == Menu::Edit ? Qt::WidgetShortcut : Qt::WindowShortcut);
        }
        if (r.icon[0]) {
            a->setIcon(QIcon::fromTheme(QString::fromLatin1(r.icon)));
        }
        // ToggleOn and FlagOn start checked, Toggle and Flag start unchecked, and every other kind
        // is not checkable.
        const bool on = r.kind == ItemKind::ToggleOn || r.kind == ItemKind::FlagOn;
        if (on || r.kind == ItemKind::Toggle || r.kind == ItemKind::Flag) {
            a->setCheckable(true);
            a->setChecked(on);
        }
        QList<QAction *> &list = m_items[size_t(r.menu)];
        // The list grows to fit the row's index, so unused slots hold nullptr: rows at 0 and 3
        // give [a, null, null, b]. The assert requires each index of a menu to be used once.
        if (list.size() <= r.index) {
            list.resize(r.index + 1);
        }
        Q_ASSERT(!list[r.index]);
        list[r.index] = a;
        // Rows with Item::None, such as unnamed separators, can only be reached through items().
        if (r.id != Item::None) {
            m_actions[size_t(r.id)] = a;
        }
    }
}

QList<QAction *> MainMenus::items(Menu id) const
{
    return m_items[size_t(id)];
}

bool MainMenus::isConnected(Item id) const
{
    // dynamic_cast gives null for separators, submenu openers and ids with no action, and all of
    // these count as not connected.
    const auto *a = dynamic_cast<const MenuAction *>(action(id));
    return a && a->hasReceivers();
}

const ItemRow &MainMenus::row(Item id)
{
    // The id-to-row table is built once, on the first call. row() dereferences its entry, so it
    // needs an id that has a row in kItemRows.
    static const auto byId = [] {
        std::array<const ItemRow *, kItemCount> out{};
        for (const ItemRow &r : kItemRows) {
            if (r.id != Item::None) {
                out[size_t(r.id)] = &r;
            }
        }
        return out;
    }();
    return *byId[size_t(id)];
}

const MenuRow &MainMenus::menuRow(Menu id)
{
    return kMenuRows[size_t(id)];
}

QString MainMenus::itemName(const char *array, int index)
{
    return QString::fromLatin1(array) + QLatin1Char('_') + QString::number(index);
}

QString MainMenus::itemName(const ItemRow &row)
{
    return itemName(menuRow(row.menu).array, row.index);
}

} // namespace quillmoss::shell
