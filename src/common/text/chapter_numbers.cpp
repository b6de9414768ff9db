#include "common/text/chapter_numbers.h"

#include <QRegularExpression>

namespace common {

namespace {

// Digit value of a Chinese digit (0-9), -1 for any other character.
int chineseDigit(QChar c)
{
    switch (c.unicode()) {
    case u'〇': case u'零': case u'○': return 0;
    case u'一': case u'壹': return 1;
    case u'二': case u'两': case u'贰': case u'貳': case u'兩': return 2;
    case u'三': case u'叁': case u'參': return 3;
    case u'四': case u'肆': return 4;
    case u'五': case u'伍': return 5;
    case u'六': case u'陆': case u'陸': return 6;
    case u'七': case u'柒': return 7;
    case u'八': case u'捌': return 8;
    case u'九': case u'玖': return 9;
    default: return -1;
    }
}

// Value of a unit within a section (十 百 千), 0 for any other character.
int sectionUnit(QChar c)
{
    switch (c.unicode()) {
    case u'十': case u'拾': return 10;
    case u'百': case u'佰': return 100;
    case u'千': case u'仟': return 1000;
    default: return 0;
    }
}

constexpr qint64 kMaxExact = qint64(1) << 53;

const QRegularExpression &numberPattern()
{
    static const QRegularExpression re(QStringLiteral(
        "第\\s*([0-9０-９〇○零一二两三四五六七八九十百千万亿壹贰叁肆伍陆柒捌玖拾佰仟貳兩參陸萬億]{1,16})\\s*([章回节節卷集])"));
    return re;
}

} // namespace

std::optional<qint64> chineseNumberValue(QStringView text)
{
    if (text.isEmpty()) {
        return std::nullopt;
    }
    bool digitsOnly = true;
    bool anyUnit = false;
    for (QChar c : text) {
        const bool arabic = (c >= u'0' && c <= u'9') || (c >= u'０' && c <= u'９');
        if (!arabic) {
            digitsOnly = false;
        }
        if (sectionUnit(c) || c == u'万' || c == u'萬' || c == u'亿' || c == u'億') {
            anyUnit = true;
        } else if (!arabic && chineseDigit(c) < 0) {
            return std::nullopt;
        }
    }
    if (digitsOnly || !anyUnit) {
        // Digit by digit: "123", "１２３", "二〇二三"; mixed Arabic and Chinese digits too.
        qint64 v = 0;
        for (QChar c : text) {
            int d = chineseDigit(c);
            if (d < 0) {
                d = c >= u'０' ? c.unicode() - u'０' : c.unicode() - u'0';
            }
            v = v * 10 + d;
            if (v > kMaxExact) {
                return std::nullopt;
            }
        }
        return v;
    }
    qint64 total = 0;   // whole 亿 and 万 groups so far
    qint64 section = 0; // below 万
    qint64 pending = -1;
    for (QChar c : text) {
        const int d = chineseDigit(c);
        if (d > 0) {
            pending = d;
        } else if (d == 0) {
            pending = -1; // 零 only fills a place
        } else if (const int u = sectionUnit(c)) {
            section += (pending < 0 ? 1 : pending) * u; // 十二: a leading 十 is 一十
            pending = -1;
        } else if (c == u'万' || c == u'萬' || c == u'亿' || c == u'億') {
            // 万 adds a group of ten thousands, 亿 multiplies everything before it; either is
            // checked before multiplying ("九千万亿亿" is past 64 bits).
            const bool wan = c == u'万' || c == u'萬';
            const qint64 factor = wan ? 10000 : 100000000;
            const qint64 group = section + qMax<qint64>(pending, 0) + (wan ? 0 : total);
            if (group > kMaxExact / factor) {
                return std::nullopt;
            }
            total = (wan ? total : 0) + group * factor;
            section = 0;
            pending = -1;
        } else {
            return std::nullopt; // an Arabic digit among Chinese units
        }
        if (total > kMaxExact || section > kMaxExact) {
            return std::nullopt;
        }
    }
    const qint64 value = total + section + qMax<qint64>(pending, 0);
    if (value > kMaxExact) {
        return std::nullopt;
    }
    return value;
}

std::optional<ChapterNumber> chapterNumberInText(QStringView line)
{
    // Chapter lines are short; a long first line is body text that merely mentions a chapter.
    line = line.left(200);
    std::optional<qint64> volume;
    auto it = numberPattern().globalMatch(line);
    while (it.hasNext()) {
        const auto m = it.next();
        const auto value = chineseNumberValue(m.capturedView(1));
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

} // namespace common
