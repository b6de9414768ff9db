/*
 * Helpers that turn web addresses and typed text into file names, save paths and numbers for the
 * media modes.
 */
#include "collector/modes/media_names.h"

#include "common/text/markers.h"

namespace quillmoss::modes {

// With no "/" in url, lastIndexOf gives -1 and the whole string is returned: "a/b.jpg?x=1" gives
// "b.jpg?x=1".
QString lastUrlSegment(const QString &url) { return url.mid(url.lastIndexOf(QLatin1Char('/')) + 1); }

QString imageFileName(const QString &src, const QString &nameStart, const QString &nameEnd)
{
    if (!nameStart.trimmed().isEmpty() || !nameEnd.trimmed().isEmpty()) {
        return common::FindStrMulti(src, nameStart, nameEnd, QString());
    }
    QString name = lastUrlSegment(src);
    // Continuing the example above, "b.jpg?x=1" is cut at its "?" to "b.jpg".
    const qsizetype q = name.indexOf(QLatin1Char('?'));
    if (q >= 0) {
        name.truncate(q);
    }
    return name;
}

QString savePathIn(const QString &folder, const QString &name)
{
    QString clean;
    clean.reserve(name.size());
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\')) {
            clean += QLatin1Char('_');
        } else if (c.unicode() >= 0x20 && c.unicode() != 0x7F) {
            clean += c;
        }
    }
    // The check runs on the cleaned name, so a name made only of control characters is refused
    // too.
    if (clean.trimmed().isEmpty() || clean == QLatin1String(".") || clean == QLatin1String("..")) {
        return {};
    }
    QString dir = folder;
    if (!dir.endsWith(QLatin1Char('/'))) {
        dir += QLatin1Char('/');
    }
    return dir + clean;
}

double leadingNumber(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QChar(0x3000) || text[i] == QLatin1Char('\t'))) {
        ++i;
    }
    const qsizetype start = i;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        ++i;
    }
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
        ++i;
    }
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
            ++i;
        }
    }
    bool ok = false;
    const double v = text.mid(start, i - start).toDouble(&ok);
    return ok ? v : 0.0;
}

} // namespace quillmoss::modes
