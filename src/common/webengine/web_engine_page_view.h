#pragma once

#include "common/web/web_view.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWebEngineScript>

#include <functional>

class QVariant;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineLoadingInfo;

namespace common {

class WebEnginePage;

// The WebView port over a Qt WebEngine page. The page is owned here; a QWebEngineView shows
// it with view->setPage(page()). Every DOM read is one JavaScript call.
class WebEnginePageView final : public WebView {
    Q_OBJECT
public:
    explicit WebEnginePageView(QObject *parent = nullptr);
    // profile: nullptr for the program's profile (BrowserProfile) when one is open, else Qt's
    // default profile. A profile must outlive this view.
    explicit WebEnginePageView(QWebEngineProfile *profile, QObject *parent = nullptr);
    ~WebEnginePageView() override;

    QWebEnginePage *page() const;

    void navigate(const QString &url) override;
    // Opens a page saved on disk as it was saved: the page's own scripts run only when asked,
    // and nothing (a refresh, a script, a click) takes the view away from the file to the
    // page's mobile or https address. A later navigate or showHtml ends the hold.
    void openSavedFile(const QString &path, bool pageScripts = false);
    void showHtml(const QString &html, const QString &baseUrl, const QString &localCopy) override;
    QString location() const override;
    QString title() const override;
    bool isBusy() const override { return m_busy; }
    int lastHttpStatus() const override { return m_httpStatus; }
    QString lastLoadError() const override { return m_loadError; }
    void setSilent(bool on) override;
    bool isSilent() const override { return m_silent; }
    void capture(const CaptureSpec &spec, CaptureDone done) override;
    void setLoadReading(const std::optional<CaptureSpec> &spec) override;
    void runScript(const QString &statement) override;
    void evaluate(const QString &expression, std::function<void(const QString &)> done) override;
    void back() override;
    void forward() override;
    void stop() override;
    void reload() override;

    // A capture that gets no answer within this time completes with an invalid snapshot.
    void setCaptureTimeout(int ms) { m_captureTimeoutMs = ms; }
    // Captures read in the isolated world so far: the page's scripts were off, or the page
    // had changed what the capture calls in its own world.
    int isolatedCaptures() const { return m_isolatedCaptures; }
    // Captures answered from the reading made at the page's load event.
    int loadReadingsServed() const { return m_loadReadingsServed; }

    // The JavaScript of one capture (exposed for the benchmarks), and the reading of its
    // answer as runJavaScript hands it over.
    static QString captureScript(const CaptureSpec &spec, const QString &token);
    static PageSnapshot parseCapture(const QVariant &result, const QString &token);

private:
    friend class WebEnginePage;
    void init(QWebEngineProfile *profile);
    void onLoadingChanged(const QWebEngineLoadingInfo &info);
    void onDocumentReady(const QString &scriptUrl);
    void onDocumentLoaded(QStringView reading);
    QString pageScriptSource() const;
    void recordOutcome(const QWebEngineLoadingInfo &info);
    void onCreateWindow();
    void updateCommandStates();
    void restrictLocalPage(bool on);
    // Starts a top-level load, or, while another is under way, stops that one first and
    // starts this one once the stop is reported.
    void startLoad(std::function<void()> load);
    void runPendingLoad();

    WebEnginePage *m_page = nullptr;
    QString m_readyToken; // marks our document-ready console message
    QString m_loadedToken; // and our load-event message
    QString m_closeToken; // the page's window.close() call
    QString m_checkName;  // where the page's world keeps the capture's check
    QWebEngineScript m_pageScript;    // runs in the page's world as each document is created
    QWebEngineScript m_isolatedReady; // tells ready and load while the page's scripts are off
    std::optional<CaptureSpec> m_loadSpec; // what every page is read for at its load event
    int m_loadReadingId = 0;               // which spec the page script was given
    QString m_loadReading;                 // the answer of the load message, while it is told
    int m_loadReadingsServed = 0;
    bool m_readyTold = false;         // one ready and one load moment per load
    bool m_loadedTold = false;
    QString m_title;
    bool m_busy = false;
    int m_httpStatus = 0;
    QString m_loadError;
    bool m_silent = false;
    bool m_canBack = false;
    bool m_canForward = false;
    bool m_restricted = false; // scripts and local-file access off for an oversized local copy
    QUrl m_heldUrl;            // a saved file that top-level navigations may not leave
    int m_captureTimeoutMs = 20000;
    int m_isolatedCaptures = 0;
    std::function<void()> m_pendingLoad; // waits for the end of the load under way
    QTimer m_pendingTimer;                // how long it waits at most
};

} // namespace common
