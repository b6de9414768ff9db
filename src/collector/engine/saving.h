#pragma once

#include "collector/engine/collector_context.h"
#include "common/text/file_names.h"

#include <QString>

namespace quillmoss::engine {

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

// Writes the editor's text (plus CR LF, in the ANSI code page) to a new file in the save
// folder and records the page in the URL list. Returns the path written, "" when nothing was.
QString SaveEditorText(CollectorContext &ctx);

} // namespace quillmoss::engine
