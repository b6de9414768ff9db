#pragma once

#include "extractor/core/extraction.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace common {
class Clock;
class HttpClient;
class Prompter;
class RandomSource;
class WebView;
} // namespace common

namespace tendril::core {

class WindowPort;

// The page walk of the extractor's window: opening pages with either engine, extraction on
// completion, saving, the next-page step and the browser's events. The window binds its
// controls to this and stays thin.
class Workflow final : public QObject {
    Q_OBJECT
public:
    struct Services {
        common::WebView *view = nullptr;
        WindowPort *window = nullptr;
        common::Prompter *prompter = nullptr;
        common::HttpClient *http = nullptr;
        common::Clock *clock = nullptr;
        common::RandomSource *random = nullptr;
        QString programFolder; // where "temp.htm" goes
    };

    explicit Workflow(const Services &services, QObject *parent = nullptr);

    // The address box, the address list or a drop: a new walk starts at url.
    void openAddress(const QString &url);
    // A dropped file or a browser address at start: the view goes there directly.
    void navigateDirect(const QString &url);
    void OpenPage(const QString &url);
    QString FetchSource(const QString &url);
    void SplitBasePath(const QString &url);
    QString ResolveLink(const QString &href) const;

    void extract();  // Cmd_tiqu
    QString save();  // Cmd_save; the path written, "" when nothing was
    void nextPage(); // Cmd_next

    const PageState &state() const { return m_state; }
    QString targetUrl() const { return m_targetUrl; }
    const QStringList &baseSegments() const { return m_baseSegments; }
    QString tempFilePath() const;
    bool isExtracting() const { return m_extraction.isRunning(); }

    static QString notFoundMessage();
    static QString timeoutMessage(const QString &url);
    static QString saveFailedMessage(const QString &path);

    // A load that has not completed by then is stopped and what arrived is read; 0 waits
    // without limit. The settle limit bounds the wait for text that scripts fill in.
    void setPageTimeout(int ms) { m_pageTimeoutMs = ms; }
    void setSettleLimit(int ms) { m_settleLimitMs = ms; }

Q_SIGNALS:
    // The extraction has put its text into the window (before any save or question).
    void extracted();
    // A file was written.
    void saved(const QString &path);
    // The walk stopped: no next page (or one already read in this walk).
    void walkEnded();
    // The page opened did not load (an error status, no answer, a time-out) or shows nothing
    // to read; reason says which. Nothing is extracted from it and the walk goes no further.
    void pageFailed(const QString &reason);
    // The extracted text could not be written to path; a silent walk stops there.
    void saveFailed(const QString &path);

private:
    void onDocumentComplete(bool topLevel, const QString &url);
    void onNavigateComplete(bool topLevel, const QString &url);
    void onDownloadBegin();
    void onDownloadComplete();
    void afterExtraction();
    void resetWalk();
    QString currentPageKey() const;
    QString saveName();
    void followLink(qsizetype index, const QString &href);
    void endWalk();
    void onLoadTimeout();
    void readLoadedPage(bool timedOut);

    Services m_s;
    PageState m_state;
    Extraction m_extraction;
    QString m_targetUrl;
    QString m_fetchedUrl; // where the last fetch's page came from, "" after a failure
    QStringList m_baseSegments;
    bool m_fetching = false;
    QTimer m_watchdog;
    int m_pageTimeoutMs = 60000;
    int m_settleLimitMs = 10000;
    // This walk's memory: the pages read, and which page each written file holds.
    QSet<QString> m_visited;
    QHash<QString, QString> m_pageOfPath;
    QHash<QString, QString> m_fallbackOfPage;
};

} // namespace tendril::core
