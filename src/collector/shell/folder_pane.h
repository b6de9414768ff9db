#pragma once

#include "collector/engine/ports.h"

#include <QDir>

namespace quillmoss::shell {

// The save folder until the file pane takes over: a folder and the file type filter.
class FolderPane final : public engine::FilePanePort {
public:
    explicit FolderPane(const QString &folder) { setFolder(folder); }
    void setFolder(const QString &folder)
    {
        m_folder = QDir::fromNativeSeparators(folder);
        if (!m_folder.endsWith(QLatin1Char('/'))) {
            m_folder += QLatin1Char('/');
        }
    }
    QString saveFolder() const override { return m_folder; }
    void refresh() override {}
    void setPattern(const QString &pattern) override { m_pattern = pattern; }
    QString pattern() const { return m_pattern; }

private:
    QString m_folder;
    QString m_pattern = QStringLiteral("*.txt");
};

} // namespace quillmoss::shell
