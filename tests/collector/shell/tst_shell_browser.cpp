// The browse menu's page commands on the real browser, against pages served on 127.0.0.1.
#include "collector/shell/menus/browser_commands.h"
#include "common/webengine/web_engine_page_view.h"
#include "local_http_server.h"
#include "web_wait.h"

#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>

using namespace quillmoss;

namespace {


QVariant evaluate(common::WebEnginePageView &view, const QString &script)
{
    QVariant result;
    bool done = false;
    view.page()->runJavaScript(script, [&](const QVariant &v) {
        result = v;
        done = true;
    });
    waitUntil([&] { return done; }, 10000);
    return result;
}

const char *kMarks = "Array.from(document.querySelectorAll('span'))"
                     ".filter(function(s){return s.style.backgroundColor.toLowerCase()==='silver';}).length";

} // namespace

class TstShellBrowser : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        m_server.page("/words.htm", "<html><body><p>Moss here, MOSS there.</p><div>and <b>moss</b> again</div>"
                                    "<script>var moss = 1;</script></body></html>");
        m_server.page("/long.htm", "<html><body style='margin:0'><div style='height:5000px'>long</div></body></html>");
    }

    void findMarksEveryOccurrence()
    {
        common::WebEnginePageView view;
        QVERIFY(loadAndWait(view, m_server.url("/words.htm")));
        shell::BrowserCommands browser(&view, nullptr);

        browser.findAndHighlight("moss");
        QCOMPARE(evaluate(view, kMarks).toInt(), 3);
        // The marked text takes the letter case of the word; scripts are left alone.
        QCOMPARE(evaluate(view, "document.body.innerText").toString().simplified(),
                 QString("moss here, moss there. and moss again"));
        QCOMPARE(evaluate(view, "document.scripts[0].text").toString(), QString("var moss = 1;"));

        // Searching again marks the text inside the marks once more.
        browser.findAndHighlight("moss");
        QCOMPARE(evaluate(view, kMarks).toInt(), 6);

        browser.findAndHighlight(""); // nothing asked, nothing changes
        browser.findAndHighlight("absent");
        QCOMPARE(evaluate(view, kMarks).toInt(), 6);
    }

    void scrollStepsThirtyPixels()
    {
        common::WebEnginePageView view;
        QVERIFY(loadAndWait(view, m_server.url("/long.htm")));
        shell::BrowserCommands browser(&view, nullptr);
        browser.scrollDown();
        QM_TRY_COMPARE(evaluate(view, "window.scrollY").toInt(), 30);
        browser.scrollDown();
        QM_TRY_COMPARE(evaluate(view, "window.scrollY").toInt(), 60);

        // At the page end a step does nothing.
        const int end = evaluate(view, "window.scrollTo(0, 1000000); window.scrollY").toInt();
        QVERIFY(end > 60);
        browser.scrollDown();
        QCOMPARE(evaluate(view, "window.scrollY").toInt(), end);
    }

private:
    LocalHttpServer m_server;
};

QTEST_MAIN(TstShellBrowser)
#include "tst_shell_browser.moc"
