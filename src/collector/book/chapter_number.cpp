/*
 * Finds a chapter's number in its first line, then in its file's base name, then in a base name
 * made only of digits. firstTextLine keeps the first line that the line walker yields.
 */
#include "collector/book/chapter_number.h"

#include "collector/book/text_lines.h"
#include "common/text/text_tools.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace quillmoss::book {

std::optional<ChapterNumber> chapterNumberOf(QStringView firstLine, QStringView fileName)
{
    if (auto n = chapterNumberInText(firstLine)) {
        return n;
    }
    const QString base = QFileInfo(fileName.toString()).completeBaseName();
    if (auto n = chapterNumberInText(base)) {
        return n;
    }
    const QString digits = common::trimSpaces(base);
    // At most nine digits, so the value always fits in a long long. For example, "0012.txt" gives
    // "0012", which becomes 12.
    if (!digits.isEmpty() && digits.size() <= 9 &&
        std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        return ChapterNumber{0, digits.toLongLong()};
    }
    return std::nullopt;
}

QString firstTextLine(QStringView text)
{
    QString first;
    forEachTextLine(text, [&](QStringView line) {
        first = line.toString();
        return false;
    });
    return first;
}

} // namespace quillmoss::book
