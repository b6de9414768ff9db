#pragma once

// The in-memory models and a driver over the real web view: the set-up shared by the
// collector's tests in the browser. A test installs the handlers of the modes it runs.
#include "collector_models.h"
#include "common/text/ansi_file.h"
#include "common/webengine/web_engine_page_view.h"
#include "test_doubles.h"
#include "web_wait.h"

#include <QDir>

#include <memory>

struct WebCollectorRig : CollectorModels {
    common::WebEnginePageView web;
    ScriptedPrompter prompter;
    FixedClock clock{QDateTime(QDate(2009, 3, 7), QTime(10, 0))};
    FixedRandom random{{0.5}};
    std::unique_ptr<quillmoss::engine::CollectionDriver> driver;

    WebCollectorRig()
    {
        driver = std::make_unique<quillmoss::engine::CollectionDriver>(CollectorModels::context(&web, &prompter, &clock, &random));
    }
    // Waits for the job to end or pause.
    bool waitIdle(int timeoutMs = 30000)
    {
        return waitUntil([this] { return !job.running; }, timeoutMs);
    }
    bool run(quillmoss::engine::CollectionMode mode, int timeoutMs = 30000)
    {
        driver->StartCollection(mode);
        return waitIdle(timeoutMs);
    }
    QStringList list() const
    {
        QStringList out;
        for (const auto &e : urls.entries()) {
            out.append(e.url);
        }
        return out;
    }
    // A saved text as the program reads it back.
    QString read(const QString &name) const { return common::readAnsiFile(dir.filePath(name)).value_or("<none>"); }
    // The saved files (the collection record beside them is none).
    QStringList fileNames() const { return withoutRecord(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name)); }
};
