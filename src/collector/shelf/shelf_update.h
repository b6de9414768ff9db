#pragma once

#include "collector/shelf/book_state.h"
#include "collector/shelf/shelf_check.h"
#include "collector/tasks/url_list.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

namespace common {
class Clock;
class HttpClient;
} // namespace common

// Checking the bookshelf and updating its books one after another, shared by the window's
// bookshelf and `update --all`: the check puts each book's new chapters into its list, then
// every book with news is collected in turn by a BookRunner (the caller's way of running a
// saved task), the pauses of one site holding from book to book.
namespace quillmoss::shelf {

struct BookRunResult {
    enum class Outcome {
        Done,    // every chapter to collect was collected
        Failed,  // the run ended with chapters not collected, or a file not written
        Stopped, // stopped on request
        NotRun,  // the run could not start (a command-line run took the task meanwhile)
    };
    Outcome outcome = Outcome::Done;
    QString error;                  // NotRun: why
    QList<tasks::UrlEntry> entries; // the list as the run left it (empty for NotRun)
};

class BookRunner {
public:
    // A line of the run's progress; isStep: one more chapter done (the line leads with the figures).
    using Progress = std::function<void(const QString &line, bool isStep)>;
    using Done = std::function<void(const BookRunResult &)>;
    virtual ~BookRunner() = default;
    // Collects the chapters of book name not yet collected. done runs once, never within start.
    virtual void start(const QString &name, Progress progress, Done done) = 0;
    // Ends after the chapter under way, or at once.
    virtual void requestStop(bool now) = 0;
};
using BookRunnerFactory = std::function<std::unique_ptr<BookRunner>()>;

struct ShelfSummary {
    int books = 0;      // books checked
    int unreadable = 0; // tables of contents not read
    int withNews = 0;   // books that had chapters to collect
    int updated = 0;    // books updated without a failure
    int failed = 0;     // books whose update failed or could not start
    bool stopped = false;
};

// After an update of a book: its state takes the update's outcome (the entries still
// unchecked are what is left to collect).
void noteBookUpdate(const QString &taskFolder, const QString &name, const QList<tasks::UrlEntry> &entries,
                    bool failed, const QDateTime &when);

class ShelfUpdate final : public QObject {
    Q_OBJECT
public:
    ShelfUpdate(const QString &taskFolder, common::HttpClient &http, HostPacer &pacer, common::Clock &clock,
                BookRunnerFactory runners, QObject *parent = nullptr);
    ~ShelfUpdate() override;

    // Reads the books' tables of contents and counts what is new; fetches no chapter.
    void check(const QStringList &names);
    // Checks the books (their news put into their lists), then collects each book with news.
    void update(const QStringList &names);
    // Ends after the chapter (or the table of contents) under way; now: at once.
    void requestStop(bool now);
    bool isRunning() const { return m_running; }
    bool isCollecting() const { return m_runner != nullptr; }

Q_SIGNALS:
    void bookChecked(const quillmoss::shelf::BookCheck &check);
    // The check is over; the update goes on with `total` books.
    void checkFinished(int total);
    void bookStarted(const QString &name, int index, int total);
    void bookProgress(const QString &name, const QString &line, bool isStep);
    void bookUpdated(const QString &name, const quillmoss::shelf::BookRunResult &result);
    void finished(const quillmoss::shelf::ShelfSummary &summary);

private:
    void begin(const QStringList &names, bool update);
    void onChecked(const BookCheck &check);
    void onCheckDone();
    void nextBook();
    void finish();

    QString m_folder;
    HostPacer &m_pacer;
    common::Clock &m_clock;
    BookRunnerFactory m_runners;
    ShelfCheck m_check;
    std::unique_ptr<BookRunner> m_runner;
    QStringList m_queue;
    QString m_current;
    int m_total = 0;
    bool m_update = false;
    bool m_running = false;
    ShelfSummary m_summary;
};

} // namespace quillmoss::shelf

Q_DECLARE_METATYPE(quillmoss::shelf::BookRunResult)
Q_DECLARE_METATYPE(quillmoss::shelf::ShelfSummary)
