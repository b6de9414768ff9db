#pragma once

#include <QString>
#include <QStringView>

#include <functional>

// Paragraph reflow and whitespace tools. Lines are separated by CR LF only; a lone CR or LF
// is an ordinary character. A "space" is U+0020 or the ideographic space U+3000.
namespace common {

inline constexpr QChar kIdeographicSpace = QChar(0x3000);
inline constexpr QChar kCollectorMarker = QChar(u'|');
inline constexpr QChar kExtractorMarker = QChar(0x00A8);
inline constexpr QStringView kCrLf = u"\r\n";
inline constexpr QStringView kIndent = u"    ";

inline bool isSpace(QChar c) { return c == QChar(u' ') || c == kIdeographicSpace; }

QStringView leftTrimmed(QStringView s);
QStringView rightTrimmed(QStringView s);
QStringView trimmed(QStringView s);
inline QString trimSpaces(QStringView s) { return trimmed(s).toString(); }

// Lets a long per-line loop hand control back (to run pending window events). Called once
// per line; the caller decides how often it actually does anything.
using LineYield = std::function<void()>;

QString DelSpace(QStringView text, const LineYield &yield = {});
QString DellSpace(QStringView text, const LineYield &yield = {});
QString DelrSpace(QStringView text, const LineYield &yield = {});
QString addSpace(QStringView text);
QString dlcp(QStringView text, QChar marker);

struct ReflowOptions {
    bool deleteEmptyLines = true;     // DelSpace
    bool deleteLeadingSpaces = true;  // DellSpace
    bool deleteTrailingSpaces = true; // DelrSpace
    bool indentAllLines = true;       // addSpace
    bool onePerParagraph = true;      // dlcp
    bool reflowAfterCollect = false;  // read by the collection handlers
};

QString ReflowText(QStringView text, const ReflowOptions &options, QChar marker, const LineYield &yield = {});

} // namespace common
