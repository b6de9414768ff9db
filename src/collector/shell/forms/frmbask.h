#pragma once

#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QTimer;

namespace quillmoss::engine {
class EditorBuffer;
}

namespace quillmoss::shell {

// The text basket: a tiny always-on-top window; text dropped on it goes into the editor.
class Frmbask final : public QWidget {
    Q_OBJECT
public:
    Frmbask(engine::EditorBuffer *editor, QWidget *mainWindow);

    QAction *lineBreakAction() const { return m_lineBreak; }
    QAction *showTimeAction() const { return m_showTime; }
    QAction *closeAction() const { return m_close; }
    // Cleared flag of the main window, told when the basket closes itself.
    std::function<void()> onClosed;

    static const QColor kGreen;
    static const QColor kPink;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void dropBoxChanged();
    void tick();
    void applyWidth();
    void setBoxColour(const QColor &colour);
    void closeBasket();

    engine::EditorBuffer *m_editor;
    QWidget *m_mainWindow;
    QPlainTextEdit *m_box;
    QLabel *m_time;
    QTimer *m_timer;
    QMenu *m_menu;
    QAction *m_lineBreak;
    QAction *m_showTime;
    QAction *m_close;
    bool m_green = true;
    bool m_emptying = false;
};

} // namespace quillmoss::shell
