// The proxy part of the Internet options: what the fields say becomes the program's proxy,
// is kept for the next start (the password in a file only its owner reads) and fills the
// dialog again.
#include "collector/shell/menus/internet_options.h"
#include "common/net/proxy_settings.h"
#include "user_folders.h"

#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

using quillmoss::shell::InternetOptions;

class TstInternetOptions : public QObject {
    Q_OBJECT
public:
    static void initMain() { useTemporaryUserFolders(); }

private Q_SLOTS:
    void cleanup()
    {
        common::applyProxySettings({});
        QFile::remove(common::proxySettingsFile());
    }

    void manualProxyIsAppliedAndKept()
    {
        {
            InternetOptions dialog(nullptr);
            QCOMPARE(dialog.proxyMode(), InternetOptions::ProxyMode::None);
            dialog.findChild<QRadioButton *>("Optproxy_2")->setChecked(true);
            dialog.findChild<QRadioButton *>("Optkind_1")->setChecked(true);
            dialog.findChild<QLineEdit *>("Txthost")->setText(" proxy.lan ");
            dialog.findChild<QSpinBox *>("Txtport")->setValue(1081);
            dialog.findChild<QLineEdit *>("Txtuser")->setText("reader");
            auto *password = dialog.findChild<QLineEdit *>("Txtpassword");
            QCOMPARE(password->echoMode(), QLineEdit::Password);
            password->setText("s3cret");
            QVERIFY(dialog.apply());
        }
        const common::ProxySettings &now = common::currentProxySettings();
        QCOMPARE(now.address(true), QString("socks5://reader:s3cret@proxy.lan:1081"));
        QCOMPARE(QNetworkProxy::applicationProxy().type(), QNetworkProxy::Socks5Proxy);
        QCOMPARE(QNetworkProxy::applicationProxy().password(), QString("s3cret"));
        QCOMPARE(common::loadProxySettings(), now);
        QCOMPARE(QFile::permissions(common::proxySettingsFile()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());

        // The next start reads it back into the dialog.
        common::applyProxySettings({});
        common::applyProxySettings(common::loadProxySettings());
        InternetOptions again(nullptr);
        QCOMPARE(again.proxyMode(), InternetOptions::ProxyMode::Manual);
        QCOMPARE(again.findChild<QLineEdit *>("Txtpassword")->text(), QString("s3cret"));
        QVERIFY(again.findChild<QLineEdit *>("Txtuser")->isEnabled());

        // A manual proxy without a host is none.
        again.findChild<QLineEdit *>("Txthost")->clear();
        QVERIFY(again.apply());
        QCOMPARE(common::currentProxySettings().mode, common::ProxySettings::Mode::None);
        QCOMPARE(QNetworkProxy::applicationProxy().type(), QNetworkProxy::NoProxy);
    }

    void systemProxyFollowsTheEnvironment()
    {
        InternetOptions dialog(nullptr);
        dialog.setProxyMode(InternetOptions::ProxyMode::System);
        QVERIFY(!dialog.findChild<QLineEdit *>("Txthost")->isEnabled());
        QVERIFY(dialog.apply());
        QCOMPARE(common::currentProxySettings().mode, common::ProxySettings::Mode::System);
        QVERIFY(QNetworkProxyFactory::usesSystemConfiguration());
        QCOMPARE(common::loadProxySettings().mode, common::ProxySettings::Mode::System);
    }
};

QTEST_MAIN(TstInternetOptions)
#include "tst_internet_options.moc"
