#include "updater/core/version_file.h"

#include "common/text/ansi_file.h"

#include <QFile>
#include <QRegularExpression>

namespace olvane {

namespace {

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

// Version files are ANSI text, but a file saved as UTF-8 with its mark is read as such.
QString decodeText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        return QString::fromUtf8(bytes.mid(3));
    }
    return common::fromAnsi(bytes);
}

QString firstLine(const QString &text)
{
    qsizetype end = 0;
    while (end < text.size() && text.at(end) != u'\r' && text.at(end) != u'\n') {
        ++end;
    }
    return text.left(end);
}

} // namespace

QStringList parseRecord(QStringView line)
{
    QStringList fields;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (true) {
        while (i < n && isBlank(line.at(i))) {
            ++i;
        }
        QString field;
        if (i < n && line.at(i) == u'"') {
            ++i;
            while (i < n) {
                if (line.at(i) == u'"') {
                    if (i + 1 < n && line.at(i + 1) == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line.at(i++);
            }
            // Anything between the closing quote and the next comma is not part of the field.
            while (i < n && line.at(i) != u',') {
                ++i;
            }
        } else {
            const qsizetype start = i;
            while (i < n && line.at(i) != u',') {
                ++i;
            }
            qsizetype end = i;
            while (end > start && isBlank(line.at(end - 1))) {
                --end;
            }
            field = line.sliced(start, end - start).toString();
        }
        fields.append(field);
        if (i >= n) {
            break;
        }
        ++i; // the comma
    }
    return fields;
}

VersionRecord readVersionFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    return parseVersionFile(f.readAll());
}

VersionRecord parseVersionFile(const QByteArray &bytes)
{
    const QStringList fields = parseRecord(firstLine(decodeText(bytes)));
    VersionRecord record;
    record.version = fields.value(0);
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    const QString hash = fields.value(1);
    if (hex.match(hash).hasMatch()) {
        record.sha256 = hash.toLower();
    }
    return record;
}

bool isNewerVersion(const QString &server, const QString &stored)
{
    // QString compares UTF-16 code units, which is the character-code order wanted here;
    // the empty text compares below every other.
    return QString::compare(server, stored, Qt::CaseSensitive) > 0;
}

QString readChangeList(const QString &path)
{
    const std::optional<QString> text = common::readAnsiFile(path);
    if (!text || text->isEmpty()) {
        return {};
    }
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text->split(lineBreak);
    // A final line break ends the last line; it does not start another.
    if (lines.size() > 1 && lines.last().isEmpty()) {
        lines.removeLast();
    }
    QString out;
    for (const QString &line : std::as_const(lines)) {
        out += line;
        out += QStringLiteral("\r\n");
    }
    return out;
}

} // namespace olvane
