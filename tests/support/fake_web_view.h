#pragma once

#include "common/web/web_view.h"

#include <QHash>
#include <QList>

#include <functional>

// A web view for logic tests: navigate() records the address and, unless told otherwise,
// completes the page from the event loop; capture() answers from the test's page function
// (a blank valid page without one).
class FakeWebView final : public common::WebView {
    Q_OBJECT
public:
    using PageFn = std::function<common::PageSnapshot(const QString &url, const common::CaptureSpec &spec)>;

    explicit FakeWebView(QObject *parent = nullptr) : common::WebView(parent) {}

    void setPages(PageFn fn) { m_pages = std::move(fn); }
    // When off, navigate() only records; the test calls complete() itself.
    void setAutoComplete(bool on) { m_autoComplete = on; }
    void complete(bool topLevel = true);

    void navigate(const QString &url) override;
    // Recorded, then shown as a navigation to baseUrl.
    void showHtml(const QString &html, const QString &baseUrl, const QString &localCopy) override
    {
        shownHtml.append({html, baseUrl, localCopy});
        navigate(baseUrl);
    }
    QString location() const override { return m_location; }
    QString title() const override { return m_title; }
    bool isBusy() const override { return m_busy; }
    // Addresses the test made fail: their HTTP status (0 for a network error).
    int lastHttpStatus() const override { return m_failing ? failures.value(m_location) : 200; }
    QString lastLoadError() const override
    {
        return m_failing ? QStringLiteral("HTTP %1").arg(failures.value(m_location)) : QString();
    }
    void setBusy(bool busy) { m_busy = busy; }
    void setTitle(const QString &t) { m_title = t; }
    void setLocation(const QString &l) { m_location = l; }
    void setSilent(bool on) override { m_silent = on; }
    bool isSilent() const override { return m_silent; }
    void capture(const common::CaptureSpec &spec, CaptureDone done) override;
    void runScript(const QString &statement) override
    {
        scripts.append(statement);
        if (onScript) {
            onScript(statement);
        }
    }
    void back() override { ++backs; }
    void forward() override { ++forwards; }
    void stop() override { ++stops; }
    void reload() override { navigate(m_location); }

    struct ShownHtml {
        QString html;
        QString baseUrl;
        QString localCopy;
    };
    QList<ShownHtml> shownHtml;
    QStringList navigations;
    // url -> HTTP status of its failing loads; failuresLeft limits how many loads fail.
    QHash<QString, int> failures;
    QHash<QString, int> failuresLeft;
    QStringList scripts;
    // Called for every script run, after it is recorded (a test can act on a click).
    std::function<void(const QString &)> onScript;
    QList<common::CaptureSpec> captures;
    int backs = 0;
    int forwards = 0;
    int stops = 0;

private:
    PageFn m_pages;
    QString m_location = QStringLiteral("about:blank");
    QString m_title;
    bool m_busy = false;
    bool m_silent = false;
    bool m_autoComplete = true;
    bool m_failing = false;
};
