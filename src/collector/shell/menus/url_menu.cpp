/*
 * Connects the URL menu's items to UrlCommands and owns the batch dialog. Most items map straight
 * to argument-free command methods through a table. Batch add opens the Frmurl dialog, and toggles
 * of the auto-clear item are passed on as autoClearChanged.
 */
#include "collector/shell/menus/url_menu.h"

#include "collector/shell/forms/frmurl.h"
#include "collector/shell/menus/main_menus.h"
#include "collector/tasks/url_commands.h"

#include <QAction>
#include <QMenu>

namespace quillmoss::shell {

UrlMenu::UrlMenu(tasks::UrlCommands *commands, QWidget *window, const MainMenus &menus)
    : QObject(window), m_commands(commands), m_window(window), m_menu(menus.menu(Menu::Url)),
      m_actions(menus.items(Menu::Url))
{
    using C = tasks::UrlCommands;
    // Each pair maps an item to an argument-free UrlCommands method. With m_commands as receiver,
    // the connections end when the commands object is destroyed.
    const std::pair<Item, void (C::*)()> plain[] = {
        {Item::UrlOpen, &C::open},
        {Item::UrlEdit, &C::edit},
        {Item::UrlAdd, &C::add},
        {Item::UrlImportEditor, &C::importFromEditor},
        {Item::UrlExportEditor, &C::exportToEditor},
        {Item::UrlExportFile, &C::exportToFile},
        {Item::UrlCheckAll, &C::checkAll},
        {Item::UrlInvertChecks, &C::invertChecks},
        {Item::UrlUncheckAll, &C::uncheckAll},
        {Item::UrlDelete, &C::removeChecked},
        {Item::UrlDeleteAll, &C::removeAll},
        {Item::UrlFind, &C::find},
    };
    for (const auto &[item, fn] : plain) {
        connect(menus.action(item), &QAction::triggered, m_commands, fn);
    }
    connect(menus.action(Item::UrlBatchAdd), &QAction::triggered, this, &UrlMenu::showBatchDialog);
    connect(menus.action(Item::UrlFromBrowsers), &QAction::triggered, m_commands,
            [this] { m_commands->collectBrowserAddresses(); });
    connect(menus.action(Item::UrlAutoClear), &QAction::toggled, this, &UrlMenu::autoClearChanged);
}

UrlMenu::~UrlMenu() = default;

Frmurl *UrlMenu::batchDialog() const { return m_dialog; }

// The flag is read from item 20's check mark, so the menu must have at least 21 items.
bool UrlMenu::autoClear() const { return m_actions[20]->isChecked(); }

void UrlMenu::showBatchDialog()
{
    // The dialog deletes itself on close, and the QPointer then turns null, so the next call
    // builds a fresh dialog.
    if (!m_dialog) {
        m_dialog = new Frmurl(m_commands, m_window);
        m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

} // namespace quillmoss::shell
