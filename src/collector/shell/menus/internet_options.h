#pragma once

#include <QDialog>
#include <QNetworkProxy>

class QLineEdit;
class QRadioButton;
class QSpinBox;
class QWebEngineProfile;

namespace quillmoss::shell {

// What our browser lets the user set, standing in for the system's Internet options: the
// proxy (none, the desktop's, or a given HTTP or SOCKS5 server) and clearing the cache and
// cookies. The proxy applies to the browser and to every HTTP fetch of the program.
class InternetOptions final : public QDialog {
    Q_OBJECT
public:
    enum class ProxyMode { None, System, Manual };

    InternetOptions(QWebEngineProfile *profile, QWidget *parent = nullptr);

    ProxyMode proxyMode() const;
    void setProxyMode(ProxyMode mode);
    // The proxy the dialog's fields describe (Manual mode).
    QNetworkProxy manualProxy() const;
    // Applies the choice to the whole program.
    void apply();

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
};

} // namespace quillmoss::shell
