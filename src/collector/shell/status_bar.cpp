/*
 * Builds a status bar of five clickable panels, numbered 1 to 5 and stored in m_panels under those
 * numbers. Every panel but 3 has a fixed width set in twips, and panel 3 takes whatever width is
 * left. A progress bar is laid by hand over the right part of panel 3, and panel 5 shows a clock
 * that a single-shot timer updates once a minute.
 */
#include "collector/shell/status_bar.h"

#include "collector/shell/twips.h"

#include <QMouseEvent>
#include <QProgressBar>
#include <QTime>
#include <QTimer>

namespace quillmoss::shell {

void StatusPanel::mouseReleaseEvent(QMouseEvent *event)
{
    // A release still inside the label counts as a click, so moving off the label before releasing
    // cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT clicked();
    }
    QLabel::mouseReleaseEvent(event);
}

namespace {
struct PanelDesign {
    const char16_t *tooltip;
    int widthTwips; // 0: takes the remaining width
};
constexpr PanelDesign kPanels[] = {
    {u"总进度，点击可切换是否显示网页浏览框", 3300},
    {u"分进度，点击可切换是否显示文本编辑框", 3000},
    {u"网页浏览状态", 0},
    {u"程序状态", 2400},
    {u"当前时间", 900},
};
constexpr int kProgressTopTwips = 110;
} // namespace

StatusBar::StatusBar(QWidget *parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("StBar"));
    setSizeGripEnabled(true);
    for (int i = 1; i <= 5; ++i) {
        const PanelDesign &d = kPanels[i - 1];
        auto *label = new StatusPanel(this);
        label->setObjectName(QStringLiteral("StBar_%1").arg(i));
        label->setToolTip(QString::fromUtf16(d.tooltip));
        label->setFrameShape(QFrame::StyledPanel);
        label->setFrameShadow(QFrame::Sunken);
        label->setTextFormat(Qt::PlainText);
        // Long page addresses must not widen the window.
        label->setMinimumWidth(d.widthTwips ? twipsToPixels(d.widthTwips) : 40);
        if (d.widthTwips) {
            label->setMaximumWidth(twipsToPixels(d.widthTwips));
        }
        label->setSizePolicy(d.widthTwips ? QSizePolicy::Fixed : QSizePolicy::Ignored, QSizePolicy::Preferred);
        addPermanentWidget(label, d.widthTwips ? 0 : 1);
        // Each label's click is re-emitted with its 1-based panel number.
        connect(label, &StatusPanel::clicked, this, [this, i] { Q_EMIT panelClicked(i); });
        m_panels[i] = label;
    }
    m_panels[4]->setText(QStringLiteral("采集模式"));
    m_panels[5]->setAlignment(Qt::AlignCenter);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("PBar1"));
    m_progress->setTextVisible(false);
    m_progress->setVisible(false);

    m_clock = new QTimer(this);
    m_clock->setSingleShot(true);
    connect(m_clock, &QTimer::timeout, this, [this] {
        updateClock();
        scheduleClock();
    });
    updateClock();
    scheduleClock();
}

StatusPanel *StatusBar::panelLabel(int panel) const
{
    // Numbers outside 1..5 give nullptr, so setPanel ignores them and panel returns an empty
    // string.
    return (panel >= 1 && panel <= 5) ? m_panels[panel] : nullptr;
}

void StatusBar::setPanel(int panel, const QString &text)
{
    if (StatusPanel *label = panelLabel(panel)) {
        label->setText(text);
    }
}

QString StatusBar::panel(int panel) const
{
    const StatusPanel *label = panelLabel(panel);
    return label ? label->text() : QString();
}

void StatusBar::setProgressVisible(bool visible)
{
    m_progress->setVisible(visible);
    if (visible) {
        placeProgressBar();
        m_progress->raise();
    }
}

// A negative maximum becomes 0. setProgressValue then clamps values into whatever range is
// current.
void StatusBar::setProgressMaximum(int maximum) { m_progress->setMaximum(qMax(0, maximum)); }

void StatusBar::setProgressValue(int value) { m_progress->setValue(qBound(m_progress->minimum(), value, m_progress->maximum())); }

void StatusBar::updateClock() { m_panels[5]->setText(QTime::currentTime().toString(QStringLiteral("HH:mm"))); }

void StatusBar::scheduleClock()
{
    // Wake just after the next full minute rather than polling.
    const QTime now = QTime::currentTime();
    // Example: at 12:34:15.300 this is 60000 - 15300 = 44700. The extra 50 makes the timer fire
    // just past 12:35:00, so HH:mm already shows the new minute, and the timeout schedules the
    // next wake.
    const int msToMinute = 60000 - (now.second() * 1000 + now.msec());
    m_clock->start(msToMinute + 50);
}

void StatusBar::resizeEvent(QResizeEvent *event)
{
    QStatusBar::resizeEvent(event);
    placeProgressBar();
}

void StatusBar::placeProgressBar()
{
    // Over the right part of panel 3, its top 110 twips below the bar's top.
    const QRect p3 = m_panels[3]->geometry();
    // The bar sits outside the bar's layout, so it is placed again on every resize and whenever it
    // is shown. Its width is at most 3000 twips and never below 0, it ends just inside panel 3's
    // right edge, and it is at least 4 px tall.
    const int top = twipsToPixels(kProgressTopTwips);
    const int width = qMin(twipsToPixels(3000), qMax(0, p3.width() - 4));
    m_progress->setGeometry(p3.right() - width - 1, top, width, qMax(4, height() - top - 3));
}

} // namespace quillmoss::shell
