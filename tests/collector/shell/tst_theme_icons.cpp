#include "collector/shell/menus/main_menus.h"
#include "collector/shell/window/toolbar.h"

#include <QAction>
#include <QIcon>
#include <QMainWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "test_files.h"

using namespace quillmoss::shell;

// The toolbar and the menus take their pictures from the desktop's icon theme by freedesktop
// name; the toolbar keeps its own where the theme has none. Adwaita comes with
// scripts/setup-deps.
class TestThemeIcons : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void themedWhereTheThemeHasThem()
    {
        // The offscreen platform knows no desktop: the themes where a desktop finds them.
        QIcon::setThemeSearchPaths(
            QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, "icons", QStandardPaths::LocateDirectory));
        QIcon::setThemeName("Adwaita");
        QVERIFY2(QIcon::hasThemeIcon("go-previous"), "the Adwaita icon theme is not installed");
        Toolbar bar;
        const QList<std::pair<QString, QString>> themed = {
            {"ttprew", "go-previous"},   {"ttnext", "go-next"},     {"ttstop", "process-stop"},
            {"ttref", "view-refresh"},   {"ttsearch", "edit-find"}, {"ttopenfile", "document-open"},
            {"ttsave", "document-save"}, {"ttcut", "edit-cut"},     {"ttcopy", "edit-copy"},
            {"ttpaste", "edit-paste"},   {"ttundo", "edit-undo"},   {"tthelp", "help-contents"}};
        for (const auto &[key, name] : themed) {
            QCOMPARE(bar.button(key)->icon().name(), name);
        }
        // Adwaita has no "document-export"; a button with no name keeps its glyph.
        for (const QString key : {"ttsaveweb", "ttbat", "tthide"}) {
            QVERIFY2(bar.button(key)->icon().name().isEmpty(), qPrintable(key));
            QVERIFY(!bar.button(key)->icon().isNull());
        }

        QMainWindow window;
        MainMenus menus(&window);
        const QList<std::pair<Item, QString>> items = {
            {Item::BrowseBack, "go-previous"}, {Item::BrowseRefresh, "view-refresh"}, {Item::TextSave, "document-save"},
            {Item::EditCut, "edit-cut"},       {Item::EditPaste, "edit-paste"},       {Item::HelpAbout, "help-about"}};
        for (const auto &[id, name] : items) {
            QCOMPARE(menus.action(id)->icon().name(), name);
        }
    }

    void drawnWhereTheThemeHasNone()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath("Bare/index.theme"), "[Icon Theme]\nName=Bare\nDirectories=\n");
        const QStringList paths = QIcon::themeSearchPaths();
        QIcon::setThemeSearchPaths({dir.path()});
        QIcon::setThemeName("Bare");
        Toolbar bar;
        for (int position = 1; position <= Toolbar::kPositions; ++position) {
            if (QAction *button = bar.button(position)) {
                QVERIFY2(button->icon().name().isEmpty(), qPrintable(Toolbar::key(position)));
                QVERIFY2(!button->icon().isNull(), qPrintable(Toolbar::key(position)));
            }
        }
        // A menu item shows no picture then.
        QMainWindow window;
        MainMenus menus(&window);
        QVERIFY(menus.action(Item::EditCut)->icon().isNull());
        QIcon::setThemeSearchPaths(paths);
    }
};

QTEST_MAIN(TestThemeIcons)
#include "tst_theme_icons.moc"
