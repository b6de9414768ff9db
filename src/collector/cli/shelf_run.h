#pragma once

#include "collector/cli/cli_options.h"
#include "collector/shelf/shelf_check.h"
#include "collector/shelf/shelf_update.h"
#include "collector/shelf/toc_reader.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace common {
class Clock;
class HttpClient;
class RandomSource;
class WebView;
namespace cli {
class TerminalProgress;
}
} // namespace common

namespace quillmoss::cli {

// `check [TASK…]` and `update --all`: the bookshelf without a window. The check prints one line
// per book; the update checks every book, then collects the books with news one after another
// with the same run as `update`, the pauses of one site holding from book to book.
class ShelfRun final : public QObject {
    Q_OBJECT
public:
    ShelfRun(const Command &command, const QString &programFolder, common::cli::TerminalProgress &progress,
             QObject *parent = nullptr);
    ~ShelfRun() override;

    // ExitDone when the books exist, otherwise the exit code with the reason in error().
    int prepare();
    QString error() const { return m_error; }
    // The browser for the update's collecting runs (nullptr for a check or a mode without one).
    void setUp(common::WebView *web) { m_web = web; }
    void start();
    void requestStop(bool now);

    // Before `update TASK`: the book's contents read over HTTP put into its list (new chapters,
    // moved ones, placeholders to fetch again), so that the run collects exactly those.
    static void prepareUpdate(const QString &taskFolder, const QString &name);
    // After an update of a book: its state takes the update's outcome.
    static void noteUpdate(const QString &taskFolder, const QString &name, const QList<tasks::UrlEntry> &entries,
                           int exitCode);

Q_SIGNALS:
    void finished(int exitCode);

private:
    void onChecked(const shelf::BookCheck &check);
    void onCheckDone(int total);
    void onFinished(const shelf::ShelfSummary &summary);
    void finish(int exitCode);

    Command m_cmd;
    QString m_folder;
    common::cli::TerminalProgress &m_progress;
    std::unique_ptr<common::HttpClient> m_http;
    std::unique_ptr<common::RandomSource> m_random;
    std::unique_ptr<common::Clock> m_clock;
    std::unique_ptr<shelf::HostPacer> m_pacer;
    std::unique_ptr<shelf::ShelfUpdate> m_shelf;
    common::WebView *m_web = nullptr;
    QStringList m_books;
    bool m_done = false;
    QString m_error;
};

} // namespace quillmoss::cli
