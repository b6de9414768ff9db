#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QTimer;
class QWebSocket;

namespace common {

// What one browser tab shows: the text of its body and the targets of its links.
struct PageContent {
    bool ok = false; // false when the tab did not answer in time or had no document
    QString bodyText;
    QStringList links; // one entry for every <a> element, "" for one without a target
};

// Reads a tab of a Chromium-family browser through its DevTools socket (the
// webSocketDebuggerUrl of /json/list), with one Runtime.evaluate. Only local sockets are used:
// the DevTools protocol can run anything in the page, so it is never spoken to another host.
class DevToolsPageReader : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const PageContent &)>;

    explicit DevToolsPageReader(QObject *parent = nullptr);
    ~DevToolsPageReader() override;

    // Reads the tab and calls done once from the event loop, also on failure or time-out.
    // A read under way is abandoned (its done gets a failed result).
    void read(const QUrl &webSocketUrl, Done done, int timeoutMs = 5000);

    static bool isLocalSocket(const QUrl &url);
    // The page content in a Runtime.evaluate answer; ok false for anything else.
    static PageContent parseEvaluateAnswer(const QByteArray &message, int id);

private:
    void finish(const PageContent &content);

    QWebSocket *m_socket = nullptr;
    QTimer *m_timer = nullptr;
    Done m_done;
    int m_id = 0;
};

} // namespace common
