#pragma once

#include "common/text/chapter_numbers.h"

#include <QString>
#include <QStringView>

#include <optional>

// The chapter number a saved chapter carries: "第…章/回/节/卷/集" in its first line or file name,
// in Arabic, full-width or Chinese numerals. Shared by the chapter audit and the EPUB order.
namespace quillmoss::book {

using common::ChapterNumber;
using common::chapterNumberInText;

// The number of a chapter file: from its first line, else from its file name (a "第N章" in it,
// or a name that is only a number such as "0012.txt").
std::optional<ChapterNumber> chapterNumberOf(QStringView firstLine, QStringView fileName);

// The first line that is not blank, trimmed, from a chapter's text.
QString firstTextLine(QStringView text);

} // namespace quillmoss::book
