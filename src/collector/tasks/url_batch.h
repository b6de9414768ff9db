#pragma once

#include <QString>
#include <QStringList>

// Batch URL generation of the dialog Frmurl: a pattern with "(*)" where the counter goes.
namespace quillmoss::tasks {

inline constexpr QStringView kCounterMarker = u"(*)";
// Wider padding than this makes no sense in an address; a bigger width is taken as this.
inline constexpr int kMaxNumberWidth = 32;

// The leading number of a text, like the old Val(): leading spaces skipped, an optional
// sign, digits and a fraction; no number gives 0.
double leadingNumber(QStringView text);

// The pattern with every marker replaced by each counter value from first to last,
// zero-padded to width digits; nothing when first > last. At most limit results.
QStringList numberRangeUrls(const QString &pattern, QStringView first, QStringView last, QStringView width,
                            int limit);
// The same with the characters from the first character of first to that of last.
// Either field empty gives nothing.
QStringList letterRangeUrls(const QString &pattern, QStringView first, QStringView last, int limit);

// How many results a range would give (before any limit), for telling the user it was cut.
qint64 numberRangeSize(QStringView first, QStringView last);
qint64 letterRangeSize(QStringView first, QStringView last);

} // namespace quillmoss::tasks
