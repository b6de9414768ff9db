#include "collector/shell/menus/internet_options.h"

#include "common/webengine/browser_profile.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkProxyFactory>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWebEngineProfile>

namespace quillmoss::shell {

namespace {
// Remembered for the run only, like every other option.
bool g_systemProxy = false;
} // namespace

InternetOptions::InternetOptions(QWebEngineProfile *profile, QWidget *parent) : QDialog(parent), m_profile(profile)
{
    setObjectName(QStringLiteral("Frminternet"));
    setWindowTitle(QStringLiteral("Internet选项"));

    auto *proxyBox = new QGroupBox(QStringLiteral("代理服务器"), this);
    m_none = new QRadioButton(QStringLiteral("不使用代理服务器(&N)"), proxyBox);
    m_none->setObjectName(QStringLiteral("Optproxy_0"));
    m_system = new QRadioButton(QStringLiteral("使用系统代理设置(&S)"), proxyBox);
    m_system->setObjectName(QStringLiteral("Optproxy_1"));
    m_manual = new QRadioButton(QStringLiteral("使用以下代理服务器(&M)："), proxyBox);
    m_manual->setObjectName(QStringLiteral("Optproxy_2"));
    auto *modes = new QButtonGroup(this);
    modes->addButton(m_none);
    modes->addButton(m_system);
    modes->addButton(m_manual);

    m_http = new QRadioButton(QStringLiteral("HTTP"), proxyBox);
    m_http->setObjectName(QStringLiteral("Optkind_0"));
    m_socks = new QRadioButton(QStringLiteral("SOCKS5"), proxyBox);
    m_socks->setObjectName(QStringLiteral("Optkind_1"));
    m_http->setChecked(true);
    m_host = new QLineEdit(proxyBox);
    m_host->setObjectName(QStringLiteral("Txthost"));
    m_host->setPlaceholderText(QStringLiteral("127.0.0.1"));
    m_port = new QSpinBox(proxyBox);
    m_port->setObjectName(QStringLiteral("Txtport"));
    m_port->setRange(1, 65535);
    m_port->setValue(8080);

    auto *kind = new QHBoxLayout;
    kind->addWidget(m_http);
    kind->addWidget(m_socks);
    kind->addStretch();
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("类型："), kind);
    form->addRow(QStringLiteral("地址："), m_host);
    form->addRow(QStringLiteral("端口："), m_port);
    auto *proxyLayout = new QVBoxLayout(proxyBox);
    proxyLayout->addWidget(m_none);
    proxyLayout->addWidget(m_system);
    proxyLayout->addWidget(m_manual);
    proxyLayout->addLayout(form);

    auto *dataBox = new QGroupBox(QStringLiteral("浏览数据"), this);
    auto *clearCache = new QPushButton(QStringLiteral("清除缓存(&C)"), dataBox);
    clearCache->setObjectName(QStringLiteral("Cmdcache"));
    auto *clearCookies = new QPushButton(QStringLiteral("清除Cookie(&K)"), dataBox);
    clearCookies->setObjectName(QStringLiteral("Cmdcookie"));
    auto *clearLogins = new QPushButton(QStringLiteral("清除登录信息"), dataBox);
    clearLogins->setObjectName(QStringLiteral("Cmdlogin"));
    auto *dataLayout = new QHBoxLayout(dataBox);
    dataLayout->addWidget(clearCache);
    dataLayout->addWidget(clearCookies);
    dataLayout->addWidget(clearLogins);
    dataLayout->addStretch();
    clearCache->setEnabled(m_profile);
    clearCookies->setEnabled(m_profile);
    clearLogins->setEnabled(m_profile);
    connect(clearCache, &QPushButton::clicked, this, [this] {
        if (m_profile) {
            m_profile->clearHttpCache();
        }
    });
    // The browser's cookies are the program's requests' too: both lose them at once, and the
    // program's copy with them, whichever of the two buttons asks.
    for (QPushButton *clear : {clearCookies, clearLogins}) {
        connect(clear, &QPushButton::clicked, this, [this] {
            if (m_profile) {
                common::BrowserProfile::clearLogins(m_profile);
            }
        });
    }

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        apply();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(proxyBox);
    layout->addWidget(dataBox);
    layout->addWidget(buttons);

    connect(modes, &QButtonGroup::buttonToggled, this, &InternetOptions::updateEnabled);
    fillFromCurrent();
    updateEnabled();
}

InternetOptions::ProxyMode InternetOptions::currentMode()
{
    if (g_systemProxy) {
        return ProxyMode::System;
    }
    const QNetworkProxy proxy = QNetworkProxy::applicationProxy();
    return (proxy.type() == QNetworkProxy::HttpProxy || proxy.type() == QNetworkProxy::Socks5Proxy) ? ProxyMode::Manual
                                                                                                     : ProxyMode::None;
}

void InternetOptions::fillFromCurrent()
{
    setProxyMode(currentMode());
    const QNetworkProxy proxy = QNetworkProxy::applicationProxy();
    if (proxy.type() == QNetworkProxy::HttpProxy || proxy.type() == QNetworkProxy::Socks5Proxy) {
        m_host->setText(proxy.hostName());
        m_port->setValue(proxy.port());
        (proxy.type() == QNetworkProxy::Socks5Proxy ? m_socks : m_http)->setChecked(true);
    }
}

InternetOptions::ProxyMode InternetOptions::proxyMode() const
{
    return m_system->isChecked() ? ProxyMode::System : m_manual->isChecked() ? ProxyMode::Manual : ProxyMode::None;
}

void InternetOptions::setProxyMode(ProxyMode mode)
{
    (mode == ProxyMode::System ? m_system : mode == ProxyMode::Manual ? m_manual : m_none)->setChecked(true);
}

QNetworkProxy InternetOptions::manualProxy() const
{
    return QNetworkProxy(m_socks->isChecked() ? QNetworkProxy::Socks5Proxy : QNetworkProxy::HttpProxy,
                         m_host->text().trimmed(), quint16(m_port->value()));
}

void InternetOptions::updateEnabled()
{
    const bool manual = m_manual->isChecked();
    m_http->setEnabled(manual);
    m_socks->setEnabled(manual);
    m_host->setEnabled(manual);
    m_port->setEnabled(manual);
}

void InternetOptions::apply()
{
    switch (proxyMode()) {
    case ProxyMode::System:
        g_systemProxy = true;
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        break;
    case ProxyMode::Manual:
        g_systemProxy = false;
        QNetworkProxyFactory::setUseSystemConfiguration(false);
        // A manual proxy without a host would cut every connection; treat it as none.
        QNetworkProxy::setApplicationProxy(m_host->text().trimmed().isEmpty() ? QNetworkProxy(QNetworkProxy::NoProxy)
                                                                              : manualProxy());
        break;
    case ProxyMode::None:
        g_systemProxy = false;
        QNetworkProxyFactory::setUseSystemConfiguration(false);
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        break;
    }
}

} // namespace quillmoss::shell
