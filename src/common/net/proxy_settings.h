#pragma once

#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QString>
#include <QStringList>

#include <optional>

// Which proxy the programs' connections go through. One setting serves the browser and every
// plain HTTP request of both programs: the window's dialog stores it, the command lines take
// --proxy URL and the environment.
namespace common {

struct ProxySettings {
    enum class Mode { None, System, Manual };
    enum class Kind { Http, Socks5 };

    Mode mode = Mode::None;
    Kind kind = Kind::Http;
    QString host;
    quint16 port = 8080;
    QString user;
    QString password;

    // "none", "direct" or "": none; "system": the environment's; otherwise a proxy address
    // "[http|socks5|socks5h]://[user[:password]@]host[:port]" (no scheme: HTTP; default
    // ports 8080 and 1080). nullopt with a one-line reason for anything else.
    static std::optional<ProxySettings> fromText(const QString &text, QString *error = nullptr);
    // The manual proxy as an address, the password left out unless asked for.
    QString address(bool withPassword = false) const;
    // The manual proxy as Qt takes it (NoProxy unless a manual proxy with a host).
    QNetworkProxy proxy() const;
    bool operator==(const ProxySettings &) const = default;
};

// The proxies the environment names for url (http_proxy, https_proxy, all_proxy and
// no_proxy, the lower-case name before the upper-case one): empty when it names none for it.
std::optional<QNetworkProxy> environmentProxyFor(const QUrl &url);
// Some proxy variable of the environment is set.
bool environmentNamesProxy();

// The stored setting: "proxy.ini" in the per-user data folder shared by the programs,
// readable by its owner alone (it may hold a password). Missing or unreadable: none.
QString proxySettingsFile();
ProxySettings loadProxySettings();
bool saveProxySettings(const ProxySettings &settings, QString *error = nullptr);

// Makes settings the program's: the browser (through Qt's application proxy) and every
// HttpClient from now on, including those made before.
void applyProxySettings(const ProxySettings &settings);
const ProxySettings &currentProxySettings();

// What the command lines use: --proxy's value when given, else the environment when it names
// a proxy, else the stored setting. Takes "--proxy URL" and "--proxy=URL" out of args.
// nullopt with a reason when --proxy is malformed.
std::optional<ProxySettings> takeProxyOption(QStringList &args, QString *error);
// The help line of --proxy.
QString proxyOptionHelp();

// The proxy of each connection of an HttpClient, by the current settings. Connections to this
// machine never go through a proxy.
class ProgramProxyFactory final : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override;
};

// A clear message for a failure of a request for url that lies with the proxy it went
// through, "" for any other. networkError is a QNetworkReply::NetworkError and detail Qt's
// words for it; browserError a Chromium net error code.
QString proxyFailureMessage(int networkError, const QUrl &url, const QString &detail);
QString browserProxyFailureMessage(int browserError);

} // namespace common
