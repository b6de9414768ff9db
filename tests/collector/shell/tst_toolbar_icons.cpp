#include "collector/shell/toolbar.h"

#include <QAction>
#include <QIcon>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "test_files.h"

using quillmoss::shell::Toolbar;

// The toolbar takes its pictures from the desktop's icon theme by freedesktop name, and
// keeps its own where the theme has none. Adwaita comes with scripts/setup-deps.
class TestToolbarIcons : public QObject {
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
        QIcon::setThemeSearchPaths(paths);
    }
};

QTEST_MAIN(TestToolbarIcons)
#include "tst_toolbar_icons.moc"
