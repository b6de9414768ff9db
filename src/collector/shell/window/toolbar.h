#pragma once

#include <QHash>
#include <QToolBar>

#include <functional>

class QAction;
class QMenu;
class QToolButton;

namespace quillmoss::shell {

// The toolbar Toolbar1: 33 positions, seven of them separators. Each button is a QAction
// named by its key ("ttprew"); a click is dispatched by position. The execute button
// (ttbatsave) and the clipboard button (ttclipaste) carry drop-down menus (toolmn1..8,
// toolmn9/10).
class Toolbar final : public QToolBar {
    Q_OBJECT
public:
    static constexpr int kPositions = 33;

    explicit Toolbar(QWidget *parent = nullptr);

    // Key of a position, "" for a separator; position 1..33.
    static QString key(int position);
    static QString tooltip(int position);

    QAction *button(int position) const;
    QAction *button(const QString &key) const { return m_byKey.value(key); }
    QAction *dropDownItem(const QString &key) const { return m_dropDown.value(key); }
    QToolButton *toolButton(const QString &key) const;

    // What a click at a position does; the window sets these. A position without a route
    // does nothing.
    void route(int position, std::function<void()> action);
    // Routes a position to a menu item: the click triggers that item.
    void routeTo(int position, QAction *menuItem);
    // Routes drop-down entries the same way.
    void routeDropDown(const QString &key, std::function<void()> action);

    // Runs what a click at position does (the toolbar's own buttons call this).
    void click(int position);

Q_SIGNALS:
    void buttonClicked(int position);

private:
    QHash<int, QAction *> m_byPosition;
    QHash<QString, QAction *> m_byKey;
    QHash<QString, QAction *> m_dropDown;
    QHash<int, std::function<void()>> m_routes;
    QHash<QString, std::function<void()>> m_dropDownRoutes;
};

} // namespace quillmoss::shell
