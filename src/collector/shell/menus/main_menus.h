#pragma once

#include "collector/shell/menus/menu_table.h"

#include <QList>
#include <QObject>
#include <QString>

#include <array>

class QAction;
class QMainWindow;
class QMenu;

namespace quillmoss::shell {

// Builds every menu of the main window once, from the rows of menu_table.h: the bar's menus
// in their order, the pop-up menus and the submenus, each item with its objectName
// ("menuurl_3"), caption, shortcut, help text and check mark. Owners take the actions they
// serve by id and connect them; nothing here knows what an item does.
class MainMenus final : public QObject {
    Q_OBJECT
public:
    explicit MainMenus(QMainWindow *window);

    QAction *action(Item id) const { return m_actions[size_t(id)]; }
    QMenu *menu(Menu id) const { return m_menus[size_t(id)]; }
    // A menu's items by their index, separators and submenu openers included.
    QList<QAction *> items(Menu id) const;
    // Whether the item's triggered or toggled signal reaches anything.
    bool isConnected(Item id) const;

    static const ItemRow &row(Item id);
    static const MenuRow &menuRow(Menu id);
    // "menuset" and 2 give "menuset_2".
    static QString itemName(const char *array, int index);
    static QString itemName(const ItemRow &row);

private:
    std::array<QAction *, kItemCount> m_actions{};
    std::array<QMenu *, kMenuCount> m_menus{};
    std::array<QList<QAction *>, kMenuCount> m_items;
};

} // namespace quillmoss::shell
