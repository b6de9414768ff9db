#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The small helpers of the address box and the marker fields: what a field is filled with
// when it gets the focus empty, from a hovered link, or from the page's selection.
namespace quillmoss::engine {

// The double-quoted href value of a selection's HTML (lower-cased), read up to the next
// space after it; "" when there is no href or no space follows.
QString addressFromSelectionHtml(const QString &selectionHtml);

// The address up to and including its first "=", or without one up to and including its
// last "/" ("" when it has neither).
QString filterFromAddress(const QString &address);

// The filter that a hovered link's status text suggests: the cut of filterFromAddress from
// its first "http://" or "https://" on; "" for "完毕" and for texts without either.
QString filterFromStatusText(const QString &statusText);

// What a marker field (Text3 index 1..5) gets when it takes the focus while empty.
struct MarkerFill {
    std::optional<QString> text;    // the field's new text; nullopt leaves the field alone
    std::optional<QString> tooltip; // index 5 only: the link's title
};
// others: the texts of the fields 1 to 4.
MarkerFill markerFieldFill(int index, const QString &selectionText, const QString &selectionHtml,
                           const QStringList &others, const QString &editorSelection);

} // namespace quillmoss::engine
