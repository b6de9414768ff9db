#pragma once

#include <QString>

namespace quillmoss::shell {

inline constexpr int kVersionMajor = 1;
inline constexpr int kVersionMinor = 0;

// " quillmoss V" major "." minor, the minor written with a trailing "0" below 10 (3.2 -> 3.20).
inline QString versionCaption(int major = kVersionMajor, int minor = kVersionMinor)
{
    const QString minorText = minor < 10 ? QString::number(minor) + QLatin1Char('0') : QString::number(minor);
    return QStringLiteral(" quillmoss V%1.%2").arg(major).arg(minorText);
}

} // namespace quillmoss::shell
