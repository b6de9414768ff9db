/*
 * Checks books one at a time. start queues the names, and next takes them from the event loop:
 * unknown tasks and tasks locked by another run are recorded without reading. Other tasks hand
 * their site fields to the TocReader. done compares the contents read with the task's URL list and
 * saved state, rewrites and saves the state file, writes the comparison into the URL list when
 * applying, then calls next again. Results gather in m_results until the queue is empty and
 * finished is emitted.
 */
#include "collector/shelf/shelf_check.h"

#include "collector/book/chapter_audit.h"
#include "collector/tasks/task_commands.h"
#include "collector/tasks/task_lock.h"
#include "common/app/app_folders.h"
#include "common/app/collection_record.h"
#include "common/clock.h"

#include <QFileInfo>
#include <QHash>
#include <QTimer>

namespace quillmoss::shelf {

QSet<QString> placeholderAddresses(const QString &saveFolder)
{
    QSet<QString> out;
    // Without a save folder or its collection record there is nothing to audit, so no address is a
    // placeholder.
    if (saveFolder.isEmpty() || !QFileInfo::exists(common::collectionRecordPath(saveFolder))) {
        return out;
    }
    // The file each address was saved to last: a placeholder already collected again under
    // another name is not fetched once more.
    QHash<QString, QString> latestFile;
    for (const common::RecordEntry &e : common::readCollectionRecord(saveFolder)) {
        if (!e.source.isEmpty()) {
            // Later record entries overwrite earlier ones, so each source address maps to the last
            // file it was saved to.
            latestFile.insert(e.source, e.fileName);
        }
    }
    book::AuditInput input;
    input.folder = saveFolder;
    for (const book::AuditFinding &f : book::auditChapters(input).findings) {
        if (f.kind != book::FindingKind::Placeholder) {
            continue;
        }
        for (const QString &a : f.addresses) {
            // An address with no record entry looks up an empty file name, which the finding's
            // files are not expected to hold.
            if (f.files.contains(latestFile.value(a))) {
                out.insert(a);
            }
        }
    }
    return out;
}

QString bookFolder(const QStringList &taskFields)
{
    const QString own = tasks::taskSaveFolder(taskFields);
    // A save folder that is set but no longer exists falls back to the default folder as well.
    return !own.isEmpty() && QFileInfo(own).isDir() ? own : common::folders::defaultSaveFolder();
}

ShelfCheck::ShelfCheck(const QString &programFolder, common::HttpClient &http, HostPacer &pacer,
                       common::Clock &clock, QObject *parent)
    : QObject(parent), m_file(programFolder), m_clock(clock), m_reader(http, pacer)
{
}

void ShelfCheck::start(const QStringList &names)
{
    m_queue = names;
    m_results.clear();
    m_total = int(names.size());
    m_running = true;
    // Deferred to the event loop, so start returns before any signal is emitted, even for an empty
    // list, which finishes at once.
    QTimer::singleShot(0, this, &ShelfCheck::next);
}

void ShelfCheck::next()
{
    if (m_queue.isEmpty()) {
        m_running = false;
        Q_EMIT finished();
        return;
    }
    BookCheck check;
    check.name = m_queue.takeFirst();
    // The index is zero-based: with 5 names, the first book leaves 4 in the queue, giving 5 - 4 -
    // 1 = 0.
    Q_EMIT bookStarted(check.name, m_total - int(m_queue.size()) - 1, m_total);
    const std::optional<QStringList> fields = m_file.findTask(check.name);
    // A missing task is recorded with ok false and an empty state. Nothing is read or written for
    // it.
    if (!fields) {
        check.error = QStringLiteral("没有名为“%1”的任务").arg(check.name);
        m_results.append(check);
        Q_EMIT bookChecked(check);
        QTimer::singleShot(0, this, &ShelfCheck::next);
        return;
    }
    if (tasks::TaskLock::heldByOther(m_file, check.name)) {
        check.held = true;
        check.error = tasks::TaskLock::heldMessage(check.name);
        // A held book reports its saved state unchanged; neither its state file nor its URL list
        // is touched.
        check.state = loadBookState(stateFilePath(m_file, check.name));
        m_results.append(check);
        Q_EMIT bookChecked(check);
        QTimer::singleShot(0, this, &ShelfCheck::next);
        return;
    }
    // Fields 1 to 3 of the task line are what the reader needs. A short line gives empty strings.
    const TocSource source{fields->value(1), fields->value(2), fields->value(3)};
    const QStringList f = *fields;
    // The check and the fields are copied into the callback because the reader answers later,
    // after next has returned.
    m_reader.read(source, [this, check, f](const TocRead &read) { done(check, read, f); });
}

void ShelfCheck::done(BookCheck check, const TocRead &read, const QStringList &fields)
{
    const QString statePath = stateFilePath(m_file, check.name);
    BookState state = loadBookState(statePath);
    // A missing URL list reads as empty, so every listed chapter counts as new.
    QList<tasks::UrlEntry> entries = m_file.readUrls(check.name).value_or(QList<tasks::UrlEntry>());
    const QSet<QString> placeholders = placeholderAddresses(bookFolder(fields));
    state.lastCheck = m_clock.now();
    check.ok = read.ok;
    check.error = read.error;
    if (!read.ok) {
        state.status = BookStatus::Failed;
        state.error = read.error;
        if (m_apply) {
            // The contents could not be read here (the browser may yet): placeholders are
            // still fetched again.
            TocComparison only = compareToc({}, entries, {}, placeholders);
            // With added and moved cleared, applying the comparison only unchecks the placeholder
            // entries.
            only.added.clear();
            only.moved.clear();
            if (!only.placeholders.isEmpty()) {
                applyComparison(only, entries);
                m_file.writeUrls(check.name, entries, true);
            }
        }
    } else {
        check.comparison = compareToc(read.links, entries, state.chapters, placeholders);
        const TocComparison &cmp = check.comparison;
        state.found = cmp.found;
        state.newCount = cmp.newCount();
        state.vanished = cmp.vanished;
        state.placeholders = int(cmp.placeholders.size());
        // A placeholder or any other uncollected entry counted by newCount makes the book News.
        state.status = state.newCount > 0 ? BookStatus::News : BookStatus::Ok;
        state.error.clear();
        // The titles of chapters no longer listed are kept: a chapter may come back elsewhere.
        QSet<QString> listed;
        for (const TocLink &l : read.links) {
            listed.insert(l.url.toLower());
        }
        // The new contents come first, then old entries whose address, compared without letter
        // case, is no longer listed. For example, old {a, b} with read {b, c} gives {b, c, a}.
        QList<TocLink> titles = read.links;
        for (const TocLink &old : std::as_const(state.chapters)) {
            if (!listed.contains(old.url.toLower())) {
                titles.append(old);
            }
        }
        state.chapters = titles;
        if (m_apply && (cmp.newCount() > 0 || !cmp.moved.isEmpty())) {
            applyComparison(cmp, entries);
            if (!m_file.writeUrls(check.name, entries, true)) {
                // A failed write makes the check not ok, so ShelfUpdate counts the book as
                // unreadable and does not update it.
                check.ok = false;
                check.error = QStringLiteral("无法写入任务的网址列表文件%1").arg(m_file.urlFilePath(check.name));
            }
        }
    }
    // A failure to save the state is reported only when no earlier error is set, which keeps the
    // first cause.
    if (!saveBookState(statePath, state) && check.error.isEmpty()) {
        check.error = QStringLiteral("无法写入书架记录%1").arg(statePath);
    }
    check.state = state;
    m_results.append(check);
    Q_EMIT bookChecked(check);
    // Called directly, since done already runs from the reader's callback rather than inside
    // start.
    next();
}

} // namespace quillmoss::shelf
