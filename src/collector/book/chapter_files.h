#pragma once

#include <QString>
#include <QStringList>

// Which files of a folder are chapters, and in which order they make a book.
namespace quillmoss::book {

// The names of the folder's text files (*.txt) in natural order ("2" before "10").
QStringList chapterFilesIn(const QString &folder);

// Natural order of file names: runs of digits compare by value, letters without case.
void sortNatural(QStringList &names);

// The first line of a chapter file that is not blank, from its first few kilobytes; "" when
// the file cannot be read.
QString readFirstLine(const QString &path);

// The order of the folder's chapter files for a book: as the collection record lists them
// when the folder has one, else by the chapter number of the first line or name, else in
// natural order. Files the record or the numbering does not cover follow in natural order.
QStringList orderChapterFiles(const QString &folder, QStringList names);

} // namespace quillmoss::book
