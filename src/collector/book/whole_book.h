#pragma once

#include "collector/book/epub_writer.h"
#include "collector/tasks/url_list.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <functional>

// A whole book from its table of contents' address: what is asked, what came of it, and the
// steps after the chapters are in (repeated ad lines out, the audit, the book files). The run
// itself (contents, chapters through the browser) is the command line's; the window reaches it
// through WholeBookRunner.
namespace quillmoss::book {

struct WholeBookOptions {
    QString address;
    QString outFolder;   // the chapters go to outFolder/书名/, the books beside that folder
    QString name;        // "" for the title the page shows
    bool epub = true;
    bool txt = false;
    bool removeAdLines = true;
};

struct WholeBookSummary {
    int exitCode = 0;      // as the command line's
    QString error;         // why no book was made ("" when one was)
    QString name;          // the book's (and its task's) name
    QString chapterFolder;
    QString epubPath;      // written; "" when not asked or failed
    QString txtPath;
    int listed = 0;        // chapters in the task's list
    int saved = 0;         // chapters collected by this run
    int failed = 0;        // chapters that could not be collected
    int adLinesRemoved = 0;
    QStringList findings;  // the audit's findings, one line each
};

// The table of contents' address a user typed, made whole ("www.x.com/b/1/" gets its
// http://); "" when it is no web page's address (a word, another scheme, a host without a dot).
QString tocAddress(const QString &typed);

// A name for the book's task and files: characters a file name cannot hold dropped, spaces
// trimmed, no leading dot; "" when nothing is left.
QString safeBookName(const QString &title);

// The book files beside the chapter folder: outFolder/书名.epub and .txt.
QString wholeBookEpubPath(const QString &outFolder, const QString &name);
QString wholeBookTextPath(const QString &outFolder, const QString &name);

// The EPUB a task's book is kept in: beside its chapter folder where a whole-book run put it
// (the folder named after the book and the book there), else in the folder.
QString keptEpubPath(const QString &chapterFolder, const QString &title);

struct BookFinish {
    QStringList lines;     // what was done, for the progress; the audit's findings last
    QStringList findings;
    QString epubPath;
    QString txtPath;
    int adLinesRemoved = 0;
    bool ok = true;        // false when a book file could not be written
};

// The steps after the chapters: the ticked repeated lines removed from the task's chapters
// (when removeAdLines), the chapter audit, then the EPUB and the text with the task's titles
// and order. epubPath / txtPath "" for not wanted.
BookFinish finishWholeBook(const QString &chapterFolder, const QString &title, const QString &author,
                           const QList<tasks::UrlEntry> &entries, bool removeAdLines, const QString &epubPath,
                           const QString &txtPath);

// Removes from the task's chapters the ad lines a whole-book run of this folder removed before,
// so that chapters an update adds lose them too. What was done, for the progress; "" when the
// folder has no such lines or no chapter held one.
QStringList removeKnownAdLines(const QString &chapterFolder, const QList<tasks::UrlEntry> &entries);

// A whole-book run as the window starts it.
class WholeBookRunner {
public:
    using Line = std::function<void(const QString &line, bool isStep)>;
    using Done = std::function<void(const WholeBookSummary &summary)>;
    virtual ~WholeBookRunner() = default;
    virtual void start(const WholeBookOptions &options, Line line, Done done) = 0;
    // Ends after the chapter under way, or at once.
    virtual void requestStop(bool now) = 0;
};

} // namespace quillmoss::book

Q_DECLARE_METATYPE(quillmoss::book::WholeBookSummary)
