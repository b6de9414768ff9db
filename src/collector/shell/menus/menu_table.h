/*
 * Expands two X-macro tables, QM_MENUS and QM_MENU_ITEMS, into the Menu and Item enums and the
 * constexpr row arrays kMenuRows and kItemRows, so each name, caption and help text is written
 * once. Each table macro takes the row macros as parameters. Every expansion below defines its own
 * row macros, uses them once and undefines them so they do not leak into includers. Enum values
 * follow row order. That ties Menu ids to kMenuRows positions, but not Item ids to kItemRows
 * positions, because separator rows have no id.
 */
#pragma once

// The main window's menus, declared once: the bar's six menus, their submenus and the pop-up
// menus, each item with its objectName, caption, shortcut, help text and kind, in design
// order. MainMenus builds every menu from these rows once; panes and command objects get the
// QActions they serve by id (MainMenus::action(Item::UrlOpen)) and connect there.
//
// Adding a menu item:
//   1. One row in QM_MENU_ITEMS, at the place the item shows in its menu:
//        I(FileMakeEpub, File, 9, u"生成电子书(&E)...", "", u"help text", Cmd, "")
//      - the id names the item in code (Item::FileMakeEpub);
//      - the menu is an id from QM_MENUS; the index gives the objectName ("menufile_9"):
//        take the next free number of that menu, so older names stay as they are;
//      - the shortcut is a QKeySequence text ("Ctrl+E") or "";
//      - the kind: Cmd (a command: its owner connects triggered), Toggle / ToggleOn (a check
//        mark, off / on at start, that acts when clicked: its owner connects triggered or
//        toggled), Flag / FlagOn (a check mark that the code reads where it needs it; nothing
//        connects);
//      - the icon: a freedesktop icon theme name ("document-save") or "".
//      S(menu, index) is a separator; U(id, menu, index, caption, help, submenu) opens a
//      submenu declared in QM_MENUS.
//   2. One connect in the item's owner, for Cmd and Toggle kinds:
//        connect(menus.action(Item::FileMakeEpub), &QAction::triggered, this, &X::makeEpub);
//      tst_menu_table fails for a Cmd or Toggle item that nothing connects.
// Adding a submenu: one row in QM_MENUS (place Sub) and a U(...) row that opens it.

#include <iterator>

namespace quillmoss::shell {

// M(id, objectName, item array, title, place, help): place Bar (on the menu bar, in this
// order), Popup (shown by a pane) or Sub (opened by a U row; its title is that row's caption).
#define QM_MENUS(M)                                                                                                    \
    M(Task, "mnfile", "menuie", u"文件(&W)", Bar, u"")                                                               \
    M(TaskList, "menuierw", "menuierw", u"", Sub, u"")                                                               \
    M(Url, "menuurl", "menuurl", u"网址(&N)", Bar, u"")                                                              \
    M(Browse, "mnieview", "mnieview", u"浏览(&E)", Bar, u"")                                                         \
    M(Text, "menutxt", "menutxt", u"文本(&T)", Bar, u"")                                                             \
    M(Convert, "menujfzh", "menujfzh", u"", Sub, u"")                                                                \
    M(Insert, "menuinstert", "menuinstert", u"", Sub, u"")                                                           \
    M(Delete, "menudel", "menudel", u"", Sub, u"")                                                                   \
    M(Reflow, "menudlcp", "menudlcp", u"", Sub, u"")                                                                 \
    M(Options, "menuset", "menuset", u"选项(&O)", Bar, u"")                                                          \
    M(Clipboard, "menuclip", "menuclip", u"", Sub, u"")                                                              \
    M(Modes, "menuzqfs", "menuzqfs", u"", Sub, u"")                                                                  \
    M(Help, "menuhelp", "menuhelp", u"帮助(&H)", Bar, u"")                                                           \
    M(Folder, "menudir", "menudir", u"目录(&D)", Popup, u"")                                                         \
    M(File, "menufile", "menufile", u"文件(&F)", Popup, u"")                                                         \
    M(Rename, "menuname", "menuname", u"", Sub, u"")                                                                 \
    M(Decode, "menuPUrl", "menujxUrl", u"解析", Popup, u"")                                                          \
    M(Edit, "mnedit", "menuedit", u"编辑", Popup, u"文本编辑框快捷菜单")

// I(id, menu, index, caption, shortcut, help, kind, icon); S(menu, index);
// U(id, menu, index, caption, help, submenu).
#define QM_MENU_ITEMS(I, S, U)                                                                                         \
    I(TaskNew, Task, 0, u"新建任务(&N)", "", u"新建项目文件", Cmd, "document-new")                                   \
    U(TaskOpen, Task, 1, u"打开任务(&O)", u"打开项目文件", TaskList)                                                 \
    I(TaskSave, Task, 2, u"保存任务(&S)", "", u"保存当前项目文件", Cmd, "document-save")                             \
    I(TaskShelf, Task, 10, u"书架(&B)...", "", u"把保存的任务当作书架上的书：检查新章节，逐本更新", Cmd, "")        \
    I(TaskWholeBook, Task, 11, u"整本书(&K)...", "", u"从目录页网址采集整本书：识别章节目录，逐章采集，生成电子书", Cmd, "") \
    S(Task, 3)                                                                                                         \
    I(PageSetup, Task, 4, u"页面设置(&Z)...", "", u"打印页面设置", Cmd, "document-page-setup")                       \
    I(PrintPreview, Task, 5, u"打印预览(&V)...", "", u"打印预览", Cmd, "document-print-preview")                     \
    I(Print, Task, 6, u"打印(&P)...", "Ctrl+P", u"打印当前网页或文本文件", Cmd, "document-print")                    \
    I(PrintWebPage, Task, 7, u"打印网页/文本(&X)", "", u"设置打印对象是网页或文本文件", ToggleOn, "")                \
    S(Task, 8)                                                                                                         \
    I(Exit, Task, 9, u"退出(&Q)", "", u"退出软件", Cmd, "application-exit")                                          \
                                                                                                                       \
    I(UrlOpen, Url, 0, u"打开(&O)", "", u"转到当前指定的网址", Cmd, "go-jump")                                       \
    I(UrlEdit, Url, 1, u"修改(&E)...", "", u"修改当前选定网址", Cmd, "")                                             \
    S(Url, 2)                                                                                                          \
    I(UrlAdd, Url, 3, u"添加(&G)...", "", u"手工输入添加一个网址", Cmd, "list-add")                                  \
    I(UrlImportEditor, Url, 4, u"从编辑区导入(&F)", "Ctrl+D", u"将编辑区中选定的网址块导入到网址列表", Cmd, "")      \
    I(UrlBatchAdd, Url, 5, u"批量添加或从文件导入(&A)...", "", u"批量添加规则网址或从文件导入网址", Cmd, "")         \
    S(Url, 6)                                                                                                          \
    I(UrlExportEditor, Url, 7, u"导出到编辑区(&T)", "", u"导出当前网址列表中的网址到编辑区", Cmd, "")                \
    I(UrlExportFile, Url, 8, u"导出到文件(&J)...", "", u"导出当前网址列表中的网址到一指定的文件", Cmd, "document-save-as") \
    S(Url, 9)                                                                                                          \
    I(UrlCheckAll, Url, 10, u"全选(&T)", "", u"置所有网址为选中状态", Cmd, "edit-select-all")                        \
    I(UrlInvertChecks, Url, 11, u"反选(&U)", "", u"置所有网址的选择状态为与原来相反", Cmd, "")                       \
    I(UrlUncheckAll, Url, 12, u"全部取消(&F)", "", u"置所有网址为非选中状态", Cmd, "")                               \
    S(Url, 13)                                                                                                         \
    I(UrlDelete, Url, 14, u"删除(&K)", "Ctrl+K", u"删除指定的网址", Cmd, "list-remove")                              \
    I(UrlDeleteAll, Url, 15, u"全部删除(&D)", "", u"清空当前网址列表", Cmd, "edit-clear-all")                        \
    S(Url, 16)                                                                                                         \
    I(UrlFind, Url, 17, u"查找(&S)...", "", u"在网址列表中查找指定的记录", Cmd, "edit-find")                         \
    I(UrlFromBrowsers, Url, 18, u"获取其它浏览器浏览网址(&L)", "F4",                                                 \
      u"获取系统中IE内核浏览器当前打开的网址到文章目录页输入框中", Cmd, "")                                          \
    S(Url, 19)                                                                                                         \
    I(UrlAutoClear, Url, 20, u"自动清空以前网址(&C)", "", u"点击获取列表按钮后先清空网址列表中的网址", FlagOn, "")   \
    S(Url, 21)                                                                                                         \
    I(UrlDetectToc, Url, 22, u"自动识别章节目录(&M)", "",                                                            \
      u"从输入框中的目录页识别这本书的章节列表（跟随目录的后续页），按顺序填入网址列表", Cmd, "")                    \
                                                                                                                       \
    I(BrowseForward, Browse, 0, u"前进(&B)", "", u"前进到下一级网址", Cmd, "go-next")                                \
    I(BrowseBack, Browse, 1, u"后退(&F)", "Alt+Backspace", u"退回上一级网址", Cmd, "go-previous")                    \
    I(BrowseStop, Browse, 2, u"停止(&T)", "", u"停止网页读取", Cmd, "process-stop")                                  \
    I(BrowseRefresh, Browse, 3, u"刷新(&N)", "F5", u"刷新当前网页", Cmd, "view-refresh")                             \
    I(BrowseFind, Browse, 4, u"查找(&Z)", "", u"在网页中查找并高亮某字串", Cmd, "edit-find")                         \
    S(Browse, 5)                                                                                                       \
    I(BrowseHome, Browse, 6, u"主页(&H)", "", u"打开软件设定的主页", Cmd, "go-home")                                 \
    I(BrowseSearch, Browse, 7, u"百度搜索(&S)...", "Ctrl+F", u"搜索页面中的文字", Cmd, "system-search")              \
    I(BrowseScroll, Browse, 8, u"向下滚屏(&M)", "", u"自动向下滚动页面", Cmd, "")                                    \
    S(Browse, 9)                                                                                                       \
    I(BrowseInternetOptions, Browse, 10, u"Internet选项(&O)", "", u"打开Internet选项控制面板进行设置", Cmd, "preferences-system") \
                                                                                                                       \
    I(TextNew, Text, 0, u"新建(&N)", "Ctrl+N", u"清空文本框中的内容", Cmd, "document-new")                           \
    I(TextSave, Text, 1, u"保存(&S)", "Ctrl+S", u"保存文本框中的内容", Cmd, "document-save")                         \
    S(Text, 2)                                                                                                         \
    I(TextFind, Text, 3, u"查找(&F)", "", u"查找", Cmd, "edit-find")                                                 \
    I(TextFindNext, Text, 4, u"查找下一个(&N)", "F3", u"查找下一个", Cmd, "")                                        \
    I(TextReplace, Text, 5, u"查找替换(&R)...", "Ctrl+F3", u"查找替换文本框中的内容", Cmd, "edit-find-replace")      \
    U(TextConvert, Text, 6, u"简繁转换(&J)", u"", Convert)                                                           \
    U(TextInsert, Text, 7, u"插入当前网页(&I)", u"", Insert)                                                         \
    U(TextDelete, Text, 8, u"特殊删除(&D)", u"", Delete)                                                             \
    S(Text, 9)                                                                                                         \
    I(TextGrabTexts, Text, 10, u"抓取已打开浏览器中的文字(&E)", "F7",                                                \
      u"自动复制当前电脑中打开浏览器(IE内核浏览器)中的文本", Cmd, "")                                                \
    I(TextGrabLinks, Text, 11, u"抓取已打开浏览器中的链接(&U)", "F6",                                                \
      u"自动复制当前电脑中打开浏览器(IE内核浏览器)中的链接，可整理后用于采集文本", Cmd, "")                          \
    S(Text, 12)                                                                                                        \
    I(TextReflow, Text, 13, u"一键段落重排(&P)", "F2", u"按段落重排选项中选定项目对文本进行段落重排", Cmd, "format-justify-fill") \
    U(TextReflowOptions, Text, 14, u"段落重排选项(&O)", u"段落重排选项设置", Reflow)                                 \
                                                                                                                       \
    I(ToSimplified, Convert, 0, u"繁体转简体(&J)", "", u"繁体中文字转换为简体中文字", Cmd, "")                       \
    I(ToTraditional, Convert, 1, u"简体转繁体(&F)", "", u"简体中文字转换为繁体中文字", Cmd, "")                      \
                                                                                                                       \
    I(InsertTitle, Insert, 0, u"标题(&T)", "", u"插入网页标题", Cmd, "")                                             \
    I(InsertAddress, Insert, 1, u"网址(&Z)", "", u"插入网页网址", Cmd, "")                                           \
    I(InsertSelectedText, Insert, 2, u"选中部分文本(&B)", "Ctrl+Ins", u"插入网页中选定的文本", Cmd, "")              \
    I(InsertSelectedHtml, Insert, 3, u"选中部分源码(&J)", "", u"插入网页选定部分html标记", Cmd, "")                  \
    I(InsertAllText, Insert, 4, u"全部文本(&W)", "", u"插入当前网页上显示的所有文字", Cmd, "")                       \
    I(InsertAllHtml, Insert, 5, u"全部源码(&H)", "", u"插入当前网页源码", Cmd, "")                                   \
                                                                                                                       \
    I(DeleteAllLike, Delete, 0, u"所有同类字符(&T)...", "", u"删除文件中所有和当前选定的文字一样的字符", Cmd, "")   \
    I(DeleteCountFrom, Delete, 1, u"自某字符开始后的&N个字符...", "", u"自当前选定的文字开始位置后指定个数的字符",   \
      Cmd, "")                                                                                                         \
    I(DeleteLines, Delete, 2, u"包含某字符的行(&H)", "", u"删除包含有某字符的行", Cmd, "")                           \
    I(DeleteBeforeCaret, Delete, 3, u"光标前所有内容(&F)", "Ctrl+Q", u"删除光标前的所有文字", Cmd, "")               \
    I(DeleteAfterCaret, Delete, 4, u"光标后所有内容(&E)", "Ctrl+H", u"删除光标后的所有文字", Cmd, "")                \
    I(DeleteJunk, Delete, 5, u"乱码(&M)", "", u"清除文中的乱码", Cmd, "")                                            \
                                                                                                                       \
    I(ReflowBlankLines, Reflow, 0, u"删除多余空行(&l)", "", u"段落重排时删除文中多余的空行", ToggleOn, "")           \
    I(ReflowLeadingSpaces, Reflow, 1, u"删除行首空格(&K)", "", u"段落重排时删除文中行首多余空格", ToggleOn, "")      \
    I(ReflowTrailingSpaces, Reflow, 2, u"删除行尾空格(&W)", "", u"段落重排时删除文中行尾多余空格", ToggleOn, "")     \
    I(ReflowIndent, Reflow, 3, u"所有段首加空格(&A)", "", u"段落重排时在所有段首加两个字符的空格", ToggleOn, "")     \
    I(ReflowByIndent, Reflow, 4, u"按段首空格重排(&P)", "", u"段落重排时按段首空格分段重排", ToggleOn, "")           \
    S(Reflow, 5)                                                                                                       \
    I(ReflowAfterGrab, Reflow, 6, u"文本抓取后自动重排(&C)", "Ctrl+L", u"批量抓取的文本在保存前自动进行段落重排",    \
      Toggle, "")                                                                                                      \
                                                                                                                       \
    U(OptClipboard, Options, 0, u"监视剪切板(&C)", u"", Clipboard)                                                   \
    S(Options, 1)                                                                                                      \
    I(OptShowBrowser, Options, 2, u"显示网页浏览框(&W)", "Ctrl+W", u"显示或不显示网页浏览框", ToggleOn, "")          \
    I(OptShowEditor, Options, 3, u"显示文本编辑框(&B)", "Ctrl+T", u"显示或不显示文本编辑框", ToggleOn, "")           \
    I(OptOnTop, Options, 4, u"窗口始终置顶(&T)", "", u"使窗口保持在其它窗口之前", Toggle, "")                        \
    I(OptTray, Options, 5, u"最小化到拖盘区(&L)", "Ctrl+M", u"使窗口在最小化后不显示在任务栏而躲到拖盘区", Flag, "") \
    I(OptClosePopups, Options, 6, u"自动关闭弹出窗口(&K)", "", u"在批量抓取项目时遇弹出窗口自动关闭", Toggle, "")    \
    I(OptClearCache, Options, 7, u"自动清除IE缓存(&H)", "", u"在批量抓取每一个项目后自动清除IE缓存", Flag, "")       \
    I(OptNoPictures, Options, 8, u"禁止加载图片(&P)", "",                                                            \
      u"打开网页时不下载图片，这样在采集文字时会加快采集速度", Toggle, "")                                           \
    S(Options, 9)                                                                                                      \
    U(OptModes, Options, 10, u"采集内容及方式(&M)", u"选择并执行指定的采集任务", Modes)                              \
    I(OptMerge, Options, 11, u"采集后合并保存(&O)", "", u"采集后的内容追加到文末合并为一个文件保存", Flag, "")       \
    I(OptWaitFullLoad, Options, 12, u"网页加载完再采集(&F)", "",                                                     \
      u"等待网页加载完再采集需要的内容，这样可能会有漏采的，一般不选择", FlagOn, "")                                 \
    I(OptCleanAfterRun, Options, 13, u"采集结束后去除各章重复广告行", "",                                              \
      u"采集结束后找出本次所存各章共有的广告行，勾选后删除", Flag, "")                                                 \
    I(OptEpubWithMerge, Options, 14, u"合并保存时同时生成EPUB", "",                                                    \
      u"逐页采集并合并保存结束后，同时生成一本EPUB电子书", Flag, "")                                                   \
    I(OptAutoMainText, Options, 15, u"无标记时自动识别正文", "",                                                      \
      u"正文开始和结束标记都为空时，自动识别网页正文，去掉导航、推荐、评论和广告", ToggleOn, "")                    \
    I(OptAutoToc, Options, 16, u"无过滤关键字时自动识别章节目录", "",                                              \
      u"链接过滤关键字为空时，提取目录链接只取本书的章节，按阅读顺序，附章节名和分卷", ToggleOn, "")                  \
    S(Options, 17)                                                                                                     \
    I(OptCollectionSettings, Options, 18, u"采集设置(&S)...", "",                                                      \
      u"设置网页载入超时、失败重试、请求间隔、并行采集数和等待动态内容的时间", Cmd, "preferences-system")              \
    I(OptShelfCheck, Options, 19, u"后台检查更新（小时）...", "",                                                    \
      u"程序运行时每隔几小时检查书架上的书有没有新章节，有则在拖盘区提示；0 为不检查", Cmd, "")                      \
                                                                                                                       \
    I(ClipPasteToEnd, Clipboard, 0, u"粘贴到文末(&E)", "", u"当程序监视到剪切板有文字时自动粘贴到文末", Toggle, "")  \
    I(ClipSaveAsNew, Clipboard, 1, u"保存为新文件(&N)", "", u"当程序监视到剪切板有文字时自动保存为新文件", Toggle,   \
      "")                                                                                                              \
                                                                                                                       \
    I(ModeTocLinks, Modes, 0, u"提取目录链接(&O)", "", u"从一个或多个连续页网文目录页中抓取网文链接地址", Cmd, "")   \
    I(ModeOnePage, Modes, 1, u"批量单页采集(&D)", "", u"对多个一文一页的地址的网文进行批量采集", Cmd, "")            \
    I(ModeMultiPage, Modes, 2, u"批量多页采集(&P)", "", u"对多个一文多页的地址的网文进行批量采集", Cmd, "")          \
    I(ModeProfessional, Modes, 3, u"专业采集网文(&Z)", "", u"对多个地址的网页逐个下载后再抓取其文字", Cmd, "")       \
    I(ModePageByPage, Modes, 4, u"逐页采集网文(&N)", "", u"从文章或小说的起始页开始逐页按下一页链接进行采集", Cmd,   \
      "")                                                                                                              \
    I(ModeTables, Modes, 5, u"逐页采集表格(&B)", "", u"从一个起始页开始对连续个网页上的表格数据进行采集", Cmd, "")   \
    I(ModeImages, Modes, 6, u"批量采集图片(&T)", "", u"从一个或多个连续或不连续的网页上下载图片到本地", Cmd, "")     \
    I(ModeDownload, Modes, 7, u"批量下载文件(&F)", "", u"下载网址列表文件到本地", Cmd, "")                           \
                                                                                                                       \
    I(HelpTopics, Help, 0, u"帮助主题(&H)...", "F1", u"打开程序帮助主题", Cmd, "help-contents")                      \
    S(Help, 1)                                                                                                         \
    I(HelpSite, Help, 2, u"打开软件网站(&W)", "", u"打开作者网站", Cmd, "")                                          \
    I(HelpForum, Help, 3, u"打开软件论坛(&B)", "", u"打开官方论坛", Cmd, "")                                         \
    I(HelpMail, Help, 4, u"写信给作者(&M)", "", u"写信给作者", Cmd, "mail-message-new")                              \
    I(HelpUpdate, Help, 5, u"检测更新(&N)", "", u"检测软件是否有更新", Cmd, "system-software-update")                \
    S(Help, 6)                                                                                                         \
    I(HelpAbout, Help, 7, u"关于(&A)...", "", u"关于本软件", Cmd, "help-about")                                      \
                                                                                                                       \
    I(FolderNew, Folder, 0, u"新建子目录(&N)...", "", u"新建一个目录", Cmd, "folder-new")                            \
    I(FolderDelete, Folder, 1, u"删除子目录(&D)...", "", u"删除当前目录", Cmd, "edit-delete")                        \
    I(FolderOpen, Folder, 2, u"打开此目录(&O)...", "", u"打开资源管理器并转到当前目录", Cmd, "folder-open")          \
                                                                                                                       \
    I(FileDelete, File, 0, u"删除文件(&D)...", "", u"删除当前指定文件", Cmd, "edit-delete")                          \
    I(FileRename, File, 1, u"文件改名(&N)...", "", u"修改当前文件名", Cmd, "")                                       \
    U(FileBatchRename, File, 2, u"批量改名(&P)", u"", Rename)                                                        \
    I(FileReflowAll, File, 3, u"全部重排段落(&A)...", "",                                                            \
      u"按段落重排选项中选定项目批量整理当前目录中所有文本文件", Cmd, "")                                            \
    I(FileMergeAll, File, 4, u"全部合并为一个文件(&H)...", "", u"合并当前文件列表中的所有文件为一个大的文件", Cmd,   \
      "")                                                                                                              \
    I(FileSplit, File, 5, u"按关键字分割当前文本(&G)...", "", u"将当前已打开文件按指定关键字分割成多个文件", Cmd,    \
      "")                                                                                                              \
    I(FileToWeb, File, 6, u"全部转换为网页(&W)...", "", u"将当前文件列表中的所有文件转换为htm网页格式", Cmd, "")     \
    I(FileCount, File, 7, u"统计当前目录文件数(&J)", "", u"统计当前采集文件保存目录中的文件总数", Cmd, "")           \
    I(FileTypes, File, 8, u"文件显示类型设置(&T)", "", u"设置文件浏览列表中能够显示的文件类型", Cmd, "")             \
    S(File, 9)                                                                                                       \
    I(FileCleanAds, File, 10, u"去除各章重复广告行", "", u"找出各章共有的广告行，勾选后从所有文件中删除", Cmd, "")   \
    I(FileUndoClean, File, 11, u"撤销上次清理", "", u"恢复上次去除重复行时改动过的文件", Cmd, "")                    \
    I(FileAudit, File, 12, u"章节检查", "", u"检查缺章、重复、过短、占位页和未采集的网址", Cmd, "")                  \
    I(FileMakeEpub, File, 13, u"生成电子书(EPUB)", "", u"把当前目录中的章节生成一本EPUB电子书", Cmd, "")             \
                                                                                                                       \
    I(RenamePrefix, Rename, 0, u"统一前缀(&F)...", "", u"统一化当前文件列表中的文件名前缀", Cmd, "")                 \
    I(RenameAToB, Rename, 1, u"字符A转为字符B(&T)...", "", u"替换当前文件列表中的文件名中的A字符为B字符", Cmd, "")   \
    I(RenameChineseDigits, Rename, 2, u"中文数字转小写数字(&D)...", "",                                              \
      u"将当前文件列表中的文件名中的中文数字转换为阿拉伯数字", Cmd, "")                                              \
    I(RenameDigitsChinese, Rename, 3, u"小写数字转中文数字(&C)...", "",                                              \
      u"将当前文件列表中的文件名中的阿拉伯数字转换为中文数字", Cmd, "")                                              \
    I(RenameLower, Rename, 4, u"大写字母转小写字母(&Z)...", "",                                                      \
      u"将当前文件列表中的文件名中的大写字母转换为小写字母", Cmd, "")                                                \
    I(RenameUpper, Rename, 5, u"小写字母转大写字母(&X)...", "",                                                      \
      u"将当前文件列表中的文件名中的小写字母转换为大写字母", Cmd, "")                                                \
    I(RenameHalfWidth, Rename, 6, u"全角字符变半角字符(&Q)...", "", u"将文件名中的全角字符转换为半角字符", Cmd, "")  \
                                                                                                                       \
    I(DecodeHex, Decode, 0, u"16进制编码转为国标码(&S)", "", u"将原来带16进制编码的网址转换为国标码", Cmd, "")       \
    I(DecodeUtf8, Decode, 1, u"UTF-8编码转为国标码(&U)", "", u"将原来带UTF-8编码的网址转换为国标码", Cmd, "")        \
                                                                                                                       \
    I(EditUndo, Edit, 0, u"撤销(&U)", "Ctrl+Z", u"撤销编辑", Cmd, "edit-undo")                                       \
    S(Edit, 1)                                                                                                         \
    I(EditCut, Edit, 2, u"剪切(&T)", "Ctrl+X", u"剪切选定文本", Cmd, "edit-cut")                                     \
    I(EditCopy, Edit, 3, u"复制(&C)", "Ctrl+C", u"复制选定文本", Cmd, "edit-copy")                                   \
    I(EditPaste, Edit, 4, u"粘贴(&P)", "Ctrl+V", u"粘贴文本", Cmd, "edit-paste")                                     \
    I(EditDelete, Edit, 5, u"删除(&D)", "Del", u"删除文本", Cmd, "edit-delete")                                      \
    S(Edit, 6)                                                                                                         \
    I(EditFind, Edit, 7, u"查找(&F)", "", u"在编辑区查找字符串", Cmd, "edit-find")                                   \
    I(EditFindNext, Edit, 8, u"查找下一个(&N)\tF3", "", u"继续查找指定的字符串", Cmd, "")                            \
    I(EditReplace, Edit, 9, u"查找替换(&R)", "", u"查找替换指定文本", Cmd, "edit-find-replace")                      \
    S(Edit, 10)                                                                                                        \
    I(EditSelectAll, Edit, 11, u"全选(&A)", "Ctrl+A", u"选择全部文本", Cmd, "edit-select-all")                       \
    S(Edit, 12)                                                                                                        \
    I(EditWebTable, Edit, 13, u"网页表格转文本表格(&B)", "", u"将上面网页上选中的表格转换为文本表格", Cmd, "")

// One enumerator per QM_MENUS row, in row order, so int(Menu::X) is the position of X's row in
// kMenuRows: Task is 0, TaskList 1, Url 2, and Edit, the last row, is 17. Reordering QM_MENUS
// renumbers the ids and the rows together, because both come from the same table.
enum class Menu {
// Takes only the id; the variadic part absorbs the other five fields, so one macro fits the
// six-argument M rows.
#define QM_MENU_ID(id, ...) id,
    QM_MENUS(QM_MENU_ID)
#undef QM_MENU_ID
};

enum class Item {
#define QM_ITEM_ID(id, ...) id,
// Separator rows carry no id, so S expands to nothing here and adds no enumerator.
#define QM_SKIP(...)
    QM_MENU_ITEMS(QM_ITEM_ID, QM_SKIP, QM_ITEM_ID)
#undef QM_SKIP
#undef QM_ITEM_ID
    None // separators
};

// Bar holds the six menus Task, Url, Browse, Text, Options and Help, in QM_MENUS order. Popup
// holds Folder, File, Decode and Edit. Sub holds the other eight, which is why their title fields
// are u"".
enum class MenuPlace { Bar, Popup, Sub };
// Cmd and Toggle kinds must be connected by their owner; Flag kinds are read where used.
enum class ItemKind { Cmd, Toggle, ToggleOn, Flag, FlagOn, Separator, Submenu };

// One QM_MENUS row as data. objectName names the QMenu itself, while array prefixes its items, and
// the two differ for some menus: Decode is menuPUrl but its first item is menujxUrl_0, and Task is
// mnfile with items menuie_0 onward.
struct MenuRow {
    // Equals the row's position in kMenuRows; see Menu.
    Menu id;
    const char *objectName;
    // Arrays are distinct across menus, but menuie is a prefix of menuierw; the underscore keeps
    // menuie_1 (TaskOpen) out of the menuierw_ prefix test in menuHelpText.
    const char *array; // its items are named array_index
    // UTF-16 literal whose & marks the mnemonic letter; empty for every Sub menu.
    const char16_t *title;
    MenuPlace place;
    // Empty in every row except Edit's.
    const char16_t *help;
};

// One QM_MENU_ITEMS row, whichever of I, S or U produced it. Each row macro fills the fields its
// row lacks with fixed values, so every row has all nine fields.
struct ItemRow {
    // Item::None for separators; otherwise the row's own enumerator, which is not its array
    // position (see Item).
    Item id;
    // The menu the row appears in. The rows of one menu sit together in the table, and their order
    // there is the display order, not the index order.
    Menu menu;
    // Only the suffix of the objectName (array_index): display follows row order, so TaskShelf
    // with index 10 shows fourth in Task, before the separator with index 3. Two rows of one menu
    // with the same index would share an objectName, and the help table in menu_help.cpp would
    // keep only the later row's text under that key.
    int index;
    // Separator rows get u""; a Sub menu takes its title from this field of the U row that opens
    // it.
    const char16_t *caption;
    const char *shortcut;
    // An empty text here leaves the row out of menuHelpText's table, so such an item gets no tip
    // from it. This covers every separator and U rows such as TextConvert; bindMenu gives
    // separators separatorHelpText instead.
    const char16_t *help;
    ItemKind kind;
    // Icon theme name; "" for every S and U row.
    const char *icon;
    Menu submenu; // for ItemKind::Submenu
};

// inline constexpr gives every file that includes the header the same single array, built at
// compile time. Its order is QM_MENUS order, which puts the Bar menus in their bar order: Task,
// Url, Browse, Text, Options, Help.
inline constexpr MenuRow kMenuRows[] = {
#define QM_MENU_ROW(id, name, array, title, place, help) {Menu::id, name, array, title, MenuPlace::place, help},
    QM_MENUS(QM_MENU_ROW)
#undef QM_MENU_ROW
};

// Holds every I, S and U row in table order, separators included: the current table adds 25
// separators to the 135 items, for 160 rows. Code that needs a row by Item must search it or build
// its own map, since Item values skip separators.
inline constexpr ItemRow kItemRows[] = {
#define QM_ITEM_ROW(id, menu, index, caption, shortcut, help, kind, icon)                                              \
    {Item::id, Menu::menu, index, caption, shortcut, help, ItemKind::kind, icon, Menu::menu},
#define QM_SEPARATOR_ROW(menu, index) {Item::None, Menu::menu, index, u"", "", u"", ItemKind::Separator, "", Menu::menu},
#define QM_SUBMENU_ROW(id, menu, index, caption, help, submenu)                                                        \
    {Item::id, Menu::menu, index, caption, "", help, ItemKind::Submenu, "", Menu::submenu},
    QM_MENU_ITEMS(QM_ITEM_ROW, QM_SEPARATOR_ROW, QM_SUBMENU_ROW)
#undef QM_SUBMENU_ROW
#undef QM_SEPARATOR_ROW
#undef QM_ITEM_ROW
};

// 18 with the current QM_MENUS rows: six Bar, four Popup and eight Sub.
inline constexpr int kMenuCount = int(std::size(kMenuRows));
inline constexpr int kItemCount = int(Item::None);

} // namespace quillmoss::shell
