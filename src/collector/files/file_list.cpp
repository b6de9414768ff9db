/*
 * Lists a folder's files for the file pane. patternList splits a ";"-separated pattern and
 * listFiles applies it to the folder. DirFileList holds the folder, pattern, names and selected
 * index, and rereads the names on every refresh. droppedFileName and widenedPattern let the file
 * name of a dropped web address show up by adding its extension to the pattern.
 */
#include "collector/files/file_list.h"

#include "common/net/web_address.h"

#include <QDir>

namespace quillmoss::files {

namespace {
// This is a substring search of the type list, so "a.HTML" (last four "html") and "a.jpeg"
// ("jpeg") both match without their dot.
bool lastFourIn(const QString &name, QStringView types) { return types.contains(name.right(4).toLower()); }
} // namespace

bool isTextFileName(const QString &name) { return !name.isEmpty() && lastFourIn(name, u".txt;.htm;.asp;.php;.jsp;.html;.ini"); }

bool isImageFileName(const QString &name) { return !name.isEmpty() && lastFourIn(name, u".jpg;.bmp;.png;.pic;.gif;.jpeg"); }

QStringList patternList(const QString &pattern)
{
    QStringList out;
    for (const QString &p : pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = p.trimmed();
        if (!t.isEmpty()) {
            out.append(t);
        }
    }
    return out;
}

QStringList listFiles(const QString &folder, const QString &pattern)
{
    QDir dir(folder);
    QStringList filters = patternList(pattern);
    // An empty or all-blank pattern lists nothing, instead of handing QDir an empty filter list,
    // which would match every file.
    if (filters.isEmpty()) {
        return {};
    }
    return dir.entryList(filters, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

QString withSlash(const QString &folder)
{
    if (folder.endsWith(QLatin1Char('/'))) {
        return folder;
    }
    return folder + QLatin1Char('/');
}

bool isValidFileName(const QString &name)
{
    if (name.isEmpty() || name == u"." || name == u"..") {
        return false;
    }
    for (QChar c : name) {
        if (c.unicode() < 0x20 || QStringView(u"/\\:*?\"<>|").contains(c)) {
            return false;
        }
    }
    return true;
}

DirFileList::DirFileList(const QString &folder, const QString &pattern) : m_folder(withSlash(folder)), m_pattern(pattern)
{
    m_names = listFiles(m_folder, m_pattern);
}

void DirFileList::setPattern(const QString &pattern)
{
    m_pattern = pattern;
    refresh();
}

void DirFileList::refresh()
{
    ++m_refreshCount;
    m_names = listFiles(m_folder, m_pattern);
    // An index past the new end names no file, so it is reset; an index still in range is kept,
    // even if it now names a different file.
    if (m_selected >= m_names.size()) {
        m_selected = -1;
    }
}

void DirFileList::setFolder(const QString &folder)
{
    m_folder = withSlash(folder);
    m_selected = -1;
    refresh();
}

} // namespace quillmoss::files

namespace quillmoss::files {

std::optional<QString> droppedFileName(const QString &text)
{
    if (!common::isWebAddress(text)) {
        return std::nullopt;
    }
    const QString name = text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.indexOf(QLatin1Char('.'), 1) < 0 || !isValidFileName(name)) {
        return std::nullopt;
    }
    return name;
}

QString widenedPattern(const QString &pattern, const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        return pattern;
    }
    const QString ext = name.mid(dot);
    // Pattern "*.txt" with name "a.gif" gives "*.txt;*.gif"; a second gif leaves it unchanged.
    if (pattern.contains(QLatin1Char('*') + ext)) {
        return pattern;
    }
    return pattern + QStringLiteral(";*") + ext;
}

} // namespace quillmoss::files
