/*
 * Tests CollectionDriver by installing an AdvancingHandler as the page handler of one collection
 * mode and driving the fake web view of CollectorRig, either by hand or with automatic completion.
 * While its advance flag is set, the handler records each page and moves the driver to the next
 * list entry. A run therefore walks the URL list until the driver ends it with a count message in
 * the prompter. Cases cover which entries are visited, stalling on an empty list, pause and
 * resume, and which load events lead to a page being handled. They also cover when the page is
 * read, and modes that start without navigating or hand over to a ModeRunner.
 */
#include "collector/engine/collection_driver.h"
#include "collector_rig.h"
#include "test_doubles.h"
#include "web_wait.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace quillmoss::engine;
using quillmoss::tasks::UrlList;

namespace {

// Records the pages it sees and behaves like the one-page article handler: next entry.
class AdvancingHandler final : public PageHandler {
public:
    // An empty capture spec is enough, since the tests only look at the URL and body text of each
    // snapshot.
    common::CaptureSpec captureSpec(const CollectorContext &) const override { return {}; }
    void handlePage(const common::PageSnapshot &page, CollectionDriver &driver) override
    {
        seen.append(page.url);
        texts.append(page.bodyText);
        ++driver.job().itemCount;
        // With advance cleared, the handler leaves the driver on the current entry, so the test
        // can feed load events one at a time without the run moving on.
        if (advance) {
            driver.AdvanceToNextEntry();
        }
    }
    QStringList seen;
    QStringList texts;
    bool advance = true;
};

// Counts start() calls so a test can tell whether the driver handed its mode over to the runner.
class CountingRunner final : public ModeRunner {
public:
    void start(CollectionDriver &) override { ++starts; }
    int starts = 0;
};

struct Rig : CollectorRig {
    AdvancingHandler *handler = nullptr;

    // The handler serves only the given mode; its raw pointer is kept for inspection after the
    // unique_ptr moves into the driver.
    explicit Rig(CollectionMode mode = CollectionMode::OnePageArticles)
    {
        auto h = std::make_unique<AdvancingHandler>();
        handler = h.get();
        driver->setPageHandler(mode, std::move(h));
    }
    void addUrls(int n, bool checked = false)
    {
        for (int i = 0; i < n; ++i) {
            // Numbering by the current count keeps URLs unique across calls: addUrls(2) then
            // addUrls(1) gives h/0, h/1, h/2.
            urls.append(QStringLiteral("http://h/%1").arg(urls.count()), checked);
        }
    }
    // Polls, with a limit of 2000, until the job stops running, which is how the end of a run
    // shows.
    bool waitIdle() { return waitUntil([&] { return !job.running; }, 2000); }
};

} // namespace

class TstDriver : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void onePageWalksUncheckedEntries()
    {
        Rig rig;
        rig.addUrls(3);
        // Entry 1 is checked beforehand, so the walk skips it and the handler sees only h/0 and
        // h/2.
        rig.urls.setChecked(1, true);
        rig.driver->StartCollection(CollectionMode::OnePageArticles);
        QVERIFY(rig.waitIdle());
        QCOMPARE(rig.handler->seen, QStringList({"http://h/0", "http://h/2"}));
        // The end message reports 3 although the handler saw two pages. Afterwards all three
        // entries are checked, panel 1 is blank and panel 4 holds this mode's text.
        QCOMPARE(rig.prompter.messages, QStringList{"信息采集结束，共采集到信息：3条    "});
        QCOMPARE(rig.prompter.titles.value(0), QString("提示"));
        for (int i = 0; i < 3; ++i) {
            QVERIFY(rig.urls.isChecked(i));
        }
        QCOMPARE(rig.status.panel(1), QString());
        QCOMPARE(rig.status.panel(4), QString("普通批量一文一页采集模式"));
        // The one-page article mode sets the file pattern to plain text files.
        QCOMPARE(rig.files.pattern, QString("*.txt"));
    }

    void onePageWithEmptyListStalls()
    {
        Rig rig;
        QSignalSpy running(rig.driver.get(), &CollectionDriver::runningChanged);
        // An empty list does not end the run: the job stays running with a different panel-4 text
        // and nothing is navigated. Only PauseCollection stops it, and both changes are signalled
        // through runningChanged.
        rig.driver->StartCollection(CollectionMode::OnePageArticles);
        QVERIFY(rig.job.running);
        QCOMPARE(running.last().first().toBool(), true);
        QCOMPARE(rig.status.panel(4), QString("批量单页采集"));
        QVERIFY(rig.web.navigations.isEmpty());
        rig.driver->PauseCollection();
        QVERIFY(!rig.job.running);
        QCOMPARE(running.last().first().toBool(), false);
    }

    void allCheckedCollectsCurrentAgainThenEnds()
    {
        Rig rig;
        // With every entry already checked, the current entry h/0 is still collected once and the
        // run ends reporting 2.
        rig.addUrls(2, true);
        rig.driver->StartCollection(CollectionMode::OnePageArticles);
        QVERIFY(rig.waitIdle());
        QCOMPARE(rig.handler->seen, QStringList{"http://h/0"});
        QCOMPARE(rig.prompter.messages, QStringList{"信息采集结束，共采集到信息：2条    "});
    }

    void multiPageWithEmptyListUsesAddressBox()
    {
        Rig rig(CollectionMode::MultiPageArticles);
        // MultiPageArticles falls back to the start address when the list is empty, and its end
        // message reports 0.
        rig.settings.setStartAddress("http://h/start");
        rig.driver->StartCollection(CollectionMode::MultiPageArticles);
        QVERIFY(rig.waitIdle());
        QCOMPARE(rig.handler->seen, QStringList{"http://h/start"});
        QCOMPARE(rig.prompter.messages, QStringList{"信息采集结束，共采集到信息：0条    "});
    }

    void pauseAndStartAgainResumesAtCurrentEntry()
    {
        Rig rig;
        rig.addUrls(3);
        // Manual completion lets the test stop between the handling of the first page and the load
        // of the next.
        rig.web.setAutoComplete(false);
        rig.driver->StartCollection(CollectionMode::OnePageArticles);
        rig.web.complete();
        QM_TRY_COMPARE(rig.handler->seen.size(), 1);
        // The next entry is current and in the address box; its load is under way.
        rig.driver->PauseCollection();
        // Completing the load that began before the pause must not reach the handler. The current
        // index and start address stay on entry 1, so the next StartCollection navigates there and
        // handles it.
        rig.web.complete();
        QCOMPARE(rig.handler->seen.size(), 1);
        QCOMPARE(rig.urls.currentIndex(), 1);
        QCOMPARE(rig.settings.startAddress(), QString("http://h/1"));
        rig.driver->StartCollection(CollectionMode::OnePageArticles);
        QCOMPARE(rig.web.navigations.last(), QString("http://h/1"));
        rig.web.complete();
        QM_TRY_COMPARE(rig.handler->seen.size(), 2);
        QCOMPARE(rig.handler->seen.last(), QString("http://h/1"));
    }

    void whichEventsCount()
    {
        Rig rig;
        rig.addUrls(1);
        rig.handler->advance = false;
        rig.web.setAutoComplete(false);
        // Full load awaited: the early event and a busy view do not count.
        rig.driver->StartCollection(CollectionMode::OnePageArticles);
        // With WaitFullLoad at its default, a partial completion and a dispatch while the view
        // reports busy are both ignored; only complete(true) hands the page over.
        rig.web.complete(false);
        QCOMPARE(rig.handler->seen.size(), 0);
        rig.web.setBusy(true);
        rig.driver->DispatchPage(true);
        QCOMPARE(rig.handler->seen.size(), 0);
        rig.web.complete(true);
        QCOMPARE(rig.handler->seen.size(), 1);
        // Without waiting, the first event of the page counts, and only once.
        rig.settings.setFlag(CollectionSettings::Flag::WaitFullLoad, false);
        // With WaitFullLoad off, the early completion is handled and the full one for the same
        // page is not, bringing the total to 2.
        rig.driver->StartCollection(CollectionMode::OnePageArticles);
        rig.web.complete(false);
        rig.web.complete(true);
        QCOMPARE(rig.handler->seen.size(), 2);
    }

    void pageIsReadAtItsLoadEvent()
    {
        // The reading begun at the page's own load event is the one handled once the load is
        // reported; a failed load is read again, and a view that reports no load event is read
        // at the report.
        Rig rig;
        rig.addUrls(3);
        rig.web.setAutoComplete(false);
        rig.web.failures.insert("http://h/1", 404);
        QString text = "at the load event";
        rig.web.setPages([&text](const QString &, const common::CaptureSpec &) {
            common::PageSnapshot page;
            page.valid = true;
            page.bodyText = text;
            return page;
        });
        rig.driver->StartCollection(CollectionMode::OnePageArticles);
        // For h/0, a completion without a load event captures nothing; the first documentLoaded
        // captures once, and a second one in the same load does not.
        rig.web.complete(false);
        QCOMPARE(rig.web.captures.size(), 0);
        Q_EMIT rig.web.documentLoaded();
        QCOMPARE(rig.web.captures.size(), 1);
        Q_EMIT rig.web.documentLoaded(); // once per load
        QCOMPARE(rig.web.captures.size(), 1);
        // Changing the text before the full report shows that the handler receives the snapshot
        // taken at the load event, not a new reading.
        text = "at the report";
        rig.web.complete(true);
        QCOMPARE(rig.web.captures.size(), 1);
        QCOMPARE(rig.handler->texts, QStringList{"at the load event"});

        // h/1 is set to fail with 404. Its load event captures (2), and the failure report
        // captures again (3); the handler does not get this page, and the entry's failure text is
        // set.
        QCOMPARE(rig.web.navigations.last(), QString("http://h/1"));
        Q_EMIT rig.web.documentLoaded();
        QCOMPARE(rig.web.captures.size(), 2);
        rig.web.complete(true);
        QCOMPARE(rig.web.captures.size(), 3);
        QVERIFY(!rig.urls.entries().at(1).failure.isEmpty());

        // h/2 gets no load event, so it is captured at the report (4), and the handler sees the
        // later text.
        QCOMPARE(rig.web.navigations.last(), QString("http://h/2"));
        rig.web.complete(true);
        QCOMPARE(rig.web.captures.size(), 4);
        QCOMPARE(rig.handler->texts, (QStringList{"at the load event", "at the report"}));
        QVERIFY(rig.waitIdle());
        // The failed entry h/1 is the only one left unchecked.
        QCOMPARE(rig.checks(), (QList<bool>{true, false, true}));
    }

    void blankPageIsIgnored()
    {
        Rig rig;
        rig.addUrls(1);
        rig.web.setAutoComplete(false);
        rig.driver->StartCollection(CollectionMode::OnePageArticles);
        // A view showing about:blank is not handed to the handler, even on a full completion.
        rig.web.setLocation("about:blank");
        rig.web.complete();
        QCOMPARE(rig.handler->seen.size(), 0);
    }

    void tablesWithoutNextPageNameRunAtOnce()
    {
        Rig rig(CollectionMode::PageByPageTables);
        rig.handler->advance = false;
        rig.web.setLocation("http://h/shown");
        // Without a next-page name, the table mode handles the page already shown at once, without
        // navigating, and sets a pattern for text and CSV files.
        rig.driver->StartCollection(CollectionMode::PageByPageTables);
        QCOMPARE(rig.handler->seen, QStringList{"http://h/shown"});
        QVERIFY(rig.web.navigations.isEmpty());
        QCOMPARE(rig.status.panel(4), QString("逐页采集表格"));
        QCOMPARE(rig.files.pattern, QString("*.txt;*.csv"));
    }

    void runnersStartTheirModes()
    {
        Rig rig;
        auto runner = std::make_unique<CountingRunner>();
        CountingRunner *r = runner.get();
        rig.driver->setModeRunner(CollectionMode::ProfessionalArticles, std::move(runner));
        rig.driver->StartCollection(CollectionMode::ProfessionalArticles); // empty list: stalls
        QCOMPARE(r->starts, 0);
        rig.addUrls(2);
        // Once the list has entries, the driver makes entry 0 current, puts its URL in the start
        // address and calls the runner once, leaving navigation to it.
        rig.driver->StartCollection(CollectionMode::ProfessionalArticles);
        QCOMPARE(r->starts, 1);
        QCOMPARE(rig.urls.currentIndex(), 0);
        QCOMPARE(rig.settings.startAddress(), QString("http://h/0"));
        QVERIFY(rig.web.navigations.isEmpty());
    }

    void tocClearsListWhenAsked()
    {
        Rig rig(CollectionMode::TocLinks);
        rig.addUrls(2);
        rig.settings.setStartAddress("http://h/toc");
        rig.handler->advance = false;
        // With list clearing at its default, starting TocLinks empties the list and navigates to
        // the start address.
        rig.driver->StartCollection(CollectionMode::TocLinks);
        QCOMPARE(rig.urls.count(), 0);
        QCOMPARE(rig.web.navigations, QStringList{"http://h/toc"});
        QCOMPARE(rig.status.panel(4), QString("抓取目录链接"));
    }
};

QTEST_GUILESS_MAIN(TstDriver)
#include "tst_driver.moc"
