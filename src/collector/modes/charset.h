#pragma once

#include "common/text/charset.h"

#include <QString>

// Bytes to text in a charset named as HTML and MIME name them, and finding the charset of a
// fetched page. Nothing here keeps state between calls.
namespace quillmoss::modes {

// The charset detection and conversion are shared with tendril.
using common::codecForCharset;
using common::declaredCharset;
using common::detectCharset;
using common::EncodingConvertor;
using common::PageCharset;

// Turns decimal character references of five digits ("&#20013;") into the characters they name.
// Anything else, an "&" included, is copied as it is.
QString ascii2gbk(const QString &asctxt);

} // namespace quillmoss::modes
