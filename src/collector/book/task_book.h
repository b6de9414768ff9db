#pragma once

#include "collector/book/epub_writer.h"
#include "collector/tasks/url_list.h"

#include <QList>
#include <QString>
#include <QStringList>

// A task's book: its chapters in the order of its URL list, titled from the list.
namespace quillmoss::book {

struct TaskBook {
    QList<EpubChapter> chapters; // path, heading and volume, in the list's order
    QStringList missing;         // collected entries whose file the record does not name or that is gone
    bool fromRecord = false;     // the folder has a collection record to go by
};

// The chapters of a task's book: for each collected entry of the list, the file the folder's
// collection record names last for the entry's address (a chapter collected again counts with
// its newest file), if it still exists. Files of other tasks in the same folder and files not
// in the record stay out. Headings: the entry's title, else the file's first line (the EPUB
// writer's rule). Without a record, fromRecord is false and no chapter is named.
TaskBook taskBookChapters(const QString &folder, const QList<tasks::UrlEntry> &entries);

// The book as one text file: the title, then every chapter under its heading (a volume's name
// before its first chapter), the file's first line left out where it repeats the heading,
// chapters apart by a blank line. UTF-8 with a byte order mark, CR LF, written whole; the old
// file stays when the write fails. "" when written, else why not.
QString writeBookText(const QString &output, const QString &title, const QString &author,
                      const QList<EpubChapter> &chapters);

} // namespace quillmoss::book
