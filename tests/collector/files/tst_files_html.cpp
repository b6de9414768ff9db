/*
 * Checks the text-to-web-page converter. pageHead and pageTail build the fixed markup from
 * HtmlPageOptions. buildPage puts each line given by textFileLines, escaped, between that head and
 * tail, and encodes the whole page with toAnsi. convertTextFile checks the paths and link options
 * before writing a page file. HtmlFileStepper walks a folder's file names and derives a text path,
 * a page path and a title for each.
 */
#include "collector/files/html_page.h"
#include "common/text/ansi_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace quillmoss::files;

namespace {
const char *kHead = "<Title>a</Title><META HTTP-EQUIV='Content-Type' CONTENT='text/html; charset=gb2312'>"
                    "<style fprolloverstyle>A:hover {color: red; font-weight: bold}</style> <body leftmargin=100 "
                    "topmargin=100 bgcolor=#AAD3F2 text=#000000 > <font face=宋体 size= 3 > <p style=\"line-height: "
                    "150%; margin-top: 0; margin-bottom: 0\">";

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as a marker rather than as empty bytes, so a missing page
    // never compares equal to an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
} // namespace

class TestFilesHtml : public QObject {
    Q_OBJECT
private slots:
    void pageBytes()
    {
        HtmlPageOptions o;
        o.title = "a";
        // With only the title set, the head matches kHead byte for byte, so the other head
        // defaults produce exactly the markup kHead shows.
        QCOMPARE(pageHead(o), QString::fromUtf8(kHead));
        // An empty text gives head and tail only.
        QCOMPARE(buildPage(u"", o), common::toAnsi(QString::fromUtf8(kHead) + "\r\n</font></p></body>\r\n"));
        const QByteArray page = buildPage(u"a b\r\n   \r\n\r\n<x>&\t\u3000y", o);
        QCOMPARE(page, common::toAnsi(QString::fromUtf8(kHead) +
                                      "\r\na&nbsp;b<br>\r\n&nbsp;&nbsp;&nbsp;<br>\r\n<br>\r\n<x>&\t&nbsp;y<br>\r\n"
                                      "</font></p></body>\r\n"));
        // GBK bytes, not UTF-8.
        QVERIFY(page.contains(QByteArray("\xcb\xce\xcc\xe5"))); // 宋体
    }

    void headAndTailVariants()
    {
        HtmlPageOptions o;
        o.background = "";
        // Without a background the body tag closes after the text colour. With one, a quoted
        // background attribute takes that place and the tag closes right against <font>.
        QVERIFY(pageHead(o).contains(" text=#000000 > <font face="));
        o.background = "bg.jpg";
        QVERIFY(pageHead(o).contains(" text=#000000 background=\"bg.jpg\"><font face="));
        o.link = true;
        // A link turns the tail into a centred anchor to index.htm, here carrying the default link
        // name.
        QCOMPARE(pageTail(o), QStringLiteral("</font> <p align=center><a href=index.htm>返回</a></p></p></body>"));
    }

    void lines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("crlf") << "a\r\nb\r\n" << QStringList{"a", "b"};
        QTest::newRow("no last ending") << "a\r\nb" << QStringList{"a", "b"};
        // Only CRLF or a lone CR ends a line; a lone LF stays inside the line, and a final ending
        // adds no empty line after it.
        QTest::newRow("lone cr ends, lone lf stays") << "a\rb\nc" << QStringList{"a", "b\nc"};
        QTest::newRow("empty lines") << "\r\n\r\n" << QStringList{"", ""};
        // Empty text yields no lines, not one empty line.
        QTest::newRow("empty") << "" << QStringList{};
    }
    void lines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(textFileLines(text), lines);
    }

    void convertChecks()
    {
        QTemporaryDir dir;
        const QString txt = dir.filePath("a.txt");
        common::writeAnsiFile(txt, u"甲 乙\r\n");
        const QString web = dir.filePath("a.htm");
        HtmlPageOptions o;
        // A path holding only blanks counts as not given, for the text file and likewise for the
        // web file.
        QCOMPARE(convertTextFile("  ", web, o), ConvertError::NoTextFile);
        QCOMPARE(convertTextFile(txt, " ", o), ConvertError::NoWebFile);
        o.link = true;
        o.linkName = "";
        // A link needs a link name; an empty one is refused with BadLink, whose message comes from
        // convertCheckMessage.
        QCOMPARE(convertTextFile(txt, web, o), ConvertError::BadLink);
        QCOMPARE(convertCheckMessage(ConvertError::BadLink), QStringLiteral("超级链接输入有误!"));
        o.linkName = " "; // blanks pass the check
        // A name of one blank passes and is copied unchanged into the anchor, as the tail read
        // back below shows.
        QCOMPARE(convertTextFile(txt, web, o), ConvertError::None);
        // The page ends with the converted line, then the linked tail, then CRLF.
        QVERIFY(readBytes(web).endsWith(common::toAnsi(u"甲&nbsp;乙<br>\r\n</font> <p align=center><a href=index.htm> </a></p></p></body>\r\n")));
        // The page is never written over its own text file.
        QCOMPARE(convertTextFile(txt, txt, o), ConvertError::SameFile);
        QCOMPARE(readBytes(txt), common::toAnsi(u"甲 乙\r\n"));
        // A missing text file leaves an existing page as it was.
        const QByteArray before = readBytes(web);
        QCOMPARE(convertTextFile(dir.filePath("none.txt"), web, o), ConvertError::ReadFailed);
        QCOMPARE(readBytes(web), before);
    }

    void stepping()
    {
        HtmlFileStepper s;
        // Index 1 selects b.txt; text paths join the folder and the chosen name.
        s.load("/f", {"a.txt", "b.txt", "readme"}, 1);
        QCOMPARE(s.textPath(), QStringLiteral("/f/b.txt"));
        QCOMPARE(s.webPath(), QStringLiteral("/f/b.htm"));
        QCOMPARE(s.title(), QStringLiteral("b"));
        // The page path swaps the name's last three characters for htm, and the title drops its
        // last four, with no check for an extension: readme gives reahtm and re.
        QCOMPARE(s.step(+1), HtmlFileStepper::StepResult::Moved);
        QCOMPARE(s.title(), QStringLiteral("re"));
        QCOMPARE(s.webPath(), QStringLiteral("/f/reahtm"));
        // Stepping past the last entry reports PastEnd and leaves the index on the last entry, 2.
        QCOMPARE(s.step(+1), HtmlFileStepper::StepResult::PastEnd);
        QCOMPARE(s.index(), 2);
        QCOMPARE(s.textPath(), QStringLiteral("/f/readme"));
        QCOMPARE(HtmlFileStepper::endMessage(HtmlFileStepper::StepResult::PastEnd),
                 QStringLiteral("可能已是最后一个文件或文件全部转换结束了!  "));
        s.step(-1);
        s.step(-1);
        // From index 2, two steps back reach 0; the third step reports PastStart and stays on
        // a.txt.
        QCOMPARE(s.step(-1), HtmlFileStepper::StepResult::PastStart);
        QCOMPARE(s.textPath(), QStringLiteral("/f/a.txt"));

        HtmlFileStepper empty;
        // An empty list loaded with index -1 falls back to the title New WebPage and cannot step
        // forward.
        empty.load("/f/", {}, -1);
        QCOMPARE(empty.title(), QStringLiteral("New WebPage"));
        QCOMPARE(empty.step(+1), HtmlFileStepper::StepResult::PastEnd);
    }
};

QTEST_GUILESS_MAIN(TestFilesHtml)
#include "tst_files_html.moc"
