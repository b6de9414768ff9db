#pragma once

#include "collector/core/ports.h"
#include "common/ui/pacer.h"

#include <QStatusBar>

#include <array>
#include <functional>

class QLabel;
class QProgressBar;

namespace quillmoss::shell {

// The status bar StBar with its five panels and the progress bar PBar1 beside panel 3.
class StatusPanels final : public QStatusBar, public engine::StatusSink {
    Q_OBJECT
public:
    explicit StatusPanels(QWidget *parent = nullptr);

    void setPanel(int panel, const QString &text) override;
    // A notice that an empty text does not wipe (the browser clears its status text at every
    // load); the next text that says something replaces it.
    void setNotice(int panel, const QString &text);
    QString panel(int panel) const override;
    void setProgressVisible(bool visible) override;
    void setProgressMaximum(int maximum) override;
    void setProgressValue(int value) override;

    QProgressBar *progressBar() const { return m_progress; }
    // During a run the panels and the progress bar are redrawn at most a few times a second
    // with their latest state; panel() always gives the latest text. Turning it off shows it.
    void setPaced(bool paced);
    // Clicks on a panel (1..5).
    std::function<void(int panel)> onPanelClicked;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showTime();
    void showState();

    std::array<QLabel *, 6> m_panels{}; // 1..5
    std::array<bool, 6> m_notice{};
    std::array<QString, 6> m_texts{};
    QProgressBar *m_progress = nullptr;
    int m_value = 0;
    bool m_paced = false;
    common::Pacer m_pacer;
};

} // namespace quillmoss::shell
