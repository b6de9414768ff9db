#pragma once

#include "collector/tasks/shell_port.h"

#include <QPointer>

#include <functional>

class QComboBox;
class QWidget;

namespace quillmoss::shell {

// The main window as the URL and task commands see it: the address box's drop-down list,
// the window title, and hooks for the file pane's folder and the editor's file name.
class TaskWindowPort final : public tasks::ShellPort {
public:
    struct Hooks {
        std::function<void(const QString &)> setFileFolder;
        std::function<void()> forgetEditorFile;
    };

    TaskWindowPort(QWidget *window, QComboBox *combo1, Hooks hooks);

    QStringList addressItems() const override;
    void addAddressItem(const QString &url) override;
    void setFileFolder(const QString &folder) override;
    void setWindowTitle(const QString &title) override;
    QString versionCaption() const override;
    void forgetEditorFile() override;

private:
    QPointer<QWidget> m_window;
    QPointer<QComboBox> m_combo1;
    Hooks m_hooks;
};

} // namespace quillmoss::shell
