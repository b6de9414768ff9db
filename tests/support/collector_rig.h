#pragma once

// The in-memory models, a fake web view and a driver: the set-up shared by the collector's
// logic tests. A test's own rig derives from it and adds its handler or pages.
#include "collector/engine/collection_driver.h"
#include "fake_web_view.h"
#include "test_doubles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

struct CollectorRig {
    QTemporaryDir dir;
    quillmoss::engine::PlainEditorBuffer editor;
    quillmoss::tasks::UrlList urls;
    quillmoss::engine::MemorySettings settings;
    quillmoss::engine::CollectionJob job;
    quillmoss::engine::MemoryStatus status;
    quillmoss::engine::FixedFolder files;
    FakeWebView web;
    ScriptedPrompter prompter;
    FixedClock clock{QDateTime(QDate(2009, 3, 7), QTime(10, 0))};
    FixedRandom random;
    // Short pauses, so that retries do not slow the tests.
    quillmoss::engine::FetchPolicy policy = [] {
        quillmoss::engine::FetchPolicy p;
        p.retryBaseMs = 10;
        return p;
    }();
    std::unique_ptr<quillmoss::engine::CollectionDriver> driver;

    // folder: where files are saved, the rig's temporary folder when empty.
    explicit CollectorRig(double randomValue = 0.5, const QString &folder = QString())
        : files(folder.isEmpty() ? dir.path() : folder), random({randomValue})
    {
        driver = std::make_unique<quillmoss::engine::CollectionDriver>(context());
    }
    quillmoss::engine::CollectorContext context()
    {
        return {&editor, &urls, &settings, &job, &status, &files, &web, &prompter, &clock, &random, &policy};
    }

    QString path(const QString &name) const { return dir.filePath(name); }
    QByteArray read(const QString &name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile f(path(name));
        if (f.open(QIODevice::WriteOnly)) {
            f.write(bytes);
        }
    }
    QStringList fileNames() const { return withoutRecord(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name)); }
    QStringList urlTexts() const
    {
        QStringList out;
        for (const auto &e : urls.entries()) {
            out.append(e.url);
        }
        return out;
    }
    QList<bool> checks() const
    {
        QList<bool> out;
        for (const auto &e : urls.entries()) {
            out.append(e.checked);
        }
        return out;
    }
};
