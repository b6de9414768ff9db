// The bookshelf's check: the comparison of a table of contents with a book's list, the contents
// read over HTTP, and five books on a local site whose news the check counts exactly.
#include "collector/shelf/background_check.h"
#include "collector/shelf/book_state.h"
#include "collector/shelf/shelf_check.h"
#include "collector/shelf/toc_compare.h"
#include "collector/shelf/toc_reader.h"
#include "collector/tasks/task_file.h"
#include "common/extract/html_model.h"
#include "common/net/http_client.h"
#include "shelf_site.h"
#include "test_doubles.h"
#include "web_wait.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace quillmoss::shelf;
using quillmoss::tasks::TaskFile;
using quillmoss::tasks::TaskRecord;
using quillmoss::tasks::UrlEntry;

Q_DECLARE_METATYPE(QList<TocLink>)
Q_DECLARE_METATYPE(QList<UrlEntry>)

namespace {

// Splits at the first "=", so a title may hold more "=" signs; with no "=" the title is empty.
QList<TocLink> toc(const QStringList &spec)
{
    // "url=title" or "url" (title "" then).
    QList<TocLink> out;
    for (const QString &s : spec) {
        const qsizetype eq = s.indexOf(u'=');
        out.append(eq < 0 ? TocLink{s, {}} : TocLink{s.left(eq), s.mid(eq + 1)});
    }
    return out;
}

// Words come from splitting on spaces, empty ones dropped. A trailing "*" is removed and sets
// checked; the third field keeps its default.
QList<UrlEntry> list(const QString &spec)
{
    // "a b* c": * marks a checked entry.
    QList<UrlEntry> out;
    for (QString s : spec.split(u' ', Qt::SkipEmptyParts)) {
        const bool checked = s.endsWith(u'*');
        if (checked) {
            s.chop(1);
        }
        out.append({s, checked, {}});
    }
    return out;
}

// Keeps each notified text, dropping the title, so tests can compare exactly what the tray was
// given.
class MemoryNotice final : public TrayNotice {
public:
    void notify(const QString &, const QString &text) override { messages.append(text); }
    QStringList messages;
};

} // namespace

class TestShelfCheck : public QObject {
    Q_OBJECT

private:
    LocalHttpServer m_site;
    QTemporaryDir m_home;
    QTemporaryDir m_books;

    QString folderOf(int k) const { return m_books.filePath(QStringLiteral("b%1").arg(k)); }

    // Records book k as collected with n chapters in the task home and the book's folder. Chapter
    // numbers in placeholders are recorded as placeholders.
    void collected(int k, int n, const QSet<int> &placeholders = {})
    {
        QVERIFY(shelf_site::writeCollectedBook(m_home.path(), folderOf(k), m_site, k, n, placeholders));
    }

    // Runs one ShelfCheck over every book name the task file lists, with a fixed clock and a zero
    // random value, and sorts the results by name so rows compare in a fixed order. A timeout
    // returns an empty list, which then fails the caller's size check.
    QList<BookCheck> checkAll(bool apply = false)
    {
        common::HttpClient http;
        FixedRandom random({0.0});
        HostPacer pacer(quillmoss::engine::FetchPolicy{}, &random);
        FixedClock clock(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
        ShelfCheck check(m_home.path(), http, pacer, clock);
        check.setApplyToList(apply);
        QSignalSpy finished(&check, &ShelfCheck::finished);
        check.start(TaskFile(m_home.path()).names());
        if (!finished.wait(30000)) {
            return {};
        }
        QList<BookCheck> out = check.results();
        std::sort(out.begin(), out.end(), [](const BookCheck &a, const BookCheck &b) { return a.name < b.name; });
        return out;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_site.start()); }

    // Destroys and rebuilds both temporary folders in place, so each test starts with empty home
    // and book folders; the destructor removes the old folders.
    void init()
    {
        m_home.~QTemporaryDir();
        new (&m_home) QTemporaryDir;
        m_books.~QTemporaryDir();
        new (&m_books) QTemporaryDir;
    }

    void compare_data()
    {
        QTest::addColumn<QList<TocLink>>("contents");
        QTest::addColumn<QList<UrlEntry>>("entries");
        QTest::addColumn<QList<TocLink>>("titles");
        QTest::addColumn<QStringList>("placeholders");
        QTest::addColumn<QList<int>>("counts"); // found, collected, new, vanished, moved
        QTest::addColumn<QString>("after");     // the list once applied

        // Four found, two of them checked: the other two are new and are appended unchecked.
        QTest::newRow("two new") << toc({"h/1", "h/2", "h/3", "h/4"}) << list("h/1* h/2*") << QList<TocLink>{}
                                 << QStringList{} << QList<int>{4, 2, 2, 0, 0} << "h/1* h/2* h/3 h/4";
        // h/2 is gone from the contents and counts as vanished, yet applying keeps it with its
        // mark.
        QTest::newRow("one vanished stays") << toc({"h/1", "h/3"}) << list("h/1* h/2* h/3*") << QList<TocLink>{}
                                            << QStringList{} << QList<int>{2, 3, 0, 1, 0} << "h/1* h/2* h/3*";
        // Only checked entries count as collected, so the unchecked h/2 still counts as new.
        QTest::newRow("unchecked entries are still to collect")
            << toc({"h/1", "h/2"}) << list("h/1* h/2") << QList<TocLink>{} << QStringList{} << QList<int>{2, 1, 1, 0, 0}
            << "h/1* h/2";
        // A checked placeholder counts as new, and applying clears its mark so it is fetched
        // again.
        QTest::newRow("placeholder fetched again")
            << toc({"h/1", "h/2"}) << list("h/1* h/2*") << QList<TocLink>{} << QStringList{"h/2"}
            << QList<int>{2, 1, 1, 0, 0} << "h/1* h/2";
        // The old titles map h/2 to the same chapter as h/x2; the two titles differ only by a
        // doubled space and still match. The entry takes the new address and keeps its mark.
        QTest::newRow("moved chapter keeps its mark")
            << toc({"h/1=第1章 起", "h/x2=第2章 承"}) << list("h/1* h/2*") << toc({"h/1=第1章 起", "h/2=第2章  承"})
            << QStringList{} << QList<int>{2, 2, 0, 0, 1} << "h/1* h/x2*";
        // The title's number differs, so there is no match: h/x2 is new and h/2 counts as
        // vanished.
        QTest::newRow("same title, other number is new")
            << toc({"h/1=第1章", "h/x2=第3章"}) << list("h/1* h/2*") << toc({"h/2=第2章"}) << QStringList{}
            << QList<int>{2, 2, 1, 1, 0} << "h/1* h/2* h/x2";
        // "第一章" fits two entries, so no move is taken: h/v3/1 is new and both old entries count as
        // vanished.
        QTest::newRow("two volumes' chapter one: no guess")
            << toc({"h/v3/1=第一章"}) << list("h/v1/1* h/v2/1*") << toc({"h/v1/1=第一章", "h/v2/1=第一章"})
            << QStringList{} << QList<int>{1, 2, 1, 2, 0} << "h/v1/1* h/v2/1* h/v3/1";
        // Neither contents address counts as new: h/1.htm is kept out by the entry that begins
        // with it, and the upper-case entry matches h/2.htm. One entry still counts as vanished,
        // and the list is left unchanged.
        QTest::newRow("an entry beginning with the address keeps it out")
            << toc({"h/1.htm", "h/2.htm"}) << list("h/1.html* H/2.HTM*") << QList<TocLink>{} << QStringList{}
            << QList<int>{2, 2, 0, 1, 0} << "h/1.html* H/2.HTM*";
    }

    void compare()
    {
        QFETCH(QList<TocLink>, contents);
        QFETCH(QList<UrlEntry>, entries);
        QFETCH(QList<TocLink>, titles);
        QFETCH(QStringList, placeholders);
        QFETCH(QList<int>, counts);
        QFETCH(QString, after);
        const TocComparison cmp =
            compareToc(contents, entries, titles, QSet<QString>(placeholders.cbegin(), placeholders.cend()));
        QCOMPARE((QList<int>{cmp.found, cmp.collected, cmp.newCount(), cmp.vanished, int(cmp.moved.size())}), counts);
        // applyComparison edits entries in place, which are then compared with the list spec in
        // after.
        applyComparison(cmp, entries);
        QCOMPARE(entries, list(after));
    }

    void scanPage_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<QString>("next");

        // The filter is matched against the resolved address, so /x/2.html drops out while the
        // next-page links, which pass it, stay in links. nextUrl takes the last link named "下一页".
        QTest::newRow("filter, next page last wins")
            << "<a href=1.html>一</a><a href=/x/2.html>二</a><a href=p2.html>下一页</a><a href=p3.html>下一页</a>"
            << "/b/" << QStringList{"http://h/b/1.html", "http://h/b/p2.html", "http://h/b/p3.html"}
            << "http://h/b/p3.html";
        // The base element replaces the page address for resolving. javascript:, mailto: and
        // fragment-only links are dropped.
        QTest::newRow("base, scripts and anchors")
            << "<base href='http://h/c/'><a href=1.html>一</a><a href='javascript:go()'>二</a><a href='#top'>顶</a>"
               "<a href='mailto:a@h'>信</a>"
            << "" << QStringList{"http://h/c/1.html"} << "";
        // The pattern takes 3.html but not 31.html.
        QTest::newRow("pattern filter") << "<a href=3.html>三</a><a href=31.html>三十一</a>"
                                        << "*/b/#.html" << QStringList{"http://h/b/3.html"} << "";
    }

    void scanPage()
    {
        QFETCH(QString, html);
        QFETCH(QString, filter);
        QFETCH(QStringList, links);
        QFETCH(QString, next);
        const TocPage page =
            scanTocPage(common::extract::modelFromHtml(html, QStringLiteral("http://h/b/index.html")), filter,
                        QStringLiteral("下一页"));
        QStringList got;
        for (const TocLink &l : page.links) {
            got.append(l.url);
        }
        QCOMPARE(got, links);
        QCOMPARE(page.nextUrl, next);
    }

    // Contents over two pages joined by "下一页"; a last page that links back to the first ends
    // the walk instead of going round.
    void pagedContentsAndLoops()
    {
        // Page 2's next link leads back to page 1. The reader stops there, giving 2 pages, and the
        // "/p/c" filter keeps only the two chapter links.
        m_site.page("/p/1.html", "<a href=/p/c1.html>第1章</a><a href=/p/2.html>下一页</a>");
        m_site.page("/p/2.html", "<a href=/p/c2.html>第2章</a><a href=/p/1.html>下一页</a>");
        common::HttpClient http;
        HostPacer pacer(quillmoss::engine::FetchPolicy{}, nullptr);
        TocReader reader(http, pacer);
        TocRead got;
        bool done = false;
        reader.read({m_site.url("/p/1.html"), "/p/c", QStringLiteral("下一页")}, [&](const TocRead &r) {
            got = r;
            done = true;
        });
        QVERIFY(waitUntil([&] { return done; }, 10000));
        QVERIFY(got.ok);
        QCOMPARE(got.pages, 2);
        QCOMPARE(got.links.size(), 2);
        QCOMPARE(got.links.at(1).title, QStringLiteral("第2章"));
    }

    // Without a filter the book's own chapters are read, as the grab detects them: not the
    // site's menu, not the block of latest chapters above the list, over both contents pages.
    void chapterListWithoutFilter()
    {
        const auto page = [](const QString &latest, const QList<int> &chapters, const QString &next) {
            QString html = QStringLiteral("<html><body><div class=nav><a href=/>首页</a><a href=/top.html>排行</a>"
                                          "<a href=/new.html>最新</a></div><h1>某书</h1>");
            html += QStringLiteral("<div class=latest><h3>最新章节</h3><ul>%1</ul></div><div class=list><h3>正文</h3><ul>")
                        .arg(latest);
            for (int i : chapters) {
                html += QStringLiteral("<li><a href=/d/%1.html>第%1章 风起</a></li>").arg(i);
            }
            html += QStringLiteral("</ul></div>");
            if (!next.isEmpty()) {
                html += QStringLiteral("<a href=%1>下一页</a>").arg(next);
            }
            return html + QStringLiteral("</body></html>");
        };
        const QString latest = QStringLiteral("<li><a href=/d/6.html>第6章 风起</a></li><li><a href=/d/5.html>第5章 风起</a></li>");
        // Both pages repeat the latest block with chapters 6 and 5. The read keeps only the main
        // list, 1 to 6 in order, with no copies from that block.
        m_site.page("/d/index.html", page(latest, {1, 2, 3}, "/d/index_2.html").toUtf8(), "text/html; charset=utf-8");
        m_site.page("/d/index_2.html", page(latest, {4, 5, 6}, {}).toUtf8(), "text/html; charset=utf-8");
        common::HttpClient http;
        HostPacer pacer(quillmoss::engine::FetchPolicy{}, nullptr);
        TocReader reader(http, pacer);
        TocRead got;
        bool done = false;
        // Even with neither a filter nor a next-page name, the reader follows the "下一页" link to
        // the second page.
        reader.read({m_site.url("/d/index.html"), QString(), QString()}, [&](const TocRead &r) {
            got = r;
            done = true;
        });
        QVERIFY(waitUntil([&] { return done; }, 10000));
        QVERIFY2(got.ok, qPrintable(got.error));
        QCOMPARE(got.pages, 2);
        QStringList urls;
        for (const TocLink &l : got.links) {
            urls.append(QUrl(l.url).path());
        }
        QCOMPARE(urls, (QStringList{"/d/1.html", "/d/2.html", "/d/3.html", "/d/4.html", "/d/5.html", "/d/6.html"}));
        QCOMPARE(got.links.first().title, QStringLiteral("第1章 风起"));

        // A page without a chapter list is a failure that says so.
        m_site.page("/d/empty.html", "<html><body><a href=/>首页</a></body></html>");
        // done is reset before the same reader is used again, or the wait would pass at once.
        done = false;
        reader.read({m_site.url("/d/empty.html"), QString(), QString()}, [&](const TocRead &r) {
            got = r;
            done = true;
        });
        QVERIFY(waitUntil([&] { return done; }, 10000));
        QVERIFY(!got.ok);
        QVERIFY(got.error.contains(QStringLiteral("章节目录")));
    }

    // The check in the background: off at 0, not before its time, not while a run goes on;
    // then one tray message for all books with news, and none while nothing newer comes.
    void backgroundCheck()
    {
        for (int k = 3; k >= 1; --k) {
            shelf_site::serveBook(m_site, k, {1, 2, 3});
            collected(k, 3);
        }
        common::HttpClient http;
        HostPacer pacer(quillmoss::engine::FetchPolicy{}, nullptr);
        FixedClock clock(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
        MemoryNotice tray;
        BackgroundCheck bg(m_home.path(), http, pacer, clock, tray);
        bool busy = false;
        bg.setBusy([&] { return busy; });
        QSignalSpy checked(&bg, &BackgroundCheck::checked);
        // Moves the fixed clock forward and ticks once; the check only starts from tick.
        const auto later = [&](int minutes) {
            clock.time = clock.time.addSecs(minutes * 60);
            bg.tick();
        };

        // A whole day passes with no interval set, and nothing starts.
        later(24 * 60);
        QVERIFY(!bg.isChecking()); // off
        bg.setIntervalHours(2);
        // New chapters are served for books 1 and 3 before the check is due: 2 new and 1 new.
        shelf_site::serveBook(m_site, 1, {1, 2, 3, 4, 5});
        shelf_site::serveBook(m_site, 3, {1, 2, 3, 4});
        // 119 minutes after the interval was set, the check is not yet due. At 120 minutes it is
        // due but busy holds it, and one minute later it starts.
        later(119);
        QVERIFY(!bg.isChecking()); // not yet
        busy = true;
        later(1);
        QVERIFY(!bg.isChecking()); // a run goes on: the check waits for a later tick
        busy = false;
        later(1);
        QVERIFY(bg.isChecking());
        QVERIFY(checked.wait(30000));
        // One message joins both books in list order.
        QCOMPARE(tray.messages, QStringList{QStringLiteral("《书1》有 2 个新章节；《书3》有 1 个新章节")});

        // The same news is not told again; a further chapter is.
        later(120);
        QVERIFY(checked.wait(30000));
        // The first argument of checked is the message text. It is empty when the check finds
        // nothing newer than what was already told.
        QCOMPARE(checked.last().first().toString(), QString());
        QCOMPARE(tray.messages.size(), 1);
        shelf_site::serveBook(m_site, 3, {1, 2, 3, 4, 5});
        later(120);
        QVERIFY(checked.wait(30000));
        // Book 3 grows from 4 to 5 served chapters and is told again with 2 new. Book 1, still at
        // 2 new, is not repeated.
        QCOMPARE(tray.messages.value(1), QStringLiteral("《书3》有 2 个新章节"));
    }

    void newsMessage()
    {
        using Books = QList<QPair<QString, int>>;
        // No books give an empty string. At most three books are named, and the rest are summed: 2
        // books with 4 + 5 = 9 chapters.
        QCOMPARE(BackgroundCheck::newsMessage({}), QString());
        QCOMPARE(BackgroundCheck::newsMessage(Books{{"甲", 1}}), QStringLiteral("《甲》有 1 个新章节"));
        QCOMPARE(BackgroundCheck::newsMessage(Books{{"甲", 1}, {"乙", 2}, {"丙", 3}, {"丁", 4}, {"戊", 5}}),
                 QStringLiteral("《甲》有 1 个新章节；《乙》有 2 个新章节；《丙》有 3 个新章节；另有 2 本书共 9 个新章节"));
    }

    // The pause of a host holds for whatever asks it next, and for no other host.
    void pacerHoldsAcrossRequests()
    {
        quillmoss::engine::FetchPolicy policy;
        // The minimum and maximum are both 30 s, so the random value cannot change the pause.
        policy.pauseMinSec = policy.pauseMaxSec = 30;
        FixedRandom random({0.5});
        HostPacer pacer(policy, &random);
        QCOMPARE(pacer.waitMs(QUrl("http://a.example/b1/")), 0);
        pacer.used(QUrl("http://a.example/b1/index.html"));
        // A different path with the host name in another case still waits, so the pause belongs to
        // the host, not the path. The bound is 25000 rather than 30000 because some time passes
        // after used.
        QVERIFY(pacer.waitMs(QUrl("http://A.example/b2/index.html")) > 25000);
        QCOMPARE(pacer.waitMs(QUrl("http://b.example/")), 0);
    }

    // Five books, three with news: two new chapters; one new and one gone from the list; one new
    // and a placeholder now served as the chapter. A fourth book's chapter moves to a new address.
    void fiveBooks()
    {
        // Book 3's chapter 2 is served and recorded as a placeholder, so the first check already
        // reports 1 new for book 3 and 0 for the others.
        for (int k = 1; k <= 5; ++k) {
            shelf_site::serveBook(m_site, k, {1, 2, 3}, k == 3 ? QSet<int>{2} : QSet<int>{});
            collected(k, 3, k == 3 ? QSet<int>{2} : QSet<int>{});
        }
        QList<BookCheck> first = checkAll();
        QCOMPARE(first.size(), 5);
        for (const BookCheck &c : first) {
            QVERIFY2(c.ok, qPrintable(c.error));
            QCOMPARE(c.state.found, 3);
            QCOMPARE(c.state.newCount, c.name == shelf_site::bookName(3) ? 1 : 0);
        }

        // Book 1 grows to 5 chapters, book 2 loses chapter 2 and gains 4, book 3 gains 4, and book
        // 4's chapter 3 moves. Book 3 thus counts 2 new: chapter 4 plus the placeholder.
        shelf_site::serveBook(m_site, 1, {1, 2, 3, 4, 5});
        shelf_site::serveBook(m_site, 2, {1, 3, 4});
        shelf_site::serveBook(m_site, 3, {1, 2, 3, 4});
        shelf_site::serveBook(m_site, 4, {1, 2, 3}, {}, {{3, QStringLiteral("/b4/3-revised.html")}});
        m_site.page(shelf_site::tocPath(6), "<html><body>no chapters here</body></html>");
        // true writes each comparison back into the book's list.
        const QList<BookCheck> second = checkAll(true);
        QCOMPARE(second.size(), 5);
        // name: found, new, vanished, placeholders
        const QList<QList<int>> expected{{5, 2, 0, 0}, {3, 1, 1, 0}, {4, 2, 0, 1}, {3, 0, 0, 0}, {3, 0, 0, 0}};
        for (int k = 0; k < 5; ++k) {
            const BookState &s = second[k].state;
            QCOMPARE((QList<int>{s.found, s.newCount, s.vanished, s.placeholders}), expected[k]);
            // Books 1 to 3 have news. Book 4 has only a move and book 5 no change, so both are Ok.
            QCOMPARE(s.status, k < 3 ? BookStatus::News : BookStatus::Ok);
            QCOMPARE(s.lastCheck, QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
        }
        // The state as the next start reads it.
        const TaskFile file(m_home.path());
        // The state file read back holds the same vanished count and status that the check
        // reported.
        const BookState saved = loadBookState(stateFilePath(file, shelf_site::bookName(2)));
        QCOMPARE(saved.vanished, 1);
        QCOMPARE(saved.status, BookStatus::News);

        // Applied: book 2 keeps its vanished chapter; book 3's placeholder is to fetch again;
        // book 4's moved chapter keeps its mark under the new address.
        const QList<UrlEntry> b2 = *file.readUrls(shelf_site::bookName(2));
        // The vanished chapter 2 keeps its place and mark, and the new chapter 4 is appended
        // unchecked.
        QCOMPARE(b2.size(), 4);
        QVERIFY(b2.at(1).checked && b2.at(1).url.endsWith("/b2/2.html"));
        QVERIFY(!b2.at(3).checked && b2.at(3).url.endsWith("/b2/4.html"));
        const QList<UrlEntry> b3 = *file.readUrls(shelf_site::bookName(3));
        // Chapter 2, the placeholder, is unchecked so it is fetched again; the new chapter 4 is
        // unchecked too.
        QCOMPARE((QList<bool>{b3[0].checked, b3[1].checked, b3[2].checked, b3[3].checked}),
                 (QList<bool>{true, false, true, false}));
        const QList<UrlEntry> b4 = *file.readUrls(shelf_site::bookName(4));
        QCOMPARE(b4.size(), 3);
        // Chapter 3's entry now points at the revised address and stays checked, with no extra
        // entry added.
        QVERIFY(b4.at(2).checked && b4.at(2).url.endsWith("/b4/3-revised.html"));
    }

    // A contents page that cannot be read fails the book and says why; the others go on.
    void unreadableContents()
    {
        shelf_site::serveBook(m_site, 1, {1, 2});
        collected(1, 2);
        // Book 7's contents page is never served, so the site answers 404.
        collected(7, 1); // nothing served for book 7's contents: 404
        const QList<BookCheck> got = checkAll();
        QCOMPARE(got.size(), 2);
        // Sorted by name, book 1 comes before book 7.
        QVERIFY(got[0].ok);
        QVERIFY(!got[1].ok);
        QCOMPARE(got[1].state.status, BookStatus::Failed);
        // The error carries the HTTP status.
        QVERIFY2(got[1].error.contains("404"), qPrintable(got[1].error));
        // The book's list is untouched.
        QCOMPARE(TaskFile(m_home.path()).readUrls(shelf_site::bookName(7))->size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestShelfCheck)
#include "tst_shelf_check.moc"
