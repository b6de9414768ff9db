/*
 * Tests SaveEditorText and its helpers against a CollectorRig folder. It covers the three naming
 * rules and the fallback date-serial name, and the ANSI bytes with the appended CRLF. It also
 * covers serial numbering, empty editors, page-by-page saves that log their address into the list,
 * and a write that fails. UniqueFileName and FirstLine are checked directly. The rig's fixed
 * random draw gives date-named files a known serial.
 */
#include "collector/engine/saving.h"
#include "collector_rig.h"
#include "common/text/ansi_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace quillmoss::engine;
using quillmoss::tasks::UrlList;

namespace {

struct Rig : CollectorRig {
    // Initialised after the CollectorRig base is built, so context() sees the finished rig.
    CollectorContext ctx = context();

    // The draw feeds the serial of date-based names, as in the rows expecting 2009-3-7-4523.
    Rig() : CollectorRig(0.39154) {} // 1000 + 8999 * 0.39154 = 4523.47 -> 4523
    // Writes a one-character file so UniqueFileName finds the name taken.
    void touch(const QString &name) const { QVERIFY(common::writeAnsiFile(path(name), u"x")); }
    QString save()
    {
        // Returns only the file name, or an empty string when nothing was saved.
        const QString p = SaveEditorText(ctx);
        return p.isEmpty() ? QString() : QFileInfo(p).fileName();
    }
};

} // namespace

class TstSaving : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void names_data()
    {
        QTest::addColumn<int>("rule");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("url without markers") << 0 << "" << "" << "" << "x" << "httphostb1.htm.txt";
        QTest::newRow("title between markers") << 1 << "《" << "》" << "第一卷《开始》正文" << "x" << "开始.txt";
        QTest::newRow("title markers ignore case") << 1 << "<B>" << "</b>" << "x<b>Name</B>y" << "x" << "Name.txt";
        // When the end marker comes before the start marker, the whole title is used.
        QTest::newRow("markers out of order take all") << 1 << "》" << "《" << "a《b》c" << "x" << "a《b》c.txt";
        // The end marker '#' is not in "abc", so the name falls back to date plus serial.
        QTest::newRow("only end marker missing") << 1 << "" << "#" << "abc" << "x" << "2009-3-7-4523.txt";
        // With only a start marker, the text after it is taken and trimmed.
        QTest::newRow("only start marker") << 1 << "：" << "" << "书名：  风 " << "x" << "风.txt";
        // Rule 2 skips blank lines and takes the first non-blank body line, trimmed.
        QTest::newRow("body first line") << 2 << "" << "" << "" << "\r\n  \r\n  第一章 开始 \r\n正文" << "第一章 开始.txt";
        // These three rows all fall back to the date name: a title that becomes empty after
        // removing forbidden characters, an empty title, and one of only dots, so no name can
        // point at the parent folder.
        QTest::newRow("removed characters only") << 1 << "" << "" << "<>|?*" << "x" << "2009-3-7-4523.txt";
        QTest::newRow("empty title") << 1 << "" << "" << "" << "x" << "2009-3-7-4523.txt";
        QTest::newRow("dots stay inside the folder") << 1 << "" << "" << ".." << "x" << "2009-3-7-4523.txt";
        QTest::newRow("double quote stays") << 1 << "" << "" << "a\"b" << "x" << "a\"b.txt";
        // Slashes are removed, so "../../etc/x" becomes "....etcx" and stays in the folder, as
        // checked below.
        QTest::newRow("path characters removed") << 1 << "" << "" << "../../etc/x" << "x" << "....etcx.txt";
    }
    void names()
    {
        QFETCH(int, rule);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        Rig rig;
        rig.settings.setNamingRule(NamingRule(rule));
        rig.settings.setText(CollectionSettings::Text::NameStart, a);
        rig.settings.setText(CollectionSettings::Text::NameEnd, b);
        rig.urls.append(QStringLiteral("http://host/b/1.htm"));
        rig.urls.setCurrentIndex(0);
        rig.web.setTitle(title);
        rig.editor.setText(text);
        QCOMPARE(rig.save(), expected);
        // Whatever name came out, the file lies directly in the rig's folder.
        QVERIFY(QFileInfo(rig.path(expected)).dir() == QDir(rig.dir.path()));
    }

    void contentEndsWithOneCrLfInAnsi()
    {
        Rig rig;
        rig.web.setTitle(QStringLiteral("t"));
        rig.editor.setText(QStringLiteral("中\r\n"));
        QCOMPARE(rig.save(), QStringLiteral("t.txt"));
        QFile f(rig.path(QStringLiteral("t.txt")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Saving appends one CRLF after the text, so the editor's own trailing CRLF is followed by
        // a second; the text is written in the ANSI code page, not UTF-8.
        QCOMPARE(f.readAll(), QByteArray("\xd6\xd0\r\n\r\n"));
    }

    void serialNames()
    {
        Rig rig;
        rig.settings.setNamingRule(NamingRule::BySerial);
        rig.editor.setText(QStringLiteral("x"));
        QCOMPARE(rig.save(), QStringLiteral("0.txt"));
        QCOMPARE(rig.save(), QStringLiteral("1.txt"));
        for (int i = 0; i < 3; ++i) {
            rig.urls.append(QStringLiteral("http://h/%1").arg(i));
        }
        rig.urls.setCurrentIndex(2);
        // Serial names keep counting across saves, and saving at entry 2 checks that entry.
        QCOMPARE(rig.save(), QStringLiteral("3.txt"));
        QCOMPARE(rig.save(), QStringLiteral("4.txt"));
        QVERIFY(rig.urls.isChecked(2));
    }

    void emptyEditorWritesNothing()
    {
        Rig rig;
        rig.urls.append(QStringLiteral("http://h/1"));
        rig.urls.setCurrentIndex(0);
        // A mix of ASCII and ideographic spaces counts as empty: no file, and the entry stays
        // unchecked.
        rig.editor.setText(QStringLiteral(" \u3000 "));
        QCOMPARE(rig.save(), QString());
        QVERIFY(QDir(rig.dir.path()).isEmpty());
        QVERIFY(!rig.urls.isChecked(0));
    }

    void pageByPageLogsAddressInList()
    {
        Rig rig;
        rig.job.mode = CollectionMode::PageByPageArticles;
        rig.settings.setStartAddress(QStringLiteral("http://h/p3"));
        rig.web.setTitle(QStringLiteral("t"));
        rig.editor.setText(QStringLiteral("x"));
        // With the list empty, a page-by-page save appends the start address and checks it.
        rig.save();
        QCOMPARE(rig.urls.count(), 1);
        QCOMPARE(rig.urls.url(0), QStringLiteral("http://h/p3"));
        QVERIFY(rig.urls.isChecked(0));
    }

    void failedWriteChecksNothing()
    {
        Rig rig;
        rig.urls.append(QStringLiteral("http://h/1"));
        rig.urls.setCurrentIndex(0);
        // 300 characters exceed a file name's limit, so the write fails.
        rig.web.setTitle(QString(300, QChar(u'长'))); // longer than a file name may be
        rig.editor.setText(QStringLiteral("x"));
        QCOMPARE(rig.save(), QString());
        QVERIFY(!rig.urls.isChecked(0));
        // The file view is still refreshed once although nothing was written.
        QCOMPARE(rig.files.refreshCount, 1);
    }

    void uniqueFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("expected");
        // UniqueFileName never returns the name it is given: with nothing present, 2009-3-7-4521
        // becomes 4522 and abc becomes abc1. A name without digits gets 1, then counts on past the
        // taken names.
        QTest::newRow("no digits") << "chap.txt" << QStringList{"chap.txt"} << "chap1.txt";
        QTest::newRow("counts on") << "chap.txt" << QStringList{"chap.txt", "chap1.txt", "chap2.txt"} << "chap3.txt";
        // The trailing digits are raised by one in their own width, c009 to c010, and widen when
        // they must, c099 to c100.
        QTest::newRow("keeps width") << "c009.txt" << QStringList{"c009.txt"} << "c010.txt";
        QTest::newRow("widens") << "c099.txt" << QStringList{"c099.txt"} << "c100.txt";
        QTest::newRow("padding stays") << "c098.txt" << QStringList{"c098.txt", "c099.txt"} << "c0100.txt";
        QTest::newRow("date name") << "2009-3-7-4521.txt" << QStringList{} << "2009-3-7-4522.txt";
        // Numbers run past 32 and 33 bits without wrapping.
        QTest::newRow("past 32 bits") << "n2147483647.txt" << QStringList{} << "n2147483648.txt";
        QTest::newRow("ten digits") << "n9999999999.txt" << QStringList{"n10000000000.txt"} << "n10000000001.txt";
        QTest::newRow("no extension") << "abc" << QStringList{} << "abc1";
    }
    void uniqueFileName()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, existing);
        QFETCH(QString, expected);
        Rig rig;
        for (const QString &e : existing) {
            rig.touch(e);
        }
        QCOMPARE(UniqueFileName(rig.path(name)), rig.path(expected));
    }

    void firstLine()
    {
        // FirstLine returns the first piece between separators that is not blank, trimmed, or an
        // empty string when every piece is blank.
        QCOMPARE(FirstLine(QString(), QStringLiteral("\r\n")), QString());
        QCOMPARE(FirstLine(QStringLiteral(" a "), QStringLiteral("|")), QStringLiteral("a"));
        QCOMPARE(FirstLine(QStringLiteral(" |  | b |c"), QStringLiteral("|")), QStringLiteral("b"));
        // The separator is matched with case: 'A' does not split "xAyaz", so the first piece is
        // "x".
        QCOMPARE(FirstLine(QStringLiteral("xAyaz"), QStringLiteral("a")), QStringLiteral("x"));
        QCOMPARE(FirstLine(QStringLiteral(" | "), QStringLiteral("|")), QString());
    }
};

QTEST_GUILESS_MAIN(TstSaving)
#include "tst_saving.moc"
