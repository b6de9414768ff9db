#pragma once

#include <QString>

namespace quillmoss::modes {

// The part of a URL after its last "/", unchanged (a query part stays).
QString lastUrlSegment(const QString &url);

// The file name of a collected image: cut out of its address by the name markers when either
// is set, else its last path segment without the query part.
QString imageFileName(const QString &src, const QString &nameStart, const QString &nameEnd);

// folder (ending in "/") joined with name, or "" when name cannot name a file inside folder.
// Names come from web pages, so separators become "_" and control characters go: the result
// never leaves the folder. "", "." and ".." are refused.
QString savePathIn(const QString &folder, const QString &name);

// A number typed into a text field, read from its leading digits: "120px" is 120, "" or
// "abc" is 0.
double leadingNumber(const QString &text);

} // namespace quillmoss::modes
