#pragma once

#include <QString>
#include <QStringList>

// A merged text file (a page-by-page run saved into one file) cut back into chapters for a book.
namespace quillmoss::book {

// Writes the chapters of the merged file into folder as numbered UTF-8 files and returns their
// paths in order. A chapter starts at each short line that carries a chapter number ("第…章");
// a text with none such is one chapter. Empty when the file cannot be read or written.
QStringList splitMergedFile(const QString &mergedPath, const QString &folder);

} // namespace quillmoss::book
