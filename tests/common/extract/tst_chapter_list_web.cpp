// Chapter-list detection on the real browser's page model: every table-of-contents fixture
// gives the same list as without a browser, its further pages read in the browser too.
#include "common/extract/chapter_list.h"
#include "common/webengine/web_engine_page_view.h"
#include "local_http_server.h"
#include "toc_fixtures.h"
#include "web_wait.h"

#include <QTest>

using namespace common::extract;

// Runs the same fixtures as the browserless test, but a local HTTP server serves each page and a
// WebEngine view reads it, so the page model comes from the browser.
class TestChapterListWeb : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void fixtures_data();
    void fixtures();
    void hiddenLinksAreNoChapters();

private:
    // Loads url into the shared view and detects on the captured page model. A failed load returns
    // an empty list, which then fails the comparison.
    ChapterList detectShown(const QString &url);

    LocalHttpServer m_server;
    // Created once in initTestCase and reused by every case.
    std::unique_ptr<common::WebEnginePageView> m_view;
};

void TestChapterListWeb::initTestCase()
{
    // Without the server no page can be served, so the run stops here.
    QVERIFY(m_server.start());
    m_view = std::make_unique<common::WebEnginePageView>();
}

ChapterList TestChapterListWeb::detectShown(const QString &url)
{
    if (!loadAndWait(*m_view, url)) {
        return {};
    }
    // Only the page model is captured; detection does not need the body text.
    common::CaptureSpec spec;
    spec.bodyText = false;
    spec.pageModel = true;
    const common::PageSnapshot snap = captureNow(*m_view, spec);
    return detectChapterList(snap.pageModel, url);
}

void TestChapterListWeb::fixtures_data()
{
    addTocFixtureRows();
}

void TestChapterListWeb::fixtures()
{
    QFETCH(QString, name);
    const TocFixture f = tocFixture(QStringLiteral(QM_FIXTURES "/toc"), name);
    for (const auto &[file, path] : f.pages) {
        // The pages name their charset themselves.
        m_server.page(path, readFile(f.dir + u'/' + file), "text/html");
    }
    // readWholeToc loads each further page it asks for in the same view.
    const ChapterList list = readWholeToc(m_server.url(f.pages.first().second),
                                          [this](const QString &address) { return detectShown(address); });
    QCOMPARE(tocLines(list), f.expected);
}

void TestChapterListWeb::hiddenLinksAreNoChapters()
{
    // Hidden by a rule only the browser applies: a descendant selector.
    const QString html = QStringLiteral(
        "<html><head><meta charset='utf-8'><style>#list ul li.x a{display:none}</style></head><body><div id='list'><ul>"
        "<li><a href='1.html'>第一章 甲</a><li class='x'><a href='99.html'>第九十九章 藏</a>"
        "<li><a href='2.html'>第二章 乙</a><li><a href='3.html'>第三章 丙</a></ul></div></body></html>");
    m_server.page(QStringLiteral("/hid/7/"), html.toUtf8(), "text/html; charset=utf-8");
    // The li.x link is hidden, so three chapters remain and the second is 第二章 rather than the
    // hidden 第九十九章.
    const ChapterList l = detectShown(m_server.url(QStringLiteral("/hid/7/")));
    QCOMPARE(l.chapters.size(), 3);
    QCOMPARE(l.chapters.at(1).text, QStringLiteral("第二章 乙"));
}

// QTEST_MAIN rather than the GUI-less variant, since the web view needs a GUI application.
QTEST_MAIN(TestChapterListWeb)
#include "tst_chapter_list_web.moc"
