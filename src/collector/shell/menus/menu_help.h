#pragma once

#include <QObject>
#include <QString>

class QMenu;
class QWidget;

namespace quillmoss::engine {
class StatusSink;
}

namespace quillmoss::shell {

// The status-bar help text of every command item of the main window's menus, keyed by the
// item's objectName ("menuurl_3"). Separators carry "F1帮助". "" when the item has none.
QString menuHelpText(const QString &objectName);
inline QString separatorHelpText() { return QStringLiteral("F1帮助"); }

// Shows the help text of the highlighted menu item in status panel 3. The texts travel as
// status tips; this catches them before the main window would show them as a temporary
// message over the panels. An item without a text leaves the panel as it was.
class MenuHelp final : public QObject {
    Q_OBJECT
public:
    MenuHelp(QWidget *window, engine::StatusSink *status, QObject *parent = nullptr);

    // Gives every action under root (menus, submenus) its help text as status tip, and
    // listens to every menu found there. Run again after menus gain items.
    void bind(QWidget *root);
    void bindMenu(QMenu *menu);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    engine::StatusSink *m_status;
};

} // namespace quillmoss::shell
