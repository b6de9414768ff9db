/*
 * Builds the main window's menu bar and pop-up menus from tables of Item rows, reusing any QMenu
 * or QAction that already exists under the same objectName. The constructor picks or creates each
 * bar menu through addTopMenu, makes pop-ups through addMenu, and then fill walks each table,
 * creating only the rows that are missing and slotting them into design order. Every menu and
 * action ends up in m_menus or m_actions under its name, which is what menu() and action() look
 * up. A submenu can only be filled after the fill of its parent row has registered it, because
 * menu(name) reads m_menus.
 */
#include "collector/shell/main_menus.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace quillmoss::shell {

// One row of a menu's design: caption "-" is a separator; submenu names the submenu an
// item opens.
struct MainMenus::Item {
    // Appended to the array name to form the action's objectName, e.g. index 3 in "menuurl" gives
    // "menuurl_3", the key other classes pass to action().
    int index;
    // UTF-16 text where & marks the mnemonic; text after a tab is shown in the shortcut column
    // without binding a key, as the edit menu uses it.
    const char16_t *caption;
    // Parsed by QKeySequence from its portable text such as "Ctrl+P"; nullptr leaves the item
    // without a key.
    const char *shortcut = nullptr;
    int check = -1; // -1 not checkable, 0 unchecked, 1 checked at start
    // Non-null makes the row open a submenu with this objectName, created by addMenu and
    // registered in m_menus so a later fill can find it.
    const char *submenu = nullptr;
    // Used only when the submenu has to be newly made; an existing one keeps its own title.
    const char16_t *submenuTitle = nullptr;
};

namespace {
using It = MainMenus;
// fill compares captions against "-" by text, so any row with exactly this caption becomes a
// separator.
constexpr const char16_t *kSep = u"-";
} // namespace

// Parented to the window, so it is deleted along with it.
MainMenus::MainMenus(QMainWindow *window) : QObject(window), m_window(window)
{
    QMenuBar *bar = window->menuBar();
    bar->setObjectName(QStringLiteral("MenuBar"));

    // First menu: tasks and printing.
    QMenu *ie = addTopMenu(bar, {QStringLiteral("mnfile"), QStringLiteral("mnie")}, QStringLiteral("文件(&W)"));
    // Row 1 opens the "menuierw" submenu and row 7 starts checked.
    fill(ie, QStringLiteral("menuie"),
         {{0, u"新建任务(&N)"},
          {1, u"打开任务(&O)", nullptr, -1, "menuierw", u"打开任务(&O)"},
          {2, u"保存任务(&S)"},
          {3, kSep},
          {4, u"页面设置(&Z)..."},
          {5, u"打印预览(&V)..."},
          {6, u"打印(&P)...", "Ctrl+P"},
          {7, u"打印网页/文本(&X)", nullptr, 1},
          {8, kSep},
          {9, u"退出(&Q)"}});
    // menu() finds "menuierw" only because the fill just above registered it.
    fill(menu(QStringLiteral("menuierw")), QStringLiteral("menuierw"), {{0, u"没有任务"}});

    QMenu *url = addTopMenu(bar, {QStringLiteral("mnurl"), QStringLiteral("menuurl")}, QStringLiteral("网址(&N)"));
    // Row 20 is checkable but starts unchecked (check 0).
    fill(url, QStringLiteral("menuurl"),
         {{0, u"打开(&O)"},
          {1, u"修改(&E)..."},
          {2, kSep},
          {3, u"添加(&G)..."},
          {4, u"从编辑区导入(&F)", "Ctrl+D"},
          {5, u"批量添加或从文件导入(&A)..."},
          {6, kSep},
          {7, u"导出到编辑区(&T)"},
          {8, u"导出到文件(&J)..."},
          {9, kSep},
          {10, u"全选(&T)"},
          {11, u"反选(&U)"},
          {12, u"全部取消(&F)"},
          {13, kSep},
          {14, u"删除(&K)", "Ctrl+K"},
          {15, u"全部删除(&D)"},
          {16, kSep},
          {17, u"查找(&S)..."},
          {18, u"获取其它浏览器浏览网址(&L)", "F4"},
          {19, kSep},
          {20, u"自动清空以前网址(&C)", nullptr, 0}});

    QMenu *view = addTopMenu(bar, {QStringLiteral("mnieview"), QStringLiteral("mnview")}, QStringLiteral("浏览(&E)"));
    // Rows 0 and 1 are the forward and back items that the shell binds to the browser history.
    fill(view, QStringLiteral("mnieview"),
         {{0, u"前进(&B)"},
          {1, u"后退(&F)", "Alt+Backspace"},
          {2, u"停止(&T)"},
          {3, u"刷新(&N)", "F5"},
          {4, u"查找(&Z)"},
          {5, kSep},
          {6, u"主页(&H)"},
          {7, u"百度搜索(&S)...", "Ctrl+F"},
          {8, u"向下滚屏(&M)"},
          {9, kSep},
          {10, u"Internet选项(&O)"}});

    QMenu *txt = addTopMenu(bar, {QStringLiteral("menutxt"), QStringLiteral("mntxt")}, QStringLiteral("文本(&T)"));
    // Rows 6, 7, 8 and 14 open submenus, which are filled right after this call.
    fill(txt, QStringLiteral("menutxt"),
         {{0, u"新建(&N)", "Ctrl+N"},
          {1, u"保存(&S)", "Ctrl+S"},
          {2, kSep},
          {3, u"查找(&F)"},
          {4, u"查找下一个(&N)", "F3"},
          {5, u"查找替换(&R)...", "Ctrl+F3"},
          {6, u"简繁转换(&J)", nullptr, -1, "menujfzh", u"简繁转换(&J)"},
          {7, u"插入当前网页(&I)", nullptr, -1, "menuinstert", u"插入当前网页(&I)"},
          {8, u"特殊删除(&D)", nullptr, -1, "menudel", u"特殊删除(&D)"},
          {9, kSep},
          {10, u"抓取已打开浏览器中的文字(&E)", "F7"},
          {11, u"抓取已打开浏览器中的链接(&U)", "F6"},
          {12, kSep},
          {13, u"一键段落重排(&P)", "F2"},
          {14, u"段落重排选项(&O)", nullptr, -1, "menudlcp", u"段落重排选项(&O)"}});
    fill(menu(QStringLiteral("menujfzh")), QStringLiteral("menujfzh"), {{0, u"繁体转简体(&J)"}, {1, u"简体转繁体(&F)"}});
    fill(menu(QStringLiteral("menuinstert")), QStringLiteral("menuinstert"),
         {{0, u"标题(&T)"},
          {1, u"网址(&Z)"},
          {2, u"选中部分文本(&B)", "Ctrl+Ins"},
          {3, u"选中部分源码(&J)"},
          {4, u"全部文本(&W)"},
          {5, u"全部源码(&H)"}});
    fill(menu(QStringLiteral("menudel")), QStringLiteral("menudel"),
         {{0, u"所有同类字符(&T)..."},
          {1, u"自某字符开始后的&N个字符..."},
          {2, u"包含某字符的行(&H)"},
          {3, u"光标前所有内容(&F)", "Ctrl+Q"},
          {4, u"光标后所有内容(&E)", "Ctrl+H"},
          {5, u"乱码(&M)"}});
    // Every row is checkable: the first five start checked, row 6 starts unchecked.
    fill(menu(QStringLiteral("menudlcp")), QStringLiteral("menudlcp"),
         {{0, u"删除多余空行(&l)", nullptr, 1},
          {1, u"删除行首空格(&K)", nullptr, 1},
          {2, u"删除行尾空格(&W)", nullptr, 1},
          {3, u"所有段首加空格(&A)", nullptr, 1},
          {4, u"按段首空格重排(&P)", nullptr, 1},
          {5, kSep},
          {6, u"文本抓取后自动重排(&C)", "Ctrl+L", 0}});

    QMenu *set = addTopMenu(bar, {QStringLiteral("menuset"), QStringLiteral("mnset")}, QStringLiteral("选项(&O)"));
    // MainShell::option(i) reads the check mark of row i here; rows 0 and 10 open submenus.
    fill(set, QStringLiteral("menuset"),
         {{0, u"监视剪切板(&C)", nullptr, -1, "menuclip", u"监视剪切板(&C)"},
          {1, kSep},
          {2, u"显示网页浏览框(&W)", "Ctrl+W", 1},
          {3, u"显示文本编辑框(&B)", "Ctrl+T", 1},
          {4, u"窗口始终置顶(&T)", nullptr, 0},
          {5, u"最小化到拖盘区(&L)", "Ctrl+M", 0},
          {6, u"自动关闭弹出窗口(&K)", nullptr, 0},
          {7, u"自动清除IE缓存(&H)", nullptr, 0},
          {8, u"禁止加载图片(&P)", nullptr, 0},
          {9, kSep},
          {10, u"采集内容及方式(&M)", nullptr, -1, "menuzqfs", u"采集内容及方式(&M)"},
          {11, u"采集后合并保存(&O)", nullptr, 0},
          {12, u"网页加载完再采集(&F)", nullptr, 1}});
    fill(menu(QStringLiteral("menuclip")), QStringLiteral("menuclip"),
         {{0, u"粘贴到文末(&E)", nullptr, 0}, {1, u"保存为新文件(&N)", nullptr, 0}});
    fill(menu(QStringLiteral("menuzqfs")), QStringLiteral("menuzqfs"),
         {{0, u"提取目录链接(&O)"},
          {1, u"批量单页采集(&D)"},
          {2, u"批量多页采集(&P)"},
          {3, u"专业采集网文(&Z)"},
          {4, u"逐页采集网文(&N)"},
          {5, u"逐页采集表格(&B)"},
          {6, u"批量采集图片(&T)"},
          {7, u"批量下载文件(&F)"}});

    QMenu *help = addTopMenu(bar, {QStringLiteral("menuhelp"), QStringLiteral("mnhelp")}, QStringLiteral("帮助(&H)"));
    fill(help, QStringLiteral("menuhelp"),
         {{0, u"帮助主题(&H)...", "F1"},
          {1, kSep},
          {2, u"打开软件网站(&W)"},
          {3, u"打开软件论坛(&B)"},
          {4, u"写信给作者(&M)"},
          {5, u"检测更新(&N)"},
          {6, kSep},
          {7, u"关于(&A)..."}});

    // Pop-up only menus.
    QMenu *dir = addMenu(nullptr, bar, QStringLiteral("menudir"), QStringLiteral("目录(&D)"), false);
    // With no parent menu and onBar false, the menu is a child of the window and never appears on
    // the bar.
    fill(dir, QStringLiteral("menudir"),
         {{0, u"新建子目录(&N)..."}, {1, u"删除子目录(&D)..."}, {2, u"打开此目录(&O)..."}});
    QMenu *file = addMenu(nullptr, bar, QStringLiteral("menufile"), QStringLiteral("文件(&F)"), false);
    fill(file, QStringLiteral("menufile"),
         {{0, u"删除文件(&D)..."},
          {1, u"文件改名(&N)..."},
          {2, u"批量改名(&P)", nullptr, -1, "menuname", u"批量改名(&P)"},
          {3, u"全部重排段落(&A)..."},
          {4, u"全部合并为一个文件(&H)..."},
          {5, u"按关键字分割当前文本(&G)..."},
          {6, u"全部转换为网页(&W)..."},
          {7, u"统计当前目录文件数(&J)"},
          {8, u"文件显示类型设置(&T)"}});
    fill(menu(QStringLiteral("menuname")), QStringLiteral("menuname"),
         {{0, u"统一前缀(&F)..."},
          {1, u"字符A转为字符B(&T)..."},
          {2, u"中文数字转小写数字(&D)..."},
          {3, u"小写数字转中文数字(&C)..."},
          {4, u"大写字母转小写字母(&Z)..."},
          {5, u"小写字母转大写字母(&X)..."},
          {6, u"全角字符变半角字符(&Q)..."}});
    QMenu *decode = addMenu(nullptr, bar, QStringLiteral("menuPUrl"), QStringLiteral("解析"), false);
    // The menu's objectName is "menuPUrl", but its items are named after "menujxUrl", e.g.
    // "menujxUrl_0".
    fill(decode, QStringLiteral("menujxUrl"),
         {{0, u"16进制编码转为国标码(&S)"}, {1, u"UTF-8编码转为国标码(&U)"}});
    // The editor's own keys do the work of these; the menu only names them.
    QMenu *edit = addMenu(nullptr, bar, QStringLiteral("mnedit"), QStringLiteral("编辑"), false);
    // Likewise the menu is "mnedit" but its items are "menuedit_0" to "menuedit_13".
    fill(edit, QStringLiteral("menuedit"),
         {{0, u"撤销(&U)\tCtrl+Z"},
          {1, kSep},
          {2, u"剪切(&T)\tCtrl+X"},
          {3, u"复制(&C)\tCtrl+C"},
          {4, u"粘贴(&P)\tCtrl+V"},
          {5, u"删除(&D)\tDel"},
          {6, kSep},
          {7, u"查找(&F)"},
          {8, u"查找下一个(&N)"},
          {9, u"查找替换(&R)"},
          {10, kSep},
          {11, u"全选(&A)\tCtrl+A"},
          {12, kSep},
          {13, u"网页表格转文本表格(&B)"}});
    edit->setStatusTip(QStringLiteral("文本编辑框快捷菜单"));

    // The bar shows its six menus in this order, whoever made them.
    for (QMenu *m : {ie, url, view, txt, set, help}) {
        // Removing and re-adding moves each menu's action to the end of the bar, so these six end
        // up last and in this order.
        bar->removeAction(m->menuAction());
        bar->addMenu(m);
    }
}

// Example: if "mnfile" holds 3 actions and "mnie" holds none, the "mnfile" menu is kept, the empty
// one leaves the bar, and both names map to the kept menu in m_menus.
QMenu *MainMenus::addTopMenu(QMenuBar *bar, const QStringList &names, const QString &title)
{
    // Owners name the bar's menus in more than one way; the one holding the most items is
    // the real one, and empty stand-ins under the other names leave the bar.
    QMenu *menu = nullptr;
    for (const QString &name : names) {
        // findChildren searches the whole tree under the window, not only direct children.
        const auto found = m_window->findChildren<QMenu *>(name);
        for (QMenu *m : found) {
            // The comparison is strict, so on a tie the first menu found keeps its place.
            if (!menu || m->actions().size() > menu->actions().size()) {
                menu = m;
            }
        }
    }
    if (!menu) {
        // A new menu takes the first of the names.
        menu = new QMenu(title, m_window);
        menu->setObjectName(names.first());
    }
    for (const QString &name : names) {
        const auto found = m_window->findChildren<QMenu *>(name);
        for (QMenu *m : found) {
            // Only empty duplicates are taken off the bar; one that holds items stays where it is.
            if (m != menu && m->actions().isEmpty()) {
                bar->removeAction(m->menuAction());
            }
        }
        m_menus.insert(name, menu);
    }
    // Guards against adding the chosen menu to the bar a second time.
    if (!bar->actions().contains(menu->menuAction())) {
        bar->addMenu(menu);
    }
    return menu;
}

// Reuses a menu with this objectName from anywhere under the window, otherwise makes one owned by
// parentMenu, or by the window when parentMenu is null.
QMenu *MainMenus::addMenu(QMenu *parentMenu, QMenuBar *bar, const QString &name, const QString &title, bool onBar)
{
    QMenu *menu = m_window->findChild<QMenu *>(name);
    if (!menu) {
        menu = new QMenu(title, parentMenu ? static_cast<QWidget *>(parentMenu) : m_window);
        menu->setObjectName(name);
    }
    // Menus made by their owners come onto the bar here, in the bar's order.
    if (onBar && bar && !bar->actions().contains(menu->menuAction())) {
        bar->addMenu(menu);
    }
    // Registered even when it is not put on the bar, so pop-ups and submenus are reachable through
    // menu().
    m_menus.insert(name, menu);
    return menu;
}

void MainMenus::fill(QMenu *menu, const QString &array, const QList<Item> &items)
{
    // Looks among the menu's direct children first and then in the whole window, so an action an
    // owner made elsewhere under the same name is reused instead of being duplicated.
    auto existing = [this, menu](const QString &name) {
        QAction *action = menu->findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
        return action ? action : m_window->findChild<QAction *>(name);
    };
    for (int k = 0; k < items.size(); ++k) {
        const Item &item = items[k];
        const QString name = itemName(array, item.index);
        QAction *action = existing(name);
        const QString caption = QString::fromUtf16(item.caption);
        if (!action) {
            // Items an owner already made keep their place; a new one goes before the next
            // of them, so the menu keeps its design order.
            QAction *before = nullptr;
            // Example: for rows 0 to 3 where only row 2 already exists in the menu, row 0 is
            // inserted before row 2; row 3 finds no later row, so before stays null and it is
            // appended.
            for (int j = k + 1; j < items.size() && !before; ++j) {
                QAction *later = existing(itemName(array, items[j].index));
                // A later action found elsewhere in the window is not an anchor, because insertion
                // needs an action that is in this menu.
                if (later && menu->actions().contains(later)) {
                    before = later;
                }
            }
            if (caption == QLatin1String("-")) {
                action = menu->insertSeparator(before);
                // Making the separator a direct child of the menu lets existing() find it by name
                // on a later fill.
                action->setParent(menu);
            } else if (item.submenu) {
                QMenu *sub = addMenu(menu, nullptr, QString::fromLatin1(item.submenu),
                                     QString::fromUtf16(item.submenuTitle), false);
                // insertMenu returns the submenu's menuAction, which receives the row's name
                // below.
                action = menu->insertMenu(before, sub);
            } else {
                action = new QAction(caption, menu);
                menu->insertAction(before, action);
            }
            action->setObjectName(name);
            if (item.shortcut) {
                action->setShortcut(QKeySequence(QString::fromLatin1(item.shortcut)));
                // Shortcuts of the menus work while the main window has the focus.
                action->setShortcutContext(Qt::WindowShortcut);
            }
            // A check of -1 leaves the action plain and not checkable.
            if (item.check >= 0) {
                action->setCheckable(true);
                action->setChecked(item.check == 1);
            }
        } else if (item.submenu && action->menu()) {
            m_menus.insert(QString::fromLatin1(item.submenu), action->menu());
        }
        // Recorded whether made or reused; a repeated name overwrites the earlier entry.
        m_actions.insert(name, action);
    }
}

} // namespace quillmoss::shell
