#pragma once

#include "common/extract/main_text.h"
#include "common/web/web_view.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <memory>

namespace tendril::core {

class DensityScorer;
class WindowPort;

// Window state that the extraction and the page walk share.
struct PageState {
    QString pageTitle;
    QString candidateLog;
};

// Finds the main text of the page in the view and puts it, under the cleaned title, into
// the window's text box. Runs in slices from the event loop, so the window stays live on
// large pages; a new start drops the one under way.
class Extraction final : public QObject {
    Q_OBJECT
public:
    Extraction(common::WebView *view, WindowPort *window, PageState *state, QObject *parent = nullptr);
    ~Extraction() override;

    void start();
    bool isRunning() const { return m_running; }
    // The engine's reading of the last page (title, author, date, text, next links); empty
    // with the custom markers.
    const common::extract::MainText &mainText() const { return m_main; }
    // The text the last run found, without the title above it.
    const QString &foundText() const { return m_found; }

    // How long one slice of scoring may run before the window gets its turn.
    static constexpr int kSliceMs = 10;

Q_SIGNALS:
    // The text is in the window (steps up to the silent flag's restore are done).
    void finished();

private:
    void waitUntilReady(quint64 run);
    void onSnapshot(quint64 run, bool custom, const common::PageSnapshot &snap);
    void scoreSlice(quint64 run);
    void finish(const QString &text);
    QString engineResult() const;

    common::WebView *m_view;
    WindowPort *m_window;
    PageState *m_state;
    quint64 m_run = 0;
    bool m_running = false;
    bool m_savedSilent = false;
    std::unique_ptr<DensityScorer> m_scorer;
    QString m_rawTitle;
    QString m_engineText;
    common::extract::MainText m_main;
    QString m_found;
};

} // namespace tendril::core
