/*
 * Builds the address menu's 21 items, numbered 0..20, and connects them to UrlCommands. Items
 * already in the given menu are found by the name menuurl_i and reused, missing ones are appended,
 * and each gets help text from the shared table when there is any. Item 5 opens the batch dialog.
 * Item 20 is a checked toggle: autoClear() reports its state, and its changes are forwarded
 * through autoClearChanged.
 */
#include "collector/shell/url_menu.h"

#include "collector/shell/menu_help.h"

#include "collector/shell/frmurl.h"
#include "collector/tasks/url_commands.h"

#include <QAction>
#include <QMenu>

namespace quillmoss::shell {

namespace {

// Captions of items 0..20 in menu order, nullptr a separator; help texts come from the one
// table of menu_help.
using Item = const char16_t *;

const Item kItems[] = {
    u"打开(&O)",
    u"修改(&E)...",
    nullptr,
    u"添加(&G)...",
    u"从编辑区导入(&F)",
    u"批量添加或从文件导入(&A)...",
    nullptr,
    u"导出到编辑区(&T)",
    u"导出到文件(&J)...",
    nullptr,
    u"全选(&T)",
    u"反选(&U)",
    u"全部取消(&F)",
    nullptr,
    u"删除(&K)",
    u"全部删除(&D)",
    nullptr,
    u"查找(&S)...",
    u"获取其它浏览器浏览网址(&L)",
    nullptr,
    u"自动清空以前网址(&C)",
};

} // namespace

UrlMenu::UrlMenu(tasks::UrlCommands *commands, QWidget *window, QMenu *menu)
    : QObject(window), m_commands(commands), m_window(window),
      m_menu(menu ? menu : new QMenu(QStringLiteral("网址(&N)"), window))
{
    if (m_menu->objectName().isEmpty()) {
        m_menu->setObjectName(QStringLiteral("mnurl"));
    }
    // The index i is the item number used below, so the table order fixes every shortcut and
    // connection.
    for (int i = 0; i < int(std::size(kItems)); ++i) {
        const QString name = QStringLiteral("menuurl_%1").arg(i);
        QAction *a = nullptr;
        // There is no break, so the last item with a matching name is taken.
        for (QAction *existing : m_menu->actions()) {
            if (existing->objectName() == name) {
                a = existing;
            }
        }
        if (!a) {
            // Missing items are appended at the end, so in a partly filled menu they come after
            // the existing ones rather than in table order.
            a = kItems[i] ? m_menu->addAction(QString::fromUtf16(kItems[i])) : m_menu->addSeparator();
        }
        a->setObjectName(name);
        if (const QString help = menuHelpText(name); !help.isEmpty()) {
            a->setStatusTip(help);
        }
        m_actions.append(a);
    }
    // Shortcuts and the check state are set on every item here, reused ones included.
    m_actions[4]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    m_actions[14]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    m_actions[18]->setShortcut(QKeySequence(Qt::Key_F4));
    m_actions[20]->setCheckable(true);
    m_actions[20]->setChecked(true);

    using C = tasks::UrlCommands;
    const std::pair<int, void (C::*)()> plain[] = {
        {0, &C::open},         {1, &C::edit},          {3, &C::add},         {4, &C::importFromEditor},
        {7, &C::exportToEditor}, {8, &C::exportToFile}, {10, &C::checkAll},   {11, &C::invertChecks},
        {12, &C::uncheckAll},  {14, &C::removeChecked}, {15, &C::removeAll}, {17, &C::find},
    };
    // Each pair connects an item's triggered signal straight to a command that takes no argument.
    for (const auto &[item, fn] : plain) {
        connect(m_actions[item], &QAction::triggered, m_commands, fn);
    }
    connect(m_actions[5], &QAction::triggered, this, &UrlMenu::showBatchDialog);
    connect(m_actions[18], &QAction::triggered, m_commands, [this] { m_commands->collectBrowserAddresses(); });
    connect(m_actions[20], &QAction::toggled, this, &UrlMenu::autoClearChanged);
}

UrlMenu::~UrlMenu() = default;

Frmurl *UrlMenu::batchDialog() const { return m_dialog; }

bool UrlMenu::autoClear() const { return m_actions[20]->isChecked(); }

void UrlMenu::showBatchDialog()
{
    // The dialog is made once and shown again on later requests. WA_DeleteOnClose deletes it when
    // it is closed.
    if (!m_dialog) {
        m_dialog = new Frmurl(m_commands, m_window);
        m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

} // namespace quillmoss::shell
