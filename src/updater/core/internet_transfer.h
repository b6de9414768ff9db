#pragma once

#include "common/net/http_client.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

namespace olvane {

// The updater's transfer component: one fetch at a time over the shared HTTP client, with a
// busy flag. The fetch runs from the event loop, so the window stays responsive.
class InternetTransfer final : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const common::HttpResult &)>;

    explicit InternetTransfer(common::HttpClient *http, QObject *parent = nullptr);

    void setAllowHttp(bool allow) { m_allowHttp = allow; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

    // A transfer is still running.
    bool stillExecuting() const { return m_busy; }

    // Starts fetching url; done runs once, from the event loop. Returns false without
    // starting (and without calling done) while another transfer runs. An address with a
    // scheme that is not allowed ends in a failed result without touching the network.
    bool fetch(const QUrl &url, Done done);

    // Drops the running transfer; its done never runs.
    void cancel();

private:
    common::HttpClient *m_http;
    QPointer<QObject> m_token;
    bool m_busy = false;
    bool m_allowHttp = false;
    int m_timeoutMs = 60000;
};

} // namespace olvane
