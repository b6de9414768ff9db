#pragma once

#include <QStringView>

#include <optional>

// Numbers as novels write them: Chinese numerals of any size and the "第…章" that number a
// chapter. Shared by the chapter-list detection, the chapter audit and the book's order.
namespace common {

// A number written in Arabic digits (half or full width) or in Chinese numerals of any size:
// 〇 and 零, 两, 十 百 千 万 亿 and the formal forms (壹 贰 … 拾 佰 仟); "二〇二三" reads digit by
// digit. nullopt for an empty text, any other character, or a value past 2^53.
std::optional<qint64> chineseNumberValue(QStringView text);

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

} // namespace common
