#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace common {

class HttpClient;

// One open browser tab: its address, its title and the DevTools socket that reaches it.
struct BrowserTab {
    QString url;
    QString title;
    QString webSocketDebuggerUrl;
    bool operator==(const BrowserTab &) const = default;
};

// The browser windows open on this machine. Callers list them when they want the address
// the user is looking at elsewhere; an empty list means nothing answered.
class OpenBrowsers {
public:
    virtual ~OpenBrowsers() = default;
    // Waits briefly for the answer (the window keeps repainting meanwhile).
    virtual QList<BrowserTab> tabs() = 0;
    // Asynchronous form; done runs once from the event loop unless context is gone by then.
    // The default answers with tabs() on the next turn of the event loop.
    virtual void fetchTabs(QObject *context, std::function<void(const QList<BrowserTab> &)> done);
};

// Chromium-family browsers started with a remote-debugging port on 127.0.0.1: their
// /json/list names every tab. Only "page" targets count (no workers, extensions, DevTools).
class ChromiumOpenBrowsers final : public OpenBrowsers {
public:
    // The one place that names the port browsers are expected on.
    static constexpr quint16 DefaultDebugPort = 9222;
    // A local endpoint answers at once or not at all; no need to wait long.
    static constexpr int DefaultTimeoutMs = 1500;

    // http may be shared; without one a private client is made.
    explicit ChromiumOpenBrowsers(quint16 port = DefaultDebugPort, HttpClient *http = nullptr,
                                  int timeoutMs = DefaultTimeoutMs);
    ~ChromiumOpenBrowsers() override;

    QList<BrowserTab> tabs() override;
    void fetchTabs(QObject *context, std::function<void(const QList<BrowserTab> &)> done) override;

    quint16 port() const { return m_port; }

    // The page tabs in a /json/list answer, in the order given; garbage gives an empty list.
    static QList<BrowserTab> parseTabList(const QByteArray &json);

private:
    quint16 m_port;
    int m_timeoutMs;
    HttpClient *m_http;
    HttpClient *m_ownHttp = nullptr;
};

} // namespace common
