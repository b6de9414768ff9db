#pragma once

#include "collector/tasks/task_file.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace common {
class Prompter;
class WebView;
} // namespace common

namespace quillmoss::engine {
class CollectionSettings;
class EditorBuffer;
class FilePanePort;
} // namespace quillmoss::engine

namespace quillmoss::tasks {

class ShellPort;
class UrlCommands;
class UrlList;

// Fills the marker fields and the address box from a task line's fields (a short line leaves
// the rest as they are), as opening the task does.
void applyTaskFields(const QStringList &fields, engine::CollectionSettings &settings);
// The save folder a task line names, with "/" separators; "" when it names none.
QString taskSaveFolder(const QStringList &fields);

struct TaskPorts {
    QString programFolder;
    UrlList *urls = nullptr;
    common::Prompter *prompter = nullptr;
    engine::EditorBuffer *editor = nullptr;
    engine::CollectionSettings *settings = nullptr;
    engine::FilePanePort *files = nullptr;
    common::WebView *web = nullptr;
    ShellPort *shell = nullptr;
    UrlCommands *urlCommands = nullptr; // for collecting the open browser addresses
};

// The task commands of the first menu (new, open, save) and the task submenu's contents,
// without any widget: TaskMenu mirrors items() and calls these.
class TaskCommands final : public QObject {
    Q_OBJECT
public:
    enum class SaveResult { Saved, Cancelled, Refused, Failed };

    explicit TaskCommands(const TaskPorts &ports, QObject *parent = nullptr);

    static QString placeholderCaption() { return QStringLiteral("没有任务"); }

    const TaskFile &file() const { return m_file; }

    // Start-up: the submenu from the task file. Without tasks it holds only the placeholder.
    void load();
    // The submenu items in order: their task names, with the placeholder (name "") first
    // when the file held no task at start.
    QStringList itemNames() const { return m_items; }
    bool hasPlaceholder() const { return !m_items.isEmpty() && m_items.first().isEmpty(); }
    // Caption of item i: the name, "(&", a number and ")"; the placeholder's own caption.
    QString caption(int i) const;

    void newTask();
    SaveResult saveTask();
    // Opens the task of submenu item i; the placeholder opens nothing.
    void openItem(int i);
    void openTask(const QString &name);
    // The main window's close request; true when the window may close.
    bool closeRequest();

    // The task as the window shows it now.
    TaskRecord currentRecord(const QString &name) const;

Q_SIGNALS:
    // An item was added at the end of the submenu (after a save) or the whole list reloaded.
    void itemAdded(int index);
    void itemsReset();

private:
    TaskPorts m_p;
    TaskFile m_file;
    QStringList m_items;
    QList<int> m_numbers; // the number each item's caption shows
};

} // namespace quillmoss::tasks
