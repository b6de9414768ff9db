#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// A book for e-readers from chapter text files: EPUB 3 with an EPUB 2 table of contents (NCX)
// for older readers. Chapters are read and compressed one at a time while the book is written,
// so memory does not grow with the book.
namespace quillmoss::book {

// A chapter whose heading is known (from the task's list): its file's first line is the
// heading only when it repeats it.
struct EpubChapter {
    QString path;
    QString title;
    QString volume; // chapters of one volume stand under it in the book's navigation; "" for none
};

struct EpubRequest {
    QStringList chapterFiles; // paths, in book order; headed by their first lines
    QList<EpubChapter> chapters; // used instead of chapterFiles when not empty
    QString title;
    QString author;           // "" gives no name ("佚名")
    QString language;         // "zh-CN", "zh-TW" …; "" is found from the text
    QString coverPath;        // a JPEG, PNG, GIF or SVG picture; "" draws one with the title
    QString output;           // the .epub path
    QString identifier;       // "" gives a new urn:uuid
    QDateTime modified;       // invalid: now
};

struct EpubResult {
    bool ok = false;
    QString error;           // why nothing was written
    int chapters = 0;        // chapters in the book
    QStringList emptyFiles;  // left out: no text
    QStringList unreadable;  // left out: could not be read or decoded
    QString coverNote;       // set when the given cover could not be used and one was drawn
};

// done of total chapters written; returning false cancels the build (nothing is written).
using EpubProgress = std::function<bool(int done, int total)>;

// Writes the book to a temporary file beside the output and renames it over the output only
// once it is complete: a failure leaves no part of a book and any earlier book intact.
EpubResult writeEpub(const EpubRequest &request, const EpubProgress &progress = {});

// "zh-TW" when a sample of the chapters is in traditional characters, else "zh-CN".
QString detectBookLanguage(const QStringList &chapterFiles);

// The folder's name, the book's default title.
QString defaultBookTitle(const QString &folder);
// The title + ".epub" beside the chapters; characters a file name cannot hold are dropped.
QString defaultEpubPath(const QString &folder, const QString &title);

// The chapter's heading and paragraphs as an XHTML document (all text escaped).
QByteArray chapterXhtml(const QString &title, QStringView body, const QString &language);

} // namespace quillmoss::book
