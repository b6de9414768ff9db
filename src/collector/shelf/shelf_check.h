#pragma once

#include "collector/shelf/book_state.h"
#include "collector/shelf/toc_compare.h"
#include "collector/shelf/toc_reader.h"
#include "collector/tasks/task_file.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace common {
class Clock;
class HttpClient;
} // namespace common

// The check of the bookshelf: reads each book's table of contents (no chapter is fetched),
// counts what is new, what vanished and which saved chapters are placeholders, and keeps the
// counts in the book's state file.
namespace quillmoss::shelf {

struct BookCheck {
    QString name;
    bool held = false;   // a command-line run holds the task: not checked
    bool ok = false;     // the table of contents was read
    QString error;
    BookState state;     // as saved after the check
    TocComparison comparison;
};

// The addresses of the book's saved pages that the chapter audit finds to be placeholders
// (through the collection record of its save folder; none without one).
QSet<QString> placeholderAddresses(const QString &saveFolder);

// The folder a task's chapters are saved in: its own when it exists, else the default.
QString bookFolder(const QStringList &taskFields);

class ShelfCheck final : public QObject {
    Q_OBJECT
public:
    // The pacer's pauses hold across the books of one site, and across checks and updates that
    // share it.
    ShelfCheck(const QString &programFolder, common::HttpClient &http, HostPacer &pacer, common::Clock &clock,
               QObject *parent = nullptr);

    // With apply, the comparison goes into the task's URL list file as well (new chapters
    // appended, moved ones readdressed, placeholders unchecked): what an update does first.
    void setApplyToList(bool apply) { m_apply = apply; }

    // Checks the books one after another; bookChecked for each, then finished.
    void start(const QStringList &names);
    // Ends after the book under way.
    void stop() { m_queue.clear(); }
    bool isRunning() const { return m_running; }

    const QList<BookCheck> &results() const { return m_results; }

Q_SIGNALS:
    void bookStarted(const QString &name, int index, int total);
    void bookChecked(const quillmoss::shelf::BookCheck &check);
    void finished();

private:
    void next();
    void done(BookCheck check, const TocRead &read, const QStringList &fields);

    tasks::TaskFile m_file;
    common::Clock &m_clock;
    TocReader m_reader;
    QStringList m_queue;
    QList<BookCheck> m_results;
    int m_total = 0;
    bool m_apply = false;
    bool m_running = false;
};

} // namespace quillmoss::shelf
