#pragma once

#include <QWidget>

#include <array>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace olvane {
class Updater;
}

namespace olvane::ui {

// The update window `frmqmsup`: a picture, the log, the progress bar and the four buttons of
// `Command1`, bound to the updater's logic.
class UpdateWindow final : public QWidget {
    Q_OBJECT
public:
    explicit UpdateWindow(Updater *updater, QWidget *parent = nullptr);

    void centreOnScreen();

    // The picture down the left side, drawn rather than shipped as a file.
    static QPixmap sidePicture(const QSize &size);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Appends a message at the caret, after any selected text, then moves the caret to the end.
    void appendLog(const QString &message);
    void refreshButtons();

    Updater *m_updater;
    QLabel *m_picture;
    QLabel *m_caption;
    QPlainTextEdit *m_log;
    QProgressBar *m_progress;
    std::array<QPushButton *, 4> m_buttons{};
};

} // namespace olvane::ui
