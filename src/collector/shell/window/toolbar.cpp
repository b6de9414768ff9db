/*
 * Builds the main window's toolbar from a fixed table of 33 rows, turning each into either a
 * separator or a named QAction with an icon, and attaches drop-down menus to two of those buttons.
 * A button press goes to click(position), which emits buttonClicked and then runs the route the
 * window registered for that position; drop-down items look up their own routes by key. Because
 * routes are looked up at click time, they can be set or replaced at any time after construction,
 * and the static key() and tooltip() read the same table without an instance.
 */
#include "collector/shell/window/toolbar.h"

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

namespace quillmoss::shell {

namespace {

// One table row per toolbar position; a null key marks a separator, and the other fields of that
// row are then unused.
struct ButtonDesign {
    const char *key; // nullptr: separator
    const char16_t *tooltip;
    const char *themeIcon = nullptr; // freedesktop name in the desktop's icon theme
    // Where the theme has no picture: the style's (SP_CustomBase: the drawn glyph).
    QStyle::StandardPixmap icon = QStyle::SP_CustomBase;
    // Read only when icon is SP_CustomBase; every non-separator row that uses SP_CustomBase gives
    // one.
    const char16_t *glyph = nullptr;
};

// Row i describes position i + 1; the seven {nullptr, nullptr} rows are the separators.
const ButtonDesign kButtons[Toolbar::kPositions] = {
    {"ttprew", u"后退", "go-previous", QStyle::SP_ArrowBack},
    {"ttnext", u"前进", "go-next", QStyle::SP_ArrowForward},
    {"ttstop", u"停止", "process-stop", QStyle::SP_BrowserStop},
    {"ttref", u"刷新", "view-refresh", QStyle::SP_BrowserReload},
    {"tthome", u"主页", "go-home", QStyle::SP_DirHomeIcon},
    {"ttsearch", u"查找", "edit-find", QStyle::SP_FileDialogContentsView},
    {nullptr, nullptr},
    {"ttopen", u"打开当前采集网址", "go-jump", QStyle::SP_CustomBase, u"开"},
    {"ttone", u"添加单个采集网址", "list-add", QStyle::SP_CustomBase, u"添"},
    {"ttdelurl", u"删除当前采集网址", "list-remove", QStyle::SP_CustomBase, u"删"},
    {"ttbat", u"批量添加采集网址", nullptr, QStyle::SP_CustomBase, u"批"},
    {"ttsaveweb", u"导出网址列表到一文件", "document-export", QStyle::SP_CustomBase, u"导"},
    {nullptr, nullptr},
    {"ttbatsave", u"执行指定的采集任务", "media-playback-start", QStyle::SP_MediaPlay},
    {"ttpause", u"暂停文章批量采集", "media-playback-pause", QStyle::SP_MediaPause},
    {nullptr, nullptr},
    {"ttopenfile", u"打开文本文件", "document-open", QStyle::SP_DialogOpenButton},
    {"ttsave", u"保存当前编辑文件", "document-save", QStyle::SP_DialogSaveButton},
    {"ttprintfile", u"打印当前文件", "document-print", QStyle::SP_CustomBase, u"印"},
    {nullptr, nullptr},
    {"ttduan", u"一键段落重排", "format-justify-fill", QStyle::SP_CustomBase, u"排"},
    {"ttreplace", u"查找替换", "edit-find-replace", QStyle::SP_CustomBase, u"替"},
    {nullptr, nullptr},
    {"ttcut", u"剪切", "edit-cut", QStyle::SP_CustomBase, u"剪"},
    {"ttcopy", u"复制", "edit-copy", QStyle::SP_CustomBase, u"复"},
    {"ttpaste", u"粘贴", "edit-paste", QStyle::SP_CustomBase, u"贴"},
    {"ttdel", u"删除", "edit-delete", QStyle::SP_TrashIcon},
    {"ttundo", u"撤销", "edit-undo", QStyle::SP_ArrowLeft},
    {nullptr, nullptr},
    {"ttclipaste", u"监视剪贴板", nullptr, QStyle::SP_CustomBase, u"监"},
    {"tthide", u"打开文字拖放篮", nullptr, QStyle::SP_CustomBase, u"篮"},
    {nullptr, nullptr},
    {"tthelp", u"打开帮助主题", "help-contents", QStyle::SP_CustomBase, u"？"},
};

// A small square with one character, for buttons the style has no picture for.
QIcon glyphIcon(const QString &glyph)
{
    // Drawn at 32x32 and scaled by the toolbar's 20x20 icon size; the rounded frame leaves a
    // 2-pixel margin.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x30, 0x60, 0xA0), 2));
    painter.setBrush(QColor(0xE8, 0xF0, 0xFF));
    painter.drawRoundedRect(QRectF(2, 2, 28, 28), 5, 5);
    QFont font = QApplication::font();
    font.setPixelSize(19);
    painter.setFont(font);
    painter.setPen(QColor(0x20, 0x40, 0x80));
    painter.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, glyph);
    return QIcon(pixmap);
}

// Captions of the execute button's eight mode items in menu order; index i becomes the item
// toolmn(i+1).
const char16_t *const kModeItems[] = {u"抓取目录链接(&O)", u"批量单页采集(&D)", u"批量多页采集(&P)",
                                      u"专业采集网文(&Z)", u"逐页采集网文(&N)", u"逐页采集表格(&B)",
                                      u"批量采集图片(&T)", u"批量下载文件(&F)"};

} // namespace

Toolbar::Toolbar(QWidget *parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("Toolbar1"));
    setWindowTitle(QStringLiteral("工具栏"));
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(20, 20));
    setContextMenuPolicy(Qt::PreventContextMenu);

    // Positions are 1-based, so the table is read at position - 1.
    for (int position = 1; position <= kPositions; ++position) {
        const ButtonDesign &d = kButtons[position - 1];
        if (!d.key) {
            QAction *sep = addSeparator();
            // Separators are named by position too, e.g. the first one, at position 7, is
            // Toolbar1_7.
            sep->setObjectName(QStringLiteral("Toolbar1_%1").arg(position));
            continue;
        }
        const QString key = QString::fromLatin1(d.key);
        // The style icon or drawn glyph is the fallback; a theme icon, where the row names one,
        // wins when the desktop theme has it. ttbat, for example, names no theme icon and always
        // shows its glyph.
        const QIcon drawn = d.icon == QStyle::SP_CustomBase ? glyphIcon(QString::fromUtf16(d.glyph))
                                                            : style()->standardIcon(d.icon);
        const QIcon icon = d.themeIcon ? QIcon::fromTheme(QString::fromLatin1(d.themeIcon), drawn) : drawn;
        auto *action = new QAction(icon, QString::fromUtf16(d.tooltip), this);
        action->setObjectName(key);
        action->setToolTip(QString::fromUtf16(d.tooltip));
        addAction(action);
        // The position is captured by value, so each action dispatches through click() with its
        // own number.
        connect(action, &QAction::triggered, this, [this, position] { click(position); });
        m_byPosition.insert(position, action);
        m_byKey.insert(key, action);
    }

    // The two drop-down buttons: the button runs its own action, the arrow opens the list.
    auto dropDown = [this](const QString &buttonKey, const QList<std::pair<QString, QString>> &entries) {
        auto *menu = new QMenu(this);
        menu->setObjectName(buttonKey + QStringLiteral("_menu"));
        for (const auto &[key, caption] : entries) {
            QAction *item = menu->addAction(caption);
            item->setObjectName(key);
            connect(item, &QAction::triggered, this, [this, key] {
                // Looked up at trigger time, so a route set after construction still takes effect;
                // an item without a route does nothing.
                if (const auto route = m_dropDownRoutes.value(key)) {
                    route();
                }
            });
            m_dropDown.insert(key, item);
        }
        // The button must already be in m_byKey, which is why dropDown is only called after the
        // loop above.
        m_byKey.value(buttonKey)->setMenu(menu);
        if (QToolButton *tb = toolButton(buttonKey)) {
            // MenuButtonPopup splits the button, so its main part still triggers the action and
            // thus click().
            tb->setPopupMode(QToolButton::MenuButtonPopup);
        }
    };
    QList<std::pair<QString, QString>> modes;
    // The eight modes become toolmn1..toolmn8.
    for (int i = 0; i < 8; ++i) {
        modes.append({QStringLiteral("toolmn%1").arg(i + 1), QString::fromUtf16(kModeItems[i])});
    }
    dropDown(QStringLiteral("ttbatsave"), modes);
    dropDown(QStringLiteral("ttclipaste"), {{QStringLiteral("toolmn9"), QStringLiteral("粘贴到当前文件末(&E)")},
                                            {QStringLiteral("toolmn10"), QStringLiteral("粘贴为新文件(&N)")}});
}

QString Toolbar::key(int position)
{
    // Out-of-range positions and separators both give an empty string.
    if (position < 1 || position > kPositions || !kButtons[position - 1].key) {
        return {};
    }
    return QString::fromLatin1(kButtons[position - 1].key);
}

QString Toolbar::tooltip(int position)
{
    if (position < 1 || position > kPositions || !kButtons[position - 1].key) {
        return {};
    }
    return QString::fromUtf16(kButtons[position - 1].tooltip);
}

QAction *Toolbar::button(int position) const { return m_byPosition.value(position); }

QToolButton *Toolbar::toolButton(const QString &key) const
{
    QAction *action = m_byKey.value(key);
    // widgetForAction gives the button the toolbar made for the action; the result is null if the
    // key is unknown or that widget is not a QToolButton.
    return action ? qobject_cast<QToolButton *>(widgetForAction(action)) : nullptr;
}

// Inserting again for the same position replaces the earlier route.
void Toolbar::route(int position, std::function<void()> action) { m_routes.insert(position, std::move(action)); }

void Toolbar::routeTo(int position, QAction *menuItem)
{
    if (!menuItem) {
        return;
    }
    // The item is captured as a raw pointer, so it has to outlive the route; while the item is
    // disabled, the click does nothing, which keeps the toolbar in step with the menu.
    route(position, [menuItem] {
        if (menuItem->isEnabled()) {
            menuItem->trigger();
        }
    });
}

void Toolbar::routeDropDown(const QString &key, std::function<void()> action)
{
    m_dropDownRoutes.insert(key, std::move(action));
}

void Toolbar::click(int position)
{
    // The signal is emitted before the route runs, and also for a position that has no route.
    Q_EMIT buttonClicked(position);
    if (const auto route = m_routes.value(position)) {
        route();
    }
}

} // namespace quillmoss::shell
