#pragma once

#include "collector/book/chapter_audit.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

class QWidget;

namespace common {
class Prompter;
}
namespace quillmoss::engine {
class FilePanePort;
class StatusSink;
} // namespace quillmoss::engine
namespace quillmoss::tasks {
class UrlList;
}
namespace quillmoss::book {
class EpubBuildJob;
struct EpubRequest;
} // namespace quillmoss::book

namespace quillmoss::shell {

// The file menu's book commands over the save folder: "去除各章重复广告行", "撤销上次清理",
// "章节检查" and "生成电子书(EPUB)", and what a collection run does at its end (the audit in
// panel 3, the optional clean and book).
class BookCommands final : public QObject {
    Q_OBJECT
public:
    BookCommands(QWidget *window, engine::FilePanePort *files, tasks::UrlList *urls, engine::StatusSink *status,
                 common::Prompter *prompter);
    ~BookCommands() override;

    // The options: clean the run's files at its end; build a book beside a merged run's file.
    void setCleanAfterRun(bool on) { m_cleanAfterRun = on; }
    bool cleanAfterRun() const { return m_cleanAfterRun; }
    void setEpubAfterMerge(bool on) { m_epubAfterMerge = on; }
    bool epubAfterMerge() const { return m_epubAfterMerge; }

    void removeRepeatedLines();
    void undoLastClean();
    void auditChapters();
    void buildEpub();
    bool canUndoClean() const;

    // Called when a collection run starts and ends. merged: the run saved into one file.
    void runStarted();
    void runEnded(bool merged);

    // The report of the last run's audit, kept for the menu item until the folder changes.
    const book::AuditReport &lastRunReport() const { return m_runReport; }
    // Builds the book as a batch job with progress in the status bar.
    void startEpubJob(const book::EpubRequest &request, std::function<void()> cleanup = {});
    bool isBuilding() const { return m_job != nullptr; }

signals:
    void epubFinished(bool ok, const QString &message);
    // The audit of a run's files that runEnded started is done: its report is kept, panel 3
    // has its summary, and the clean-up (when on) has run.
    void runChecked();

private:
    QString folder() const;
    void cleanFiles(const QString &folder, const QStringList &files);
    void runAudited(const QString &folder, const QStringList &files, const book::AuditReport &report, bool clean);
    void showReport(const book::AuditReport &report, const QString &folder);
    QStringList checkedAddresses() const;

    QPointer<QWidget> m_window;
    engine::FilePanePort *m_files;
    tasks::UrlList *m_urls;
    engine::StatusSink *m_status;
    common::Prompter *m_prompter;
    bool m_cleanAfterRun = false;
    bool m_epubAfterMerge = false;
    QDateTime m_runStart;
    QString m_runFolder;
    book::AuditReport m_runReport;
    QString m_runReportFolder;
    book::EpubBuildJob *m_job = nullptr;
    QThreadPool m_audits; // one thread: a run's audit reads every file of the run
};

} // namespace quillmoss::shell
