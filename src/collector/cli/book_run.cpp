/*
 * Runs the command line's whole-book job in two phases. First a Toc holds a private collection
 * driver set to detect the chapter list at the given address. A single-shot stall timer fails the
 * run when no page progress arrives in time. When the driver goes idle, onTocIdle takes the
 * detected list and drops the Toc, and saveTask writes or extends the task named after the book.
 * startChapters then hands that task to a TaskRun, and onChaptersDone counts the results and calls
 * finishWholeBook. Every outcome passes through end, which emits finished once; WholeBookRun wraps
 * this for the window.
 */
#include "collector/cli/book_run.h"

#include "collector/book/task_book.h"
#include "collector/cli/task_run.h"
#include "collector/engine/collection_driver.h"
#include "collector/engine/fetch_policy.h"
#include "collector/engine/link_extraction.h"
#include "collector/modes/media_modes.h"
#include "collector/tasks/task_file.h"
#include "collector/tasks/task_lock.h"
#include "collector/tasks/url_list.h"
#include "common/app/app_folders.h"
#include "common/cli/stop_signals.h"
#include "common/cli/terminal_progress.h"
#include "common/clock.h"
#include "common/web/web_view.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace quillmoss::cli {

using engine::CollectionMode;
using Flag = engine::CollectionSettings::Flag;

// Everything the contents' read needs, owned together so that resetting m_toc ends that read. The
// driver's save folder is the system temp folder.
struct BookRun::Toc {
    engine::PlainEditorBuffer editor;
    tasks::UrlList urls;
    engine::MemorySettings settings;
    engine::CollectionJob job;
    engine::MemoryStatus status;
    engine::FixedFolder folder{QDir::tempPath()};
    std::unique_ptr<common::Prompter> prompter;
    common::SystemClock clock;
    common::SystemRandom random;
    engine::FetchPolicy policy;
    std::unique_ptr<engine::CollectionDriver> driver;

    // The driver goes first; it was built from pointers to the other members.
    ~Toc() { driver.reset(); }
};

namespace {

// The contents' grab ends with the window's message box words; the run says it in its own.
class QuietPrompter final : public common::Prompter {
public:
    void info(const QString &, const QString &, Icon) override {}
    // Answers no and gives no input, so no dialog waits on an unattended run.
    Answer ask(const QString &, const QString &, bool, Icon) override { return Answer::No; }
    std::optional<QString> input(const QString &, const QString &, const QString &) override { return std::nullopt; }
};

// The collection settings beside the tasks, else the program's, as `run` reads them.
engine::FetchPolicy loadPolicy(const QString &taskFolder, const QString &programFolder)
{
    const QString name = QStringLiteral("采集设置.ini");
    const QString beside = QDir(taskFolder).filePath(name);
    // The program folder's file is used whenever none lies beside the tasks.
    return engine::FetchPolicy::load(QFileInfo::exists(beside) ? beside : QDir(programFolder).filePath(name));
}

} // namespace

BookRun::BookRun(const Command &command, const QString &programFolder, common::cli::TerminalProgress &progress,
                 QObject *parent)
    : QObject(parent), m_cmd(command), m_programFolder(programFolder),
      m_taskFolder(command.tasksDir.isEmpty() ? programFolder : command.tasksDir), m_progress(progress)
{
    m_stall.setSingleShot(true);
    // qMax keeps the wait at one second or more: a stallSeconds of 0 gives 1000 ms.
    m_stall.setInterval(qMax(1, m_cmd.stallSeconds) * 1000);
    connect(&m_stall, &QTimer::timeout, this, [this] {
        // After the Toc is dropped a late timeout does nothing; the chapter phase reacts to stalls
        // through its own TaskRun, which gets stallSeconds.
        if (m_toc) {
            fail(ExitSomeFailed, QStringLiteral("%1 秒没有进展，目录未能读取（停在 %2）")
                                     .arg(m_cmd.stallSeconds)
                                     .arg(m_web ? m_web->location() : m_cmd.address));
        }
    });
}

BookRun::~BookRun()
{
    // The chapter run and the contents' read are released before the QObject base and its
    // connections go.
    m_run.reset();
    m_toc.reset();
}

void BookRun::setUp(common::WebView *web) { m_web = web; }

void BookRun::start()
{
    // The prompter is created before the context is built, because the context takes its raw
    // pointer.
    m_toc = std::make_unique<Toc>();
    Toc &t = *m_toc;
    t.job.unattended = true;
    t.prompter = std::make_unique<QuietPrompter>();
    t.policy = loadPolicy(m_taskFolder, m_programFolder);
    t.settings.setStartAddress(m_cmd.address);
    // With this flag set, the driver works out the chapter list from the start address.
    t.settings.setFlag(Flag::AutoToc, true);
    engine::CollectorContext ctx{&t.editor,        &t.urls, &t.settings,    &t.job,   &t.status,
                                 &t.folder,        m_web,   t.prompter.get(), &t.clock, &t.random};
    ctx.policy = &t.policy;
    t.driver = std::make_unique<engine::CollectionDriver>(ctx);
    // The contents' grab is installed with the link modes.
    modes::installMediaModes(*t.driver);
    connect(t.driver.get(), &engine::CollectionDriver::runningChanged, this, [this](bool running) {
        if (!running) {
            // Out of the handler that ended the read: the driver goes with the contents' models.
            QTimer::singleShot(0, this, &BookRun::onTocIdle);
        }
    });
    connect(t.driver.get(), &engine::CollectionDriver::pageHandled, this, [this] {
        // Each handled page restarts the stall timer and advances the progress with the page's
        // address.
        m_stall.start();
        m_progress.step(m_web ? m_web->location() : m_cmd.address);
    });
    connect(t.driver.get(), &engine::CollectionDriver::attemptScheduled, this, [this](int delayMs) {
        // A scheduled retry stretches the wait by its delay: 30 seconds and a 5000 ms delay give
        // 35000 ms.
        m_stall.start(qMax(1, m_cmd.stallSeconds) * 1000 + delayMs);
    });

    m_progress.start(-1);
    m_progress.message(QStringLiteral("读取目录：%1").arg(m_cmd.address));
    m_stall.start();
    t.driver->StartChapterListDetection();
}

void BookRun::onTocIdle()
{
    // The queued call can arrive after end or after the Toc has been dropped.
    if (!m_toc || m_done) {
        return;
    }
    m_stall.stop();
    Toc &t = *m_toc;
    // A pending challenge is reported before a stop request, so its message wins.
    if (t.job.challengePending) {
        fail(ExitSomeFailed, QStringLiteral("网站要求验证（%1）：命令行中无法完成验证，请在 quillmoss 窗口的浏览器中打开该网址完成验证后再运行")
                                 .arg(m_web ? m_web->location() : m_cmd.address));
        return;
    }
    if (m_stopRequested) {
        end(common::cli::kInterruptedExitCode);
        return;
    }
    // A handler that is not a Getlink yields an empty list, which counts as not found below.
    const auto *grab = dynamic_cast<const engine::Getlink *>(t.driver->pageHandler(CollectionMode::TocLinks));
    m_list = grab ? grab->detectedList() : common::extract::ChapterList();
    if (!m_list.found()) {
        // The page loaded but holds no list, or it did not load at all.
        const QString why = t.status.panel(3);
        // When any page was handled, or the status text is empty or already the no-list message,
        // the no-list message is shown; otherwise the status text follows the prefix.
        fail(ExitSomeFailed, t.job.pageCount > 0 || why.isEmpty() || why.contains(common::extract::noChapterListMessage())
                                 ? common::extract::noChapterListMessage()
                                 : QStringLiteral("目录未能读取：") + why);
        return;
    }
    m_progress.finish();
    m_progress.message(QStringLiteral("目录：%1 页，%2 章%3")
                           .arg(t.job.pageCount)
                           .arg(m_list.chapters.size())
                           .arg(m_list.bookTitle.isEmpty() ? QString() : QStringLiteral("，书名“%1”").arg(m_list.bookTitle)));
    // saveTask puts the author back into m_list only once the task is saved.
    const QString author = m_list.author;
    // The contents' driver and its models go here, before the chapter run starts.
    m_toc.reset();
    if (saveTask(author)) {
        startChapters();
    }
}

bool BookRun::saveTask(const QString &author)
{
    // The name comes from --name, else the page's title, else the address's host, else a fixed
    // name.
    QString name = book::safeBookName(m_cmd.bookName.isEmpty() ? m_list.bookTitle : m_cmd.bookName);
    if (name.isEmpty()) {
        name = book::safeBookName(QUrl(m_cmd.address).host());
    }
    if (name.isEmpty()) {
        name = QStringLiteral("整本书");
    }
    m_summary.name = name;
    // A relative out folder is resolved against the current directory now, so the saved paths are
    // absolute.
    const QString out = QFileInfo(m_cmd.out.isEmpty() ? common::folders::defaultSaveFolder() : m_cmd.out)
                            .absoluteFilePath();
    m_summary.chapterFolder = QDir(out).filePath(name);
    m_summary.epubPath = m_cmd.epub ? book::wholeBookEpubPath(out, name) : QString();
    m_summary.txtPath = m_cmd.txt ? book::wholeBookTextPath(out, name) : QString();

    const tasks::TaskFile file(m_taskFolder);
    // A lock held by another process fails the run before anything is written.
    if (tasks::TaskLock::heldByOther(file, name)) {
        fail(ExitTaskHeld, tasks::TaskLock::heldMessage(name));
        return false;
    }
    tasks::UrlList urls;
    if (const std::optional<QStringList> old = file.findTask(name)) {
        // A book of the same name from another address is another book: it is not mixed in.
        const QString oldAddress = old->value(1).trimmed();
        if (!oldAddress.isEmpty() && QUrl(oldAddress).adjusted(QUrl::StripTrailingSlash) !=
                                         QUrl(m_cmd.address).adjusted(QUrl::StripTrailingSlash)) {
            fail(ExitBadArguments, QStringLiteral("已有同名任务“%1”，它的起始网址是 %2；用 --name 另取书名")
                                       .arg(name, oldAddress));
            return false;
        }
        const std::optional<QList<tasks::UrlEntry>> kept = file.readUrls(name);
        // Only an existing but unreadable list fails; a task with no list file starts with an
        // empty list.
        if (!kept && QFileInfo::exists(file.urlFilePath(name))) {
            // Writing the list now would lose the task's entries.
            fail(ExitSomeFailed, QStringLiteral("无法读取任务的网址列表文件%1").arg(QDir::toNativeSeparators(file.urlFilePath(name))));
            return false;
        }
        urls.setEntries(kept.value_or(QList<tasks::UrlEntry>()));
        m_progress.message(QStringLiteral("接着已有的任务“%1”采集（已采集 %2 个网址）")
                               .arg(name)
                               .arg(std::count_if(urls.entries().cbegin(), urls.entries().cend(),
                                                  [](const tasks::UrlEntry &e) { return e.checked; })));
    }
    if (!QDir().mkpath(m_summary.chapterFolder)) {
        fail(ExitBadArguments, QStringLiteral("无法创建保存文件夹%1").arg(QDir::toNativeSeparators(m_summary.chapterFolder)));
        return false;
    }
    const int added = engine::mergeChapterList(urls, m_list);
    // A chapter collected before but whose file is not in this book's folder is collected again,
    // so that the book is whole.
    const book::TaskBook present = book::taskBookChapters(m_summary.chapterFolder, urls.entries());
    const QSet<QString> missing(present.missing.cbegin(), present.missing.cend());
    for (int i = 0; i < urls.count(); ++i) {
        // Without a record every entry is unchecked and collected again; with one, only the
        // entries whose file is missing. For example, 10 checked entries of which the record lacks
        // 2 leave 8 checked.
        if (urls.isChecked(i) && (!present.fromRecord || missing.contains(urls.url(i)))) {
            urls.setChecked(i, false);
        }
    }
    m_summary.listed = urls.count();
    // Counts the entries still checked, so onChaptersDone can tell how many this run added.
    m_checkedBefore = 0;
    for (const tasks::UrlEntry &e : urls.entries()) {
        m_checkedBefore += e.checked ? 1 : 0;
    }
    // Fewer chapters added than listed, with no room left, means the list filled up.
    if (added < m_list.chapters.size() && urls.room() <= 0) {
        m_progress.message(QStringLiteral("网址列表已满，只收入了前 %1 章").arg(urls.count()));
    }

    tasks::TaskRecord record;
    record.name = name;
    record.startAddress = m_cmd.address;
    record.saveFolder = m_summary.chapterFolder;
    // unsafeField reports a field the task line cannot hold; nothing is written then.
    if (!record.unsafeField().isEmpty()) {
        fail(ExitBadArguments, QStringLiteral("网址或文件夹中含有字符“|”或换行，任务文件无法保存它"));
        return false;
    }
    // The task's line is replaced first, then its URL list; either failure ends the run.
    if (!file.replace(name, record.toLine()) || !file.writeUrls(name, urls.entries(), true)) {
        fail(ExitSomeFailed, QStringLiteral("无法写入任务文件%1").arg(QDir::toNativeSeparators(file.path())));
        return false;
    }
    m_list.author = author;
    m_progress.message(QStringLiteral("任务“%1”：%2 章（新增 %3 章），保存到 %4")
                           .arg(name)
                           .arg(urls.count())
                           .arg(added)
                           .arg(QDir::toNativeSeparators(m_summary.chapterFolder)));
    return true;
}

void BookRun::startChapters()
{
    // The chapter run is built as a run command in OnePageArticles mode on the saved task. It
    // writes into the chapter folder and carries over junk, reflow and the stall time.
    Command c;
    c.kind = Command::Kind::Run;
    c.mode = CollectionMode::OnePageArticles;
    c.task = m_summary.name;
    c.tasksDir = m_taskFolder;
    c.out = m_summary.chapterFolder;
    c.junk = m_cmd.junk;
    c.reflow = m_cmd.reflow;
    c.stallSeconds = m_cmd.stallSeconds;
    m_run = std::make_unique<TaskRun>(c, m_programFolder, m_progress);
    // m_run is released before fail, so a later requestStop does not reach a run that never
    // started.
    if (const int code = m_run->prepare(); code != ExitDone) {
        const QString why = m_run->error();
        m_run.reset();
        fail(code, why);
        return;
    }
    m_run->setUp(m_web);
    // Queued, so that onChaptersDone, which resets m_run, does not run inside TaskRun's own emit.
    connect(m_run.get(), &TaskRun::finished, this, [this](int code) {
        // Out of the run's own signal: it is let go before the book is made.
        QTimer::singleShot(0, this, [this, code] { onChaptersDone(code); });
    });
    // A stop requested while the run was being prepared ends here, before any chapter is fetched.
    if (m_stopRequested) {
        end(common::cli::kInterruptedExitCode);
        return;
    }
    m_run->start();
}

void BookRun::onChaptersDone(int code)
{
    // The entries are copied before the reset destroys the run and its list.
    const QList<tasks::UrlEntry> entries = m_run->urls().entries();
    m_run.reset();
    m_summary.listed = int(entries.size());
    int checked = 0;
    for (const tasks::UrlEntry &e : entries) {
        checked += e.checked ? 1 : 0;
    }
    // Unchecked entries count as failed, and newly checked ones as saved, floored at 0. With 100
    // listed, 60 checked before and 95 after, saved is 35 and failed is 5.
    m_summary.failed = int(entries.size()) - checked;
    m_summary.saved = qMax(0, checked - m_checkedBefore);
    // An interrupted run makes no book files, so the paths are cleared and the summary names none.
    if (code == common::cli::kInterruptedExitCode) {
        m_summary.epubPath.clear();
        m_summary.txtPath.clear();
        end(code);
        return;
    }
    const book::BookFinish finish = book::finishWholeBook(m_summary.chapterFolder, m_summary.name, m_list.author, entries,
                                                          m_removeAds, m_summary.epubPath, m_summary.txtPath);
    m_summary.epubPath = finish.epubPath;
    m_summary.txtPath = finish.txtPath;
    m_summary.adLinesRemoved = finish.adLinesRemoved;
    m_summary.findings = finish.findings;
    for (const QString &line : finish.lines) {
        m_progress.message(line);
    }
    // Chapters collected in full but a book file not written gives ExitSomeFailed; any other code
    // is kept.
    end(code == ExitDone && !finish.ok ? ExitSomeFailed : code);
}

void BookRun::fail(int code, const QString &message)
{
    m_summary.error = message;
    m_summary.epubPath.clear();
    m_summary.txtPath.clear();
    m_progress.finish();
    m_progress.message(message);
    end(code);
}

void BookRun::end(int code)
{
    // Later calls to fail or end are ignored, so the first exit code stands.
    if (m_done) {
        return;
    }
    m_done = true;
    m_stall.stop();
    // A contents' read still running is paused so that it stops loading pages after the run has
    // ended.
    if (m_toc && m_toc->driver && m_toc->driver->isRunning()) {
        m_toc->driver->PauseCollection();
    }
    m_summary.exitCode = code;
    Q_EMIT finished(code);
}

void BookRun::requestStop(bool now)
{
    if (m_done) {
        return;
    }
    m_stopRequested = true;
    // During the chapters, the stop passes to TaskRun, which ends through finished and
    // onChaptersDone.
    if (m_run) {
        m_run->requestStop(now);
        return;
    }
    // With now, or with no contents' read under way, the run ends at once. Otherwise the read
    // finishes and onTocIdle sees m_stopRequested.
    if (now || !m_toc) {
        end(common::cli::kInterruptedExitCode);
        return;
    }
    m_progress.message(QStringLiteral("收到停止信号：目录读完后结束（再按一次 Ctrl-C 立即结束）"));
}

WholeBookRun::WholeBookRun(const QString &taskFolder, common::WebView *web) : m_folder(taskFolder), m_web(web) {}

WholeBookRun::~WholeBookRun()
{
    // The run goes first: its last words still reach the listener.
    m_run.reset();
}

void WholeBookRun::start(const book::WholeBookOptions &options, Line line, Done done)
{
    Command c;
    c.kind = Command::Kind::Book;
    c.address = options.address;
    c.bookName = options.name;
    c.out = options.outFolder;
    c.epub = options.epub;
    c.txt = options.txt;
    c.tasksDir = m_folder;
    m_line = std::move(line);
    m_progress = std::make_unique<common::cli::TerminalProgress>(nullptr, false);
    // Every progress line goes to the window's Line callback.
    m_progress->setListener(m_line);
    m_run = std::make_unique<BookRun>(c, m_folder, *m_progress);
    m_run->setRemoveAdLines(options.removeAdLines);
    m_run->setUp(m_web);
    // m_run is the context, so the connection and the queued call go with the run.
    QObject::connect(m_run.get(), &BookRun::finished, m_run.get(), [this, done](int) {
        // Out of the run's own signal: whoever hears it may let the runner go.
        QTimer::singleShot(0, m_run.get(), [this, done] { done(m_run->summary()); });
    });
    m_run->start();
}

void WholeBookRun::requestStop(bool now)
{
    if (!m_run) {
        return;
    }
    // The run's notice speaks of Ctrl-C; the dialog says in its own words that it stops.
    m_progress->setListener({});
    m_run->requestStop(now);
    m_progress->setListener(m_line);
}

} // namespace quillmoss::cli
