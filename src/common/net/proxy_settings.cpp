/*
 * Reads, stores and applies the program's proxy choice. ProxySettings come from text (the --proxy
 * option or an environment variable) or from a percent-encoded key=value file in the user's data
 * folder, and saveProxySettings writes that file. applyProxySettings makes one choice current: it
 * sets Qt's application proxy for the browser and stores g_current, which ProgramProxyFactory
 * reads on every query made by HttpClients. System mode reads the proxy environment variables with
 * no_proxy exemptions, and local hosts always go direct. The failure-message helpers turn network
 * errors into proxy-specific text when a proxy applies.
 */
#include "common/net/proxy_settings.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include <cstdlib>

namespace common {

namespace {

// Holds what applyProxySettings last set. ProgramProxyFactory and proxyFailureMessage read it.
ProxySettings g_current;

// These names match what loadProxySettings reads back. None gives "none".
QString modeName(ProxySettings::Mode mode)
{
    switch (mode) {
    case ProxySettings::Mode::System:
        return QStringLiteral("system");
    case ProxySettings::Mode::Manual:
        return QStringLiteral("manual");
    case ProxySettings::Mode::None:
        break;
    }
    return QStringLiteral("none");
}

bool isThisMachine(const QString &host)
{
    const QString h = host.toLower();
    if (h == u"localhost" || h.endsWith(u".localhost")) {
        return true;
    }
    const QHostAddress address(h);
    return !address.isNull() && address.isLoopback();
}

// A variable that is set but blank after trimming is skipped in favour of the next name.
QByteArray firstSet(std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        const QByteArray value = qgetenv(name).trimmed();
        if (!value.isEmpty()) {
            return value;
        }
    }
    return {};
}

// no_proxy: names separated by commas or spaces; "*" for every host; a name stands for itself
// and every host below it (".example.com" and "example.com" alike); an optional ":port" on it
// is ignored.
bool exemptByNoProxy(const QString &host)
{
    const QString h = host.toLower();
    const QByteArray list = firstSet({"no_proxy", "NO_PROXY"});
    const QStringList names = QString::fromLocal8Bit(list).split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts);
    for (QString name : names) {
        name = name.toLower();
        if (name == u"*") {
            return true;
        }
        if (!name.startsWith(u'[')) {
            // Only an entry with exactly one colon loses its port, so a bare IPv6 address such as
            // ::1 is kept whole.
            if (const qsizetype colon = name.lastIndexOf(u':'); colon > 0 && name.count(u':') == 1) {
                name.truncate(colon);
            }
        }
        while (name.startsWith(u'.')) {
            name.remove(0, 1);
        }
        if (!name.isEmpty() && (h == name || h.endsWith(u'.' + name))) {
            return true;
        }
    }
    return false;
}

} // namespace

// Empty text, "none" and "direct" all give the default-constructed settings. "system" sets only
// the mode.
std::optional<ProxySettings> ProxySettings::fromText(const QString &text, QString *error)
{
    const auto fail = [error](const QString &why) -> std::optional<ProxySettings> {
        if (error) {
            *error = why;
        }
        return std::nullopt;
    };
    const QString t = text.trimmed();
    ProxySettings s;
    if (t.isEmpty() || t.compare(u"none", Qt::CaseInsensitive) == 0 || t.compare(u"direct", Qt::CaseInsensitive) == 0) {
        return s;
    }
    if (t.compare(u"system", Qt::CaseInsensitive) == 0) {
        s.mode = Mode::System;
        return s;
    }
    const QUrl url(t.contains(QStringLiteral("://")) ? t : QStringLiteral("http://") + t, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()) {
        return fail(QStringLiteral("代理服务器地址无效：%1").arg(t));
    }
    if (scheme == u"http") {
        s.kind = Kind::Http;
    } else if (scheme == u"socks5" || scheme == u"socks5h" || scheme == u"socks") {
        s.kind = Kind::Socks5;
    } else {
        return fail(QStringLiteral("不支持的代理服务器类型“%1”，可用 http 或 socks5").arg(url.scheme()));
    }
    if (!url.path().isEmpty() && url.path() != u"/") {
        return fail(QStringLiteral("代理服务器地址不应带路径：%1").arg(t));
    }
    s.mode = Mode::Manual;
    s.host = url.host();
    // Without a written port, SOCKS5 takes 1080 and HTTP takes 8080. url.port() gives -1 when no
    // port is written, so the check below catches only an explicit port 0.
    s.port = quint16(url.port(s.kind == Kind::Socks5 ? 1080 : 8080));
    if (url.port() == 0) {
        return fail(QStringLiteral("代理服务器端口无效：%1").arg(t));
    }
    // Credentials are fully decoded, so "p%40x" in the text becomes the password "p@x".
    s.user = url.userName(QUrl::FullyDecoded);
    s.password = url.password(QUrl::FullyDecoded);
    return s;
}

QString ProxySettings::address(bool withPassword) const
{
    // Non-manual modes show only their name. The password appears only on request, so text shown
    // to the user can leave it out.
    if (mode != Mode::Manual) {
        return modeName(mode);
    }
    QUrl url;
    url.setScheme(kind == Kind::Socks5 ? QStringLiteral("socks5") : QStringLiteral("http"));
    url.setHost(host);
    url.setPort(port);
    if (!user.isEmpty()) {
        url.setUserName(user);
        if (withPassword && !password.isEmpty()) {
            url.setPassword(password);
        }
    }
    return url.toString();
}

QNetworkProxy ProxySettings::proxy() const
{
    // Manual settings with an empty host still mean a direct connection.
    if (mode != Mode::Manual || host.isEmpty()) {
        return QNetworkProxy(QNetworkProxy::NoProxy);
    }
    return QNetworkProxy(kind == Kind::Socks5 ? QNetworkProxy::Socks5Proxy : QNetworkProxy::HttpProxy, host, port, user,
                         password);
}

std::optional<QNetworkProxy> environmentProxyFor(const QUrl &url)
{
    // An exempt host yields nullopt, which queryProxy turns into a direct connection.
    if (exemptByNoProxy(url.host())) {
        return std::nullopt;
    }
    // Upper-case HTTP_PROXY is left alone: a web server's scripts get it from a request header.
    const QByteArray value = url.scheme().compare(u"https", Qt::CaseInsensitive) == 0
                                 ? firstSet({"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
                                 : firstSet({"http_proxy", "all_proxy", "ALL_PROXY"});
    if (value.isEmpty()) {
        return std::nullopt;
    }
    // Variable values go through fromText, so a value such as "none" or "system", or an invalid
    // address, gives nullopt.
    const std::optional<ProxySettings> s = ProxySettings::fromText(QString::fromLocal8Bit(value));
    if (!s || s->mode != ProxySettings::Mode::Manual) {
        return std::nullopt;
    }
    return s->proxy();
}

bool environmentNamesProxy()
{
    // This checks the same names as environmentProxyFor, including all the upper-case forms but
    // not HTTP_PROXY, and ignores no_proxy.
    return !firstSet({"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}).isEmpty();
}

QString proxySettingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/quillmoss/proxy.ini");
}

ProxySettings loadProxySettings()
{
    ProxySettings s;
    // A missing or unreadable file gives the default settings.
    QFile file(proxySettingsFile());
    if (!file.open(QIODevice::ReadOnly)) {
        return s;
    }
    QHash<QByteArray, QString> values;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        // Lines without '=', or starting with it, are skipped. A repeated key keeps its last
        // value, because QHash::insert replaces it.
        if (eq > 0) {
            values.insert(line.left(eq).trimmed(), QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(eq + 1).trimmed())));
        }
    }
    const QString mode = values.value("mode");
    s.mode = mode == u"system" ? ProxySettings::Mode::System
             : mode == u"manual" ? ProxySettings::Mode::Manual
                                 : ProxySettings::Mode::None;
    s.kind = values.value("kind") == u"socks5" ? ProxySettings::Kind::Socks5 : ProxySettings::Kind::Http;
    s.host = values.value("host").trimmed();
    const int port = values.value("port").toInt();
    // A port missing from the file, or outside 1 to 65535, falls back to 8080.
    s.port = quint16(port > 0 && port < 65536 ? port : 8080);
    s.user = values.value("user");
    s.password = values.value("password");
    // Manual mode without a host is treated as None, in agreement with proxy().
    if (s.mode == ProxySettings::Mode::Manual && s.host.isEmpty()) {
        s.mode = ProxySettings::Mode::None;
    }
    return s;
}

bool saveProxySettings(const ProxySettings &settings, QString *error)
{
    const QString path = proxySettingsFile();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray text;
    const auto line = [&text](const char *key, const QString &value) {
        text += key;
        text += '=';
        // Percent-encoding keeps a newline or '=' inside a value from breaking the
        // one-key-per-line format that loadProxySettings parses.
        text += value.toUtf8().toPercentEncoding();
        text += '\n';
    };
    line("mode", modeName(settings.mode));
    line("kind", settings.kind == ProxySettings::Kind::Socks5 ? QStringLiteral("socks5") : QStringLiteral("http"));
    line("host", settings.host);
    line("port", QString::number(settings.port));
    line("user", settings.user);
    line("password", settings.password);
    // Written whole beside the old one and then put in its place, readable by its owner alone
    // from the start: a failure leaves the old file, and the password is never open to others.
    QSaveFile file(path);
    const auto failed = [&file, error] {
        if (error) {
            *error = QStringLiteral("无法保存代理服务器设置：%1").arg(file.errorString());
        }
        return false;
    };
    if (!file.open(QIODevice::WriteOnly)) {
        return failed();
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(text) != text.size() || !file.commit()) {
        return failed();
    }
    return true;
}

void applyProxySettings(const ProxySettings &settings)
{
    // g_current is set first, so ProgramProxyFactory sees the new choice on its next query.
    g_current = settings;
    // The browser follows Qt's application proxy, or reads the environment itself when told
    // to use the system's configuration; HttpClients ask ProgramProxyFactory.
    switch (settings.mode) {
    case ProxySettings::Mode::System:
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        break;
    case ProxySettings::Mode::Manual:
    case ProxySettings::Mode::None:
        QNetworkProxyFactory::setUseSystemConfiguration(false);
        // For None, proxy() gives NoProxy, which replaces any application proxy set earlier.
        QNetworkProxy::setApplicationProxy(settings.proxy());
        break;
    }
}

const ProxySettings &currentProxySettings() { return g_current; }

std::optional<ProxySettings> takeProxyOption(QStringList &args, QString *error)
{
    std::optional<QString> given;
    // The loop starts at 1, so the program name in args[0] is never taken. After a removal, i
    // stays put, because the next argument has moved into place.
    for (qsizetype i = 1; i < args.size();) {
        const QString &a = args.at(i);
        if (a == u"--proxy") {
            if (i + 1 >= args.size()) {
                if (error) {
                    *error = QStringLiteral("--proxy 需要一个代理服务器地址（如 http://127.0.0.1:8080、socks5://主机:1080、none）");
                }
                return std::nullopt;
            }
            // If the option appears more than once, the last one wins. Consumed entries are
            // removed so that later argument parsing does not see them.
            given = args.at(i + 1);
            args.remove(i, 2);
        } else if (a.startsWith(u"--proxy=")) {
            given = a.mid(8);
            args.remove(i);
        } else {
            ++i;
        }
    }
    // Precedence: the option, then any proxy environment variable (as System mode), then the saved
    // file. "--proxy=" with nothing after it gives no proxy.
    if (given) {
        return ProxySettings::fromText(*given, error);
    }
    if (environmentNamesProxy()) {
        ProxySettings s;
        s.mode = ProxySettings::Mode::System;
        return s;
    }
    return loadProxySettings();
}

QString proxyOptionHelp()
{
    return QStringLiteral("  --proxy URL       代理服务器：http://[用户:密码@]主机:端口、socks5://…、system（环境变量）或 none\n"
                          "                    （默认：环境变量 http_proxy 等，没有时用窗口中设定的代理服务器）\n");
}

QList<QNetworkProxy> ProgramProxyFactory::queryProxy(const QNetworkProxyQuery &query)
{
    // A query without a URL, such as a plain socket connection, is given an http URL from the peer
    // name, so only http_proxy and all_proxy can apply to it.
    const QUrl url = query.url().isValid() ? query.url() : QUrl(QStringLiteral("http://") + query.peerHostName());
    if (isThisMachine(url.host())) {
        return {QNetworkProxy(QNetworkProxy::NoProxy)};
    }
    switch (g_current.mode) {
    case ProxySettings::Mode::Manual:
        return {g_current.proxy()};
    case ProxySettings::Mode::System:
        return {environmentProxyFor(url).value_or(QNetworkProxy(QNetworkProxy::NoProxy))};
    case ProxySettings::Mode::None:
        break;
    }
    return {QNetworkProxy(QNetworkProxy::NoProxy)};
}

// A fresh factory answers from g_current which proxy this URL would use. A direct connection gives
// "", so the caller keeps Qt's own text.
QString proxyFailureMessage(int networkError, const QUrl &url, const QString &detail)
{
    ProgramProxyFactory factory;
    const QNetworkProxy proxy = factory.queryProxy(QNetworkProxyQuery(url)).value(0);
    if (proxy.type() != QNetworkProxy::HttpProxy && proxy.type() != QNetworkProxy::Socks5Proxy) {
        return {};
    }
    const QString at = QStringLiteral("%1:%2").arg(proxy.hostName()).arg(proxy.port());
    // Through a proxy the program's own connection goes to the proxy alone: a refused, lost
    // or unnamed connection is the proxy's (an HTTP proxy reports a site it cannot reach with
    // an error status instead).
    switch (networkError) {
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("代理服务器 %1 拒绝连接").arg(at);
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("代理服务器 %1 中断了连接").arg(at);
    case QNetworkReply::ProxyNotFoundError:
        return QStringLiteral("找不到代理服务器 %1").arg(at);
    case QNetworkReply::HostNotFoundError:
        // For an HTTP proxy, an unknown host means the proxy's own name failed to resolve. For
        // SOCKS5, it is read as the proxy failing to find the site.
        return proxy.type() == QNetworkProxy::HttpProxy ? QStringLiteral("找不到代理服务器 %1").arg(at)
                                                        : QStringLiteral("代理服务器 %1 找不到网站").arg(at);
    case QNetworkReply::ProxyTimeoutError:
        return QStringLiteral("代理服务器 %1 连接超时").arg(at);
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return QStringLiteral("代理服务器 %1 要求登录，用户名或密码不对").arg(at);
    case QNetworkReply::UnknownProxyError:
    case QNetworkReply::UnknownNetworkError: // a refused SOCKS connection among others
        return QStringLiteral("经代理服务器 %1 连接失败：%2").arg(at, detail);
    default:
        return {};
    }
}

QString browserProxyFailureMessage(int browserError)
{
    // Taking the absolute value maps a code of either sign to the same message. Codes not listed
    // give "".
    switch (std::abs(browserError)) {
    case 130: // PROXY_CONNECTION_FAILED
    case 131: // MANDATORY_PROXY_CONFIGURATION_FAILED
        return QStringLiteral("代理服务器连接失败");
    case 111: // TUNNEL_CONNECTION_FAILED
    case 120: // SOCKS_CONNECTION_FAILED
    case 121: // SOCKS_CONNECTION_HOST_UNREACHABLE
        return QStringLiteral("代理服务器未能连接网站");
    case 115: // PROXY_AUTH_UNSUPPORTED
    case 127: // PROXY_AUTH_REQUESTED
        return QStringLiteral("代理服务器要求登录，用户名或密码不对");
    default:
        return {};
    }
}

} // namespace common
