#pragma once

// The set-up the collection benchmarks share: the in-memory models of one run, and a run of
// the professional mode or of OnePageArticles timed to its end.
#include "collector/engine/article_handlers.h"
#include "collector/engine/collection_driver.h"
#include "collector/modes/professional.h"
#include "collector_models.h"
#include "common/clock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>

#include <cstdio>
#include <memory>

namespace bench {

struct SilentPrompter : common::Prompter {
    void info(const QString &, const QString &, Icon) override {}
    Answer ask(const QString &, const QString &, bool, Icon) override { return Answer::No; }
    std::optional<QString> input(const QString &, const QString &, const QString &) override { return {}; }
};

// The in-memory models of one run, saving into a folder of its own, files named by serial
// number. The run's policy is the program's default one until a benchmark changes it.
struct Run : CollectorModels {
    common::SystemClock clock;
    common::SystemRandom random;
    SilentPrompter prompter;

    // start and end: the text markers.
    explicit Run(const QString &start = QStringLiteral("本章开始"), const QString &end = QStringLiteral("本章结束"))
    {
        settings.setNamingRule(quillmoss::engine::NamingRule::BySerial);
        settings.setText(quillmoss::engine::CollectionSettings::Text::TextStart, start);
        settings.setText(quillmoss::engine::CollectionSettings::Text::TextEnd, end);
    }
    quillmoss::engine::CollectorContext context(common::WebView *web)
    {
        return CollectorModels::context(web, &prompter, &clock, &random);
    }
    // The saved files by name.
    QHash<QString, QByteArray> savedFiles() const
    {
        QHash<QString, QByteArray> out;
        const QDir d(dir.path());
        for (const QString &name : d.entryList({QStringLiteral("*.txt")}, QDir::Files)) {
            QFile f(d.filePath(name));
            if (f.open(QIODevice::ReadOnly)) {
                out.insert(name, f.readAll());
            }
        }
        return out;
    }
};

// The professional mode over the run's URL list; the seconds until its walk stopped.
inline double runProfessional(Run &run)
{
    quillmoss::engine::CollectionDriver driver(run.context(nullptr));
    auto owned = std::make_unique<quillmoss::modes::ProfessionalRunner>();
    quillmoss::modes::ProfessionalRunner *runner = owned.get();
    driver.setModeRunner(quillmoss::engine::CollectionMode::ProfessionalArticles, std::move(owned));
    QEventLoop loop;
    QObject::connect(runner, &quillmoss::modes::ProfessionalRunner::walkStopped, &loop, &QEventLoop::quit);
    QElapsedTimer t;
    t.start();
    driver.StartCollection(quillmoss::engine::CollectionMode::ProfessionalArticles);
    loop.exec();
    const double secs = t.nsecsElapsed() / 1e9;
    if (runner->savedCount() != run.urls.count()) {
        std::printf("  WARNING: saved %d of %d\n", runner->savedCount(), int(run.urls.count()));
    }
    return secs;
}

// OnePageArticles in web over the run's URL list; the seconds until the job ended.
inline double runOnePageArticles(Run &run, common::WebView &web)
{
    quillmoss::engine::CollectionDriver driver(run.context(&web));
    quillmoss::engine::installArticleHandlers(driver);
    QEventLoop loop;
    QObject::connect(&driver, &quillmoss::engine::CollectionDriver::runningChanged, &loop, [&loop](bool running) {
        if (!running) {
            loop.quit();
        }
    });
    QElapsedTimer t;
    t.start();
    driver.StartCollection(quillmoss::engine::CollectionMode::OnePageArticles);
    if (run.job.running) {
        loop.exec();
    }
    return t.nsecsElapsed() / 1e9;
}

} // namespace bench
