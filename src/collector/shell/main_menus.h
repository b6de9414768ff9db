#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;

namespace quillmoss::shell {

// Every menu of the main window with its items, captions, shortcuts and initial check marks.
// Items are QActions named after their control array and index ("menuurl_3", "menuset_12",
// "mnieview_0"); the work behind most of them belongs to other classes, which connect to
// action(name). Menus seen on the bar: the first menu (tasks, printing), URL, browse, text,
// options, help. Pop-up only: folder, file, URL decoding, editor context.
class MainMenus final : public QObject {
    Q_OBJECT
public:
    // Fills the window's menu bar. Menus or items that already exist there under the same
    // objectName are kept and completed rather than made twice.
    explicit MainMenus(QMainWindow *window);

    QAction *action(const QString &name) const { return m_actions.value(name); }
    // A menu by its objectName: the bar's "mnfile", "mnurl", "mnieview", "menutxt",
    // "menuset", "menuhelp" (also found as "mnie", "menuurl", "mnview", "mntxt", "mnset",
    // "mnhelp"); the pop-ups "menudir", "menufile", "menuPUrl", "mnedit"; submenus such
    // as "menuzqfs".
    QMenu *menu(const QString &name) const { return m_menus.value(name); }

    QMenu *taskMenu() const { return menu(QStringLiteral("mnfile")); }
    QMenu *urlMenu() const { return menu(QStringLiteral("mnurl")); }
    QMenu *browseMenu() const { return menu(QStringLiteral("mnieview")); }
    QMenu *textMenu() const { return menu(QStringLiteral("menutxt")); }
    QMenu *optionsMenu() const { return menu(QStringLiteral("menuset")); }
    QMenu *helpMenu() const { return menu(QStringLiteral("menuhelp")); }
    QMenu *folderMenu() const { return menu(QStringLiteral("menudir")); }
    QMenu *fileMenu() const { return menu(QStringLiteral("menufile")); }
    QMenu *decodeMenu() const { return menu(QStringLiteral("menuPUrl")); }
    QMenu *editMenu() const { return menu(QStringLiteral("mnedit")); }

    // "menuset" and 2 give "menuset_2".
    static QString itemName(const QString &array, int index)
    {
        return array + QLatin1Char('_') + QString::number(index);
    }

private:
    struct Item;
    QMenu *addTopMenu(QMenuBar *bar, const QStringList &names, const QString &title);
    QMenu *addMenu(QMenu *parentMenu, QMenuBar *bar, const QString &name, const QString &title, bool onBar);
    void fill(QMenu *menu, const QString &array, const QList<Item> &items);

    QMainWindow *m_window;
    QHash<QString, QAction *> m_actions;
    QHash<QString, QMenu *> m_menus;
};

} // namespace quillmoss::shell
