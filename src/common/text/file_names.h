#pragma once

#include <QString>

namespace common {
class Clock;
class RandomSource;
} // namespace common

// The rules that turn a title or a cut-out text into the name of a file in a save folder.
namespace common {

// Removes the characters a file name cannot hold: \ / | * ? : < > CR LF.
QString cleanFileName(const QString &name);

// The name cleaned and trimmed of spaces; "" when nothing usable is left (a name of dots
// alone would make a hidden file or point out of the folder).
QString usableFileName(const QString &name);

// "year-month-day-NNNN" with a random NNNN from 1000 to 9999.
QString fallbackFileName(Clock &clock, RandomSource &random);

} // namespace common
