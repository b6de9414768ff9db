#pragma once

#include <QObject>
#include <QPointer>

class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace quillmoss::shell {

// The notification-area icon that stands in for the task-bar button while the main window
// is minimised to the tray: a welcome balloon when it appears, a left click brings the
// window back maximised and removes the icon, a right click opens the remembered menu.
class Tray final : public QObject {
    Q_OBJECT
public:
    explicit Tray(QObject *parent = nullptr);
    ~Tray() override;

    // False where the desktop has no notification area; the window then must stay reachable.
    static bool available();

    void addTrayIcon(QWidget *window, QMenu *menu);
    void removeTrayIcon();
    bool isShown() const { return m_icon != nullptr; }
    QSystemTrayIcon *icon() const { return m_icon; }

    // A message in the notification area: through the icon when it is shown, else through one
    // shown for the message alone. False where the desktop has no notification area.
    bool showNotice(QWidget *window, const QString &title, const QString &text);

    // The icon's left click (what the notification area reports as a trigger).
    void leftClick();

    static QString balloonTitle() { return QStringLiteral("欢迎使用！"); }
    // "quillmoss V" and the version text, the caption without its leading blank.
    static QString balloonText();

Q_SIGNALS:
    void restored();

private:
    QSystemTrayIcon *m_icon = nullptr;
    QPointer<QSystemTrayIcon> m_noticeIcon; // shown for a message while the window is not in the tray
    QPointer<QWidget> m_window;
    QPointer<QMenu> m_menu;
};

} // namespace quillmoss::shell
