#pragma once

#include <QString>
#include <QStringList>

// What the URL and task commands need of the main window beyond the engine's ports: the
// address box's drop-down list, the file pane's folder, the window title and the editor's
// file name. The window implements it; tests use MemoryShell.
namespace quillmoss::tasks {

class ShellPort {
public:
    virtual ~ShellPort() = default;
    // The drop-down list of the address box Combo1 (its text is CollectionSettings').
    virtual QStringList addressItems() const = 0;
    virtual void addAddressItem(const QString &url) = 0;
    // Moves the file pane (drive, folder and file lists) to folder and refreshes it.
    virtual void setFileFolder(const QString &folder) = 0;
    virtual void setWindowTitle(const QString &title) = 0;
    virtual QString versionCaption() const = 0;
    // The editor forgets the file it was loaded from or saved to.
    virtual void forgetEditorFile() = 0;
};

class MemoryShell final : public ShellPort {
public:
    QStringList addressItems() const override { return items; }
    void addAddressItem(const QString &url) override { items.append(url); }
    void setFileFolder(const QString &f) override { folder = f; }
    void setWindowTitle(const QString &t) override { title = t; }
    QString versionCaption() const override { return caption; }
    void forgetEditorFile() override { ++forgotten; }

    QStringList items;
    QString folder;
    QString title;
    QString caption = QStringLiteral("网文快捕");
    int forgotten = 0;
};

} // namespace quillmoss::tasks
