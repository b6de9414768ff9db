/*
 * Converts between Chinese numerals, decimal text and full-width characters. getnumValue reads a
 * numeral right to left, pairing each unit with the character before it. Daxie rounds a decimal
 * string to two places, interleaves its digits with unit letters, and tidies zeros with string
 * replacements. It then maps the letters and digits to Chinese characters through two aligned
 * tables. qj2bj swaps characters through another aligned pair of tables.
 */
#include "collector/files/numerals.h"

#include "common/prompter.h"

#include <limits>

namespace quillmoss::files {

namespace {

int numeralValue(QChar c)
{
    switch (c.unicode()) {
    case u'一': return 1;
    case u'二': return 2;
    case u'三': return 3;
    case u'四': return 4;
    case u'五': return 5;
    case u'六': return 6;
    case u'七': return 7;
    case u'八': return 8;
    case u'九': return 9;
    case u'十': return 10;
    case u'百': return 100;
    default: return 0; // 零, ０ and every other character
    }
}

constexpr int kInt16Max = std::numeric_limits<qint16>::max();

// The number as digits rounded to two decimals, or false when the text is no plain number.
bool formatTwoDecimals(QStringView text, QString &integerPart, QString &decimals)
{
    const qsizetype dot = text.indexOf(u'.');
    QStringView ip = dot < 0 ? text : text.left(dot);
    QStringView fp = dot < 0 ? QStringView() : text.mid(dot + 1);
    // A lone "." is refused, while "5." and ".5" read as 5.00 and 0.50. A sign or a second dot
    // fails the digit checks below.
    if (ip.isEmpty() && fp.isEmpty()) {
        return false;
    }
    for (QChar c : ip) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    for (QChar c : fp) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    // Digits of integer and two decimals, then round half up on the third decimal.
    QString digits = ip.toString();
    QString frac = fp.left(2).toString();
    while (frac.size() < 2) {
        frac += u'0';
    }
    digits += frac;
    // Trace "9.996": digits are "999" and the third decimal 6 rounds up. Every 9 becomes 0 and the
    // carry runs off the front, so "1" is prepended. The result "1000" splits into integer "10"
    // and decimals "00".
    if (fp.size() > 2 && fp[2] >= u'5') {
        qsizetype i = digits.size() - 1;
        while (i >= 0) {
            if (digits[i] == u'9') {
                digits[i] = u'0';
                --i;
            } else {
                digits[i] = QChar(digits[i].unicode() + 1);
                break;
            }
        }
        if (i < 0) {
            digits.prepend(u'1');
        }
    }
    integerPart = digits.left(digits.size() - 2);
    decimals = digits.right(2);
    // "007" becomes "7", but one digit is always left, so "0.5" keeps its "0".
    while (integerPart.size() > 1 && integerPart.front() == u'0') {
        integerPart.remove(0, 1);
    }
    if (integerPart.isEmpty()) {
        integerPart = QStringLiteral("0");
    }
    return true;
}


} // namespace

std::optional<int> getnumValue(QStringView text)
{
    int sum = 0;
    qsizetype p = text.size() - 1;
    while (p >= 0) {
        const int v = numeralValue(text[p]);
        int add = 0;
        // A digit, or a unit at the very front as in 十二, adds its own value. A unit further in
        // multiplies the character before it. For example, 一百零五 sums 5, 0 and 100*1 for 105. The
        // check below runs before adding, so the int never passes 32767.
        if (v < 10 || p == 0) {
            add = v;
            p -= 1;
        } else {
            add = v * numeralValue(text[p - 1]);
            p -= 2;
        }
        if (sum > kInt16Max - add) {
            return std::nullopt;
        }
        sum += add;
    }
    return sum;
}

std::optional<QString> getnum(QStringView text)
{
    const auto v = getnumValue(text);
    if (!v) {
        return std::nullopt;
    }
    return QString::number(*v);
}

QString Daxie(QStringView text, common::Prompter *prompter)
{
    const qsizetype dot = text.indexOf(u'.');
    if ((dot < 0 ? text.size() : dot) > 16) {
        if (prompter) {
            prompter->info(QStringLiteral("数目太大，无法换算！请输入一亿亿以下的数字"), QStringLiteral("错误提示"));
        }
        return QString();
    }
    QString ip;
    QString dec;
    if (!formatTwoDecimals(text, ip, dec)) {
        return QString();
    }
    // There is one unit letter per integer position counted from the right. Position 0 is the "."
    // that the tables below turn into 元, and 16 entries match the 16-digit limit.
    static const QString units = QStringLiteral(".sbqwsbqysbqwsbq");
    const qsizetype n = ip.size();
    if (n > units.size()) {
        return QString(); // rounding carried past the largest unit
    }
    QString code;
    for (qsizetype i = 0; i < n; ++i) {
        code += ip[i];
        code += units[n - i - 1];
    }
    if (dec != u"00") {
        code += dec[0];
        code += u'j';
        code += dec[1];
        code += u'f';
    } else {
        code += u'z';
    }
    // Trace "105": the loop built "1b0s5." and the decimal part added "z". Dropping the unit after
    // a zero gives "1b05.z", which maps to 一百零五元整, and the trailing 元整 is removed at the end.
    code.replace(QStringLiteral("0q"), QStringLiteral("0"));
    code.replace(QStringLiteral("0b"), QStringLiteral("0"));
    code.replace(QStringLiteral("0s"), QStringLiteral("0"));
    while (code.contains(QStringLiteral("00"))) {
        code.replace(QStringLiteral("00"), QStringLiteral("0"));
    }
    code.replace(QStringLiteral("0y"), QStringLiteral("y"));
    code.replace(QStringLiteral("0w"), QStringLiteral("w"));
    // A two-digit number starting with 1 loses that 1, so 12 reads 十二 rather than 一十二.
    if (n == 2 && code.startsWith(u'1')) {
        code.remove(0, 1);
    }
    if (n == 1) {
        code.remove(QStringLiteral("0."));
    } else {
        code.replace(QStringLiteral("0."), QStringLiteral("."));
    }
    static const QString from = QStringLiteral("0123456789sbqwy.zjf");
    static const QString to = QStringLiteral("零一二三四五六七八九十百千万亿元整角分");
    QString out;
    out.reserve(code.size());
    for (QChar c : code) {
        const qsizetype k = from.indexOf(c);
        out += k < 0 ? c : to[k];
    }
    out.remove(QStringLiteral("元整"), Qt::CaseInsensitive);
    return out;
}

QString qj2bj(QString text)
{
    static const QString full =
        QStringLiteral("ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ０１２３４５６７８９＋－×÷。．，、：？！＝（）＿＆＾％￥＃＠＜＞［］｛｝");
    static const QString half = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-*/..,\\:?!=()_&^%$#@<>[]{}");
    // The two tables line up index by index, so the position found in full picks the replacement
    // in half. Characters absent from full pass through unchanged.
    for (QChar &c : text) {
        const qsizetype k = full.indexOf(c);
        if (k >= 0) {
            c = half[k];
        }
    }
    return text;
}

} // namespace quillmoss::files
