/*
 * Lists the files in the pane's save folder that match a semicolon-separated pattern, and loads
 * one into the editor. It remembers the loaded path, so editorFile() reports which file the editor
 * holds until noteLoaded or forget changes it.
 */
#include "collector/text/folder_files.h"

#include "common/text/ansi_file.h"

#include <QDir>

namespace quillmoss::text {

DirectoryFiles::DirectoryFiles(engine::FilePanePort &pane, engine::EditorBuffer &editor)
    : m_pane(pane), m_editor(editor)
{
}

QStringList DirectoryFiles::files() const
{
    const QString folder = m_pane.saveFolder();
    if (folder.isEmpty()) {
        return {};
    }
    // An unset pattern callback and a blank pattern both fall back to "*.txt". A pattern such as
    // "*.txt; *.htm" splits into two trimmed filters, and empty pieces between semicolons are
    // dropped.
    QString p = pattern ? pattern() : QString();
    if (p.trimmed().isEmpty()) {
        p = QStringLiteral("*.txt");
    }
    QStringList filters;
    for (const QString &f : p.split(u';', Qt::SkipEmptyParts)) {
        filters.append(f.trimmed());
    }
    QDir dir(folder);
    // Hidden files are included, and the names are sorted without regard to case.
    const QStringList names = dir.entryList(filters, QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    QStringList out;
    out.reserve(names.size());
    for (const QString &n : names) {
        out.append(dir.filePath(n));
    }
    return out;
}

bool DirectoryFiles::openInEditor(const QString &path)
{
    // If the file cannot be opened, the editor text, the recorded path and the opened callback are
    // all left untouched.
    const std::optional<QString> text = common::readAnsiFile(path);
    if (!text) {
        return false;
    }
    m_editor.setText(*text);
    m_editorFile = path;
    if (opened) {
        opened(path);
    }
    return true;
}

} // namespace quillmoss::text
