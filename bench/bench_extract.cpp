// The main-text engine over the extraction corpora (real pages with the article text a person
// would pick; the mostly English one and the Chinese one): F1 with the corpora's scorer and
// milliseconds per page for the whole page's text, the density scoring of the extractor's
// first version, the engine without a browser, the engine on the browser's capture, and
// Readability.js with jsdom (the yardstick, when node and npm are on the machine; installed
// under the build folder on first use). Then the same over our own novel chapter pages
// (tests/fixtures/extraction_novel), since the corpora hold few of them.
// Every fifth page (by name) is held out while the engine is tuned: its F1 is shown apart.
// QM_BENCH_FAST=1 leaves out the browser and Readability.js; QM_BENCH_KEEP=DIR keeps every
// method's texts in DIR/<corpus>/<method>/ for a closer look.
#include "common/cli/headless.h"
#include "common/extract/main_text.h"
#include "common/webengine/web_engine_page_view.h"
#include "extractor/core/scoring.h"
#include "web_wait.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>
#include <functional>

namespace {

// name: "extraction" or "extraction_zh".
QString findCorpus(const QString &name)
{
    if (const QString env = qEnvironmentVariable("QM_CORPUS_DIR"); !env.isEmpty()) {
        return QDir(env).filePath(name);
    }
    // The corpora lie in a "shared" folder beside the checkout or further up.
    for (QDir d(QStringLiteral(QM_SOURCE_DIR)); ; ) {
        const QString c = d.filePath(QStringLiteral("shared/corpus/") + name);
        if (QFileInfo::exists(c + QStringLiteral("/gt"))) {
            return c;
        }
        if (!d.cdUp()) {
            return {};
        }
    }
}

bool writeText(const QString &path, const QString &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0;
}

// The scorer's macro F1 for a folder of predictions against a folder of expected texts.
QString f1(const QString &scorer, const QString &pred, const QString &gt)
{
    QProcess p;
    p.start(QStringLiteral("python3"), {scorer, pred, gt});
    if (!p.waitForFinished(300000)) {
        return QStringLiteral("?");
    }
    static const QRegularExpression re(QStringLiteral("macro .*F1=([0-9.]+)"));
    const auto m = re.match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1) : QStringLiteral("?");
}

struct Row {
    QString name;
    QString dir;
    double msPerPage = -1;
    QString note;
};

} // namespace

// One corpus, every method: prints its table.
void benchCorpus(const QString &corpus, const QString &scorer, bool fast)
{
    QDir htmlDir(corpus + QStringLiteral("/html"));
    const QStringList pages = htmlDir.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    QTemporaryDir tmp;
    const QString keep = qEnvironmentVariable("QM_BENCH_KEEP");
    QDir out(keep.isEmpty() ? tmp.path() : QDir(keep).filePath(QFileInfo(corpus).fileName()));
    const QStringList folders = {QStringLiteral("whole"), QStringLiteral("density"), QStringLiteral("engine"),
                                 QStringLiteral("engine_browser"), QStringLiteral("readability"),
                                 QStringLiteral("gt_held")};
    for (const QString &f : folders) {
        out.mkpath(f);
    }
    // The held-out pages' expected texts.
    QDir gtDir(corpus + QStringLiteral("/gt"));
    const QStringList gts = gtDir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    for (qsizetype i = 4; i < gts.size(); i += 5) {
        QFile::copy(gtDir.filePath(gts.at(i)), out.filePath(QStringLiteral("gt_held/") + gts.at(i)));
    }

    QList<Row> rows;
    const auto name = [](const QString &page) { return page.chopped(5) + QStringLiteral(".txt"); };
    const auto urlOf = [](const QString &page) { return QStringLiteral("http://example.com/") + page; };

    // The engine without a browser: parse and extraction from the bytes.
    {
        double ms = 0;
        for (const QString &page : pages) {
            QFile f(htmlDir.filePath(page));
            if (!f.open(QIODevice::ReadOnly)) {
                continue;
            }
            const QByteArray bytes = f.readAll();
            QElapsedTimer t;
            t.start();
            const common::extract::MainText r = common::extract::extractMainText(bytes, urlOf(page));
            ms += t.nsecsElapsed() / 1e6;
            writeText(out.filePath(QStringLiteral("engine/") + name(page)), r.text);
        }
        rows.append({QStringLiteral("engine, no browser (parse + extraction)"), QStringLiteral("engine"), ms / pages.size(), {}});
    }
    // Through the browser: each page loaded once, then three captures.
    if (!fast) {
        common::WebEnginePageView view;
        view.setSilent(true);
        bool loaded = false;
        QObject::connect(&view, &common::WebView::documentComplete, [&](bool top, const QString &) { loaded |= top; });
        double wholeMs = 0;
        double densityMs = 0;
        double engineMs = 0;
        int timeouts = 0;
        for (const QString &page : pages) {
            loaded = false;
            // Read as saved, as tendril reads a local file: no page scripts, no redirects.
            view.openSavedFile(htmlDir.filePath(page));
            if (!waitUntil([&] { return loaded; }, 20000)) {
                ++timeouts;
                view.stop();
            }
            const auto capture = [&](const common::CaptureSpec &spec) {
                common::PageSnapshot snap;
                bool done = false;
                view.capture(spec, [&](const common::PageSnapshot &s) {
                    snap = s;
                    done = true;
                });
                waitUntil([&] { return done; }, 30000);
                return snap;
            };
            QElapsedTimer t;
            common::CaptureSpec whole;
            t.start();
            const common::PageSnapshot w = capture(whole);
            wholeMs += t.nsecsElapsed() / 1e6;
            writeText(out.filePath(QStringLiteral("whole/") + name(page)), w.bodyText);

            common::CaptureSpec blocks;
            blocks.blocks = true;
            t.restart();
            const common::PageSnapshot b = capture(blocks);
            tendril::core::DensityScorer scorer(b.bodyText, b.blocks);
            while (!scorer.atEnd()) {
                scorer.step();
            }
            const QString density = scorer.result();
            densityMs += t.nsecsElapsed() / 1e6;
            writeText(out.filePath(QStringLiteral("density/") + name(page)), density);

            common::CaptureSpec model;
            model.bodyText = false;
            model.pageModel = true;
            t.restart();
            const common::PageSnapshot m = capture(model);
            const common::extract::MainText r = common::extract::extractMainText(m.pageModel);
            engineMs += t.nsecsElapsed() / 1e6;
            writeText(out.filePath(QStringLiteral("engine_browser/") + name(page)), r.text);
        }
        const QString note = timeouts ? QStringLiteral("%1 pages did not finish loading in 20 s").arg(timeouts) : QString();
        rows.prepend({QStringLiteral("density scoring (capture + scoring)"), QStringLiteral("density"), densityMs / pages.size(), note});
        rows.prepend({QStringLiteral("whole page text (capture)"), QStringLiteral("whole"), wholeMs / pages.size(), note});
        rows.append({QStringLiteral("engine on the browser's capture (capture + extraction)"), QStringLiteral("engine_browser"),
                     engineMs / pages.size(), note});
    }

    // The yardstick.
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    const QString npm = QStandardPaths::findExecutable(QStringLiteral("npm"));
    if (!fast && !node.isEmpty() && !npm.isEmpty()) {
        const QString prefix = QCoreApplication::applicationDirPath() + QStringLiteral("/../bench-node");
        const QString modules = prefix + QStringLiteral("/node_modules");
        if (!QFileInfo::exists(modules + QStringLiteral("/@mozilla/readability"))
            || !QFileInfo::exists(modules + QStringLiteral("/jsdom"))) {
            QProcess install;
            install.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            install.start(npm, {QStringLiteral("install"), QStringLiteral("--prefix"), prefix, QStringLiteral("--no-audit"),
                                QStringLiteral("--no-fund"), QStringLiteral("--silent"),
                                QStringLiteral("@mozilla/readability"), QStringLiteral("jsdom")});
            install.waitForFinished(600000);
        }
        QProcess run;
        run.start(node, {QStringLiteral(QM_SOURCE_DIR "/bench/readability_speed.js"), modules, htmlDir.path(),
                         out.filePath(QStringLiteral("readability"))});
        run.waitForFinished(1800000);
        static const QRegularExpression re(QStringLiteral("ms_per_page=([0-9.]+)"));
        const auto m = re.match(QString::fromUtf8(run.readAllStandardOutput()));
        if (m.hasMatch()) {
            rows.append({QStringLiteral("Readability.js + jsdom (node)"), QStringLiteral("readability"),
                         m.captured(1).toDouble(), {}});
        } else {
            std::printf("Readability.js could not run: %s\n", run.readAllStandardError().constData());
        }
    } else if (!fast) {
        std::printf("node/npm not found: Readability.js not measured\n");
    }

    std::printf("main-text extraction over %lld pages of %s\n", qlonglong(pages.size()), qPrintable(corpus));
    std::printf("%-56s %8s %8s %10s\n", "method", "F1", "F1 held", "ms/page");
    double engineMs = 0;
    double readabilityMs = 0;
    for (const Row &r : rows) {
        const QString pred = out.filePath(r.dir);
        std::printf("%-56s %8s %8s %10.2f %s\n", qPrintable(r.name), qPrintable(f1(scorer, pred, gtDir.path())),
                    qPrintable(f1(scorer, pred, out.filePath(QStringLiteral("gt_held")))), r.msPerPage,
                    qPrintable(r.note));
        if (r.dir == u"engine") {
            engineMs = r.msPerPage;
        } else if (r.dir == u"readability") {
            readabilityMs = r.msPerPage;
        }
    }
    if (engineMs > 0 && readabilityMs > 0) {
        std::printf("engine without a browser is %.1fx faster than Readability.js + jsdom\n", readabilityMs / engineMs);
    }
}

int main(int argc, char *argv[])
{
    common::cli::prepareHeadless();
    QApplication app(argc, argv);
    const bool fast = qEnvironmentVariableIntValue("QM_BENCH_FAST") != 0;
    QString scorer;
    for (const QString &name : {QStringLiteral("extraction"), QStringLiteral("extraction_zh")}) {
        const QString corpus = findCorpus(name);
        if (corpus.isEmpty()) {
            std::printf("bench_extract: corpus %s not found (set QM_CORPUS_DIR); skipped\n", qPrintable(name));
            continue;
        }
        scorer = QDir(corpus).filePath(QStringLiteral("../../tools/score_extraction.py"));
        benchCorpus(corpus, scorer, fast);
        std::fflush(stdout);
    }
    // Our own chapter pages in the layouts of common novel sites (GBK and UTF-8), scored alike.
    if (!scorer.isEmpty()) {
        benchCorpus(QStringLiteral(QM_SOURCE_DIR "/tests/fixtures/extraction_novel"), scorer, fast);
    }
    return 0;
}
