#pragma once

#include "collector/tasks/url_list.h"

#include <QObject>
#include <QString>
#include <QStringList>


namespace common {
class OpenBrowsers;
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

// What the URL commands work on. Any pointer may be null; a command that needs a missing
// part does nothing.
struct UrlPorts {
    UrlList *urls = nullptr;
    common::Prompter *prompter = nullptr;
    engine::EditorBuffer *editor = nullptr;
    engine::CollectionSettings *settings = nullptr;
    engine::FilePanePort *files = nullptr;
    common::WebView *web = nullptr;
    common::OpenBrowsers *browsers = nullptr;
    ShellPort *shell = nullptr;
};

// The commands of the URL menu menuurl, the list's own events and the import button
// Cmdaddurl, without any widget. Each adding command fits the list extent once at its end.
class UrlCommands final : public QObject {
    Q_OBJECT
public:
    explicit UrlCommands(const UrlPorts &ports, QObject *parent = nullptr);

    const UrlPorts &ports() const { return m_p; }

    void open();             // 0
    void edit();             // 1
    void add();              // 3
    void importFromEditor(); // 4
    void exportToEditor();   // 7
    void exportToFile();     // 8
    void checkAll();         // 10
    void invertChecks();     // 11
    void uncheckAll();       // 12
    void removeChecked();    // 14
    void removeAll();        // 15
    void find();             // 17
    // 18: the open browser tabs into the address box's drop-down list, its text set to the
    // last item. Done when it returns (callers read the address right after); the wait is
    // short when no browser answers.
    void collectBrowserAddresses();

    // List events.
    void entryClicked(int row);
    // A text dropped on the list; true when it was added.
    bool dropText(const QString &text);

    // The import button with the path of its box Text4.
    void importFile(const QString &path);

    // Appends in one batch; past the list's limit tells the user and keeps what fitted.
    // Returns how many were added. Fits the extent.
    int addUrls(const QStringList &urls);

private:
    UrlPorts m_p;
};

} // namespace quillmoss::tasks
