/*
 * Runs one saved task without a window. The calls go in this order: prepare, setUp, start. prepare
 * finds the task, takes its lock, loads the fetch policy and the task's settings, picks the save
 * folder and checks for a start address. setUp builds a CollectionDriver over the models this
 * object owns and connects their signals to the progress counting. The phase goes from Idle
 * through Toc and/or Collect to Done. finish is the one way out: it saves the list, prints the
 * summary, may strip ad lines and build the EPUB, and emits finished once. A one-second timer ends
 * runs that stop making progress.
 */
#include "collector/cli/task_run.h"

#include "collector/book/chapter_files.h"
#include "collector/book/epub_writer.h"
#include "collector/book/task_book.h"
#include "collector/book/whole_book.h"
#include "collector/engine/article_handlers.h"
#include "collector/modes/direct_modes.h"
#include "collector/modes/download_mode.h"
#include "collector/modes/images.h"
#include "collector/modes/media_modes.h"
#include "collector/modes/professional.h"
#include "collector/tasks/task_commands.h"
#include "common/app/app_folders.h"
#include "common/cli/stop_signals.h"
#include "common/cli/terminal_progress.h"
#include "common/cli/terminal_prompter.h"
#include "common/clock.h"
#include "common/prompter.h"
#include "common/web/web_view.h"

#include <QDir>
#include <QFileInfo>

namespace quillmoss::cli {

using engine::CollectionMode;
using Flag = engine::CollectionSettings::Flag;

namespace {

// Modes that walk the URL list entry by entry (when it has entries).
bool walksList(CollectionMode mode, bool listEmpty)
{
    // For example, MultiPageArticles with an empty list returns false, so it walks from the start
    // address instead.
    switch (mode) {
    case CollectionMode::OnePageArticles:
    case CollectionMode::ProfessionalArticles:
    case CollectionMode::FileDownload:
        return true;
    case CollectionMode::MultiPageArticles:
    case CollectionMode::BatchImages:
        return !listEmpty;
    default:
        return false;
    }
}

QString taskFolder(const Command &c, const QString &programFolder)
{
    // Uses the same folder rule as ShelfRun's constructor.
    return c.tasksDir.isEmpty() ? programFolder : c.tasksDir;
}

// The collection settings beside the tasks, else the program's (where the window keeps them).
QString fetchPolicyPath(const QString &taskFolder, const QString &programFolder)
{
    const QString name = QStringLiteral("采集设置.ini");
    const QString beside = QDir(taskFolder).filePath(name);
    // When the task folder lacks the file, the program folder's path is returned whether or not a
    // file exists there.
    return QFileInfo::exists(beside) ? beside : QDir(programFolder).filePath(name);
}

// %1 is filled with the browser's location, or with the start address when there is no browser.
const QString kChallengeMessage =
    QStringLiteral("网站要求验证（%1）：命令行中无法完成验证，请在 quillmoss 窗口的浏览器中打开该网址完成验证后再运行");

} // namespace

TaskRun::TaskRun(const Command &command, const QString &programFolder, common::cli::TerminalProgress &progress,
                 QObject *parent)
    : QObject(parent), m_cmd(command), m_programFolder(programFolder), m_file(taskFolder(command, programFolder)),
      m_lock(m_file, command.task), m_progress(progress)
{
    // An unattended job with a prompter that answers No, so no question ever waits for the
    // keyboard.
    m_job.unattended = true;
    // The job's messages (end counts, a download's failures) go to standard error; a
    // question gets its default answer.
    m_prompter = std::make_unique<common::cli::TerminalPrompter>(progress, common::Prompter::Answer::No);
    m_clock = std::make_unique<common::SystemClock>();
    m_random = std::make_unique<common::SystemRandom>();
    // Ticks once a second, but only after start() starts it.
    m_stallTimer.setInterval(1000);
    connect(&m_stallTimer, &QTimer::timeout, this, &TaskRun::stallCheck);
}

TaskRun::~TaskRun()
{
    // The driver's handlers refer to the models below; they go first.
    m_driver.reset();
}

bool TaskRun::needsBrowser(CollectionMode mode)
{
    // Only these two modes run without a page view. collectorMain still opens one for every
    // update, because the contents phase needs one.
    return mode != CollectionMode::ProfessionalArticles && mode != CollectionMode::FileDownload;
}

int TaskRun::firstUnchecked() const
{
    // Returns -1 both for an empty list and for one whose entries are all checked.
    for (int i = 0; i < m_urls.count(); ++i) {
        if (!m_urls.isChecked(i)) {
            return i;
        }
    }
    return -1;
}

int TaskRun::prepare()
{
    const std::optional<QStringList> fields = m_file.findTask(m_cmd.task);
    if (!fields) {
        m_error = QStringLiteral("没有名为“%1”的任务（%2 中；quillmoss tasks 列出全部任务）")
                      .arg(m_cmd.task, QDir::toNativeSeparators(m_file.path()));
        return ExitBadArguments;
    }
    // If another holder has the lock, the result is ExitTaskHeld, with its process id added when
    // that id is non-zero. Any other lock failure gives ExitSomeFailed with the lock's own text.
    if (!m_lock.tryLock()) {
        if (!m_lock.heldByAnother()) {
            m_error = m_lock.failure();
            return ExitSomeFailed;
        }
        m_error = tasks::TaskLock::heldMessage(m_cmd.task);
        if (const qint64 pid = m_lock.holderPid()) {
            m_error += QStringLiteral("（进程 %1）").arg(pid);
        }
        return ExitTaskHeld;
    }
    // The pauses, time-outs, retries and parallel fetches the user set in the window.
    m_policy = engine::FetchPolicy::load(fetchPolicyPath(taskFolder(m_cmd, m_programFolder), m_programFolder));
    tasks::applyTaskFields(*fields, m_settings);
    // When no URL file can be read, the list stays as it was.
    if (const std::optional<QList<tasks::UrlEntry>> entries = m_file.readUrls(m_cmd.task)) {
        m_urls.setEntries(*entries);
    }

    // --out is created when it is missing, and a failure is ExitBadArguments. The task's own
    // folder is used only when it is an existing directory.
    QString folder = m_cmd.out;
    if (folder.isEmpty()) {
        const QString own = tasks::taskSaveFolder(*fields);
        // As the window: the task's folder, else the default save folder.
        folder = !own.isEmpty() && QFileInfo(own).isDir() ? own : common::folders::defaultSaveFolder();
    } else if (!QDir().mkpath(folder)) {
        m_error = QStringLiteral("无法创建保存文件夹%1").arg(folder);
        return ExitBadArguments;
    }
    m_folder = std::make_unique<engine::FixedFolder>(QFileInfo(folder).absoluteFilePath());

    // These command-line flags override what the task's fields just set. The naming rule is
    // replaced only when --naming was given.
    m_settings.setFlag(Flag::RemoveJunk, m_cmd.junk);
    m_settings.setFlag(Flag::MergeAfterCollect, m_cmd.merge);
    // The grab adds to the list: its check marks are what the task remembers.
    m_settings.setFlag(Flag::ClearListOnTocGrab, false);
    // A task without a filter gets the book's chapter list, in reading order and titled.
    m_settings.setFlag(Flag::AutoToc, true);
    if (m_cmd.naming) {
        m_settings.setNamingRule(*m_cmd.naming);
    }
    common::ReflowOptions reflow = m_settings.reflowOptions();
    reflow.reflowAfterCollect = m_cmd.reflow;
    m_settings.setReflowOptions(reflow);

    const bool update = m_cmd.kind == Command::Kind::Update;
    // An update always starts from the contents page. Other modes need the address only when they
    // don't walk the list; for example, BatchImages with an empty list and a blank address fails
    // here.
    const bool fromAddress = update || !walksList(m_cmd.mode, m_urls.isEmpty());
    if (fromAddress && m_settings.startAddress().trimmed().isEmpty()) {
        m_error = QStringLiteral("任务“%1”没有起始网址").arg(m_cmd.task);
        return ExitBadArguments;
    }
    return ExitDone;
}

void TaskRun::setUp(common::WebView *web)
{
    m_web = web;
    engine::CollectorContext ctx{&m_editor, &m_urls,         &m_settings, &m_job,         &m_status,
                                 m_folder.get(), m_web, m_prompter.get(), m_clock.get(), m_random.get()};
    // The pointer is null when no policy was loaded.
    ctx.policy = m_policy ? &*m_policy : nullptr;
    m_driver = std::make_unique<engine::CollectionDriver>(ctx);
    engine::installArticleHandlers(*m_driver);
    modes::installDirectModes(*m_driver);
    modes::installMediaModes(*m_driver);

    connect(m_driver.get(), &engine::CollectionDriver::runningChanged, this, [this](bool running) {
        // The driver going idle is the normal end of both phases; onJobIdle decides what follows.
        if (!running) {
            onJobIdle();
        }
    });
    connect(m_driver.get(), &engine::CollectionDriver::pageHandled, this, [this] {
        // The contents phase and address walks count each handled page as a unit. List walks count
        // through dataChanged instead, so a page is not counted twice.
        if (m_phase == Phase::Toc || (m_phase == Phase::Collect && !walksList(m_cmd.mode, m_urls.isEmpty()))) {
            onUnit(m_web ? m_web->location() : m_settings.startAddress());
        }
    });
    connect(m_driver.get(), &engine::CollectionDriver::attemptScheduled, this, &TaskRun::onAttempt);
    // Sends every row of a changed range to onEntryChecked, which counts only pending URLs that
    // have just become checked.
    connect(&m_urls, &tasks::UrlList::dataChanged, this, [this](const QModelIndex &from, const QModelIndex &to) {
        for (int row = from.row(); row <= to.row(); ++row) {
            onEntryChecked(row);
        }
    });
    if (auto *pro = dynamic_cast<modes::ProfessionalRunner *>(
            m_driver->modeRunner(CollectionMode::ProfessionalArticles))) {
        // This mode reports each entry here, and onEntryChecked skips it, so every entry is
        // counted once.
        connect(pro, &modes::ProfessionalRunner::entryDone, this, [this](int index, const QString &path) {
            if (m_phase == Phase::Collect) {
                // A failed entry moves the walk on but is not collected.
                onUnit(path.isEmpty() ? QStringLiteral("失败 ") + m_urls.url(index) : path, !path.isEmpty());
            }
        });
        connect(pro, &modes::ProfessionalRunner::attemptScheduled, this, &TaskRun::onAttempt);
    }
    if (auto *walk = dynamic_cast<modes::DownloadWalk *>(m_driver->modeRunner(CollectionMode::FileDownload))) {
        // The walk leaves the job running when it ends, as the window's does.
        connect(walk, &modes::DownloadWalk::walkFinished, this, [this] {
            if (m_phase == Phase::Collect) {
                // Pausing makes runningChanged(false) fire, so onJobIdle can count the result.
                m_driver->PauseCollection();
            }
        });
    }
    if (auto *img = dynamic_cast<modes::Getimg *>(m_driver->pageHandler(CollectionMode::BatchImages))) {
        // Without a list and a next-page name the window waits for the user's next page; here
        // the one page is the whole job.
        connect(img, &modes::Getimg::pageDone, this, [this] {
            if (m_phase == Phase::Collect && m_driver->isRunning() && m_urls.isEmpty() &&
                m_settings.nextPageName().isEmpty()) {
                m_driver->PauseCollection();
            }
        });
    }
}

void TaskRun::start()
{
    // Starts the quiet clock, clears any wait and resets the save throttle before the first unit.
    m_sinceUnit.start();
    m_waitEndMs = 0;
    m_sinceSave.start();
    m_stallTimer.start();
    // TocLinks finishes after the contents phase; an update goes on to collect.
    if (m_cmd.kind == Command::Kind::Update || m_cmd.mode == CollectionMode::TocLinks) {
        startToc();
    } else {
        startCollect();
    }
}

void TaskRun::startToc()
{
    m_phase = Phase::Toc;
    m_pending.clear();
    m_progress.start(-1);
    m_progress.message(QStringLiteral("读取目录：%1").arg(m_settings.startAddress()));
    // The list size before the grab lets onJobIdle report how many URLs it added.
    m_tocStartCount = m_urls.count();
    m_driver->StartCollection(CollectionMode::TocLinks);
}

void TaskRun::startCollect()
{
    m_phase = Phase::Collect;
    m_pending.clear();
    const CollectionMode mode = m_cmd.mode;
    // The choice is fixed here, so onJobIdle counts failures the same way even if the list changes
    // during the run.
    m_walksList = walksList(mode, m_urls.isEmpty());
    if (m_walksList) {
        const int first = firstUnchecked();
        if (first < 0) {
            m_progress.message(m_urls.isEmpty() ? QStringLiteral("任务的网址列表是空的，没有可采集的网址")
                                                : QStringLiteral("没有未采集的网址"));
            finish(ExitDone);
            return;
        }
        m_urls.setCurrentIndex(first);
        // Starting at the first unchecked entry, this collects every unchecked URL as pending; the
        // progress total is the number pending.
        for (int i = first; i < m_urls.count(); ++i) {
            if (!m_urls.isChecked(i)) {
                m_pending.insert(m_urls.url(i));
            }
        }
        m_progress.start(int(m_pending.size()));
    } else {
        m_progress.start(-1);
    }
    m_progress.message(QStringLiteral("采集模式 %1，保存到 %2").arg(modeName(mode), m_folder->saveFolder()));

    // The connection sits on the heap so the lambda can disconnect itself after the first
    // top-level load. Loads in frames are ignored, and nothing starts if the phase has left
    // Collect in the meantime.
    if (mode == CollectionMode::PageByPageTables && m_settings.nextPageName().isEmpty()) {
        // The window collects the page it shows; here that page is the task's address.
        auto *conn = new QMetaObject::Connection;
        *conn = connect(m_web, &common::WebView::documentComplete, this, [this, conn](bool topLevel) {
            if (!topLevel) {
                return;
            }
            disconnect(*conn);
            delete conn;
            if (m_phase == Phase::Collect) {
                m_driver->StartCollection(CollectionMode::PageByPageTables);
            }
        });
        m_web->navigate(m_settings.startAddress());
        return;
    }
    m_driver->StartCollection(mode);
}

void TaskRun::onJobIdle()
{
    if (m_phase == Phase::Toc) {
        // After a failed contents page the list is still saved, and the run ends with
        // ExitSomeFailed without collecting.
        if (m_job.challengePending || m_job.failedCount > 0) {
            // No chapters are fetched after a contents page that failed: the list may lack the
            // new ones, and the site is likely to refuse them too.
            if (m_job.challengePending) {
                m_progress.message(kChallengeMessage.arg(m_web ? m_web->location() : m_settings.startAddress()));
            } else {
                const QString why = m_status.panel(3);
                m_progress.message(why.isEmpty() ? QStringLiteral("目录未能读取") : QStringLiteral("目录未能读取：") + why);
            }
            if (m_cmd.kind == Command::Kind::Update) {
                m_progress.message(m_cmd.epub ? QStringLiteral("本次没有采集章节，EPUB 没有更新")
                                              : QStringLiteral("本次没有采集章节"));
            }
            saveUrls(true);
            finish(ExitSomeFailed);
            return;
        }
        // Example: 50 URLs before the grab and 53 after reports 3 new out of 53.
        m_progress.message(QStringLiteral("目录中新增网址 %1 个，共 %2 个").arg(m_urls.count() - m_tocStartCount).arg(m_urls.count()));
        saveUrls(true);
        if (m_cmd.kind == Command::Kind::Update) {
            // Out of the handler that ended the grab before the next job starts.
            QTimer::singleShot(0, this, [this] {
                if (m_phase == Phase::Toc) {
                    startCollect();
                }
            });
        } else {
            finish(ExitDone);
        }
        return;
    }
    if (m_phase != Phase::Collect) {
        return;
    }
    if (m_walksList) {
        // Counts pending entries that are still unchecked. For example, 10 pending with 8 checked
        // adds 2 failures.
        for (int i = 0; i < m_urls.count(); ++i) {
            if (!m_urls.isChecked(i) && m_pending.contains(m_urls.url(i))) {
                ++m_failed;
            }
        }
    } else {
        // A walk from the address box: its pages that failed to load or to be saved.
        m_failed = m_job.failedCount;
        if (m_failed > 0 && !m_job.challengePending && !m_status.panel(3).isEmpty()) {
            m_progress.message(m_status.panel(3));
        }
    }
    if (m_job.challengePending) {
        m_progress.message(kChallengeMessage.arg(m_web ? m_web->location() : m_settings.startAddress()));
        // A challenge counts as at least one failure, so the run never exits as done.
        m_failed = qMax(m_failed, 1);
    }
    // A stalled run also ends with ExitSomeFailed, even when nothing was counted as failed.
    finish(m_failed > 0 || m_stalled ? ExitSomeFailed : ExitDone);
}

void TaskRun::onEntryChecked(int row)
{
    // Professional mode is counted through entryDone, so it is skipped here.
    if (m_phase != Phase::Collect || row < 0 || row >= m_urls.count() || !m_urls.isChecked(row) ||
        m_cmd.mode == CollectionMode::ProfessionalArticles) {
        return;
    }
    const QString url = m_urls.url(row);
    // remove succeeds only once for each URL, so repeated dataChanged signals for one row count it
    // once.
    if (m_pending.remove(url)) {
        onUnit(url);
    }
}

void TaskRun::onUnit(const QString &label, bool collected)
{
    m_progress.step(label);
    if (m_phase == Phase::Collect && collected) {
        ++m_collected;
    }
    // Takes the time since the last unit off the deliberate wait, never going below 0. Example: a
    // 30000 ms back-off with a unit after 10000 ms leaves 20000.
    m_waitEndMs = qMax<qint64>(0, m_waitEndMs - m_sinceUnit.restart());
    // An unforced save happens at most once a second.
    saveUrls(false);
    // A stop asked for earlier takes effect here, once the entry under way is done.
    if (m_stopRequested) {
        finish(common::cli::kInterruptedExitCode);
    }
}

void TaskRun::requestStop(bool now)
{
    if (m_phase == Phase::Done) {
        return;
    }
    // A second signal, or one before any phase has begun, ends the run at once; a run that is
    // already Done ignores it.
    if (now || m_phase == Phase::Idle) {
        finish(common::cli::kInterruptedExitCode);
        return;
    }
    if (!m_stopRequested) {
        m_stopRequested = true;
        m_progress.message(QStringLiteral("收到停止信号：当前条目完成后结束（再按一次 Ctrl-C 立即结束）"));
    }
}

void TaskRun::onAttempt(int delayMs)
{
    // Each try of a page is a sign of life: one entry's retries may together take longer than
    // the limit. A back-off or pause the run waits out on purpose does not count as quiet.
    const qint64 stillWaiting = m_waitEndMs - m_sinceUnit.restart();
    m_waitEndMs = qMax<qint64>(stillWaiting, delayMs);
}

qint64 TaskRun::stallLimitMs() const
{
    // Never shorter than one try of a page as the settings allow it.
    const engine::FetchPolicy p = m_policy.value_or(engine::FetchPolicy()).normalized();
    // Example: pageTimeoutSec 60 and settleLimitSec 10 give 75000 ms. With stallSeconds 120 the
    // limit is 120000 ms; with 30 it is 75000 ms.
    const qint64 oneTry = p.pageTimeoutSec > 0 ? qint64(p.pageTimeoutSec + p.settleLimitSec) * 1000 + 5000 : 0;
    return qMax(qint64(m_cmd.stallSeconds) * 1000, oneTry);
}

void TaskRun::stallCheck()
{
    if (m_phase != Phase::Toc && m_phase != Phase::Collect) {
        return;
    }
    // Only quiet time beyond the deliberate wait plus the limit counts as a stall.
    if (m_sinceUnit.elapsed() < m_waitEndMs + stallLimitMs()) {
        return;
    }
    // The message shows stallSeconds even when the longer one-try limit was the one applied.
    m_progress.message(QStringLiteral("%1 秒没有进展，结束采集（停在 %2）")
                           .arg(m_cmd.stallSeconds)
                           .arg(m_web ? m_web->location() : m_settings.startAddress()));
    // A stall after a stop signal ends the run as interrupted rather than as failed.
    if (m_stopRequested) {
        finish(common::cli::kInterruptedExitCode);
        return;
    }
    m_stalled = true;
    // A stall while reading contents ends the run at once. A stall while collecting lets the job
    // go idle, so onJobIdle can count what is left.
    if (m_phase == Phase::Toc) {
        finish(ExitSomeFailed);
        return;
    }
    // The job goes idle; onJobIdle counts what was not collected.
    if (m_driver->isRunning()) {
        m_driver->PauseCollection();
    } else {
        onJobIdle();
    }
}

void TaskRun::saveUrls(bool force)
{
    // force skips the one-second throttle; finish and the contents phase always force a save.
    if (!force && m_sinceSave.elapsed() < 1000) {
        return;
    }
    m_sinceSave.restart();
    // An empty list creates no file. An existing file is still written when empty, so a cleared
    // list is kept.
    if (m_urls.isEmpty() && !QFileInfo::exists(m_file.urlFilePath(m_cmd.task))) {
        return;
    }
    // finish reads m_saveFailed and turns ExitDone into ExitSomeFailed when it is set.
    if (!m_file.writeUrls(m_cmd.task, m_urls.entries(), true)) {
        m_saveFailed = true;
        m_progress.message(QStringLiteral("无法写入任务的网址列表文件%1")
                               .arg(QDir::toNativeSeparators(m_file.urlFilePath(m_cmd.task))));
    }
}

// Returns false only when writing the EPUB fails; having no chapters is not a failure.
bool TaskRun::buildBook()
{
    const QString folder = m_folder->saveFolder();
    book::EpubRequest request;
    // The task's own chapters in its list's order, headed by their titles; a folder without a
    // collection record (runs of older versions) goes by its files' chapter numbers.
    const book::TaskBook taskBook = book::taskBookChapters(folder, m_urls.entries());
    // A collection record gives the chapters in list order. Without one, the chapter files are
    // sorted by chapter number.
    if (taskBook.fromRecord) {
        request.chapters = taskBook.chapters;
    } else {
        for (const QString &name : book::orderChapterFiles(folder, book::chapterFilesIn(folder))) {
            request.chapterFiles.append(QDir(folder).filePath(name));
        }
    }
    if (request.chapters.isEmpty() && request.chapterFiles.isEmpty()) {
        m_progress.message(QStringLiteral("保存文件夹中没有本任务的章节文件，没有生成 EPUB"));
        return true;
    }
    request.title = m_cmd.task;
    // The output path comes from the save folder and the task name.
    request.output = book::keptEpubPath(folder, request.title);
    const book::EpubResult result = book::writeEpub(request);
    if (!result.ok) {
        m_progress.message(QStringLiteral("EPUB 没有生成：%1").arg(result.error));
        return false;
    }
    m_progress.message(QStringLiteral("EPUB 已更新：%1（%2 章）").arg(request.output).arg(result.chapters));
    return true;
}

void TaskRun::finish(int exitCode)
{
    if (m_phase == Phase::Done) {
        return;
    }
    // Only a run that ends during Collect gets failure counts, ad-line removal and an EPUB. A run
    // that ends during the contents phase skips all three.
    const bool collected = m_phase == Phase::Collect;
    m_phase = Phase::Done;
    m_stallTimer.stop();
    if (m_driver && m_driver->isRunning()) {
        // The pause fires runningChanged(false), but onJobIdle returns at once because the phase
        // is already Done.
        m_driver->PauseCollection();
    }
    // Clearing the flag first means only this final save decides whether a write failure changes
    // the exit code.
    m_saveFailed = false;
    saveUrls(true);
    if (m_saveFailed && exitCode == ExitDone) {
        exitCode = ExitSomeFailed;
    }
    int checked = 0;
    for (const tasks::UrlEntry &e : m_urls.entries()) {
        checked += e.checked ? 1 : 0;
    }
    QString summary = exitCode == common::cli::kInterruptedExitCode ? QStringLiteral("已中断：")
                                                                    : QStringLiteral("结束：");
    summary += QStringLiteral("本次采集 %1 个").arg(m_collected);
    if (collected && m_failed > 0) {
        summary += QStringLiteral("，失败 %1 个（未打勾，可再次采集）").arg(m_failed);
    }
    summary += QStringLiteral("；任务共 %1 个网址，已采集 %2 个").arg(m_urls.count()).arg(checked);
    m_progress.finish();
    m_progress.message(summary);
    // A book made by a whole-book run: the chapters added now lose the site's ad lines too.
    if (collected && m_collected > 0 && exitCode != common::cli::kInterruptedExitCode) {
        for (const QString &line : book::removeKnownAdLines(m_folder->saveFolder(), m_urls.entries())) {
            m_progress.message(line);
        }
    }
    // buildBook is called only for collecting runs that were not interrupted. Its failure
    // downgrades only ExitDone; a run that already failed keeps its code.
    if (m_cmd.epub && collected && exitCode != common::cli::kInterruptedExitCode && !buildBook() &&
        exitCode == ExitDone) {
        exitCode = ExitSomeFailed;
    }
    Q_EMIT finished(exitCode);
}

} // namespace quillmoss::cli
