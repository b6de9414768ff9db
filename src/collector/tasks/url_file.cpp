/*
 * Converts between URL list text and entries. splitLines feeds every parser. parseUrlListText and
 * parseTaskUrlText read the plain and marked line forms, and exportUrlText and taskUrlText write
 * them with CR LF. Titles and volumes go into a separate tab-separated text that
 * applyTaskTitleText matches back by URL.
 */
#include "collector/tasks/url_file.h"

#include "common/net/web_address.h"
#include "common/text/ansi_file.h"
#include "common/text/text_tools.h"

#include <QHash>

namespace quillmoss::tasks {

QStringList splitLines(QStringView text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n' && c != QChar::ParagraphSeparator) {
            continue;
        }
        // The text before the break is kept even when empty, so "a\r\r" gives "a" and "".
        lines.append(text.mid(start, i - start).toString());
        // CR LF counts as one break: "a\r\nb" gives "a" and "b", not an empty line between.
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') {
            ++i;
        }
        start = i + 1;
    }
    // A last line without a break is still added; a text ending in a break adds nothing more.
    if (start < n) {
        lines.append(text.mid(start).toString());
    }
    return lines;
}

bool isHttpUrl(const QString &text) { return common::isWebAddress(text, Qt::CaseSensitive) && text.size() > 10; }

QStringList parseUrlListText(QStringView text)
{
    QStringList urls;
    for (const QString &line : splitLines(text)) {
        if (line.isEmpty()) {
            continue;
        }
        if (line.contains(u'|')) {
            if (line.startsWith(u'0') && line.size() > 2) {
                urls.append(line.mid(2));
            }
            continue;
        }
        const QString url = common::trimSpaces(line);
        if (!url.isEmpty()) {
            urls.append(url);
        }
    }
    return urls;
}

QList<UrlEntry> parseTaskUrlText(QStringView text)
{
    QList<UrlEntry> entries;
    for (const QString &line : splitLines(text)) {
        if (line.isEmpty()) {
            continue;
        }
        // Here the mark counts only as the second character, and a bare "1|" is skipped.
        if (line.size() >= 2 && line[1] == u'|') {
            if (line.size() > 2) {
                // Any first character other than '1' gives an unchecked entry, "x|url" included.
                entries.append(UrlEntry{line.mid(2), line[0] == u'1', {}});
            }
            continue;
        }
        const QString url = common::trimSpaces(line);
        if (!url.isEmpty()) {
            entries.append(UrlEntry{url, false, {}});
        }
    }
    return entries;
}

QString exportUrlText(const QList<UrlEntry> &entries)
{
    QString out;
    for (const UrlEntry &e : entries) {
        out += e.url;
        out += QLatin1String("\r\n");
    }
    out += QLatin1String("\r\n");
    return out;
}

QString taskUrlText(const QList<UrlEntry> &entries, bool allEntries)
{
    QString out;
    for (const UrlEntry &e : entries) {
        // With allEntries false a checked entry is skipped, so every line written is "0|".
        if (!allEntries && e.checked) {
            continue;
        }
        out += (e.checked ? QLatin1String("1|") : QLatin1String("0|"));
        out += e.url;
        out += QLatin1String("\r\n");
    }
    out += QLatin1String("\r\n");
    return out;
}

QString taskTitleText(const QList<UrlEntry> &entries, bool allEntries)
{
    const auto field = [](QString s) {
        for (QChar &c : s) {
            if (c == u'\t' || c == u'\r' || c == u'\n') {
                c = u' ';
            }
        }
        return s;
    };
    QString out;
    for (const UrlEntry &e : entries) {
        // Entries with neither title nor volume are left out, and the same allEntries rule
        // applies.
        if ((!allEntries && e.checked) || (e.title.isEmpty() && e.volume.isEmpty())) {
            continue;
        }
        out += e.url + u'\t' + field(e.title) + u'\t' + field(e.volume) + QLatin1String("\r\n");
    }
    return out;
}

void applyTaskTitleText(QStringView text, QList<UrlEntry> &entries)
{
    QHash<QString, QPair<QString, QString>> byUrl;
    for (const QString &line : splitLines(text)) {
        const QStringList f = line.split(u'\t');
        if (f.size() >= 2 && !f.first().isEmpty()) {
            // A missing third field gives an empty volume; a later line for the same URL replaces
            // an earlier one.
            byUrl.insert(f.at(0), {f.at(1), f.value(2)});
        }
    }
    // Entries with no line for their URL keep their title and volume.
    for (UrlEntry &e : entries) {
        const auto it = byUrl.constFind(e.url);
        if (it != byUrl.constEnd()) {
            e.title = it->first;
            e.volume = it->second;
        }
    }
}

QStringList urlsFromSelection(QStringView selected)
{
    QStringList urls;
    for (const QString &line : splitLines(selected)) {
        const QString url = common::leftTrimmed(line).toString();
        if (isHttpUrl(url)) {
            urls.append(url);
        }
    }
    return urls;
}

QStringList nonEmptyLines(QStringView text)
{
    QStringList lines = splitLines(text);
    // Removes the empty lines.
    lines.removeAll(QString());
    return lines;
}

std::optional<QString> readUrlFile(const QString &path) { return common::readAnsiFile(path); }

} // namespace quillmoss::tasks
