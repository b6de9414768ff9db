#include "common/ui/pacer.h"

#include <QEventLoop>
#include <QTimer>
#include <QtTest>

#include <memory>

using common::Pacer;

class TstPacer : public QObject {
    Q_OBJECT

private slots:
    // A stream of requests: the first runs at once, the rest fold into one trailing run with
    // the latest state; a quiet spell after it lets the next request run at once again.
    void foldsRequestsIntoTrailingRuns()
    {
        int state = 0;
        int shown = -1;
        QEventLoop loop;
        Pacer pacer(50, [&] {
            shown = state;
            loop.quit();
        });
        state = 1;
        pacer.request();
        QCOMPARE(shown, 1);
        for (state = 2; state <= 100; ++state) {
            pacer.request();
        }
        --state;
        QCOMPARE(shown, 1);
        QVERIFY(pacer.pending());
        pacer.flush();
        QCOMPARE(shown, 100);
        QCOMPARE(pacer.runs(), 2);
        state = 101;
        pacer.request();
        QVERIFY(pacer.pending());
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        QCOMPARE(shown, 101);
        QCOMPARE(pacer.runs(), 3);
        // Two quiet ticks later the clock has stopped: a request runs at once.
        QEventLoop quiet;
        QTimer::singleShot(200, &quiet, &QEventLoop::quit);
        quiet.exec();
        state = 102;
        pacer.request();
        QCOMPARE(shown, 102);
    }

    // Panels paced alike update on one tick, so the window they sit in repaints once: a panel
    // asked to update while another panel's interval runs waits for that interval's end, and
    // the two then run one right after the other, with no other event between them.
    void pacersOfOneIntervalShareTheTick()
    {
        QStringList log;
        QEventLoop loop;
        auto b = std::make_unique<Pacer>(100, [&] {
            log << "b";
            // Anything queued from here runs after this tick, not between the two updates.
            QMetaObject::invokeMethod(&loop, [&log] { log << "next event"; }, Qt::QueuedConnection);
            loop.quit();
        });
        Pacer a(100, [&] { log << "a"; });
        Pacer other(40, [&] { log << "other interval"; });
        a.request();
        QCOMPARE(log, QStringList{"a"});
        b->request();
        QVERIFY(b->pending());
        other.request(); // a clock of its own runs at once
        a.request();
        QCOMPARE(log, QStringList({"a", "other interval"}));
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(log, QStringList({"a", "other interval", "b", "a", "next event"}));
        QVERIFY(!a.pending() && !b->pending());
        // A pacer gone while the clock ticks is left out of the ticks that follow.
        a.request();
        b->request();
        b.reset();
        QEventLoop tick;
        QTimer::singleShot(250, &tick, &QEventLoop::quit);
        tick.exec();
        QCOMPARE(log, QStringList({"a", "other interval", "b", "a", "next event", "a"}));
    }
};

QTEST_GUILESS_MAIN(TstPacer)
#include "tst_pacer.moc"
