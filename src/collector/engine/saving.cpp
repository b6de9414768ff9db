/*
 * Turns the editor's text into a saved file. nameSource picks the raw text for the naming rule,
 * and cutName cuts the name out between the start and end markers. finishName then cleans it or
 * falls back to a generated name. chapterFilePath reuses the file the collection record names for
 * the source, or else picks a free path through UniqueFileName. SaveEditorText runs this chain,
 * writes the text, records the file and marks the URL list.
 */
#include "collector/engine/saving.h"

#include "common/app/collection_record.h"
#include "common/text/ansi_file.h"
#include "common/text/file_names.h"
#include "common/text/text_tools.h"

#include <QFileInfo>


namespace quillmoss::engine {

using common::trimSpaces;

QString FirstLine(const QString &text, const QString &separator)
{
    if (text.isEmpty()) {
        return {};
    }
    // With no separator in the text, the whole text is the one part, trimmed of spaces.
    if (separator.isEmpty() || !text.contains(separator, Qt::CaseInsensitive)) {
        return trimSpaces(text);
    }
    // Example with separator CR LF: "\r\n  Title \r\nBody" splits into "", "  Title " and "Body",
    // and "Title" is returned; if every part is blank, "" is returned.
    qsizetype start = 0;
    while (true) {
        const qsizetype at = text.indexOf(separator, start, Qt::CaseInsensitive);
        const QStringView part = QStringView(text).mid(start, at < 0 ? -1 : at - start);
        const QStringView t = common::trimmed(part);
        if (!t.isEmpty()) {
            return t.toString();
        }
        if (at < 0) {
            return {};
        }
        start = at + separator.size();
    }
}

namespace {

// Adds one to a run of decimal digits of any length.
QString incrementDecimal(QString digits)
{
    // Carries from the last digit: "199" becomes "200", and a run of nines gains a leading 1, so
    // "99" becomes "100"; "" becomes "1".
    qsizetype i = digits.size() - 1;
    while (i >= 0) {
        if (digits[i] == QLatin1Char('9')) {
            digits[i] = QLatin1Char('0');
            --i;
        } else {
            digits[i] = QChar(digits[i].unicode() + 1);
            return digits;
        }
    }
    return QLatin1Char('1') + digits;
}

QString stripLeadingZeros(const QString &digits)
{
    qsizetype i = 0;
    // At least one digit is kept: "007" gives "7" and "000" gives "0".
    while (i < digits.size() - 1 && digits[i] == QLatin1Char('0')) {
        ++i;
    }
    return digits.mid(i);
}

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

} // namespace

QString UniqueFileName(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot <= slash) {
        dot = path.size(); // no extension
    }
    const QString ext = path.mid(dot);
    const QString stem = path.left(dot);
    const QString folder = path.left(slash + 1);
    const QString name = path.mid(slash + 1, dot - slash - 1);

    qsizetype digitsAt = name.size();
    while (digitsAt > 0 && isAsciiDigit(name[digitsAt - 1])) {
        --digitsAt;
    }
    const QString digits = name.mid(digitsAt);

    // The counter is kept as decimal text, so a trailing number of any length counts on
    // (past 2147483647 as well) instead of running out of names.
    QString base;
    QString counter;
    if (digits.isEmpty()) {
        // With no trailing number, "note.txt" tries "note1.txt" first.
        base = stem;
        counter = QStringLiteral("1");
    } else {
        // Leading zeros keep the width: "ch009.txt" gives counter "10", padded to "ch010.txt",
        // while "ch99.txt" gives "ch100.txt". The first candidate is never the given path itself.
        counter = incrementDecimal(stripLeadingZeros(digits));
        base = folder + name.left(digitsAt);
        if (counter.size() < digits.size()) {
            base += QString(digits.size() - counter.size(), QLatin1Char('0'));
        }
    }
    QString candidate = base + counter + ext;
    while (QFileInfo::exists(candidate)) {
        counter = incrementDecimal(counter);
        candidate = base + counter + ext;
    }
    return candidate;
}

namespace {

QString nameSource(const CollectorContext &ctx)
{
    const CollectionSettings &s = *ctx.settings;
    // ByUrl falls back to the start address and BySerial to "0" when there is no list entry.
    // ByTitle prefers the job's file title over the web view's title.
    switch (s.namingRule()) {
    case NamingRule::ByUrl:
        if (ctx.urls && !ctx.urls->isEmpty()) {
            return ctx.urls->url(ctx.urls->currentIndex());
        }
        return s.startAddress();
    case NamingRule::ByTitle:
        if (ctx.job && !ctx.job->fileTitle.isEmpty()) {
            return ctx.job->fileTitle;
        }
        return ctx.web ? ctx.web->title() : QString();
    case NamingRule::ByBodyText:
        return ctx.editor->text();
    case NamingRule::BySerial:
        if (ctx.urls && !ctx.urls->isEmpty()) {
            return QString::number(ctx.urls->currentIndex() + 1);
        }
        return QStringLiteral("0");
    }
    return {};
}

// 1-based InStr with a start position, letter case ignored; 0 when not found.
qsizetype inStr(qsizetype start, const QString &hay, const QString &needle)
{
    // Positions run from 1 to size + 1 as in InStr; outside that range the result is 0, the same
    // as no match.
    if (start < 1 || start > hay.size() + 1) {
        return 0;
    }
    const qsizetype at = hay.indexOf(needle, start - 1, Qt::CaseInsensitive);
    return at < 0 ? 0 : at + 1;
}

QString cutName(const QString &source, const QString &a, const QString &b)
{
    const QString crlf = QStringLiteral("\r\n");
    if (!a.isEmpty()) {
        // from is the 1-based position just after the start marker. Example: in "xx<t>Name</t>"
        // with markers "<t>" and "</t>", the start marker is at 3, so from is 6. The end marker is
        // found at 10, and the 4 characters from index 5 give "Name".
        const qsizetype from = inStr(1, source, a) + a.size();
        if (!b.isEmpty()) {
            const qsizetype to = inStr(from, source, b);
            if (from < to) {
                return FirstLine(trimSpaces(QStringView(source).mid(from - 1, to - from)), crlf);
            }
            // If the end marker is missing or lies before from, the whole source becomes the name
            // for finishName to clean.
            return source;
        }
        return FirstLine(trimSpaces(QStringView(source).mid(from - 1)), crlf);
    }
    if (!b.isEmpty()) {
        const qsizetype to = inStr(1, source, b);
        if (to == 0) {
            return {};
        }
        return FirstLine(trimSpaces(QStringView(source).left(to - 1)), crlf);
    }
    return FirstLine(source, crlf);
}

} // namespace

namespace {

QString finishName(const CollectorContext &ctx, const QString &raw)
{
    const QString name = common::usableFileName(raw);
    // An empty cleaned name falls back to one made from the clock and the random source.
    return name.isEmpty() ? fallbackFileName(*ctx.clock, *ctx.random) : name;
}

} // namespace

QString fileNameFromSource(const CollectorContext &ctx, const QString &source)
{
    const CollectionSettings &s = *ctx.settings;
    return finishName(ctx, cutName(source, s.nameStartMarker(), s.nameEndMarker()));
}

QString fileNameForEditorText(const CollectorContext &ctx)
{
    const CollectionSettings &s = *ctx.settings;
    const QString source = nameSource(ctx);
    if (s.namingRule() == NamingRule::BySerial) {
        return finishName(ctx, source);
    }
    return fileNameFromSource(ctx, source);
}

QString recordMode(const CollectorContext &ctx)
{
    return ctx.job && ctx.job->running ? modeInfo(ctx.job->mode).statusName : QStringLiteral("保存文本");
}

QString recordSource(const CollectorContext &ctx)
{
    // Page-by-page modes walk the address box; the list-driven ones stand on the current entry.
    const bool walking = ctx.job && ctx.job->running && logsPagesInList(ctx.job->mode);
    // A list-driven run records the current entry's URL; anything else records the start address.
    if (!walking && ctx.urls && ctx.urls->hasCurrent() && ctx.job && ctx.job->running) {
        return ctx.urls->url(ctx.urls->currentIndex());
    }
    return ctx.settings ? ctx.settings->startAddress() : QString();
}

QString chapterFilePath(const CollectorContext &ctx, const QString &source, const QString &name)
{
    return chapterFilePath(ctx.files->saveFolder(), source, name);
}

QString chapterFilePath(const QString &folder, const QString &source, const QString &name)
{
    const QString earlier = common::lastRecordedFile(folder, source);
    // The recorded name is reused only when it is a bare file name still present as a file in the
    // folder.
    if (!earlier.isEmpty() && !earlier.contains(u'/') && QFileInfo(folder + earlier).isFile()) {
        return folder + earlier;
    }
    const QString path = folder + name + QStringLiteral(".txt");
    return QFileInfo::exists(path) ? UniqueFileName(path) : path;
}

QString SaveEditorText(CollectorContext &ctx)
{
    const QString text = ctx.editor->text();
    // Blank text writes nothing and returns "", so no entry gets checked.
    if (common::trimmed(text).isEmpty()) {
        return {};
    }
    // Only a collection walking the list works on an entry of its own; a text saved by hand or
    // a page of a page-by-page walk always gets a new file.
    const bool entryRun = ctx.job && ctx.job->running && !logsPagesInList(ctx.job->mode) && ctx.urls &&
                          ctx.urls->hasCurrent();
    QString path;
    if (entryRun) {
        path = chapterFilePath(ctx, recordSource(ctx), fileNameForEditorText(ctx));
    } else {
        path = ctx.files->saveFolder() + fileNameForEditorText(ctx) + QStringLiteral(".txt");
        if (QFileInfo::exists(path)) {
            path = UniqueFileName(path);
        }
    }
    // A run writes file after file, as the professional mode does, without waiting for the
    // disk after each; a text the user saves by hand is synced.
    const bool running = ctx.job && ctx.job->running;
    const bool written = common::writeAnsiFile(path, text + QStringLiteral("\r\n"),
                                               running ? common::WriteMode::Batch : common::WriteMode::Synced);
    ctx.files->refresh();
    if (!written) {
        return {};
    }
    // Only a file that was written is recorded and marked in the URL list.
    common::recordSavedFile(path, recordMode(ctx), recordSource(ctx));
    tasks::UrlList *urls = ctx.urls;
    if (urls) {
        // Page-by-page modes log each saved page as a new checked entry holding the page's
        // address; list-driven saves check the current entry.
        if (ctx.job && logsPagesInList(ctx.job->mode)) {
            urls->append(ctx.settings->startAddress(), true);
            urls->fitExtent();
        } else if (urls->hasCurrent()) {
            urls->setChecked(urls->currentIndex(), true);
        }
    }
    return path;
}

} // namespace quillmoss::engine
