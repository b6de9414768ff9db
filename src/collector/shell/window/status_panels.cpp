/*
 * Implements the window's status bar as five text panels plus a progress bar, serving as the
 * engine's status sink. Every text and the progress value are first stored in m_texts and m_value;
 * they reach the widgets either at once or, while paced, through a pacer that redraws everything
 * from the stored state. Panel 5 is a clock refreshed every ten seconds, and clicks on any panel
 * are reported through onPanelClicked.
 */
#include "collector/shell/window/status_panels.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTime>
#include <QTimer>

namespace quillmoss::shell {

// The pacer calls showState, which copies all stored texts and the value to the widgets, so a
// burst of requests within 250 ms costs one redraw.
StatusPanels::StatusPanels(QWidget *parent) : QStatusBar(parent), m_pacer(250, [this] { showState(); })
{
    setObjectName(QStringLiteral("StBar"));
    setSizeGripEnabled(true);
    // Index 0 is unused so panels are addressed 1..5, as the sink does.
    const std::array<QString, 6> tips{
        QString(),
        QStringLiteral("总进度，点击可切换是否显示网页浏览框"),
        QStringLiteral("分进度，点击可切换是否显示文本编辑框"),
        QStringLiteral("网页浏览状态"),
        QStringLiteral("程序状态"),
        QStringLiteral("当前时间"),
    };
    // A width of 0 leaves the label at its natural minimum width.
    const std::array<int, 6> widths{0, 150, 150, 0, 190, 60};
    for (int i = 1; i <= 5; ++i) {
        auto *label = new QLabel(this);
        label->setObjectName(QStringLiteral("StBar_%1").arg(i));
        label->setToolTip(tips[size_t(i)]);
        label->setFrameShape(QFrame::StyledPanel);
        label->setFrameShadow(QFrame::Sunken);
        // The filter lets eventFilter turn mouse presses on a label into onPanelClicked calls.
        label->installEventFilter(this);
        if (widths[size_t(i)] > 0) {
            label->setMinimumWidth(widths[size_t(i)]);
        }
        m_panels[size_t(i)] = label;
    }
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("PBar1"));
    m_progress->setTextVisible(false);
    m_progress->setMaximumWidth(200);
    m_progress->setMaximumHeight(14);
    m_progress->setVisible(false);

    addWidget(m_panels[1]);
    addWidget(m_panels[2]);
    // Panel 3 takes the remaining width; the progress bar sits at its end while a job runs.
    addWidget(m_panels[3], 1);
    addWidget(m_progress);
    addPermanentWidget(m_panels[4]);
    addPermanentWidget(m_panels[5]);
    // Panel 4 starts with the mode text so it is not empty before the first status arrives.
    m_texts[4] = QStringLiteral("采集模式");
    m_panels[4]->setText(m_texts[4]);

    auto *clock = new QTimer(this);
    connect(clock, &QTimer::timeout, this, &StatusPanels::showTime);
    // Every ten seconds, so the H:mm clock lags a minute change by at most ten seconds.
    clock->start(10000);
    showTime();
}

void StatusPanels::setPanel(int panel, const QString &text)
{
    // Out-of-range panels are ignored, and an empty text leaves a standing notice in place: after
    // setNotice(3, "x"), setPanel(3, "") does nothing, while setPanel(3, "y") replaces it and
    // clears the notice flag.
    if (panel < 1 || panel > 5 || (text.isEmpty() && m_notice[size_t(panel)])) {
        return;
    }
    m_notice[size_t(panel)] = false;
    m_texts[size_t(panel)] = text;
    // The text is stored either way, so panel() returns it even before a paced redraw.
    if (m_paced) {
        m_pacer.request();
    } else {
        m_panels[size_t(panel)]->setText(text);
    }
}

void StatusPanels::setPaced(bool paced)
{
    m_paced = paced;
    if (!paced) {
        m_pacer.flush();
    }
}

void StatusPanels::showState()
{
    for (int i = 1; i <= 5; ++i) {
        m_panels[size_t(i)]->setText(m_texts[size_t(i)]);
    }
    m_progress->setValue(m_value);
}

void StatusPanels::setNotice(int panel, const QString &text)
{
    // setPanel runs first and clears the flag; the flag is then set only for a non-empty text, so
    // an empty notice acts as a plain clear.
    setPanel(panel, text);
    if (panel >= 1 && panel <= 5) {
        m_notice[size_t(panel)] = !text.isEmpty();
    }
}

QString StatusPanels::panel(int panel) const
{
    return (panel >= 1 && panel <= 5) ? m_texts[size_t(panel)] : QString();
}

void StatusPanels::setProgressVisible(bool visible)
{
    m_progress->setVisible(visible);
}

void StatusPanels::setProgressMaximum(int maximum)
{
    // Pending paced state is drawn before the range changes; a negative maximum becomes 0, and a
    // 0..0 range is shown by QProgressBar as a busy indicator.
    m_pacer.flush();
    m_progress->setRange(0, qMax(0, maximum));
    // Re-read because setRange may change the bar's value when the old one falls outside the new
    // range.
    m_value = m_progress->value();
}

void StatusPanels::setProgressValue(int value)
{
    // Clamped to the current range, e.g. 120 with a range of 0..100 is stored as 100.
    m_value = qBound(m_progress->minimum(), value, m_progress->maximum());
    if (m_paced) {
        m_pacer.request();
    } else {
        m_progress->setValue(m_value);
    }
}

bool StatusPanels::eventFilter(QObject *watched, QEvent *event)
{
    // Only presses are reported, and only when a handler is set; the event is still passed on, so
    // the label behaves as usual.
    if (event->type() == QEvent::MouseButtonPress && onPanelClicked) {
        for (int i = 1; i <= 5; ++i) {
            if (watched == m_panels[size_t(i)]) {
                onPanelClicked(i);
                break;
            }
        }
    }
    return QStatusBar::eventFilter(watched, event);
}

void StatusPanels::showTime()
{
    // Stored as well, so panel(5) returns the shown time; the clock is drawn directly, not through
    // the pacer.
    m_texts[5] = QTime::currentTime().toString(QStringLiteral("H:mm"));
    m_panels[5]->setText(m_texts[5]);
}

} // namespace quillmoss::shell
