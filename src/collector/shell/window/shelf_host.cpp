/*
 * Builds and owns what the window's bookshelf dialogs share: one HTTP client and one host pacer
 * made at construction, a background update check driven by a one-minute timer, and two browser
 * pages, each made on first use. setup() and wholeBookSetup() hand out factories that capture this
 * host, so they may only be called while it lives. The background check reports through notify(),
 * which forwards to the notifier the window installed.
 */
#include "collector/shell/window/shelf_host.h"

#include "collector/cli/book_run.h"
#include "collector/cli/book_runner.h"
#include "collector/engine/fetch_policy.h"
#include "common/app/app_folders.h"
#include "common/app/remembered_options.h"
#include "common/clock.h"
#include "common/net/http_client.h"
#include "common/webengine/web_engine_page_view.h"

#include <QInputDialog>
#include <QWebEngineProfile>

namespace quillmoss::shell {

ShelfHost::ShelfHost(const QString &taskFolder, const engine::FetchPolicy &policy, common::RandomSource *random,
                     common::Clock *clock, std::function<bool()> windowBusy, QObject *parent)
    : QObject(parent), m_folder(taskFolder), m_clock(clock), m_windowBusy(std::move(windowBusy)),
      m_http(std::make_unique<common::HttpClient>()), m_pacer(std::make_unique<shelf::HostPacer>(policy, random))
{
    // The check is built in the body, after m_http and m_pacer exist, so it can take references to
    // them; it also gets *this as its tray notice.
    m_background = std::make_unique<shelf::BackgroundCheck>(taskFolder, *m_http, *m_pacer, *clock, *this);
    m_background->setBusy(m_windowBusy);
    m_tick.setInterval(kTickMs);
    // The timer is only configured here; nothing ticks until setCheckHours receives a positive
    // hour count.
    connect(&m_tick, &QTimer::timeout, m_background.get(), &shelf::BackgroundCheck::tick);
}

void ShelfHost::setCheckHours(int hours)
{
    m_background->setIntervalHours(hours);
    // The check is told the hours before the timer is switched; zero or a negative count stops the
    // ticking altogether.
    if (hours > 0) {
        m_tick.start();
    } else {
        m_tick.stop();
    }
}

void ShelfHost::askCheckHours(QWidget *parent)
{
    bool ok = false;
    // The dialog offers 0 to 168 hours (one week) in steps of 1, starting from the check's current
    // value; on cancel ok stays false and nothing is remembered or changed.
    const int hours = QInputDialog::getInt(parent, QStringLiteral("后台检查更新"),
                                           QStringLiteral("后台检查更新（小时，0 为不检查）："),
                                           m_background->intervalHours(), 0, 24 * 7, 1, &ok);
    if (ok) {
        // Remembered under checkHoursKey() before it is applied.
        common::rememberNumber(QStringLiteral("quillmoss"), checkHoursKey(), hours);
        setCheckHours(hours);
    }
}

void ShelfHost::setBusy(std::function<bool()> busy) { m_background->setBusy(std::move(busy)); }

void ShelfHost::notify(const QString &title, const QString &text)
{
    // With no notifier set, the message is dropped.
    if (m_notifier) {
        m_notifier(title, text);
    }
}

ShelfHost::~ShelfHost()
{
    // Stopping first keeps a timeout from reaching the background check while it is torn down.
    m_tick.stop();
    // Reset explicitly so the check is gone before the pages and profiles below.
    m_background.reset();
    // The pages before their profiles.
    m_web.reset();
    m_profile.reset();
    // The whole-book page likewise goes before its own profile.
    m_bookWeb.reset();
    m_bookProfile.reset();
}

// Runners made after this call take the new policy from the pacer; runners made earlier are not
// touched here.
void ShelfHost::setPolicy(const engine::FetchPolicy &policy) { m_pacer->setPolicy(policy); }

ShelfDialog::Setup ShelfHost::setup()
{
    ShelfDialog::Setup s;
    s.taskFolder = m_folder;
    s.http = m_http.get();
    s.pacer = m_pacer.get();
    s.clock = m_clock;
    s.windowBusy = m_windowBusy;
    // Each call builds a fresh runner, but all of them share one page and its profile, created on
    // the first call.
    s.runners = [this]() -> std::unique_ptr<shelf::BookRunner> {
        if (!m_web) {
            // In memory: the window may hold the program's own profile open.
            m_profile = std::make_unique<QWebEngineProfile>();
            m_web = std::make_unique<common::WebEnginePageView>(m_profile.get());
        }
        // The same run as `update --all`: one-page articles over the book's unchecked entries,
        // its EPUB rebuilt where the book has one.
        auto runner = std::make_unique<cli::TaskBookRunner>(cli::Command(), m_folder, m_web.get());
        runner->setEpubWhereKept(true);
        // The runner takes the pacer's policy as it stands when the runner is made.
        runner->setPolicy(m_pacer->policy());
        return runner;
    };
    return s;
}

WholeBookDialog::Setup ShelfHost::wholeBookSetup()
{
    WholeBookDialog::Setup s;
    // Whole-book output goes to the default save folder, not the task folder.
    s.outFolder = common::folders::defaultSaveFolder();
    s.runner = [this]() -> std::unique_ptr<book::WholeBookRunner> {
        if (!m_bookWeb) {
            // Apart from the bookshelf's page: the two may run at once.
            m_bookProfile = std::make_unique<QWebEngineProfile>();
            m_bookWeb = std::make_unique<common::WebEnginePageView>(m_bookProfile.get());
        }
        return std::make_unique<cli::WholeBookRun>(m_folder, m_bookWeb.get());
    };
    return s;
}

} // namespace quillmoss::shell
