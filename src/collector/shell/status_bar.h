#pragma once

#include "collector/engine/ports.h"

#include <QLabel>
#include <QStatusBar>

#include <array>

class QProgressBar;
class QTimer;

namespace quillmoss::shell {

// One panel of the status bar; reports clicks.
class StatusPanel final : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// The status bar StBar: five panels (1 overall progress, 2 partial progress or network
// state, 3 browser status and menu help, taking the rest of the width, 4 program state,
// 5 the time of day) with the progress bar PBar1 laid over it.
class StatusBar final : public QStatusBar, public engine::StatusSink {
    Q_OBJECT
public:
    explicit StatusBar(QWidget *parent = nullptr);

    void setPanel(int panel, const QString &text) override;
    QString panel(int panel) const override;
    void setProgressVisible(bool visible) override;
    void setProgressMaximum(int maximum) override;
    void setProgressValue(int value) override;

    StatusPanel *panelLabel(int panel) const;
    QProgressBar *progressBar() const { return m_progress; }
    // Shows the time of day now; the bar calls it itself at every new minute.
    void updateClock();

Q_SIGNALS:
    // panel: 1..5
    void panelClicked(int panel);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeProgressBar();
    void scheduleClock();

    std::array<StatusPanel *, 6> m_panels{};
    QProgressBar *m_progress;
    QTimer *m_clock;
};

} // namespace quillmoss::shell
