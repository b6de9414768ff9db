// The table mode on the real web view: three local pages of tables joined by next-page links.
#include "collector/engine/collection_driver.h"
#include "collector/modes/direct_modes.h"
#include "collector/modes/tables.h"
#include "common/text/ansi_file.h"
#include "common/webengine/web_engine_page_view.h"
#include "local_http_server.h"
#include "test_doubles.h"
#include "web_wait.h"

#include <QDir>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace quillmoss::engine;
using namespace quillmoss::modes;

namespace {

// Page n is encoded in GBK under a gb2312 meta, so the web view has to decode it. The first table
// is navigation; the second has a header and one data row whose code has spaces around it and
// whose name holds a comma. Each page except the last links to t(n+1).html.
QByteArray gbkPage(int n, bool last)
{
    const QString next = last ? QString() : QString("<p><a href=\"/t%1.html\">下一页</a></p>").arg(n + 1);
    const QString html =
        QString("<html><head><meta charset=\"gb2312\"><title>行情第%1页</title></head><body>"
                "<table><tr><td>导航</td><td>首页</td></tr></table>"
                "<table border=1>\n<tr><th>代码</th><th>名称</th><th>涨幅</th></tr>\n"
                "<tr><td> 60000%1 </td><td>银行,第%1</td><td>%1.5%</td></tr>\n</table>%2</body></html>")
            .arg(n)
            .arg(next);
    QStringEncoder enc("GBK");
    return enc.encode(html);
}

} // namespace

class TstTablesWebEngine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void threeLinkedPages()
    {
        LocalHttpServer server;
        QVERIFY(server.start());
        for (int i = 1; i <= 3; ++i) {
            server.page(QString("/t%1.html").arg(i), gbkPage(i, i == 3));
        }
        QTemporaryDir dir;
        PlainEditorBuffer editor;
        quillmoss::tasks::UrlList urls;
        MemorySettings settings;
        CollectionJob job;
        MemoryStatus status;
        FixedFolder files(dir.path());
        common::WebEnginePageView web;
        ScriptedPrompter prompter;
        FixedClock clock(QDateTime(QDate(2009, 3, 7), QTime(10, 0)));
        FixedRandom random({0.5});
        // Every double outlives the driver, because the driver is declared after them and so is
        // destroyed first.
        CollectorContext ctx;
        ctx.editor = &editor;
        ctx.urls = &urls;
        ctx.settings = &settings;
        ctx.job = &job;
        ctx.status = &status;
        ctx.files = &files;
        ctx.web = &web;
        ctx.prompter = &prompter;
        ctx.clock = &clock;
        ctx.random = &random;
        CollectionDriver driver(ctx);
        installDirectModes(driver);

        // The filter text is in the header of the second table only, so that table is taken from
        // each page.
        settings.setText(CollectionSettings::Text::LinkFilter, "代码");
        settings.setText(CollectionSettings::Text::NextPageName, "下一页");
        settings.setStartAddress(server.url("/t1.html"));
        driver.StartCollection(CollectionMode::PageByPageTables);
        QVERIFY(waitUntil([&] { return !prompter.messages.isEmpty(); }, 60000));

        QCOMPARE(prompter.messages.first(), TableHandler::endMessage(3, 3));
        QCOMPARE(withoutRecord(QDir(dir.path()).entryList(QDir::Files, QDir::Name)),
                 (QStringList{"table1.csv", "table1.txt", "table2.csv", "table2.txt", "table3.csv", "table3.txt"}));
        // The code cell's spaces are trimmed away, giving "600002".
        const QString expected = renderTable({{"代码", "名称", "涨幅"}, {"600002", "银行,第2", "2.5%"}}) + "\r\n";
        QCOMPARE(common::readAnsiFile(dir.filePath("table2.txt")).value_or(""), expected);
        QFile csv(dir.filePath("table3.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        // The name holds a comma, so it is quoted in the CSV.
        QCOMPARE(csv.readAll(), QByteArray("\xEF\xBB\xBF") + QString("代码,名称,涨幅\r\n600003,\"银行,第3\",3.5%\r\n").toUtf8());
        // Each page is fetched only once.
        QCOMPARE(server.hits("/t1.html"), 1);
        QCOMPARE(server.hits("/t3.html"), 1);
        QVERIFY(!job.running);
    }
};

QTEST_MAIN(TstTablesWebEngine)
#include "tst_tables_webengine.moc"
