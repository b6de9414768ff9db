/*
 * Manages two tray icons. One is the restore icon shown while the window is hidden, with its menu
 * and a start-up balloon. The other is a notice icon, used to show a message only when the restore
 * icon is absent. A left or double click on the restore icon brings the window back, removes the
 * icon and emits restored. The notice icon is created once, reused for later messages, and hidden
 * 30 seconds after each one.
 */
#include "collector/shell/window/tray.h"

#include "collector/shell/version.h"

#include <QApplication>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

namespace quillmoss::shell {

Tray::Tray(QObject *parent) : QObject(parent) {}

Tray::~Tray() { removeTrayIcon(); }

bool Tray::available() { return QSystemTrayIcon::isSystemTrayAvailable(); }

// Trimmed and cut to 255 characters for the balloon.
QString Tray::balloonText() { return versionCaption().trimmed().left(255); }

void Tray::addTrayIcon(QWidget *window, QMenu *menu)
{
    // Removing first makes a second call replace the icon rather than add another.
    removeTrayIcon();
    m_window = window;
    m_menu = menu;
    m_icon = new QSystemTrayIcon(this);
    m_icon->setObjectName(QStringLiteral("modtray"));
    QIcon icon = window ? window->windowIcon() : QIcon();
    if (icon.isNull()) {
        icon = QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
    }
    m_icon->setIcon(icon);
    // The tooltip is the window title cut to 127 characters.
    m_icon->setToolTip((window ? window->windowTitle() : QString()).left(127));
    // The menu pops up on the right click by the notification area's own handling.
    m_icon->setContextMenu(menu);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only Trigger and DoubleClick restore; the context-menu click is left to the menu.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
            leftClick();
        }
    });
    m_icon->show();
    m_icon->showMessage(balloonTitle(), balloonText(), QSystemTrayIcon::Information);
}

void Tray::removeTrayIcon()
{
    if (!m_icon) {
        return;
    }
    // The menu is detached first, as it belongs to the caller rather than to the icon.
    m_icon->setContextMenu(nullptr);
    m_icon->hide();
    m_icon->deleteLater();
    m_icon = nullptr;
}

bool Tray::showNotice(QWidget *window, const QString &title, const QString &text)
{
    // With the restore icon up, the message goes through it and no notice icon is made.
    if (m_icon) {
        m_icon->showMessage(title, text, QSystemTrayIcon::Information);
        return true;
    }
    // False tells the caller that nothing was shown.
    if (!available()) {
        return false;
    }
    if (!m_noticeIcon) {
        m_noticeIcon = new QSystemTrayIcon(this);
        m_noticeIcon->setObjectName(QStringLiteral("modnotice"));
        QIcon icon = window ? window->windowIcon() : QIcon();
        m_noticeIcon->setIcon(icon.isNull() ? QApplication::style()->standardIcon(QStyle::SP_ComputerIcon) : icon);
        // A click on the message or the icon brings the window.
        const auto bring = [this, window] {
            if (window) {
                window->showNormal();
                window->raise();
                window->activateWindow();
            }
        };
        connect(m_noticeIcon, &QSystemTrayIcon::messageClicked, this, bring);
        connect(m_noticeIcon, &QSystemTrayIcon::activated, this, bring);
    }
    m_noticeIcon->show();
    m_noticeIcon->showMessage(title, text, QSystemTrayIcon::Information);
    // The icon leaves with its message.
    QPointer<QSystemTrayIcon> icon = m_noticeIcon;
    // Each message starts its own 30-second timer; the QPointer makes the timer do nothing if the
    // icon has been deleted.
    QTimer::singleShot(30000, this, [icon] {
        if (icon) {
            icon->hide();
        }
    });
    return true;
}

void Tray::leftClick()
{
    // Only a minimized or hidden window is maximized and raised; in every case the icon is removed
    // and restored is emitted.
    if (m_window && (m_window->isMinimized() || m_window->isHidden())) {
        m_window->showMaximized();
        m_window->raise();
        m_window->activateWindow();
    }
    removeTrayIcon();
    Q_EMIT restored();
}

} // namespace quillmoss::shell
