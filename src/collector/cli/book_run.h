#pragma once

#include "collector/book/whole_book.h"
#include "collector/cli/cli_options.h"
#include "common/extract/chapter_list.h"

#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>

namespace common {
class WebView;
namespace cli {
class TerminalProgress;
}
} // namespace common

namespace quillmoss::cli {

class TaskRun;

// `book URL`: the table of contents read in the browser and its chapter list detected (paged
// contents followed), saved as the book's task (an existing task of that name continued), its
// chapters collected by the same run as `run TASK --mode one-page` with the main-text engine,
// then the repeated ad lines removed, the chapters audited and the book files written.
class BookRun final : public QObject {
    Q_OBJECT
public:
    BookRun(const Command &command, const QString &programFolder, common::cli::TerminalProgress &progress,
            QObject *parent = nullptr);
    ~BookRun() override;

    // Whether the ad lines are removed (the window's choice; the command line always does).
    void setRemoveAdLines(bool on) { m_removeAds = on; }
    void setUp(common::WebView *web);
    void start();
    void requestStop(bool now);

    const book::WholeBookSummary &summary() const { return m_summary; }

Q_SIGNALS:
    void finished(int exitCode);

private:
    void onTocIdle();
    // The task saved with the detected list; false with the exit code set when it cannot be.
    bool saveTask(const QString &author);
    void startChapters();
    void onChaptersDone(int code);
    void fail(int code, const QString &message);
    void end(int code);

    Command m_cmd;
    QString m_programFolder;
    QString m_taskFolder;
    common::cli::TerminalProgress &m_progress;
    common::WebView *m_web = nullptr;
    bool m_removeAds = true;
    bool m_done = false;
    bool m_stopRequested = false;
    int m_checkedBefore = 0; // chapters of the task collected before this run

    // The contents' read: models of its own, let go before the chapters start.
    struct Toc;
    std::unique_ptr<Toc> m_toc;
    common::extract::ChapterList m_list;
    std::unique_ptr<TaskRun> m_run;
    book::WholeBookSummary m_summary;
    QTimer m_stall;
};

// The window's "整本书": the same run, its lines handed to the dialog instead of a terminal.
class WholeBookRun final : public book::WholeBookRunner {
public:
    // taskFolder: where the book's task is saved (the program folder); web: the browser page
    // the run may use alone.
    WholeBookRun(const QString &taskFolder, common::WebView *web);
    ~WholeBookRun() override;

    void start(const book::WholeBookOptions &options, Line line, Done done) override;
    void requestStop(bool now) override;

private:
    QString m_folder;
    common::WebView *m_web;
    Line m_line;
    std::unique_ptr<common::cli::TerminalProgress> m_progress;
    std::unique_ptr<BookRun> m_run;
};

} // namespace quillmoss::cli
