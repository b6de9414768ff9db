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

    // The icon's left click (what the notification area reports as a trigger).
    void leftClick();

    static QString balloonTitle() { return QStringLiteral("欢迎使用！"); }
    // "quillmoss V" and the version text, the caption without its leading blank.
    static QString balloonText();

Q_SIGNALS:
    void restored();

private:
    QSystemTrayIcon *m_icon = nullptr;
    QPointer<QWidget> m_window;
    QPointer<QMenu> m_menu;
};

} // namespace quillmoss::shell
