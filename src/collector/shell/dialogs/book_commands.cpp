/*
 * Runs the book commands on the chapter files of the file pane's folder: removing repeated lines,
 * undoing the last clean, auditing chapters and building an EPUB. It also follows collection runs.
 * runStarted records the folder and a start time, and runEnded either turns a merged file into an
 * EPUB or audits, on a one-thread pool, the files the run saved. runAudited stores that report,
 * and the next auditChapters on the same folder shows it once. m_job allows one EPUB build at a
 * time, and its finished handler clears it.
 */
#include "collector/shell/dialogs/book_commands.h"

#include "collector/book/chapter_files.h"
#include "collector/book/epub_build_job.h"
#include "collector/book/merged_book.h"
#include "collector/book/refetch.h"
#include "collector/book/repeated_lines.h"
#include "collector/core/ports.h"
#include "collector/shell/dialogs/audit_report_dialog.h"
#include "collector/shell/dialogs/epub_dialog.h"
#include "collector/shell/dialogs/repeated_lines_dialog.h"
#include "collector/tasks/url_list.h"
#include "common/app/collection_record.h"
#include "common/prompter.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <memory>

namespace quillmoss::shell {

namespace {

// The wait cursor while a folder is read.
struct WaitCursor {
    // The cursor is restored when the scope ends, early returns included.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// At most eight names are shown; with ten, eight are joined and an ellipsis is added.
QString fewNames(const QStringList &names)
{
    return names.mid(0, 8).join(QStringLiteral("、")) + (names.size() > 8 ? QStringLiteral("……") : QString());
}

} // namespace

BookCommands::BookCommands(QWidget *window, engine::FilePanePort *files, tasks::UrlList *urls,
                           engine::StatusSink *status, common::Prompter *prompter)
    : QObject(window), m_window(window), m_files(files), m_urls(urls), m_status(status), m_prompter(prompter)
{
    // With one thread, audits of successive runs go one after another and never at the same time.
    m_audits.setMaxThreadCount(1);
}

BookCommands::~BookCommands()
{
    m_audits.waitForDone(); // an audit under way ends before the commands go
}

// The path is cleaned so that two reads of the same folder compare equal in auditChapters.
QString BookCommands::folder() const { return m_files ? QDir::cleanPath(m_files->saveFolder()) : QString(); }

// The list's checked addresses in list order; empty when there is no list.
QStringList BookCommands::checkedAddresses() const
{
    QStringList out;
    if (m_urls) {
        for (int i = 0; i < m_urls->count(); ++i) {
            if (m_urls->isChecked(i)) {
                out.append(m_urls->url(i));
            }
        }
    }
    return out;
}

bool BookCommands::canUndoClean() const { return book::canUndoClean(folder()); }

void BookCommands::removeRepeatedLines()
{
    const QString dir = folder();
    const QStringList files = book::chapterFilesIn(dir);
    if (files.isEmpty()) {
        m_prompter->info(QStringLiteral("当前文件夹中没有文本文件"));
        return;
    }
    cleanFiles(dir, files);
}

void BookCommands::cleanFiles(const QString &dir, const QStringList &files)
{
    // Each slow step runs in its own scope, so the wait cursor is gone before any dialog or
    // message appears.
    book::RepeatedScan scan;
    {
        WaitCursor wait;
        scan = book::scanRepeatedLines(dir, files);
    }
    const QString unreadable = scan.unreadable.isEmpty()
                                   ? QString()
                                   : QStringLiteral("\n\n以下%1个文件不是GB18030或UTF-8文本，未作改动：%2")
                                         .arg(scan.unreadable.size())
                                         .arg(fewNames(scan.unreadable));
    // With nothing to remove, the message gives the number of files scanned and the unreadable
    // ones.
    if (scan.candidates.isEmpty()) {
        m_prompter->info(QStringLiteral("在%1个文件中没有找到各章重复的广告行。").arg(scan.files) + unreadable);
        return;
    }
    RepeatedLinesDialog dialog(scan, m_window);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // Accepting with no line ticked changes nothing and shows no message.
    const QSet<QString> lines = dialog.tickedLines();
    if (lines.isEmpty()) {
        return;
    }
    book::CleanResult r;
    {
        WaitCursor wait;
        r = book::removeRepeatedLines(dir, files, lines);
    }
    // The pane is refreshed after the files were rewritten.
    if (m_files) {
        m_files->refresh();
    }
    QString text = QStringLiteral("已从%1个文件中删除%2行。可用“撤销上次清理”恢复。").arg(r.changed.size()).arg(r.linesRemoved);
    if (!r.failed.isEmpty()) {
        text += QStringLiteral("\n\n以下%1个文件无法写入，保持原样：%2").arg(r.failed.size()).arg(fewNames(r.failed));
    }
    m_prompter->info(text + unreadable);
}

void BookCommands::undoLastClean()
{
    const QString dir = folder();
    if (!book::canUndoClean(dir)) {
        m_prompter->info(QStringLiteral("当前文件夹没有可以撤销的清理"));
        return;
    }
    const book::UndoResult r = book::undoLastClean(dir);
    if (m_files) {
        m_files->refresh();
    }
    QString text = QStringLiteral("已恢复%1个文件。").arg(r.restored.size());
    if (!r.failed.isEmpty()) {
        text += QStringLiteral("\n\n以下%1个文件无法恢复：%2").arg(r.failed.size()).arg(fewNames(r.failed));
    }
    m_prompter->info(text);
}

void BookCommands::auditChapters()
{
    const QString dir = folder();
    // The report of the run that just ended, once; afterwards the whole folder afresh.
    if (!m_runReport.findings.isEmpty() && m_runReportFolder == dir) {
        // exchange empties the stored report, so the next call audits the folder afresh. A run
        // with no findings leaves nothing stored, so it always leads to a fresh audit.
        const book::AuditReport report = std::exchange(m_runReport, {});
        showReport(report, dir);
        return;
    }
    if (book::chapterFilesIn(dir).isEmpty()) {
        m_prompter->info(QStringLiteral("当前文件夹中没有文本文件"));
        return;
    }
    book::AuditReport report;
    {
        WaitCursor wait;
        // No file list is passed here, unlike the audit of runEnded, which names the run's files.
        report = book::auditChapters({dir, {}, checkedAddresses()});
    }
    showReport(report, dir);
}

void BookCommands::showReport(const book::AuditReport &report, const QString &dir)
{
    AuditReportDialog dialog(
        report, dir, [this](const QStringList &addresses) { return m_urls ? book::uncheckForRefetch(*m_urls, addresses) : 0; },
        m_window);
    dialog.exec();
}

void BookCommands::buildEpub()
{
    // Only one build runs at a time; a second request is refused with a message.
    if (m_job) {
        m_prompter->info(QStringLiteral("电子书正在生成中，请稍候"));
        return;
    }
    const QString dir = folder();
    QStringList names;
    {
        WaitCursor wait;
        names = book::orderChapterFiles(dir, book::chapterFilesIn(dir));
    }
    if (names.isEmpty()) {
        m_prompter->info(QStringLiteral("当前文件夹中没有文本文件"));
        return;
    }
    EpubDialog dialog(dir, names, m_window);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const book::EpubRequest request = dialog.request();
    // The dialog can be accepted with no chapter chosen.
    if (request.chapterFiles.isEmpty()) {
        m_prompter->info(QStringLiteral("没有选择任何章节"));
        return;
    }
    startEpubJob(request);
}

// cleanup runs once on either path: right away when a job is already running, or when this job
// finishes.
void BookCommands::startEpubJob(const book::EpubRequest &request, std::function<void()> cleanup)
{
    if (m_job) {
        if (cleanup) {
            cleanup();
        }
        return;
    }
    m_job = new book::EpubBuildJob(request, this);
    if (m_status) {
        // The bar is sized to the chapter count before the first progress signal arrives.
        m_status->setProgressMaximum(int(request.chapterFiles.size()));
        m_status->setProgressValue(0);
        m_status->setProgressVisible(true);
        m_status->setPanel(3, QStringLiteral("正在生成电子书……"));
    }
    connect(m_job, &book::EpubBuildJob::progress, this, [this](int done, int total) {
        if (m_status) {
            m_status->setProgressMaximum(total);
            m_status->setProgressValue(done);
            m_status->setPanel(3, QStringLiteral("正在生成电子书：%1/%2").arg(done).arg(total));
        }
    });
    connect(m_job, &book::EpubBuildJob::finished, this, [this, cleanup](const book::EpubResult &r) {
        // The output path is read before the job is released. deleteLater keeps the job valid
        // until this handler returns, and clearing m_job lets a new build start.
        const QString output = m_job->request().output;
        m_job->deleteLater();
        m_job = nullptr;
        if (cleanup) {
            // cleanup runs only after the job has finished, so files it holds stay until the job
            // no longer reads them.
            cleanup();
        }
        if (m_status) {
            m_status->setProgressValue(0);
            m_status->setProgressVisible(false);
        }
        if (m_files) {
            m_files->refresh();
        }
        QString text;
        if (r.ok) {
            text = QStringLiteral("电子书已生成：%1\n共%2章。").arg(QDir::toNativeSeparators(output)).arg(r.chapters);
        } else {
            text = QStringLiteral("电子书没有生成：%1").arg(r.error);
        }
        if (!r.emptyFiles.isEmpty()) {
            text += QStringLiteral("\n\n以下%1个空文件未收入：%2").arg(r.emptyFiles.size()).arg(fewNames(r.emptyFiles));
        }
        if (!r.unreadable.isEmpty()) {
            text += QStringLiteral("\n\n以下%1个文件无法读取，未收入：%2").arg(r.unreadable.size()).arg(fewNames(r.unreadable));
        }
        if (!r.coverNote.isEmpty()) {
            text += QStringLiteral("\n\n") + r.coverNote;
        }
        if (m_status) {
            m_status->setPanel(3, r.ok ? QStringLiteral("电子书已生成：%1").arg(QFileInfo(output).fileName())
                                       : QStringLiteral("电子书没有生成"));
        }
        // The signal goes out before the modal message, so listeners update while the box is still
        // open.
        Q_EMIT epubFinished(r.ok, text);
        m_prompter->info(text, QStringLiteral("生成电子书(EPUB)"),
                         r.ok ? common::Prompter::Icon::Information : common::Prompter::Icon::Warning);
    });
    m_job->start();
}

void BookCommands::runStarted()
{
    // Record times have whole seconds.
    m_runStart = QDateTime::currentDateTime().addSecs(-1);
    m_runFolder = folder();
}

namespace {

// The files a run saved into dir since it started, each once, in the order of the record.
QStringList runFiles(const QString &dir, const QDateTime &since)
{
    QStringList files;
    QSet<QString> listed; // a run of thousands of entries: no search of the list per line
    for (const common::RecordEntry &e : common::readCollectionRecord(dir)) {
        // A file is taken only when it still exists, and only at its first record entry after the
        // start.
        if (e.time >= since && !listed.contains(e.fileName) && QFileInfo::exists(QDir(dir).filePath(e.fileName))) {
            files.append(e.fileName);
            listed.insert(e.fileName);
        }
    }
    return files;
}

} // namespace

void BookCommands::runEnded(bool merged)
{
    // Without a preceding runStarted nothing happens; the exchange below clears the start, so a
    // second runEnded also returns here.
    if (!m_runStart.isValid() || m_runFolder.isEmpty()) {
        return;
    }
    const QString dir = m_runFolder;
    const QDateTime since = std::exchange(m_runStart, {});
    if (merged) {
        // The last file in the record is taken as the merged file.
        const QStringList files = runFiles(dir, since);
        if (files.isEmpty() || !m_epubAfterMerge) {
            return;
        }
        // The temporary folder lives as long as the cleanup function that holds it, so the split
        // chapters stay on disk until the job ends or is refused.
        auto tmp = std::make_shared<QTemporaryDir>();
        const QString merged = QDir(dir).filePath(files.last());
        // An unusable temporary folder gives no chapters and leads to the message below.
        const QStringList chapters = tmp->isValid() ? book::splitMergedFile(merged, tmp->path()) : QStringList();
        if (chapters.isEmpty()) {
            m_prompter->info(QStringLiteral("无法读取合并文件，电子书没有生成：%1").arg(merged));
            return;
        }
        book::EpubRequest request;
        request.chapterFiles = chapters;
        request.title = QFileInfo(merged).completeBaseName();
        request.output = book::defaultEpubPath(dir, request.title);
        startEpubJob(request, [tmp] {});
        return;
    }
    // The audit reads every file the run saved: on a thread of its own, so that the end of a
    // long run does not hold the window; its findings follow a moment later.
    const QStringList addresses = checkedAddresses();
    const bool clean = m_cleanAfterRun;
    // The task reads the record and audits on the pool thread, then queues runAudited back on this
    // object's thread.
    m_audits.start([this, dir, since, addresses, clean] {
        const QStringList files = runFiles(dir, since);
        const book::AuditReport report = files.isEmpty() ? book::AuditReport() : book::auditChapters({dir, files, addresses});
        QMetaObject::invokeMethod(
            this, [this, dir, files, report, clean] { runAudited(dir, files, report, clean); }, Qt::QueuedConnection);
    });
}

void BookCommands::runAudited(const QString &dir, const QStringList &files, const book::AuditReport &report, bool clean)
{
    // A run that saved no file stores no report and cleans nothing, but runChecked is still
    // emitted.
    if (!files.isEmpty()) {
        m_runReport = report;
        m_runReportFolder = dir;
        if (!m_runReport.findings.isEmpty() && m_status) {
            m_status->setPanel(3, book::auditSummary(m_runReport));
        }
        // Cleaning follows the audit, so the audit sees the files as the run saved them.
        if (clean) {
            cleanFiles(dir, files);
        }
    }
    Q_EMIT runChecked();
}

} // namespace quillmoss::shell
