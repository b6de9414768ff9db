#pragma once

#include <QString>

#include <optional>

namespace common {

// Every stretch between a start and an end marker, joined by splitStr. Exact, case-sensitive.
// Only a start marker: the text after its first occurrence; only an end marker: the text before
// its first occurrence; neither: the text unchanged.
QString FindStrMulti(const QString &Strall, const QString &FirstStr, const QString &EndStr, const QString &SplitStr);

// Replaces every stretch from a start marker to the next end marker (both included) by
// replacement, repeatedly, until no start marker is left. Fails (nullopt) when a start marker
// has no end marker after it; the caller then keeps the text it had.
std::optional<QString> DelBetween(const QString &text, const QString &startMarker, const QString &endMarker,
                                  const QString &replacement);

} // namespace common
