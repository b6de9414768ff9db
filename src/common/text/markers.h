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
// has no end marker after it; the caller then keeps the text it had. Runs in one pass over the
// text; the rare texts on which one pass could differ from the plain definition below are
// given to that definition.
std::optional<QString> DelBetween(const QString &text, const QString &startMarker, const QString &endMarker,
                                  const QString &replacement);

// The plain definition: take the first start marker and the first end marker after it, replace
// every copy of that stretch in the text, start again from the top. Its time grows with the
// square of the text.
std::optional<QString> DelBetweenByPasses(const QString &text, const QString &startMarker, const QString &endMarker,
                                          const QString &replacement);

} // namespace common
