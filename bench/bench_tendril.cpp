// The extractor on a large page: 5,000 elements and about 1 MB of HTML in the real browser.
// Times the capture of the td/div blocks, the density scoring over them, and the whole
// extraction run (capture, scoring in slices with the progress caption, title, text box).
#include "common/cli/headless.h"
#include "common/webengine/web_engine_page_view.h"
#include "extractor/core/extraction.h"
#include "extractor/core/scoring.h"
#include "extractor/core/window_port.h"
#include "web_wait.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Stores the text and caption it is given and drops everything else. The caption is printed at the
// end as the extraction's result.
class NullWindow final : public tendril::core::WindowPort {
public:
    tendril::core::Options options() const override { return {}; }
    QString text() const override { return m_text; }
    void setText(const QString &t) override { m_text = t; }
    void setCaption(const QString &c) override { m_caption = c; }
    void setAddress(const QString &) override {}
    void setStatusText(const QString &) override {}
    void focusNextName() override {}
    QString m_text;
    QString m_caption;
};

// 1,000 groups of five elements (div, table, tr, td, p) inside one wrapper: 5,000 elements
// besides html, head, title, body and the wrapper.
QByteArray makePage(int *elements)
{
    static const QString words = QStringLiteral("天地玄黄宇宙洪荒日月盈昃辰宿列张寒来暑往秋收冬藏闰余成岁律吕调阳");
    QString h = QStringLiteral("<html><head><meta charset=\"utf-8\"><title>第一章 大页_测试站</title></head><body><div id=\"wrap\">");
    // count starts at 5 for the elements named above and adds 5 per group, so the reported figure
    // is 5 + 1000 × 5 = 5005.
    int count = 5;
    for (int g = 0; g < 1000; ++g) {
        QString text;
        for (int i = 0; i < 300; ++i) {
            // The index (g·7 + i·13) modulo the word length shifts the sequence from group to
            // group, so blocks do not repeat exactly.
            text += words[(g * 7 + i * 13) % words.size()];
            // After every 25th character a break is inserted. i = 24 gets a fullwidth comma and i
            // = 49 an ideographic full stop, so the two alternate: six of each across a group's
            // 300 characters.
            if (i % 25 == 24) {
                text += QChar(i % 50 == 49 ? 0x3002 : 0xFF0C);
                text += QStringLiteral("<br>");
            }
        }
        h += QStringLiteral("<div class=\"g\"><table><tr><td><p>%1</p></td></tr></table></div>").arg(text);
        count += 5;
    }
    h += QStringLiteral("</div></body></html>");
    *elements = count;
    return h.toUtf8();
}

// The characters of text in a capture's answer: what the hand-over from the page carries.
qsizetype answerChars(const QVariant &v)
{
    // Strings count by length, lists and maps add up their elements, and any other type counts 0.
    // Map keys are not counted.
    if (v.typeId() == QMetaType::QString) {
        return v.toString().size();
    }
    qsizetype n = 0;
    if (v.typeId() == QMetaType::QVariantList) {
        for (const QVariant &x : v.toList()) {
            n += answerChars(x);
        }
    } else if (v.typeId() == QMetaType::QVariantMap) {
        const QVariantMap m = v.toMap();
        for (auto it = m.begin(); it != m.end(); ++it) {
            n += answerChars(it.value());
        }
    }
    return n;
}

// Takes a copy so the caller's order stays intact. With 7 or 5 samples this is the true middle
// value; the vector must not be empty.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    common::cli::prepareHeadless();
    QApplication app(argc, argv);

    int elements = 0;
    const QByteArray html = makePage(&elements);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/big.html");
    QFile f(path);
    // A short write counts as a failure, just like a failed open.
    if (!f.open(QIODevice::WriteOnly) || f.write(html) != html.size()) {
        std::fprintf(stderr, "cannot write the page\n");
        return 1;
    }
    f.close();

    common::WebEnginePageView view;
    bool loaded = false;
    QObject::connect(&view, &common::WebView::documentComplete, [&](bool top, const QString &) { loaded |= top; });
    // The page is loaded from disk through the browser, so its parse and layout happen as they
    // would for a real page.
    view.navigate(QUrl::fromLocalFile(path).toString());
    if (!waitUntil([&] { return loaded; }, 60000)) {
        std::fprintf(stderr, "page did not load\n");
        return 1;
    }

    common::CaptureSpec spec;
    spec.bodyText = true;
    spec.blocks = true;
    std::vector<double> captureMs, scoringMs, runMs;
    qsizetype blocks = 0;
    qsizetype records = 0;
    // Each of the seven rounds takes a fresh snapshot. The scorer then runs every step back to
    // back with no event loop in between, so scoring is timed without the sliced progress updates.
    for (int round = 0; round < 7; ++round) {
        common::PageSnapshot snap;
        bool done = false;
        QElapsedTimer t;
        t.start();
        view.capture(spec, [&](const common::PageSnapshot &s) {
            snap = s;
            done = true;
        });
        waitUntil([&] { return done; }, 60000);
        captureMs.push_back(t.nsecsElapsed() / 1e6);
        blocks = snap.blocks.size();

        t.restart();
        tendril::core::DensityScorer scorer(snap.bodyText, snap.blocks);
        while (!scorer.atEnd()) {
            scorer.step();
        }
        const QString text = scorer.result();
        scoringMs.push_back(t.nsecsElapsed() / 1e6);
        // records is kept from the last round and printed as the accepted count.
        records = scorer.records().size();
        Q_UNUSED(text);
    }
    // Where the capture's time goes: the script in the page (with the transfer of its JSON),
    // then the parse into a snapshot.
    std::vector<double> scriptMs, parseMs;
    qsizetype jsonBytes = 0;
    for (int round = 0; round < 5; ++round) {
        // The same token goes to captureScript and to parseCapture; the parse is given the token
        // the script was built with.
        const QString token = QStringLiteral("benchtoken");
        QVariant answer;
        bool done = false;
        QElapsedTimer t;
        t.start();
        view.page()->runJavaScript(common::WebEnginePageView::captureScript(spec, token),
                                   QWebEngineScript::ApplicationWorld, [&](const QVariant &r) {
                                       answer = r;
                                       done = true;
                                   });
        waitUntil([&] { return done; }, 60000);
        scriptMs.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        const common::PageSnapshot snap = common::WebEnginePageView::parseCapture(answer, token);
        parseMs.push_back(t.nsecsElapsed() / 1e6);
        // This counts characters of text in the answer rather than JSON bytes, and the printout
        // labels it M characters.
        jsonBytes = answerChars(answer);
        Q_UNUSED(snap);
    }
    NullWindow window;
    tendril::core::PageState state;
    // The extraction runs on the view that already holds the page, so each round starts from the
    // loaded document.
    tendril::core::Extraction extraction(&view, &window, &state);
    for (int round = 0; round < 7; ++round) {
        bool finished = false;
        // The lambda refers to this round's local finished. Disconnecting after each round keeps a
        // later finished signal from writing to a variable that no longer exists.
        QMetaObject::Connection c =
            QObject::connect(&extraction, &tendril::core::Extraction::finished, [&] { finished = true; });
        QElapsedTimer t;
        t.start();
        extraction.start();
        waitUntil([&] { return finished; }, 60000);
        runMs.push_back(t.nsecsElapsed() / 1e6);
        QObject::disconnect(c);
    }

    std::printf("page: %d elements, %.2f MB of HTML, %lld td/div blocks, %lld accepted\n", elements,
                html.size() / 1048576.0, static_cast<long long>(blocks), static_cast<long long>(records));
    std::printf("capture (blocks + body text)   median %8.1f ms   min %8.1f ms\n", median(captureMs),
                *std::min_element(captureMs.begin(), captureMs.end()));
    std::printf("  of which script + transfer   median %8.1f ms   (%.2f M characters of text)\n", median(scriptMs),
                jsonBytes / 1048576.0);
    std::printf("  of which parse to snapshot   median %8.1f ms\n", median(parseMs));
    std::printf("scoring                        median %8.1f ms   min %8.1f ms\n", median(scoringMs),
                *std::min_element(scoringMs.begin(), scoringMs.end()));
    std::printf("capture + scoring              median %8.1f ms   (goal: under 500 ms)\n",
                median(captureMs) + median(scoringMs));
    std::printf("whole extraction run           median %8.1f ms   min %8.1f ms\n", median(runMs),
                *std::min_element(runMs.begin(), runMs.end()));
    // The caption is whatever the last extraction run set on the window.
    std::printf("result: %s\n", qPrintable(window.m_caption));
    return 0;
}
