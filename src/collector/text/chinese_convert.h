#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Simplified/traditional Chinese conversion of a whole text, over OpenCC's phrase and
// character tables. Latin text, punctuation and line breaks pass through unchanged.
namespace quillmoss::text {

enum class ChineseScript { Simplified, Traditional };

// The text converted to the given script; nullopt when the conversion tables cannot be
// loaded (the caller then leaves its text alone).
std::optional<QString> convertChinese(QStringView text, ChineseScript to);

} // namespace quillmoss::text
