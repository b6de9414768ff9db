#pragma once

#include "collector/tasks/url_list.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The URL list file: GBK text, one item a line, CR LF. A plain line is one URL; a marked line
// "0|url" / "1|url" is what task saving writes, with "1" for an entry already collected.
namespace quillmoss::tasks {

// The lines of a text. CR LF, a lone CR, a lone LF and the editor's paragraph separator all
// end a line, so files from any system read alike; a final break adds no empty line.
QStringList splitLines(QStringView text);

// The test for a hand-typed address: starts with "http://" or "https://" exactly (lower case)
// and is longer than 10.
bool isHttpUrl(const QString &text);

// What an import takes from a URL list file: unmarked lines trimmed, "0|" lines from their
// third character on; empty lines and lines marked other than "0" are skipped.
QStringList parseUrlListText(QStringView text);

// A task's URL file read back: "1|url" checked, "0|url" unchecked, in file order. A line
// without the "x|" mark (edited by hand) is taken whole, unchecked, rather than clipped.
QList<UrlEntry> parseTaskUrlText(QStringView text);

// Export form: every URL followed by CR LF, then one more CR LF.
QString exportUrlText(const QList<UrlEntry> &entries);
// Task form: "1|" or "0|" and the URL, each followed by CR LF, then one more CR LF. With
// allEntries false only the unchecked entries are written, each as "0|".
QString taskUrlText(const QList<UrlEntry> &entries, bool allEntries);

// The titles and volumes of a task's entries, kept beside its URL file so that the URL file
// keeps the form every version reads: one "url<TAB>title<TAB>volume" line for each entry
// that has either (with allEntries false, only for the unchecked ones), tabs and line breaks
// inside them as spaces; "" when no entry has any.
QString taskTitleText(const QList<UrlEntry> &entries, bool allEntries);
// Puts the titles and volumes of such a text on the entries of the same address.
void applyTaskTitleText(QStringView text, QList<UrlEntry> &entries);

// The URLs of an editor selection: each line left-trimmed, kept when it passes isHttpUrl.
QStringList urlsFromSelection(QStringView selected);

// The batch dialog's file import: every non-empty line, untrimmed.
QStringList nonEmptyLines(QStringView text);

// The file's text decoded from GBK; nullopt when it cannot be read.
std::optional<QString> readUrlFile(const QString &path);

} // namespace quillmoss::tasks
