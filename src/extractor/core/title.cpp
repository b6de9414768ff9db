/*
 * Cuts a page title down to its own part for use as a file name and puts it over the extracted
 * text.
 */
#include "extractor/core/title.h"

#include "common/text/text_tools.h"

namespace tendril::core {

QString cleanTitle(const QString &title)
{
    QString t = title;
    qsizetype at = t.lastIndexOf(QChar(u'\\'));
    if (at >= 0) {
        t = t.mid(at + 1);
    }
    at = t.lastIndexOf(QChar(u'>'));
    if (at >= 0) {
        t = t.mid(at + 1);
    }
    // The title is cut at the last "\" and ">", then before the first "_" and the first "-"; a
    // title that starts with "-" becomes empty.
    at = t.indexOf(QChar(u'_'));
    if (at >= 0) {
        t = t.left(at);
    }
    at = t.indexOf(QChar(u'-'));
    if (at >= 0) {
        t = t.left(at);
    }
    static const struct {
        char16_t from;
        char16_t to;
    } kSwaps[] = {{u'"', u'\''},   {u'>', 0xFF1E}, {u'<', 0xFF1C}, {u'|', 0x2502}, {u'?', 0xFF1F},
                  {u'*', 0x00D7}, {u':', 0x2236}, {u'/', 0x2571}, {u'\\', 0x2572}};
    for (const auto &s : kSwaps) {
        t.replace(QChar(s.from), QChar(s.to));
    }
    return t;
}

QString composeResult(const QString &cleanedTitle, const QString &text, bool reflow)
{
    // An empty title counts as present in any non-empty text.
    const bool present = !text.isEmpty() && text.contains(cleanedTitle);
    QString result = present ? common::kIndent.toString() + text : cleanedTitle + common::kCrLf.toString() + text;
    if (reflow) {
        // DelSpace runs first, then dlcp, and the title line or indent is reflowed along with the
        // text.
        result = common::dlcp(common::DelSpace(result), common::kExtractorMarker);
    }
    return result;
}

} // namespace tendril::core
