/*
 * Runs tendril's terminal commands. tendrilMain takes the proxy option and applies it, then hands
 * the remaining arguments to extract or walk, and each parses its own options with
 * QCommandLineParser. extract has two paths. One reads the HTML from a file or over blocking HTTP
 * and runs the main-text engine on it. The other opens the page in a headless WebEnginePageView
 * and runs core::Extraction once the first top-level load completes, printing plain text or JSON.
 * walk drives core::Workflow through a TerminalWindow set to silent mode, saving page after page
 * into a folder; a stall timer and stop signals bound it. The browser paths end only when a lambda
 * calls QCoreApplication::exit with an exit code.
 */
#include "extractor/cli/tendril_cli.h"

#include "common/app/app_folders.h"
#include "common/cli/headless.h"
#include "common/cli/stop_signals.h"
#include "common/cli/terminal_progress.h"
#include "common/cli/terminal_prompter.h"
#include "common/clock.h"
#include "common/extract/html_model.h"
#include "common/extract/main_text.h"
#include "common/net/http_client.h"
#include "common/net/proxy_settings.h"
#include "common/prompter.h"
#include "common/webengine/browser_profile.h"
#include "common/webengine/web_engine_page_view.h"
#include "extractor/core/extraction.h"
#include "extractor/core/file_naming.h"
#include "extractor/core/title.h"
#include "extractor/core/window_port.h"
#include "extractor/core/workflow.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <memory>

namespace tendril::cli {

namespace {

// The interrupted code, 130 in the help text, is common::cli::kInterruptedExitCode and not part of
// this enum.
enum ExitCode { ExitDone = 0, ExitFailed = 1, ExitBadArguments = 2 };

// How long a page may take to load and be read before extract gives up.
constexpr int kExtractTimeoutMs = 60000;
// walk: how long a page may take to load, to settle, and to be extracted and saved after that.
constexpr int kPageTimeoutSec = 60;
// walk caps this at the page timeout, so --timeout 5 gives a settle limit of 5000 ms.
constexpr int kSettleLimitMs = 10000;
// Added with the page timeout and the settle limit to make walk's per-page stall interval: 60 s +
// 10 s + 30 s = 100 s by default.
constexpr int kExtractionMarginMs = 30000;

// The proxy option's own help is appended, since tendrilMain accepts that option before any
// command.
QString generalHelp()
{
    return QStringLiteral("用法：tendril [命令] [选项]\n"
                          "不带参数时打开程序窗口；带命令时不开窗口，在终端里运行。\n\n"
                          "命令：\n"
                          "  extract  提取网页或网页文件的标题和正文，输出到标准输出（UTF-8）\n"
                          "  walk     沿下一页链接逐页提取并保存，如同静默模式\n\n"
                          "每个命令都有 --help。退出码：0 完成，1 失败，2 参数错误，130 被中断。\n\n"
                          "每个命令都可用的选项：\n") +
           common::proxyOptionHelp();
}

QString extractHelp()
{
    return QStringLiteral("用法：tendril extract 网址|文件 [--classic] [--no-browser] [--scripts] [--json] [--timeout 秒]\n"
                          "提取网页的标题和正文，输出到标准输出（UTF-8）。默认用无界面浏览器打开网页，\n"
                          "以正文识别引擎（增强识别）找正文。\n\n"
                          "  --classic      用文本密度评分找正文（原来的算法，需要浏览器）\n"
                          "  --no-browser   不用浏览器，直接解析网页的 HTML（更快，不执行网页脚本）\n"
                          "  --scripts      本地文件也执行网页自己的脚本（默认按保存时的样子读，\n"
                          "                 不执行脚本，也不跳转到别的网址）\n"
                          "  --json         输出 JSON：title 标题、author 作者、date 日期、text 正文、\n"
                          "                 next 下一页链接（url、text、rel）；网页没有写明的项为空\n"
                          "  --timeout 秒   最多等待的秒数（默认 60）\n\n"
                          "网页超过 64 MB 或未能在限定时间内读完时失败，退出码 1。\n");
}

QString walkHelp()
{
    return QStringLiteral("用法：tendril walk 网址 --out DIR [--next 下一页] [--max N] [--timeout 秒]\n"
                          "从网址开始逐页提取正文并保存到 DIR，沿名称为 --next 的链接翻页，直到没有下一页。\n\n"
                          "  --next NAME    下一页链接的名称（默认：下一页）\n"
                          "  --out DIR      保存文件夹\n"
                          "  --max N        最多保存 N 页\n"
                          "  --timeout 秒   每页最多等待的秒数（默认 60）\n\n"
                          "打不开的网页（如 404）、没有文字的网页、超时或保存失败都会结束逐页提取，退出码 1。\n"
                          "进度显示在标准错误上。Ctrl-C 或 SIGTERM 在当前页保存后结束，退出码 130。\n");
}

// Writes "tendril: message" and a newline to standard error, then returns the code so that callers
// can write return fail(...).
int fail(int code, const QString &message)
{
    common::cli::printErr(QStringLiteral("tendril: ") + message + QLatin1Char('\n'));
    return code;
}

// The options panel of the window, fixed by the command line.
class TerminalWindow final : public core::WindowPort {
public:
    // Options are fixed before the run; only the text is kept, and caption, address, status and
    // focus requests are dropped.
    core::Options options() const override { return m_options; }
    QString text() const override { return m_text; }
    void setText(const QString &text) override { m_text = text; }
    void setCaption(const QString &) override {}
    void setAddress(const QString &) override {}
    void setStatusText(const QString &) override {}
    void focusNextName() override {}

    // Filled in directly by extract and walk before the window is handed to Extraction or
    // Workflow.
    core::Options m_options;
    // The composed title and text that Extraction puts here is what the plain-text output prints.
    QString m_text;
};

// An address as typed, or an existing file as a file URL; "" when it is neither.
QString addressOf(const QString &arg)
{
    const QFileInfo file(arg);
    if (file.isFile()) {
        return QUrl::fromLocalFile(file.absoluteFilePath()).toString();
    }
    const QUrl url(arg);
    // A one-letter scheme is refused, as in C:/page.html when no such file exists, and so is text
    // with no scheme such as example.com.
    if (url.isValid() && !url.scheme().isEmpty() && url.scheme().size() > 1) {
        return arg;
    }
    return {};
}

// Terminal text: line ends as LF.
QString unixLines(QString text)
{
    // CRLF becomes LF and a final newline is added when missing, so empty text prints as a single
    // line end.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (!text.endsWith(QLatin1Char('\n'))) {
        text += QLatin1Char('\n');
    }
    return text;
}

// The engine's reading as one JSON object; the text with LF line ends.
QString jsonOf(const common::extract::MainText &main, const QString &title, const QString &text)
{
    // One object per next link, in the engine's order, with its address, link text and rel flag.
    QJsonArray next;
    for (const common::extract::NextLink &l : main.nextLinks) {
        next.append(QJsonObject{{QStringLiteral("url"), l.url}, {QStringLiteral("text"), l.text},
                                {QStringLiteral("rel"), l.relNext}});
    }
    // Only the JSON text is trimmed; title, author and date go out as given.
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QJsonObject o{{QStringLiteral("title"), title},
                        {QStringLiteral("author"), main.author},
                        {QStringLiteral("date"), main.date},
                        {QStringLiteral("text"), plain.trimmed()},
                        {QStringLiteral("next"), next}};
    // The indented JSON bytes are UTF-8, so they are decoded back into a QString for printOut.
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented));
}

// The view is built on the profile, so the profile is declared first and so constructed first.
struct Browser {
    // Its own profile kept in memory, with the logins of the window's browser for this run alone.
    Browser() : profile(std::make_unique<QWebEngineProfile>()), view(std::make_unique<common::WebEnginePageView>(profile.get()))
    {
        // Takes the window's browser logins into the in-memory profile for this process under the
        // name tendril.
        common::BrowserProfile::borrowLogins(QStringLiteral("tendril"), profile.get());
    }
    // Releases the view before the profile, keeping the rule that a profile outlives the view
    // built on it.
    ~Browser() { view.reset(); }
    std::unique_ptr<QWebEngineProfile> profile;
    std::unique_ptr<common::WebEnginePageView> view;
};

// Needs the QGuiApplication that extract creates beforehand; the returned value is whatever code a
// lambda passes to QCoreApplication::exit.
int extractWithBrowser(const QString &address, bool classic, bool json, bool scripts, int timeoutMs)
{
    Browser browser;
    common::WebEnginePageView &view = *browser.view;
    TerminalWindow window;
    // Without --classic the engine's reading is used; with it, density scoring over the page's
    // blocks.
    window.m_options.enhanced = !classic;
    core::PageState state;
    core::Extraction extraction(&view, &window, &state);

    // started makes the first top-level completion the only one that starts the extraction; later
    // completions, including refused navigations away from a saved file, are ignored.
    int code = ExitDone;
    bool started = false;
    // The view's own end of the load: a refused navigation away from a saved file ends in a
    // failure of its own, which is not the file's.
    QObject::connect(&view, &common::WebView::documentComplete, &extraction, [&](bool topLevel, const QString &) {
        if (started || !topLevel) {
            return;
        }
        // A load error with no HTTP status means nothing answered; a page that answered with an
        // error status such as 404 still gets extracted.
        if (!view.lastLoadError().isEmpty() && view.lastHttpStatus() == 0) {
            code = fail(ExitFailed, QStringLiteral("无法打开 %1").arg(address));
            QCoreApplication::exit(code);
            return;
        }
        started = true;
        extraction.start();
    });
    // The JSON title falls back to the page title, which Extraction::finish has already cleaned,
    // when the engine found none.
    QObject::connect(&extraction, &core::Extraction::finished, &extraction, [&] {
        if (json) {
            const common::extract::MainText &main = extraction.mainText();
            common::cli::printOut(jsonOf(main, main.title.isEmpty() ? state.pageTitle : main.title, extraction.foundText()));
        } else {
            common::cli::printOut(unixLines(window.m_text));
        }
        QCoreApplication::exit(ExitDone);
    });
    // Parented to the extraction, so the timer cannot fire after it is gone; 60000 ms reports as
    // 60 seconds.
    QTimer::singleShot(timeoutMs, &extraction, [&] {
        code = fail(ExitFailed, QStringLiteral("%1 秒内没有读完 %2").arg(timeoutMs / 1000).arg(address));
        QCoreApplication::exit(code);
    });
    // Unlike walk, there is no page to wait for, so the first stop signal exits at once with the
    // interrupted code.
    common::cli::StopSignals stops;
    QObject::connect(&stops, &common::cli::StopSignals::stopRequested, &extraction,
                     [] { QCoreApplication::exit(common::cli::kInterruptedExitCode); });
    // A saved page is read as saved: its scripts and refreshes may send it to the site's
    // mobile or https address, which is not the file asked for and may not even answer.
    if (const QUrl url(address); url.isLocalFile()) {
        view.openSavedFile(url.toLocalFile(), scripts);
    } else {
        view.navigate(address);
    }
    // Runs until one of the lambdas above calls exit; its code becomes the command's exit code.
    return QCoreApplication::exec();
}

// The page from a file or over HTTP, parsed; the reason in error when there is none.
common::extract::PageModel parsedPage(const QString &address, int timeoutMs, QString *error)
{
    const QUrl url(address);
    if (url.isLocalFile()) {
        QFile f(url.toLocalFile());
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("无法读取 %1").arg(url.toLocalFile());
            return {};
        }
        // A pipe or empty-sized file has no size to read at, so it is read to its end instead.
        if (f.isSequential() || f.size() == 0) {
            return common::extract::modelFromHtml(f.readAll(), address);
        }
        // Read at its size: readAll's growing buffer would hold a large page half again.
        QByteArray bytes(f.size(), Qt::Uninitialized);
        const qint64 got = f.read(bytes.data(), bytes.size());
        if (got < 0) {
            *error = QStringLiteral("无法读取 %1").arg(url.toLocalFile());
            return {};
        }
        bytes.truncate(got);
        return common::extract::modelFromHtml(bytes, address);
    }
    common::HttpClient http;
    common::HttpRequest request;
    // An empty error on return means success; callers test the error string, not the model.
    request.url = url;
    // The whole fetch is bounded, not only each silence: a server that sends a byte now and
    // then must not hold the command for ever.
    request.totalTimeoutMs = timeoutMs;
    // Blocks with no event loop running, which is why the no-browser path needs only a
    // QCoreApplication.
    const common::HttpResult result = http.getBlocking(request);
    // With no transport error the status stands in, giving a message ending in "HTTP 404".
    if (!result.ok()) {
        *error = QStringLiteral("无法打开 %1：%2")
                     .arg(address, result.error.isEmpty() ? QStringLiteral("HTTP %1").arg(result.status) : result.error);
        return {};
    }
    // A charset the server names wins over what the page itself says.
    const QByteArray charset = common::HttpClient::charsetOf(result.contentType);
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid()) {
            const QString text = decoder.decode(result.body);
            return common::extract::modelFromHtml(text, address);
        }
    }
    return common::extract::modelFromHtml(result.body, address);
}

// The page parsed without a browser, then the main-text engine.
int extractWithoutBrowser(int argc, char *argv[], const QString &address, bool json, int timeoutMs)
{
    // Created here, not by extract, so that the no-browser path never starts a GUI application or
    // a headless setup.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tendril"));
    common::BrowserProfile::borrowLogins(QStringLiteral("tendril"), nullptr);
    QString error;
    const common::extract::PageModel model = parsedPage(address, timeoutMs, &error);
    if (!error.isEmpty()) {
        return fail(ExitFailed, error);
    }
    const common::extract::MainText main = common::extract::extractMainText(model);
    if (json) {
        common::cli::printOut(jsonOf(main, main.title.isEmpty() ? core::cleanTitle(model.title) : main.title, main.text));
        return ExitDone;
    }
    // Framed as the browser path frames it, so that both print the same.
    const QString text = main.text.isEmpty() ? QString() : QStringLiteral("\r\n") + main.text + QStringLiteral("\r\n");
    common::cli::printOut(unixLines(core::composeResult(core::cleanTitle(model.title), text, false)));
    return ExitDone;
}

// The checks run in order: parse, help, one positional argument, address, timeout, flag clash.
// Each failure returns before any application object exists.
int extract(int argc, char *argv[], const QStringList &args)
{
    QCommandLineParser p;
    p.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
    p.addOption(QCommandLineOption(QStringLiteral("classic")));
    p.addOption(QCommandLineOption(QStringLiteral("no-browser")));
    p.addOption(QCommandLineOption(QStringLiteral("json")));
    p.addOption(QCommandLineOption(QStringLiteral("scripts")));
    p.addOption(QCommandLineOption(QStringLiteral("timeout"), QString(), QStringLiteral("SEC")));
    if (!p.parse(args)) {
        return fail(ExitBadArguments, p.errorText());
    }
    if (p.isSet(QStringLiteral("help"))) {
        common::cli::printOut(extractHelp());
        return ExitDone;
    }
    if (p.positionalArguments().size() != 1) {
        return fail(ExitBadArguments, QStringLiteral("extract 需要一个网址或文件"));
    }
    const QString address = addressOf(p.positionalArguments().first());
    if (address.isEmpty()) {
        return fail(ExitBadArguments, QStringLiteral("找不到文件，也不是网址：%1").arg(p.positionalArguments().first()));
    }
    int timeoutMs = kExtractTimeoutMs;
    if (p.isSet(QStringLiteral("timeout"))) {
        bool ok = false;
        // Non-numbers and values of zero or less are refused; --timeout 5 gives 5000 ms.
        const int sec = p.value(QStringLiteral("timeout")).toInt(&ok);
        if (!ok || sec <= 0) {
            return fail(ExitBadArguments, QStringLiteral("--timeout 需要一个正整数（秒）"));
        }
        timeoutMs = sec * 1000;
    }
    const bool classic = p.isSet(QStringLiteral("classic"));
    const bool json = p.isSet(QStringLiteral("json"));
    // --no-browser is decided before prepareHeadless, so that path never touches the headless
    // browser.
    if (p.isSet(QStringLiteral("no-browser"))) {
        if (classic) {
            return fail(ExitBadArguments, QStringLiteral("--classic 的密度评分要用浏览器，不能与 --no-browser 同用"));
        }
        return extractWithoutBrowser(argc, argv, address, json, timeoutMs);
    }
    // Must run before the QGuiApplication is constructed, since it sets up the headless
    // environment that application starts in.
    common::cli::prepareHeadless();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("tendril"));
    return extractWithBrowser(address, classic, json, p.isSet(QStringLiteral("scripts")), timeoutMs);
}

// Every argument and folder check returns before the GUI application and the browser are created.
int walk(int argc, char *argv[], const QStringList &args)
{
    QCommandLineParser p;
    p.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
    p.addOption(QCommandLineOption(QStringLiteral("next"), QString(), QStringLiteral("NAME")));
    p.addOption(QCommandLineOption(QStringLiteral("out"), QString(), QStringLiteral("DIR")));
    p.addOption(QCommandLineOption(QStringLiteral("max"), QString(), QStringLiteral("N")));
    p.addOption(QCommandLineOption(QStringLiteral("timeout"), QString(), QStringLiteral("SEC")));
    if (!p.parse(args)) {
        return fail(ExitBadArguments, p.errorText());
    }
    if (p.isSet(QStringLiteral("help"))) {
        common::cli::printOut(walkHelp());
        return ExitDone;
    }
    if (p.positionalArguments().size() != 1) {
        return fail(ExitBadArguments, QStringLiteral("walk 需要一个起始网址"));
    }
    const QString address = addressOf(p.positionalArguments().first());
    if (address.isEmpty()) {
        return fail(ExitBadArguments, QStringLiteral("不是网址：%1").arg(p.positionalArguments().first()));
    }
    const QString out = p.value(QStringLiteral("out"));
    if (out.isEmpty()) {
        return fail(ExitBadArguments, QStringLiteral("walk 需要 --out 保存文件夹"));
    }
    // -1 means no page limit; the saved handler only tests the count when max is positive.
    int max = -1;
    if (p.isSet(QStringLiteral("max"))) {
        bool ok = false;
        max = p.value(QStringLiteral("max")).toInt(&ok);
        if (!ok || max <= 0) {
            return fail(ExitBadArguments, QStringLiteral("--max 需要一个正整数"));
        }
    }
    int pageTimeoutSec = kPageTimeoutSec;
    if (p.isSet(QStringLiteral("timeout"))) {
        bool ok = false;
        pageTimeoutSec = p.value(QStringLiteral("timeout")).toInt(&ok);
        if (!ok || pageTimeoutSec <= 0) {
            return fail(ExitBadArguments, QStringLiteral("--timeout 需要一个正整数（秒）"));
        }
    }
    // A folder that cannot hold the chapters fails the walk before its first page.
    if (!QDir().mkpath(out)) {
        return fail(ExitFailed, QStringLiteral("无法创建保存文件夹 %1").arg(out));
    }
    // The probe is opened and dropped within this statement, and QTemporaryFile removes its file
    // when it goes out of scope.
    if (QTemporaryFile probe(QDir(out).filePath(QStringLiteral(".tendril-XXXXXX"))); !probe.open()) {
        return fail(ExitFailed, QStringLiteral("保存文件夹不可写入：%1").arg(out));
    }

    common::cli::prepareHeadless();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("tendril"));

    Browser browser;
    common::cli::TerminalProgress progress(stderr);
    TerminalWindow window;
    // Silent mode runs the walk from page to page without the window's manual steps.
    window.m_options.silentMode = true;
    window.m_options.standardEngine = true;
    if (p.isSet(QStringLiteral("next"))) {
        window.m_options.nextName = p.value(QStringLiteral("next"));
    }
    // Absolute, with a trailing slash, so the saved paths do not depend on the working directory.
    window.m_options.saveFolder = QDir(out).absolutePath() + QLatin1Char('/');
    // A walk without a window goes on without asking.
    common::cli::TerminalPrompter prompter(progress, common::Prompter::Answer::Yes);
    common::HttpClient http;
    common::SystemClock clock;
    common::SystemRandom random;
    core::Workflow::Services services;
    services.view = browser.view.get();
    services.window = &window;
    services.prompter = &prompter;
    services.http = &http;
    services.clock = &clock;
    services.random = &random;
    services.programFolder = common::folders::programFolder();
    core::Workflow flow(services);
    // The same seconds bound the page load and, through qMin, the settle wait.
    flow.setPageTimeout(pageTimeoutSec * 1000);
    flow.setSettleLimit(qMin(kSettleLimitMs, pageTimeoutSec * 1000));

    bool stopRequested = false;
    bool ended = false;
    int saved = 0;
    // Only the first call counts: a saved page that ends the walk may be followed by walkEnded or
    // a stall, and those later calls do nothing. Any code other than done or failed reports as
    // interrupted.
    const auto end = [&](int code) {
        if (ended) {
            return;
        }
        ended = true;
        progress.finish();
        const QString how = code == ExitDone     ? QStringLiteral("结束")
                            : code == ExitFailed ? QStringLiteral("失败")
                                                 : QStringLiteral("已中断");
        progress.message(QStringLiteral("%1：保存了 %2 页").arg(how).arg(saved));
        QCoreApplication::exit(code);
    };
    // Every page is bounded: one that is neither saved nor ends the walk in time (a load that
    // never starts, a page that never settles) fails the walk instead of holding it for ever.
    QTimer stall;
    stall.setSingleShot(true);
    // By default 60000 + 10000 + 30000 = 100000 ms; it is restarted at every save, so it bounds
    // each page and not the whole walk.
    stall.setInterval(pageTimeoutSec * 1000 + kSettleLimitMs + kExtractionMarginMs);
    QObject::connect(&stall, &QTimer::timeout, &flow, [&] {
        progress.message(QStringLiteral("%1 秒内没有读完 %2").arg(stall.interval() / 1000).arg(browser.view->location()));
        end(ExitFailed);
    });
    QObject::connect(&flow, &core::Workflow::saved, &flow, [&](const QString &path) {
        ++saved;
        progress.step(path);
        stall.start();
        // A stop requested during a page takes effect here, right after that page is saved, with
        // the interrupted code.
        if (stopRequested) {
            end(common::cli::kInterruptedExitCode);
        } else if (max > 0 && saved >= max) {
            end(ExitDone);
        }
    });
    QObject::connect(&flow, &core::Workflow::walkEnded, &flow, [&] { end(ExitDone); });
    QObject::connect(&flow, &core::Workflow::pageFailed, &flow, [&](const QString &reason) {
        progress.message(QStringLiteral("无法读取网页：") + reason);
        end(ExitFailed);
    });
    // The prompter has said which file; the walk ends there.
    QObject::connect(&flow, &core::Workflow::saveFailed, &flow, [&] { end(ExitFailed); });
    common::cli::StopSignals stops;
    // The first signal only marks the stop for the next save; a second one ends the walk at once.
    QObject::connect(&stops, &common::cli::StopSignals::stopRequested, &flow, [&](int count) {
        if (count > 1) {
            end(common::cli::kInterruptedExitCode);
            return;
        }
        stopRequested = true;
        progress.message(QStringLiteral("收到停止信号：当前页保存后结束（再按一次 Ctrl-C 立即结束）"));
    });
    // Given -1 when no --max was set.
    progress.start(max);
    stall.start();
    flow.openAddress(address);
    return QCoreApplication::exec();
}

} // namespace

int tendrilMain(int argc, char *argv[])
{
    // Arguments are decoded in the local 8-bit encoding.
    QStringList args;
    for (int i = 0; i < argc; ++i) {
        args.append(QString::fromLocal8Bit(argv[i]));
    }
    QString proxyError;
    // No value means the proxy option was malformed; the error text says why, and the walk or
    // extract never starts.
    const std::optional<common::ProxySettings> proxy = common::takeProxyOption(args, &proxyError);
    if (!proxy) {
        return fail(ExitBadArguments, proxyError);
    }
    common::applyProxySettings(*proxy);
    // value(1) is an empty string when no command was given, which then falls through to the
    // unknown-command error.
    const QString command = args.value(1);
    // The program name is put back in front because QCommandLineParser::parse takes the first
    // argument as the program name.
    QStringList rest = args.mid(2);
    rest.prepend(args.value(0));
    if (command == QLatin1String("extract")) {
        return extract(argc, argv, rest);
    }
    if (command == QLatin1String("walk")) {
        return walk(argc, argv, rest);
    }
    if (command == QLatin1String("--help") || command == QLatin1String("-h") || command == QLatin1String("help")) {
        common::cli::printOut(generalHelp());
        return ExitDone;
    }
    // Any other first argument, including an option given before a command, ends here with the
    // bad-arguments code.
    return fail(ExitBadArguments, QStringLiteral("未知命令“%1”，可用命令：extract、walk（tendril --help 查看说明）").arg(command));
}

} // namespace tendril::cli
