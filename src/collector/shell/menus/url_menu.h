#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QWidget;

namespace quillmoss::tasks {
class UrlCommands;
}

namespace quillmoss::shell {

class Frmurl;
class MainMenus;

// The commands behind the URL menu "网址(&N)" (items menuurl_0 .. menuurl_20). The same QMenu
// serves as the list's context menu. Item 20's check mark is the auto-clear flag of link
// grabbing: the window's settings read autoClear() or action(20).
class UrlMenu final : public QObject {
    Q_OBJECT
public:
    UrlMenu(tasks::UrlCommands *commands, QWidget *window, const MainMenus &menus);
    ~UrlMenu() override;

    QMenu *menu() const { return m_menu; }
    QAction *action(int item) const { return m_actions.value(item); }
    bool autoClear() const;

    // Item 5: the batch dialog, modeless and owned by the window; one at a time.
    void showBatchDialog();
    Frmurl *batchDialog() const;

Q_SIGNALS:
    void autoClearChanged(bool on);

private:
    tasks::UrlCommands *m_commands;
    QWidget *m_window;
    QMenu *m_menu;
    QList<QAction *> m_actions;
    QPointer<Frmurl> m_dialog;
};

} // namespace quillmoss::shell
