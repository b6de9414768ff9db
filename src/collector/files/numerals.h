#pragma once

#include "common/text/chapter_numbers.h"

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

// Numbers in Chinese numerals of any size (getnumValue keeps its own narrower rule, which the
// rename depends on).
using common::chineseNumberValue;

// The 63 full-width letters, digits and signs replaced by their half-width partners.
QString qj2bj(QString text);

} // namespace quillmoss::files
