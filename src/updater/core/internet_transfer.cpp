/*
 * Runs one HTTP GET at a time. Each fetch gets a fresh token object that both guards the client's
 * callback and marks the transfer as current. Cancel deletes that token, so a late answer is
 * dropped and the busy flag clears.
 */
#include "updater/core/internet_transfer.h"

#include "updater/core/server_settings.h"

#include <QTimer>

namespace olvane {

InternetTransfer::InternetTransfer(common::HttpClient *http, QObject *parent) : QObject(parent), m_http(http) {}

bool InternetTransfer::fetch(const QUrl &url, Done done)
{
    if (m_busy) {
        return false;
    }
    m_busy = true;
    // One token per transfer: the HTTP client drops the answer once the token is gone.
    auto *token = new QObject(this);
    m_token = token;
    auto finish = [this, token, done = std::move(done)](const common::HttpResult &result) {
        // An answer from a transfer that was cancelled and then replaced finds a different token
        // here and is ignored.
        if (m_token != token) {
            return;
        }
        m_token = nullptr;
        m_busy = false;
        token->deleteLater();
        done(result);
    };

    if (!ServerSettings::schemeAllowed(url, m_allowHttp)) {
        common::HttpResult refused;
        refused.error = QStringLiteral("address refused: %1").arg(url.toString());
        // Queued on the token instead of called now, so done still runs from the event loop and
        // cancel can drop it.
        QTimer::singleShot(0, token, [finish, refused] { finish(refused); });
        return true;
    }
    common::HttpRequest request;
    request.url = url;
    request.userAgent = QByteArrayLiteral("olvane");
    request.timeoutMs = m_timeoutMs;
    m_http->get(request, token, finish);
    return true;
}

void InternetTransfer::cancel()
{
    delete m_token.data();
    m_token = nullptr;
    m_busy = false;
}

} // namespace olvane
