#pragma once

// The real main window for GUI tests: program and save folder in a temporary folder, message
// boxes answered by a scripted prompter, no start page.
#include "collector/shell/menus/main_menus.h"
#include "collector/shell/window/main_window.h"
#include "test_doubles.h"

#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

struct WindowRig {
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    std::unique_ptr<quillmoss::shell::MainWindow> w;

    explicit WindowRig(common::OpenBrowsers *browsers = nullptr, bool show = true)
    {
        // Tasks go to the per-user folder: the test one, never the user's.
        QStandardPaths::setTestModeEnabled(true);
        quillmoss::shell::MainWindow::Setup setup;
        setup.prompter = &prompter;
        setup.programFolder = dir.path();
        setup.saveFolder = dir.path();
        setup.openStartPage = false;
        setup.browsers = browsers;
        w = std::make_unique<quillmoss::shell::MainWindow>(setup);
        // The defaults whatever an earlier run remembered; short pauses before retries.
        w->fetchPolicy() = {};
        w->fetchPolicy().retryBaseMs = 10;
        if (show) {
            w->show();
        }
    }
    QAction *item(quillmoss::shell::Item id) const { return w->menus().action(id); }
    // A control or action by its objectName; warns when it is missing.
    template <typename T = QWidget> T *find(const QString &name) const
    {
        T *child = w->findChild<T *>(name);
        if (!child) {
            qWarning("no control %s", qPrintable(name));
        }
        return child;
    }
};
