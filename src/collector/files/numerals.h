#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace common {
class Prompter;
}

// Chinese numerals and full-width characters, used by the batch rename and the chapter split.
namespace quillmoss::files {

// The value of a Chinese numeral (十二 -> 12, 一百零五 -> 105); characters that are no numeral
// count 0. The sum is a 16-bit signed value: past 32767 the conversion fails (nullopt).
std::optional<int> getnumValue(QStringView text);
// getnumValue as decimal digits; nullopt on overflow.
std::optional<QString> getnum(QStringView text);

// The Chinese numeral of a decimal number (12 -> 十二, 105 -> 一百零五). An integer part of more
// than 16 digits is refused with a message (when a prompter is given) and gives "". Text that
// is no plain non-negative decimal number also gives "".
QString Daxie(QStringView text, common::Prompter *prompter = nullptr);

// A number written in Arabic digits (half or full width) or in Chinese numerals of any size:
// 〇 and 零, 两, 十 百 千 万 亿 and the formal forms (壹 贰 … 拾 佰 仟); "二〇二三" reads digit by
// digit. nullopt for an empty text, any other character, or a value past 2^53. getnumValue
// keeps its own narrower rule, which the rename depends on.
std::optional<qint64> chineseNumberValue(QStringView text);

// The 63 full-width letters, digits and signs replaced by their half-width partners.
QString qj2bj(QString text);

} // namespace quillmoss::files
