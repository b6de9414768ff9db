/*
 * Tests the table mode and the helpers it draws with. drawtab, txttab, isNumericCell and csvText
 * are checked as pure functions on fixed inputs. A Rig built on CollectorRig then installs the
 * direct modes, takes the TableHandler the driver holds for PageByPageTables, and serves pages
 * from an in-memory map through the web view double. chain links numbered pages by next-page links
 * and sets the start address. run starts the mode and waits for the prompter's first message,
 * which ends every run. read, bytes and fileNames then inspect what the run left in the folder.
 */
#include "collector/engine/collection_driver.h"
#include "collector/modes/direct_modes.h"
#include "collector/modes/tables.h"
#include "collector_rig.h"
#include "common/app/collection_record.h"
#include "common/text/ansi_file.h"
#include "test_doubles.h"
#include "web_wait.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace quillmoss::engine;
using namespace quillmoss::modes;
using common::LinkInfo;
using common::PageSnapshot;
using common::TableInfo;

namespace {

// Joins the rows with CRLF and adds one more CRLF at the end, because every line drawtab and
// txttab emit ends in "\r\n", the last one included.
QString lines(const QStringList &l) { return l.join("\r\n") + "\r\n"; }

// Only rows are set; every other field of TableInfo keeps its default.
TableInfo table(const QList<QStringList> &rows)
{
    TableInfo t;
    t.rows = rows;
    return t;
}

struct Page {
    QString title;
    QList<TableInfo> tables;
    QList<LinkInfo> links;
};

struct Rig : CollectorRig {
    TableHandler *handler = nullptr;
    QHash<QString, Page> pages;

    explicit Rig(const QString &folder = QString()) : CollectorRig(0.5, folder)
    {
        installDirectModes(*driver);
        // dynamic_cast yields null if the handler for PageByPageTables is not a TableHandler, and
        // walksThreePages checks for that.
        handler = dynamic_cast<TableHandler *>(driver->pageHandler(CollectionMode::PageByPageTables));
        // An address missing from pages gets a default Page from value(), so the snapshot is still
        // valid but has no title, tables or links. The capture spec is not used.
        web.setPages([this](const QString &url, const common::CaptureSpec &) {
            PageSnapshot s;
            const Page p = pages.value(url);
            s.valid = true;
            s.url = url;
            s.title = p.title;
            s.tables = p.tables;
            s.links = p.links;
            return s;
        });
    }
    void chain(int n, const QList<TableInfo> &tables, const QString &titlePrefix = "第")
    {
        for (int i = 1; i <= n; ++i) {
            Page p;
            p.title = QString("%1%2页").arg(titlePrefix).arg(i);
            p.tables = tables;
            if (i < n) {
                p.links = {{QString("http://h/%1").arg(i + 1), "下一页", "<b>下一页</b>"}};
            }
            pages.insert(QString("http://h/%1").arg(i), p);
        }
        settings.setText(CollectionSettings::Text::NextPageName, "下一页");
        settings.setStartAddress("http://h/1");
    }
    bool run()
    {
        driver->StartCollection(CollectionMode::PageByPageTables);
        // The handler's end or failure message goes through the prompter, so the first message
        // marks the end of the run. Returns false after 5 seconds.
        return waitUntil([this] { return !prompter.messages.isEmpty(); }, 5000);
    }
    QString read(const QString &name) const { return common::readAnsiFile(dir.filePath(name)).value_or("<none>"); }
    QByteArray bytes(const QString &name) const
    {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    // withoutRecord drops the collection record from the sorted listing, leaving only the table
    // files.
    QStringList fileNames() const { return withoutRecord(QDir(dir.path()).entryList(QDir::Files, QDir::Name)); }
};

// A header row and one data row. "-1.5%" counts as numeric and is therefore drawn right-aligned.
const QList<QStringList> kStock{{"代码", "名称", "涨幅"}, {"600000", "浦发银行", "-1.5%"}};

} // namespace

class TstTables : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Column 1 holds "a" and "中文". The two wide characters count as two cells each, making the
    // column 4 wide, so "a" gets three spaces and the border gets two ━, one per two cells. Column
    // 2 is "3.5%", also 4 wide, and "12" is padded on the left because both cells are numbers.
    void drawtabExample()
    {
        QCOMPARE(drawtab("a,12\r\n中文,3.5%", ","), lines({"┏━━┯━━┓", "┃a   │  12┃", "┠──┼──┨",
                                                              "┃中文│3.5%┃", "┗━━┷━━┛"}));
    }

    void drawtabShapes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sep");
        QTest::addColumn<QString>("out");
        // Widths round up to even with a minimum of 2: "ab" is 2 (one ━), and "c" is 1, padded to
        // 2.
        QTest::newRow("trailing line end adds no row")
            << "ab,c\r\n" << "," << lines({"┏━┯━┓", "┃ab│c ┃", "┗━┷━┛"});
        // The first row fixes the column count at two. "c" gets an empty second cell, and "f" is
        // dropped from the last row.
        QTest::newRow("short row padded, long row cut")
            << "a,b\r\nc\r\nd,e,f" << ","
            << lines({"┏━┯━┓", "┃a │b ┃", "┠─┼─┨", "┃c │  ┃", "┠─┼─┨", "┃d │e ┃", "┗━┷━┛"});
        QTest::newRow("empty column is 2 wide") << "a,,b" << ","
                                                << lines({"┏━┯━┯━┓", "┃a │  │b ┃", "┗━┷━┷━┛"});
        // With a tab separator each whole line is one cell. "1,234.5" is 7 wide, so the column is
        // 8; numbers are right-aligned after trimming (" 7 " becomes "7"), while "x" stays left.
        QTest::newRow("numbers right, thousands and exponent")
            << "x\r\n1,234.5\r\n-2e3\r\n 7 " << "\t"
            << lines({"┏━━━━┓", "┃x       ┃", "┠────┨", "┃ 1,234.5┃", "┠────┨", "┃    -2e3┃", "┠────┨",
                      "┃       7┃", "┗━━━━┛"});
        // Spaces around the line are trimmed before it is split, and the separator may be longer
        // than one character.
        QTest::newRow("trimmed line, multi-char separator")
            << "  a||bb  " << "||" << lines({"┏━┯━┓", "┃a │bb┃", "┗━┷━┛"});
    }
    void drawtabShapes()
    {
        QFETCH(QString, text);
        QFETCH(QString, sep);
        QTEST(drawtab(text, sep), "out");
    }

    // In each of these cases drawtab has nothing to draw and returns its input unchanged.
    void drawtabGivesUp_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sep");
        QTest::newRow("empty") << "" << ",";
        QTest::newRow("blank") << "   " << ",";
        QTest::newRow("no separator") << "a,b" << "";
    }
    void drawtabGivesUp()
    {
        QFETCH(QString, text);
        QFETCH(QString, sep);
        QCOMPARE(drawtab(text, sep), text);
    }

    void numericCells_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<bool>("numeric");
        // "%" sits in the yes list but is skipped, so it is tested only as a no row: a lone
        // percent sign is not a number, while "3.5%" is.
        for (const char *yes : {"12", " -3 ", "+4.", ".5", "1,000", "3.5%", "%", "1e10", "2E-3"}) {
            if (QString(yes) != "%") {
                QTest::newRow(yes) << QString(yes) << true;
            }
        }
        // The "no " prefix keeps row names distinct, including the empty cell. Full-width digits
        // are not numeric.
        for (const char *no : {"", "%", "abc", "1.2.3", "e5", "-", "12a", "１２"}) {
            QTest::newRow(qPrintable(QString("no ") + no)) << QString(no) << false;
        }
    }
    void numericCells()
    {
        QFETCH(QString, cell);
        QTEST(isNumericCell(cell), "numeric");
    }

    void txttabCases_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("out");
        // The expected table for both the plain and the noisy sources: text left-aligned, numbers
        // right-aligned.
        const QString ab = lines({"┏━┯━┓", "┃a │b ┃", "┠─┼─┨", "┃ 1│ 2┃", "┗━┷━┛"});
        QTest::newRow("plain") << "<table><tr><td>a</td><td>b</td></tr><tr><td>1</td><td>2</td></tr></table>" << ab;
        // Tag case, attributes, thead and tbody, th cells and links inside cells all leave the
        // same two-by-two table, and the text outside the table is dropped.
        QTest::newRow("upper case, attributes, thead, th, links")
            << "x<TABLE border=1><THEAD><TR class=h><TH>a</TH><TH>b</TH></TR></THEAD>"
               "<TBODY><TR><TD align=right><A href='/1'>1</A></TD><TD>2</TD></TR></TBODY></TABLE>y"
            << ab;
        QTest::newRow("pretty-printed source")
            << "<table>\n  <tr>\n    <td>a</td>\n    <td>b</td>\n  </tr>\r\n  <tr><td>1</td> <td>2</td></tr>\n</table>"
            << ab;
        // &nbsp; becomes a space and the other entities are decoded. "AbC x" is 5 wide, which
        // rounds to 6 (three ━).
        QTest::newRow("cell text keeps case, entities, pipe")
            << "<table><tr><td>AbC&nbsp;x</td><td>a|b &lt;&amp;&gt; &quot;</td></tr></table>"
            << lines({"┏━━━┯━━━━━┓", "┃AbC x │a|b <&> \" ┃", "┗━━━┷━━━━━┛"});
        // With no table element, the remaining text becomes a single one-cell table.
        QTest::newRow("no table: the text left") << "<p>Hello</p>" << lines({"┏━━━┓", "┃Hello ┃", "┗━━━┛"});
        // A tag still open at the end makes txttab return an empty string rather than a partial
        // table.
        QTest::newRow("unclosed tag drops the command") << "<table><tr><td>a</td><td" << "";
        QTest::newRow("nothing") << "" << "";
    }
    void txttabCases()
    {
        QFETCH(QString, html);
        QTEST(txttab(html), "out");
    }

    void csv_data()
    {
        QTest::addColumn<QStringList>("row");
        QTest::addColumn<QString>("out");
        QTest::newRow("plain") << QStringList{"a", "中文", ""} << "a,中文,\r\n";
        // Fields holding a comma, a quote or a line break are quoted, inner quotes are doubled,
        // and every row ends in CRLF.
        QTest::newRow("quoted") << QStringList{"1,000", "say \"hi\"", "two\r\nlines"}
                                << "\"1,000\",\"say \"\"hi\"\"\",\"two\r\nlines\"\r\n";
    }
    void csv()
    {
        QFETCH(QStringList, row);
        QTEST(csvText({row}), "out");
    }

    // Each page has two tables. The one-cell "说明" table lacks the filter text "代码", so the stock
    // table is taken from every page. Each page writes a numbered .txt and .csv pair; the .txt
    // holds the drawn table plus CRLF, and the .csv starts with the UTF-8 byte order mark EF BB
    // BF.
    void walksThreePages()
    {
        Rig rig;
        QVERIFY(rig.handler);
        rig.chain(3, {table({{"说明"}}), table(kStock)});
        rig.settings.setText(CollectionSettings::Text::LinkFilter, "代码");
        QVERIFY(rig.run());
        QCOMPARE(rig.web.navigations, (QStringList{"http://h/1", "http://h/2", "http://h/3"}));
        QCOMPARE(rig.fileNames(),
                 (QStringList{"table1.csv", "table1.txt", "table2.csv", "table2.txt", "table3.csv", "table3.txt"}));
        const QString rendered = renderTable(kStock);
        QCOMPARE(rig.read("table2.txt"), rendered + "\r\n");
        QCOMPARE(rig.bytes("table1.csv"), QByteArray("\xEF\xBB\xBF") + "代码,名称,涨幅\r\n600000,浦发银行,-1.5%\r\n");
        // The editor holds the last table drawn, without the trailing CRLF that the file has.
        QCOMPARE(rig.editor.text(), rendered);
        QCOMPARE(rig.handler->outputFile(), rig.dir.filePath("table3.txt"));
        QCOMPARE(rig.prompter.messages, QStringList{TableHandler::endMessage(3, 3)});
        // Checks the literal text as well, so a change inside endMessage is caught here and not
        // hidden by comparing it with itself.
        QCOMPARE(rig.prompter.messages[0], "    表格数据采集完毕，共采集了3个网页上的3个表格，如果需要    \r\n"
                                           "你可以将保存的文件扩展名改为CSV后用EXCEL打开编辑!    ");
        QVERIFY(!rig.job.running);
        QVERIFY(rig.status.panel(1).isEmpty());
        QCOMPARE(rig.files.pattern, "*.txt;*.csv");
    }

    // With no filter, the first table on the page is taken, even the one-cell one.
    void emptyFilterTakesTheFirstTable()
    {
        Rig rig;
        rig.chain(2, {table({{"说明"}}), table(kStock)});
        QVERIFY(rig.run());
        QCOMPARE(rig.read("table1.txt"), renderTable({{"说明"}}) + "\r\n");
        QCOMPARE(rig.prompter.messages[0], TableHandler::endMessage(2, 2));
    }

    // With an empty NextPageName, the handler takes the page already shown in the web view without
    // navigating, then ends after that one page.
    void withoutNextPageNameOnlyTheShownPage()
    {
        Rig rig;
        rig.chain(2, {table(kStock)});
        rig.settings.setText(CollectionSettings::Text::NextPageName, "");
        rig.web.setLocation("http://h/1");
        QVERIFY(rig.run());
        QVERIFY(rig.web.navigations.isEmpty());
        QCOMPARE(rig.fileNames(), (QStringList{"table1.csv", "table1.txt"}));
        QCOMPARE(rig.prompter.messages[0], TableHandler::endMessage(1, 1));
    }

    // A number already used by either a .txt or a .csv is skipped. table1.txt and table2.csv
    // exist, so the page is written as number 3 and both old files stay as they were.
    void existingNumberedFilesAreKept()
    {
        Rig rig;
        QVERIFY(common::writeAnsiFile(rig.dir.filePath("table1.txt"), u"old"));
        QVERIFY(common::writeAnsiFile(rig.dir.filePath("table2.csv"), u"old"));
        rig.chain(1, {table(kStock)});
        QVERIFY(rig.run());
        QCOMPARE(rig.read("table1.txt"), "old");
        QCOMPARE(rig.read("table2.csv"), "old");
        QCOMPARE(rig.handler->outputFile(), rig.dir.filePath("table3.txt"));
    }

    // The name is cut from the title between NameStart and NameEnd, so "行情【沪市】第1页" gives "沪市". All
    // three pages append to that one pair of files.
    void mergeByNameMarkers()
    {
        Rig rig;
        rig.chain(3, {table(kStock)}, "行情【沪市】第");
        rig.settings.setFlag(CollectionSettings::Flag::MergeAfterCollect, true);
        rig.settings.setText(CollectionSettings::Text::NameStart, "【");
        rig.settings.setText(CollectionSettings::Text::NameEnd, "】");
        // A merged file from an earlier run grows on.
        const QString old = "旧表\r\n";
        QVERIFY(common::writeAnsiFile(rig.dir.filePath("沪市.txt"), old));
        QVERIFY(rig.run());
        QCOMPARE(rig.fileNames(), (QStringList{"沪市.csv", "沪市.txt"}));
        const QString one = renderTable(kStock) + "\r\n";
        QCOMPARE(rig.read("沪市.txt"), old + one + one + one);
        const QByteArray csv = csvText(kStock).toUtf8();
        // The .csv starts with a single byte order mark and then the three tables' text in order.
        QCOMPARE(rig.bytes("沪市.csv"), QByteArray("\xEF\xBB\xBF") + csv + csv + csv);
        // A record line per page, each with the hash and size of the file as that page left it.
        const QList<common::RecordEntry> record = common::readCollectionRecord(rig.dir.path());
        QCOMPARE(record.size(), 3);
        QString grown = old;
        for (int i = 0; i < 3; ++i) {
            grown += one;
            // Each page's record hashes the ANSI bytes of the whole .txt as it stood after that
            // page. After page 2, for example, that is old plus two tables, and characters is the
            // length of that text.
            const QByteArray bytes = common::toAnsi(grown);
            QCOMPARE(record[i].fileName, QString("沪市.txt"));
            QCOMPARE(record[i].source, QString("http://h/%1").arg(i + 1));
            QCOMPARE(record[i].characters, grown.size());
            QCOMPARE(record[i].sha256, QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        }
    }

    // The title holds no space, so NameStart is not found and the first page's title names the
    // file, with the "/" left out: "行情/第1页" gives "行情第1页".
    void mergeWithoutMarkersUsesTheFirstTitle()
    {
        Rig rig;
        rig.chain(2, {table(kStock)}, "行情/第");
        rig.settings.setFlag(CollectionSettings::Flag::MergeAfterCollect, true);
        rig.settings.setText(CollectionSettings::Text::NameStart, " ");
        QVERIFY(rig.run());
        QCOMPARE(rig.fileNames(), (QStringList{"行情第1页.csv", "行情第1页.txt"}));
        QCOMPARE(rig.prompter.messages[0], TableHandler::endMessage(2, 2));
    }

    // A table with no rows never matches, and an empty row inside a table is dropped. Page 2 has
    // only an empty table, so it writes nothing, yet the walk still reaches page 3: 3 pages and 2
    // tables in the end message.
    void emptyMatchingTablesAreSkipped()
    {
        Rig rig;
        rig.chain(3, {table({}), table({{"代码"}, {}, {"1"}})});
        rig.pages["http://h/2"].tables = {table({})};
        QVERIFY(rig.run());
        QCOMPARE(rig.web.navigations.size(), 3);
        QCOMPARE(rig.fileNames(), (QStringList{"table1.csv", "table1.txt", "table2.csv", "table2.txt"}));
        QCOMPARE(rig.read("table1.txt"), renderTable({{"代码"}, {"1"}}) + "\r\n");
        QCOMPARE(rig.prompter.messages[0], TableHandler::endMessage(3, 2));
    }

    // The cell "上一页" matches the tail of the next-page name. From that row on, the following rows
    // are joined onto it, so the d and e cells land in the second row.
    void rowsRunOnOnceTheNextPageNameTailIsMet()
    {
        Rig rig;
        rig.chain(1, {table({{"a", "b"}, {"上一页", "c"}, {"d", "e"}})});
        QVERIFY(rig.run());
        QCOMPARE(rig.editor.text(), renderTable({{"a", "b"}, {"上一页", "c", "d", "e"}}));
    }

    // The link goes to the same page with only a fragment added. That counts as the same page and
    // ends the run after one page instead of looping.
    void linkToItselfEndsTheRun()
    {
        Rig rig;
        rig.chain(1, {table(kStock)});
        rig.pages["http://h/1"].links = {{"http://h/1#top", "下一页", "下一页"}};
        QVERIFY(rig.run());
        QCOMPARE(rig.web.navigations, QStringList{"http://h/1"});
        QCOMPARE(rig.prompter.messages[0], TableHandler::endMessage(1, 1));
    }

    // The folder cannot be created, so the first write fails. The run stops after page 1 with a
    // message about the failed save, and the job is no longer running.
    void unwritableFolderEndsTheRunWithAMessage()
    {
        Rig rig("/proc/no-such-folder");
        rig.chain(3, {table(kStock)});
        QVERIFY(rig.run());
        QVERIFY(rig.prompter.messages[0].contains("表格文件保存失败"));
        QVERIFY(!rig.job.running);
        QCOMPARE(rig.web.navigations, QStringList{"http://h/1"});
    }

    // Pausing from pageHandled stops the walk after page 1 and moves the start address on to page
    // 2, so a later start resumes there. No end message appears, because the run did not finish.
    void pauseStopsBeforeTheNextPage()
    {
        Rig rig;
        rig.chain(3, {table(kStock)});
        QObject::connect(rig.driver.get(), &CollectionDriver::pageHandled, rig.driver.get(),
                         [&] { rig.driver->PauseCollection(); });
        rig.driver->StartCollection(CollectionMode::PageByPageTables);
        // The 100 ms wait gives the event loop time to reach page 2 if the pause did not hold.
        QTest::qWait(100);
        QCOMPARE(rig.web.navigations, QStringList{"http://h/1"});
        QCOMPARE(rig.settings.startAddress(), "http://h/2");
        QVERIFY(rig.prompter.messages.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstTables)
#include "tst_tables.moc"
