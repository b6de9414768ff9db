#pragma once

#include <QString>

namespace tendril::core {

// The page title cut to its own part ("站点>卷>章_站名-首页" gives "章") with the characters
// a file name cannot hold replaced by look-alikes.
QString cleanTitle(const QString &title);

// Puts the cleaned title on top of the extracted text, unless the text already holds it; then
// an indent takes its place. With reflow, the result is reflowed into paragraphs.
QString composeResult(const QString &cleanedTitle, const QString &text, bool reflow);

} // namespace tendril::core
