#include "collector/book/chapter_number.h"

#include "collector/book/text_lines.h"
#include "collector/files/numerals.h"
#include "common/text/text_tools.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace quillmoss::book {

namespace {

const QRegularExpression &numberPattern()
{
    static const QRegularExpression re(QStringLiteral(
        "第\\s*([0-9０-９〇○零一二两三四五六七八九十百千万亿壹贰叁肆伍陆柒捌玖拾佰仟貳兩參陸萬億]{1,16})\\s*([章回节節卷集])"));
    return re;
}

} // namespace

std::optional<ChapterNumber> chapterNumberInText(QStringView line)
{
    // Chapter lines are short; a long first line is body text that merely mentions a chapter.
    line = line.left(200);
    std::optional<qint64> volume;
    auto it = numberPattern().globalMatch(line);
    while (it.hasNext()) {
        const auto m = it.next();
        const auto value = files::chineseNumberValue(m.capturedView(1));
        if (!value) {
            continue;
        }
        if (m.capturedView(2) == u"卷") {
            if (!volume) {
                volume = *value;
            }
            continue;
        }
        return ChapterNumber{volume.value_or(0), *value};
    }
    if (volume) {
        return ChapterNumber{0, *volume};
    }
    return std::nullopt;
}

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
