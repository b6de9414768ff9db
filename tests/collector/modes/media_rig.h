#pragma once

// Shared set-up of the media mode tests: the in-memory models, a fake web view and a driver.
#include "collector/engine/collection_driver.h"
#include "common/http_client.h"
#include "fake_web_view.h"
#include "local_http_server.h"
#include "test_doubles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

struct MediaRig {
    QTemporaryDir dir;
    quillmoss::engine::PlainEditorBuffer editor;
    quillmoss::tasks::UrlList urls;
    quillmoss::engine::MemorySettings settings;
    quillmoss::engine::CollectionJob job;
    quillmoss::engine::MemoryStatus status;
    quillmoss::engine::FixedFolder files{dir.path()};
    FakeWebView web;
    ScriptedPrompter prompter;
    FixedClock clock{QDateTime(QDate(2009, 3, 7), QTime(10, 0))};
    FixedRandom random{{0.5}};
    common::HttpClient http;
    std::unique_ptr<quillmoss::engine::CollectionDriver> driver;

    MediaRig()
    {
        quillmoss::engine::CollectorContext ctx{&editor, &urls, &settings, &job, &status,
                                                &files,  &web,  &prompter, &clock, &random};
        driver = std::make_unique<quillmoss::engine::CollectionDriver>(ctx);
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
    QStringList fileNames() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    QList<bool> checks() const
    {
        QList<bool> out;
        for (const auto &e : urls.entries()) {
            out.append(e.checked);
        }
        return out;
    }
};

inline QByteArray blob(int n, char seed)
{
    QByteArray b(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i) {
        b[i] = char(seed + i * 13);
    }
    return b;
}
