/*
 * A dialog that edits the program's proxy setting and clears the browser profile's stored data.
 * The constructor builds the widgets, fills them through fillFromCurrent from
 * common::currentProxySettings(), and enables the server fields only in manual mode. Toggling a
 * mode button runs updateEnabled again. OK turns the fields into a ProxySettings with settings(),
 * applies it at once and saves it, shows a warning if saving failed, and closes either way. The
 * cache and cookie buttons act on the profile immediately, whether the dialog later ends with OK
 * or Cancel.
 */
#include "collector/shell/menus/internet_options.h"

#include "common/net/proxy_settings.h"
#include "common/webengine/browser_profile.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWebEngineProfile>

namespace quillmoss::shell {

// m_profile may be null; the three data buttons are then disabled, and their handlers check it
// again.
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
    // The group is exclusive by default, so checking one mode unchecks the other two. Its
    // buttonToggled signal drives updateEnabled.
    auto *modes = new QButtonGroup(this);
    modes->addButton(m_none);
    modes->addButton(m_system);
    modes->addButton(m_manual);

    // These two buttons are in no group; as auto-exclusive radio buttons under the same proxyBox
    // parent, checking one unchecks the other.
    m_http = new QRadioButton(QStringLiteral("HTTP"), proxyBox);
    m_http->setObjectName(QStringLiteral("Optkind_0"));
    m_socks = new QRadioButton(QStringLiteral("SOCKS5"), proxyBox);
    m_socks->setObjectName(QStringLiteral("Optkind_1"));
    // HTTP is only the starting choice; fillFromCurrent checks the stored kind.
    m_http->setChecked(true);
    m_host = new QLineEdit(proxyBox);
    m_host->setObjectName(QStringLiteral("Txthost"));
    m_host->setPlaceholderText(QStringLiteral("127.0.0.1"));
    m_port = new QSpinBox(proxyBox);
    m_port->setObjectName(QStringLiteral("Txtport"));
    // The range 1 to 65535 fits quint16, so the cast in settings() never truncates. A stored port
    // outside it is clamped by the spin box, so 0 shows as 1.
    m_port->setRange(1, 65535);
    m_port->setValue(8080);
    m_user = new QLineEdit(proxyBox);
    m_user->setObjectName(QStringLiteral("Txtuser"));
    m_user->setPlaceholderText(QStringLiteral("不需要时留空"));
    m_password = new QLineEdit(proxyBox);
    m_password->setObjectName(QStringLiteral("Txtpassword"));
    m_password->setEchoMode(QLineEdit::Password);

    auto *kind = new QHBoxLayout;
    kind->addWidget(m_http);
    kind->addWidget(m_socks);
    kind->addStretch();
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("类型："), kind);
    form->addRow(QStringLiteral("地址："), m_host);
    form->addRow(QStringLiteral("端口："), m_port);
    form->addRow(QStringLiteral("用户名："), m_user);
    form->addRow(QStringLiteral("密码："), m_password);
    auto *env = new QLabel(QStringLiteral("系统代理设置即环境变量 http_proxy、https_proxy、all_proxy 和 no_proxy。"
                                          "设置保存在本用户的数据文件夹中，采集器、正文提取器和命令行共用。"),
                           proxyBox);
    env->setWordWrap(true);
    auto *proxyLayout = new QVBoxLayout(proxyBox);
    proxyLayout->addWidget(m_none);
    proxyLayout->addWidget(m_system);
    proxyLayout->addWidget(m_manual);
    proxyLayout->addLayout(form);
    proxyLayout->addWidget(env);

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
    // The pointer converts to bool, which disables the buttons when there is no profile.
    clearCache->setEnabled(m_profile);
    clearCookies->setEnabled(m_profile);
    clearLogins->setEnabled(m_profile);
    connect(clearCache, &QPushButton::clicked, this, [this] {
        if (m_profile) {
            // This clears the cache at once rather than waiting for OK.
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
    // A failed save only brings a warning; the dialog is still accepted because apply has already
    // put the setting in effect.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        QString error;
        if (!apply(&error)) {
            QMessageBox::warning(this, QStringLiteral("提示"), error);
        }
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(proxyBox);
    layout->addWidget(dataBox);
    layout->addWidget(buttons);

    // updateEnabled is also called explicitly after filling, so the field states match the loaded
    // mode.
    connect(modes, &QButtonGroup::buttonToggled, this, &InternetOptions::updateEnabled);
    fillFromCurrent();
    updateEnabled();
}

InternetOptions::ProxyMode InternetOptions::currentMode()
{
    // A mode that no case matches falls through to None.
    switch (common::currentProxySettings().mode) {
    case common::ProxySettings::Mode::System:
        return ProxyMode::System;
    case common::ProxySettings::Mode::Manual:
        return ProxyMode::Manual;
    case common::ProxySettings::Mode::None:
        break;
    }
    return ProxyMode::None;
}

void InternetOptions::fillFromCurrent()
{
    const common::ProxySettings &current = common::currentProxySettings();
    setProxyMode(currentMode());
    (current.kind == common::ProxySettings::Kind::Socks5 ? m_socks : m_http)->setChecked(true);
    m_host->setText(current.host);
    m_port->setValue(current.port);
    m_user->setText(current.user);
    m_password->setText(current.password);
}

InternetOptions::ProxyMode InternetOptions::proxyMode() const
{
    // When neither System nor Manual is checked the answer is None, including when no mode button
    // is checked.
    return m_system->isChecked() ? ProxyMode::System : m_manual->isChecked() ? ProxyMode::Manual : ProxyMode::None;
}

void InternetOptions::setProxyMode(ProxyMode mode)
{
    (mode == ProxyMode::System ? m_system : mode == ProxyMode::Manual ? m_manual : m_none)->setChecked(true);
}

common::ProxySettings InternetOptions::settings() const
{
    common::ProxySettings s;
    s.mode = proxyMode() == ProxyMode::System   ? common::ProxySettings::Mode::System
             : proxyMode() == ProxyMode::Manual ? common::ProxySettings::Mode::Manual
                                                : common::ProxySettings::Mode::None;
    s.kind = m_socks->isChecked() ? common::ProxySettings::Kind::Socks5 : common::ProxySettings::Kind::Http;
    // Only the host is trimmed, so "  " counts as empty; the user name and password are kept
    // exactly as typed.
    s.host = m_host->text().trimmed();
    s.port = quint16(m_port->value());
    s.user = m_user->text();
    s.password = m_password->text();
    // A manual proxy without a host would cut every connection; it means none.
    if (s.mode == common::ProxySettings::Mode::Manual && s.host.isEmpty()) {
        s.mode = common::ProxySettings::Mode::None;
    }
    return s;
}

void InternetOptions::updateEnabled()
{
    // The fields are only locked, not cleared: in other modes their values are still copied into
    // settings().
    const bool manual = m_manual->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{m_http, m_socks, m_host, m_port, m_user, m_password}) {
        w->setEnabled(manual);
    }
}

bool InternetOptions::apply(QString *error)
{
    const common::ProxySettings s = settings();
    // The setting is applied before it is saved, so a failed save still leaves the proxy in effect
    // for this run; saveProxySettings fills error.
    common::applyProxySettings(s);
    return common::saveProxySettings(s, error);
}

} // namespace quillmoss::shell
