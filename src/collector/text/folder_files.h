#pragma once

#include "collector/core/ports.h"
#include "collector/text/find_replace.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace quillmoss::text {

// The files of the file pane's folder that match its pattern, sorted by name as the file list
// shows them, and the record of which of them the editor holds. The record is set when a file
// is loaded into the editor and dropped (forget) whenever the editor gets text from elsewhere.
class DirectoryFiles final : public FolderFiles {
public:
    DirectoryFiles(engine::FilePanePort &pane, engine::EditorBuffer &editor);

    // The pattern of the file list, such as "*.txt;*.htm"; "*.txt" when none is given.
    std::function<QString()> pattern;
    // Called after the walk loaded a file into the editor (the file list can select it).
    std::function<void(const QString &path)> opened;

    QStringList files() const override;
    QString editorFile() const override { return m_editorFile; }
    bool openInEditor(const QString &path) override;

    // The editor now holds this file's text (loaded by the file pane, say).
    void noteLoaded(const QString &path) { m_editorFile = path; }
    // The editor's text no longer comes from a file.
    void forget() { m_editorFile.clear(); }

private:
    engine::FilePanePort &m_pane;
    engine::EditorBuffer &m_editor;
    QString m_editorFile;
};

} // namespace quillmoss::text
