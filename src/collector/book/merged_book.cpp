/*
 * Splits one merged text file into chapter files. A trimmed line that starts with 第, has at most
 * 60 characters and holds a chapter number begins a new chapter, but only once the text gathered
 * so far has a first text line. Each piece is saved in the folder as 00001.txt, 00002.txt and so
 * on, with CRLF line ends. A read or write failure returns an empty list.
 */
#include "collector/book/merged_book.h"

#include "collector/book/chapter_number.h"
#include "common/text/ansi_file.h"
#include "common/text/text_file.h"

#include <QDir>

namespace quillmoss::book {

namespace {
constexpr qsizetype kMaxHeadingChars = 60;
}

QStringList splitMergedFile(const QString &mergedPath, const QString &folder)
{
    const auto decoded = common::readTextFile(mergedPath);
    if (!decoded) {
        return {};
    }
    const QStringList lines = decoded->text.split(u'\n');
    QStringList chapters;
    QString current;
    for (const QString &raw : lines) {
        const QString line = raw.endsWith(u'\r') ? raw.chopped(1) : raw;
        const QString t = line.trimmed();
        // A heading at the very top gathers no empty chapter, and any text before the first
        // heading becomes chapter 1.
        if (t.startsWith(u'第') && t.size() <= kMaxHeadingChars && chapterNumberInText(t) && !firstTextLine(current).isEmpty()) {
            chapters.append(current);
            current.clear();
        }
        current += line + QStringLiteral("\r\n");
    }
    if (!firstTextLine(current).isEmpty()) {
        chapters.append(current);
    }
    QStringList paths;
    for (qsizetype i = 0; i < chapters.size(); ++i) {
        const QString path = QDir(folder).filePath(QStringLiteral("%1.txt").arg(i + 1, 5, 10, QLatin1Char('0')));
        if (!common::writeFileAtomic(path, chapters[i].toUtf8(), common::WriteMode::Batch)) {
            return {};
        }
        paths.append(path);
    }
    return paths;
}

} // namespace quillmoss::book
