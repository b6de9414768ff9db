#pragma once

#include "collector/shelf/background_check.h"
#include "collector/shell/dialogs/shelf_dialog.h"
#include "collector/shell/dialogs/whole_book_dialog.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class QWebEngineProfile;

namespace common {
class HttpClient;
class RandomSource;
class WebEnginePageView;
} // namespace common

namespace quillmoss::engine {
struct FetchPolicy;
}

namespace quillmoss::shell {

// What the window's bookshelf works with: its own HTTP client for the tables of contents, the
// pacer whose per-site pauses hold across checks and updates, and a browser page of its own
// (kept out of the window's) for collecting the books' chapters; and the check in the
// background with its tray message.
class ShelfHost final : public QObject, public shelf::TrayNotice {
    Q_OBJECT
public:
    static constexpr int kTickMs = 60 * 1000;

    ShelfHost(const QString &taskFolder, const engine::FetchPolicy &policy, common::RandomSource *random,
              common::Clock *clock, std::function<bool()> windowBusy, QObject *parent = nullptr);
    ~ShelfHost() override;

    ShelfDialog::Setup setup();
    // "整本书": the command line's whole-book run on a browser page of its own, the book's task
    // saved among the window's.
    WholeBookDialog::Setup wholeBookSetup();
    shelf::HostPacer &pacer() { return *m_pacer; }
    common::HttpClient &http() { return *m_http; }
    // The collection settings changed.
    void setPolicy(const engine::FetchPolicy &policy);

    shelf::BackgroundCheck &background() { return *m_background; }
    // "后台检查更新（小时）", 0 = off.
    void setCheckHours(int hours);
    // Asks for the hours and remembers them.
    void askCheckHours(QWidget *parent);
    // A run is going: the background check waits.
    void setBusy(std::function<bool()> busy);
    // How a tray message is shown.
    void setNotifier(std::function<void(const QString &title, const QString &text)> notifier)
    {
        m_notifier = std::move(notifier);
    }
    void notify(const QString &title, const QString &text) override;

    static QString checkHoursKey() { return QStringLiteral("shelfCheckHours"); }

private:
    QString m_folder;
    common::Clock *m_clock;
    std::function<bool()> m_windowBusy;
    std::unique_ptr<common::HttpClient> m_http;
    std::unique_ptr<shelf::HostPacer> m_pacer;
    std::unique_ptr<QWebEngineProfile> m_profile;
    std::unique_ptr<common::WebEnginePageView> m_web;
    std::unique_ptr<QWebEngineProfile> m_bookProfile;
    std::unique_ptr<common::WebEnginePageView> m_bookWeb;
    std::unique_ptr<shelf::BackgroundCheck> m_background;
    std::function<void(const QString &, const QString &)> m_notifier;
    QTimer m_tick;
};

} // namespace quillmoss::shell
