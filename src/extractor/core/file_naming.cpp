/*
 * Prepares the targets of a save. It cuts a file name so that it still fits once its suffix is
 * added, makes sure the save folder exists and ends in "/", and reads the non-blank lines of
 * favorites.ini from a folder; the three functions share no state.
 */
#include "extractor/core/file_naming.h"

#include "common/text/ansi_file.h"

#include <QDir>
#include <QFileInfo>


namespace tendril::core {

QString fitFileName(const QString &name, const QString &suffix)
{
    constexpr qsizetype kMaxBytes = 255;
    QString n = name;
    // The limit counts UTF-8 bytes of name and suffix together, so a CJK character costs three:
    // with ".txt", 84 CJK characters (256 bytes) are cut to 83 (253 bytes).
    while (!n.isEmpty() && (n + suffix).toUtf8().size() > kMaxBytes) {
        // A trailing low surrogate is dropped together with its high half, so no lone half is left
        // behind.
        n.chop(n.size() >= 2 && n.at(n.size() - 1).isLowSurrogate() ? 2 : 1);
    }
    return n;
}

std::optional<QString> ensureSaveFolder(const QString &folder)
{
    if (folder.trimmed().isEmpty()) {
        return std::nullopt;
    }
    QString f = folder;
    f.replace(QChar(u'\\'), QChar(u'/'));
    const QFileInfo info(f);
    if (!info.isDir()) {
        // A path that exists but is not a folder fails, and so does a missing parent, since mkdir
        // makes one level only.
        if (info.exists() || !QDir().mkdir(f)) {
            return std::nullopt;
        }
    }
    if (!f.endsWith(QChar(u'/'))) {
        f += QChar(u'/');
    }
    return f;
}

QStringList readFavorites(const QString &folder)
{
    QString dir = folder;
    if (!dir.isEmpty() && !dir.endsWith(QChar(u'/'))) {
        dir += QChar(u'/');
    }
    const auto text = common::readAnsiFile(dir + QStringLiteral("favorites.ini"));
    QStringList out;
    if (!text) {
        return out;
    }
    QString t = *text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QString &line : t.split(QChar(u'\n'))) {
        if (!line.trimmed().isEmpty()) {
            out.append(line);
        }
    }
    return out;
}

} // namespace tendril::core
