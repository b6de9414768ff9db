/*
 * Adapts the main window to the task layer's shell port: address-list and title calls go straight
 * to the widgets, while folder and editor calls go to hooks the window supplies. The widgets are
 * held by QPointer, so once one is destroyed the calls on it do nothing and addressItems() gives
 * an empty list; an unset hook is skipped the same way.
 */
#include "collector/shell/window/task_window_port.h"

#include "collector/shell/version.h"

#include <QComboBox>
#include <QWidget>

namespace quillmoss::shell {

TaskWindowPort::TaskWindowPort(QWidget *window, QComboBox *combo1, Hooks hooks)
    : m_window(window), m_combo1(combo1), m_hooks(std::move(hooks))
{
}

QStringList TaskWindowPort::addressItems() const
{
    QStringList items;
    if (m_combo1) {
        for (int i = 0; i < m_combo1->count(); ++i) {
            items.append(m_combo1->itemText(i));
        }
    }
    return items;
}

void TaskWindowPort::addAddressItem(const QString &url)
{
    if (m_combo1) {
        // Adding must not replace what the user typed; the caller sets the text itself.
        const QString text = m_combo1->currentText();
        m_combo1->addItem(url);
        m_combo1->setEditText(text);
    }
}

void TaskWindowPort::setFileFolder(const QString &folder)
{
    if (m_hooks.setFileFolder) {
        m_hooks.setFileFolder(folder);
    }
}

void TaskWindowPort::setWindowTitle(const QString &title)
{
    if (m_window) {
        m_window->setWindowTitle(title);
    }
}

QString TaskWindowPort::versionCaption() const { return shell::versionCaption(); }

void TaskWindowPort::forgetEditorFile()
{
    if (m_hooks.forgetEditorFile) {
        m_hooks.forgetEditorFile();
    }
}

} // namespace quillmoss::shell
