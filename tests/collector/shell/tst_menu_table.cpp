// The declared menus in the shipped window: every command item is served, no name twice.
#include "collector/shell/menus/main_menus.h"
#include "window_rig.h"

#include <QAction>
#include <QMenu>
#include <QSet>
#include <QTest>

using namespace quillmoss::shell;

class TstMenuTable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyCommandItemIsConnected()
    {
        WindowRig rig(nullptr, false);
        QStringList dead;
        for (const ItemRow &row : kItemRows) {
            const bool acts = row.kind == ItemKind::Cmd || row.kind == ItemKind::Toggle || row.kind == ItemKind::ToggleOn;
            if (acts && !rig.w->menus().isConnected(row.id)) {
                dead << MainMenus::itemName(row);
            }
        }
        QVERIFY2(dead.isEmpty(), qPrintable(QStringLiteral("not connected: ") + dead.join(QLatin1Char(' '))));
        // The probe itself tells a setting that is only read from a served item.
        QVERIFY(!rig.w->menus().isConnected(Item::OptMerge));
    }

    void namesAreUniqueAndEachSubmenuHasOneOpener()
    {
        WindowRig rig(nullptr, false);
        QSet<QString> names;
        QList<Menu> opened;
        for (const ItemRow &row : kItemRows) {
            const QString name = MainMenus::itemName(row);
            QVERIFY2(!names.contains(name), qPrintable(name));
            names.insert(name);
            QCOMPARE(rig.w->findChildren<QAction *>(name).size(), 1);
            if (row.kind == ItemKind::Submenu) {
                QVERIFY2(!opened.contains(row.submenu), qPrintable(name));
                opened << row.submenu;
                QCOMPARE(rig.w->menus().action(row.id)->menu(), rig.w->menus().menu(row.submenu));
            }
        }
        for (const MenuRow &m : kMenuRows) {
            QCOMPARE(rig.w->findChildren<QMenu *>(QString::fromLatin1(m.objectName)).size(), 1);
            QCOMPARE(opened.contains(m.id), m.place == MenuPlace::Sub);
        }
    }
};

QTEST_MAIN(TstMenuTable)
#include "tst_menu_table.moc"
