#pragma once

// The in-memory models, a fake web view and a driver: the set-up shared by the collector's
// logic tests. A test's own rig derives from it and adds its handler or pages.
#include "collector_models.h"
#include "fake_web_view.h"
#include "test_doubles.h"

#include <QDir>
#include <QFile>

#include <memory>

struct CollectorRig : CollectorModels {
    FakeWebView web;
    ScriptedPrompter prompter;
    FixedClock clock{QDateTime(QDate(2009, 3, 7), QTime(10, 0))};
    FixedRandom random;
    std::unique_ptr<quillmoss::engine::CollectionDriver> driver;

    // folder: where files are saved, the rig's temporary folder when empty.
    explicit CollectorRig(double randomValue = 0.5, const QString &folder = QString())
        : CollectorModels(folder), random({randomValue})
    {
        // Short pauses, so that retries do not slow the tests.
        policy.retryBaseMs = 10;
        driver = std::make_unique<quillmoss::engine::CollectionDriver>(context());
    }
    quillmoss::engine::CollectorContext context() { return CollectorModels::context(&web, &prompter, &clock, &random); }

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
