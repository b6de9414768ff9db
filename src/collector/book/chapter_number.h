#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The chapter number a saved chapter carries: "第…章/回/节/卷/集" in its first line or file name,
// in Arabic, full-width or Chinese numerals. Shared by the chapter audit and the EPUB order.
namespace quillmoss::book {

struct ChapterNumber {
    // The volume ("第一卷 第三章" is chapter 3 of volume 1); 0 when the text names none.
    qint64 volume = 0;
    qint64 number = 0;

    friend bool operator==(const ChapterNumber &, const ChapterNumber &) = default;
    friend auto operator<=>(const ChapterNumber &, const ChapterNumber &) = default;
};

// The number in one line of text: the first "第N章" (回, 节, 集 alike) with the "第N卷" before it
// as its volume; a "第N卷" alone counts as number N. nullopt when the line names none.
std::optional<ChapterNumber> chapterNumberInText(QStringView line);

// The number of a chapter file: from its first line, else from its file name (a "第N章" in it,
// or a name that is only a number such as "0012.txt").
std::optional<ChapterNumber> chapterNumberOf(QStringView firstLine, QStringView fileName);

// The first line that is not blank, trimmed, from a chapter's text.
QString firstTextLine(QStringView text);

} // namespace quillmoss::book
