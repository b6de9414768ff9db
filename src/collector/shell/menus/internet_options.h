#pragma once

#include "common/net/proxy_settings.h"

#include <QDialog>

class QLineEdit;
class QRadioButton;
class QSpinBox;
class QWebEngineProfile;

namespace quillmoss::shell {

// What our browser lets the user set, standing in for the system's Internet options: the
// proxy (none, the environment's, or a given HTTP or SOCKS5 server with an optional login)
// and clearing the cache and cookies. The proxy applies to the browser and to every HTTP
// fetch of both programs, and is kept for the next start.
class InternetOptions final : public QDialog {
    Q_OBJECT
public:
    enum class ProxyMode { None, System, Manual };

    InternetOptions(QWebEngineProfile *profile, QWidget *parent = nullptr);

    ProxyMode proxyMode() const;
    void setProxyMode(ProxyMode mode);
    // The proxy setting the dialog's fields describe.
    common::ProxySettings settings() const;
    // Applies the choice to the whole program and stores it; false with why when it could
    // not be stored (it applies all the same).
    bool apply(QString *error = nullptr);

    static ProxyMode currentMode();

private:
    void fillFromCurrent();
    void updateEnabled();

    QWebEngineProfile *m_profile;
    QRadioButton *m_none;
    QRadioButton *m_system;
    QRadioButton *m_manual;
    QRadioButton *m_http;
    QRadioButton *m_socks;
    QLineEdit *m_host;
    QSpinBox *m_port;
    QLineEdit *m_user;
    QLineEdit *m_password;
};

} // namespace quillmoss::shell
