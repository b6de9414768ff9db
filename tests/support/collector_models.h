#pragma once

// The in-memory models a collection runs on, saving into a temporary folder of their own (or
// into folder): what the collector's tests and benchmarks share. Each adds its web view,
// prompter, clock and random source.
#include "collector/engine/collection_driver.h"

#include <QTemporaryDir>

struct CollectorModels {
    QTemporaryDir dir;
    quillmoss::engine::PlainEditorBuffer editor;
    quillmoss::tasks::UrlList urls;
    quillmoss::engine::MemorySettings settings;
    quillmoss::engine::CollectionJob job;
    quillmoss::engine::MemoryStatus status;
    quillmoss::engine::FixedFolder files;
    // The program's defaults until a test changes them.
    quillmoss::engine::FetchPolicy policy;

    explicit CollectorModels(const QString &folder = QString()) : files(folder.isEmpty() ? dir.path() : folder) {}
    quillmoss::engine::CollectorContext context(common::WebView *web, common::Prompter *prompter, common::Clock *clock,
                                                common::RandomSource *random)
    {
        return {&editor, &urls, &settings, &job, &status, &files, web, prompter, clock, random, &policy};
    }
};
