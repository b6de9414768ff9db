#pragma once

#include "collector/engine/collector_context.h"
#include "common/text/file_names.h"

#include <QString>

#include <algorithm>

namespace quillmoss::engine {

// Why an entry stays unchecked after its page was read: nothing of it was kept.
inline const QString kNoTextReason = QStringLiteral("未找到正文");
inline const QString kNotSavedReason = QStringLiteral("文件未能保存");

// Whether a collected text holds nothing to keep: no character but spaces and line breaks.
inline bool isBlankText(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

// The first part of text (split at separator, letter case ignored) that is not blank, trimmed.
QString FirstLine(const QString &text, const QString &separator);

// A path next to the given one that names no existing file: a trailing number in the name is
// counted up (keeping its width), otherwise 1 is appended. Never returns an existing file.
QString UniqueFileName(const QString &path);

using common::cleanFileName;
using common::fallbackFileName;

// The file name cut out of source with the name markers (letter case ignored), cleaned, and
// the date-and-random name when nothing usable is left. Before the ".txt".
QString fileNameFromSource(const CollectorContext &ctx, const QString &source);

// The file name for the editor's text under the current naming rule and name markers,
// before the ".txt" and the uniqueness step.
QString fileNameForEditorText(const CollectorContext &ctx);

// The mode and the source address a saved file is recorded with in the collection record.
QString recordMode(const CollectorContext &ctx);
QString recordSource(const CollectorContext &ctx);

// Where the text collected for a list entry from source goes: the file the collection record
// names last for source, when it is still in the save folder (a chapter collected again
// replaces its own file and keeps its place in the book); otherwise name (before the ".txt")
// in the save folder, made unique so that no other file is replaced.
QString chapterFilePath(const CollectorContext &ctx, const QString &source, const QString &name);
// The same for the save folder folder (ending in "/"); safe on any thread.
QString chapterFilePath(const QString &folder, const QString &source, const QString &name);

// Writes the editor's text (plus CR LF, in the ANSI code page) to a new file in the save
// folder and records the page in the URL list. A list entry collected again goes to its earlier
// file (chapterFilePath). Returns the path written, "" when nothing was.
QString SaveEditorText(CollectorContext &ctx);

} // namespace quillmoss::engine
