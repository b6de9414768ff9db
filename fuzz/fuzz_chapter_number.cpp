// Chapter numbers and Chinese numerals: any text as a numeral, a chapter's first line and its
// file name ("line NUL name"), and the first eight bytes as a number. A numeral's value stays
// in its documented range; a number written out in Chinese (Daxie), in Arabic or full-width
// digits reads back as itself, in a chapter line too; larger numbers read larger.

#include "collector/book/chapter_number.h"
#include "collector/files/numerals.h"
#include "fuzz_check.h"

#include <cstring>

using namespace quillmoss;

namespace {

constexpr qint64 kMaxExact = qint64(1) << 53;

QString fullWidth(const QString &digits)
{
    QString s = digits;
    for (QChar &c : s) {
        c = QChar(c.unicode() - u'0' + u'０');
    }
    return s;
}

void checkNumber(qint64 n)
{
    const QString arabic = QString::number(n);
    FUZZ_CHECK(files::chineseNumberValue(arabic) == n, "Arabic digits read back wrong");
    FUZZ_CHECK(files::chineseNumberValue(fullWidth(arabic)) == n, "full-width digits read back wrong");
    if (n == 0) {
        return; // Daxie writes amounts: nothing is "整"
    }
    const QString chinese = files::Daxie(arabic);
    FUZZ_CHECK(!chinese.isEmpty(), "Daxie refused a number of at most 16 digits");
    FUZZ_CHECK(files::chineseNumberValue(chinese) == n, "a Chinese numeral from Daxie reads back wrong");
    if (n < 1000) {
        FUZZ_CHECK(files::getnumValue(chinese) == int(n), "getnum misreads a numeral below 1000");
    }
    // In a chapter line: the regular expression takes numerals of up to 16 characters.
    const auto expected = book::ChapterNumber{0, n};
    FUZZ_CHECK(book::chapterNumberInText(QStringLiteral("第") + arabic + QStringLiteral("章 起")) == expected, "第N章 in digits misread");
    if (chinese.size() <= 16) {
        FUZZ_CHECK(book::chapterNumberInText(QStringLiteral("第") + chinese + QStringLiteral("章")) == expected, "第N章 in Chinese misread");
        FUZZ_CHECK(book::chapterNumberInText(QStringLiteral("第三卷 第 ") + chinese + QStringLiteral(" 回")) == (book::ChapterNumber{3, n}),
                   "volume and chapter misread");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = fuzz::text(data, size);

    // Any text as a numeral.
    if (const auto v = files::chineseNumberValue(input)) {
        FUZZ_CHECK(*v >= 0 && *v <= kMaxExact, "a numeral's value out of range");
    }
    if (const auto v = files::getnumValue(input)) {
        FUZZ_CHECK(*v >= 0, "getnum gave a negative value");
    }
    (void)files::Daxie(input);

    // Any text as a chapter's first line and file name.
    const qsizetype cut = input.indexOf(QChar(0));
    const QString line = cut < 0 ? input : input.left(cut);
    const QString name = cut < 0 ? QString() : input.mid(cut + 1);
    const auto inLine = book::chapterNumberInText(line);
    if (inLine) {
        FUZZ_CHECK(inLine->number >= 0 && inLine->volume >= 0, "a negative chapter number");
        FUZZ_CHECK(book::chapterNumberOf(line, name) == inLine, "the first line's number is not the chapter's");
    }
    (void)book::chapterNumberOf(line, name);
    (void)book::firstTextLine(input);

    // The first bytes as two numbers below 10^16 and 2^53: each reads back, in order.
    if (size >= 16) {
        quint64 a = 0;
        quint64 b = 0;
        std::memcpy(&a, data, 8);
        std::memcpy(&b, data + 8, 8);
        const qint64 x = qint64(a % quint64(kMaxExact - 1)) + 1;
        const qint64 y = qint64(b % quint64(kMaxExact - 1)) + 1;
        checkNumber(x);
        checkNumber(y);
        const auto cx = files::chineseNumberValue(files::Daxie(QString::number(x)));
        const auto cy = files::chineseNumberValue(files::Daxie(QString::number(y)));
        FUZZ_CHECK((x < y) == (*cx < *cy), "numerals out of order");
        // Small numbers too, where the special cases lie (十, 一十, 零).
        checkNumber(qint64(a % 100000) + 1);
    }
    return 0;
}
