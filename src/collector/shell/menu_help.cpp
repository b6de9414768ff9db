/*
 * Gives menu actions their status-bar help text and shows every status tip in panel 3 of a status
 * sink instead of as a passing message. A table built once maps keys made of a menu name, an
 * underscore and an item index to a text, and menuHelpText looks an action's object name up in it.
 * MenuHelp filters status-tip events on the window given at construction and on each menu that
 * bind reaches, and bindMenu fills in tips only for actions that have none. bind only sees the
 * menus that exist when it runs, so it is called after they are built.
 */
#include "collector/shell/menu_help.h"

#include "collector/engine/ports.h"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QStatusTipEvent>
#include <QWidget>

namespace quillmoss::shell {

namespace {

using Table = QHash<QString, QString>;

// Builds each key as name_index, so "menuurl" with index 3 gives "menuurl_3". Indexes left out of
// a list, such as 2, 6 and 9 of the URL menu, get no key and so no text.
void addArray(Table &t, const QString &name, std::initializer_list<std::pair<int, const char16_t *>> items)
{
    for (const auto &[index, text] : items) {
        t.insert(name + QLatin1Char('_') + QString::number(index), QString::fromUtf16(text));
    }
}

// The URL and Text lists below skip indexes, so their keys match only the item positions that
// carry a text.
Table buildTable()
{
    Table t;
    // First menu: tasks and printing.
    addArray(t, QStringLiteral("menuie"),
             {{0, u"新建项目文件"},
              {1, u"打开项目文件"},
              {2, u"保存当前项目文件"},
              {4, u"打印页面设置"},
              {5, u"打印预览"},
              {6, u"打印当前网页或文本文件"},
              {7, u"设置打印对象是网页或文本文件"},
              {9, u"退出软件"}});
    // URL menu.
    addArray(t, QStringLiteral("menuurl"),
             {{0, u"转到当前指定的网址"},
              {1, u"修改当前选定网址"},
              {3, u"手工输入添加一个网址"},
              {4, u"将编辑区中选定的网址块导入到网址列表"},
              {5, u"批量添加规则网址或从文件导入网址"},
              {7, u"导出当前网址列表中的网址到编辑区"},
              {8, u"导出当前网址列表中的网址到一指定的文件"},
              {10, u"置所有网址为选中状态"},
              {11, u"置所有网址的选择状态为与原来相反"},
              {12, u"置所有网址为非选中状态"},
              {14, u"删除指定的网址"},
              {15, u"清空当前网址列表"},
              {17, u"在网址列表中查找指定的记录"},
              {18, u"获取系统中IE内核浏览器当前打开的网址到文章目录页输入框中"},
              {20, u"点击获取列表按钮后先清空网址列表中的网址"}});
    // Browse menu: each item's text says what the item does.
    addArray(t, QStringLiteral("mnieview"),
             {{0, u"前进到下一级网址"},
              {1, u"退回上一级网址"},
              {2, u"停止网页读取"},
              {3, u"刷新当前网页"},
              {4, u"在网页中查找并高亮某字串"},
              {6, u"打开软件设定的主页"},
              {7, u"搜索页面中的文字"},
              {8, u"自动向下滚动页面"},
              {10, u"打开Internet选项控制面板进行设置"}});
    // Text menu and its submenus.
    addArray(t, QStringLiteral("menutxt"),
             {{0, u"清空文本框中的内容"},
              {1, u"保存文本框中的内容"},
              {3, u"查找"},
              {4, u"查找下一个"},
              {5, u"查找替换文本框中的内容"},
              {10, u"自动复制当前电脑中打开浏览器(IE内核浏览器)中的文本"},
              {11, u"自动复制当前电脑中打开浏览器(IE内核浏览器)中的链接，可整理后用于采集文本"},
              {13, u"按段落重排选项中选定项目对文本进行段落重排"},
              {14, u"段落重排选项设置"}});
    addArray(t, QStringLiteral("menujfzh"), {{0, u"繁体中文字转换为简体中文字"}, {1, u"简体中文字转换为繁体中文字"}});
    addArray(t, QStringLiteral("menuinstert"),
             {{0, u"插入网页标题"},
              {1, u"插入网页网址"},
              {2, u"插入网页中选定的文本"},
              {3, u"插入网页选定部分html标记"},
              {4, u"插入当前网页上显示的所有文字"},
              {5, u"插入当前网页源码"}});
    addArray(t, QStringLiteral("menudel"),
             {{0, u"删除文件中所有和当前选定的文字一样的字符"},
              {1, u"自当前选定的文字开始位置后指定个数的字符"},
              {2, u"删除包含有某字符的行"},
              {3, u"删除光标前的所有文字"},
              {4, u"删除光标后的所有文字"},
              {5, u"清除文中的乱码"}});
    addArray(t, QStringLiteral("menudlcp"),
             {{0, u"段落重排时删除文中多余的空行"},
              {1, u"段落重排时删除文中行首多余空格"},
              {2, u"段落重排时删除文中行尾多余空格"},
              {3, u"段落重排时在所有段首加两个字符的空格"},
              {4, u"段落重排时按段首空格分段重排"},
              {6, u"批量抓取的文本在保存前自动进行段落重排"}});
    // Editor context menu.
    addArray(t, QStringLiteral("menuedit"),
             {{0, u"撤销编辑"},
              {2, u"剪切选定文本"},
              {3, u"复制选定文本"},
              {4, u"粘贴文本"},
              {5, u"删除文本"},
              {7, u"在编辑区查找字符串"},
              {8, u"继续查找指定的字符串"},
              {9, u"查找替换指定文本"},
              {11, u"选择全部文本"},
              {13, u"将上面网页上选中的表格转换为文本表格"}});
    addArray(t, QStringLiteral("menujxUrl"),
             {{0, u"将原来带16进制编码的网址转换为国标码"}, {1, u"将原来带UTF-8编码的网址转换为国标码"}});
    // Options menu, clipboard submenu and collection modes.
    addArray(t, QStringLiteral("menuset"),
             {{2, u"显示或不显示网页浏览框"},
              {3, u"显示或不显示文本编辑框"},
              {4, u"使窗口保持在其它窗口之前"},
              {5, u"使窗口在最小化后不显示在任务栏而躲到拖盘区"},
              {6, u"在批量抓取项目时遇弹出窗口自动关闭"},
              {7, u"在批量抓取每一个项目后自动清除IE缓存"},
              {8, u"打开网页时不下载图片，这样在采集文字时会加快采集速度"},
              {11, u"采集后的内容追加到文末合并为一个文件保存"},
              {12, u"等待网页加载完再采集需要的内容，这样可能会有漏采的，一般不选择"}});
    addArray(t, QStringLiteral("menuclip"),
             {{0, u"当程序监视到剪切板有文字时自动粘贴到文末"}, {1, u"当程序监视到剪切板有文字时自动保存为新文件"}});
    addArray(t, QStringLiteral("menuzqfs"),
             {{0, u"从一个或多个连续页网文目录页中抓取网文链接地址"},
              {1, u"对多个一文一页的地址的网文进行批量采集"},
              {2, u"对多个一文多页的地址的网文进行批量采集"},
              {3, u"对多个地址的网页逐个下载后再抓取其文字"},
              {4, u"从文章或小说的起始页开始逐页按下一页链接进行采集"},
              {5, u"从一个起始页开始对连续个网页上的表格数据进行采集"},
              {6, u"从一个或多个连续或不连续的网页上下载图片到本地"},
              {7, u"下载网址列表文件到本地"}});
    // Folder menu, file menu and its rename submenu.
    addArray(t, QStringLiteral("menudir"),
             {{0, u"新建一个目录"}, {1, u"删除当前目录"}, {2, u"打开资源管理器并转到当前目录"}});
    addArray(t, QStringLiteral("menufile"),
             {{0, u"删除当前指定文件"},
              {1, u"修改当前文件名"},
              {3, u"按段落重排选项中选定项目批量整理当前目录中所有文本文件"},
              {4, u"合并当前文件列表中的所有文件为一个大的文件"},
              {5, u"将当前已打开文件按指定关键字分割成多个文件"},
              {6, u"将当前文件列表中的所有文件转换为htm网页格式"},
              {7, u"统计当前采集文件保存目录中的文件总数"},
              {8, u"设置文件浏览列表中能够显示的文件类型"}});
    addArray(t, QStringLiteral("menuname"),
             {{0, u"统一化当前文件列表中的文件名前缀"},
              {1, u"替换当前文件列表中的文件名中的A字符为B字符"},
              {2, u"将当前文件列表中的文件名中的中文数字转换为阿拉伯数字"},
              {3, u"将当前文件列表中的文件名中的阿拉伯数字转换为中文数字"},
              {4, u"将当前文件列表中的文件名中的大写字母转换为小写字母"},
              {5, u"将当前文件列表中的文件名中的小写字母转换为大写字母"},
              {6, u"将文件名中的全角字符转换为半角字符"}});
    // Help menu.
    addArray(t, QStringLiteral("menuhelp"),
             {{0, u"打开程序帮助主题"},
              {2, u"打开作者网站"},
              {3, u"打开官方论坛"},
              {4, u"写信给作者"},
              {5, u"检测软件是否有更新"},
              {7, u"关于本软件"}});
    return t;
}

// The function-local static is built on the first call, and that initialization is thread-safe in
// C++11; every later call returns the same table.
const Table &table()
{
    static const Table t = buildTable();
    return t;
}

} // namespace

// QHash::value gives an empty string for a name with no key, and bindMenu takes an empty text to
// mean "leave the action without a tip".
QString menuHelpText(const QString &objectName)
{
    // Every task entry of the task submenu shares one text.
    if (objectName.startsWith(QLatin1String("menuierw_"))) {
        return QStringLiteral("打开项目列表中指定项目");
    }
    return table().value(objectName);
}

// Filtering the window as well as its menus catches status tips sent straight to the window; the
// window pointer must not be null.
MenuHelp::MenuHelp(QWidget *window, engine::StatusSink *status, QObject *parent)
    : QObject(parent), m_window(window), m_status(status)
{
    m_window->installEventFilter(this);
}

// findChildren searches recursively, so submenus nested at any depth are bound. It never returns
// root itself, which is why a root menu is bound on its own first.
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
    // Removing before installing lets bind run again over the same menus while keeping a single
    // registration for each menu.
    menu->removeEventFilter(this);
    menu->installEventFilter(this);
    const auto actions = menu->actions();
    for (QAction *action : actions) {
        if (action->isSeparator()) {
            // Separators always get the separator text, replacing any tip they already had.
            action->setStatusTip(separatorHelpText());
            continue;
        }
        // A tip that is already set is kept, so a tip set elsewhere, or by an earlier bind, wins
        // over the table.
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
    // An action with a tip sends a tip when the pointer enters it and an empty one when it leaves.
    // The empty case is skipped, so panel 3 keeps the last help text instead of being cleared. A
    // null sink also just swallows the event.
    if (event->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent *>(event)->tip();
        if (!tip.isEmpty() && m_status) {
            m_status->setPanel(3, tip);
        }
        // Never as a temporary message over the panels.
        return true;
    }
    // All other event types go through to the watched object unchanged.
    return QObject::eventFilter(watched, event);
}

} // namespace quillmoss::shell
