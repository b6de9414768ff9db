/*
 * Builds the small frameless, always-on-top text basket: a plain-text box whose every change is
 * moved into the editor and then cleared, plus a clock label and a right-click menu. A two-second
 * timer swaps the box colour between green and pink and refreshes the clock. The show-time action
 * drives applyWidth, which resizes the window and keeps it on its screen. The close action runs
 * closeBasket, which calls onClosed if it is set, maximizes the main window and closes the basket,
 * which is deleted on close.
 */
#include "collector/shell/forms/frmbask.h"

#include "collector/core/ports.h"
#include "collector/shell/twips.h"
#include "common/text/text_tools.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTime>
#include <QTimer>
#include <QWindow>

namespace quillmoss::shell {

const QColor Frmbask::kGreen = QColor(0xC0, 0xFF, 0xC0); // &HC0FFC0
const QColor Frmbask::kPink = QColor(0xFF, 0xC0, 0xFF);  // &HFFC0FF

namespace {
// Sizes are in twips and pass through twipsToPixels; the basket is never narrower than
// kWidthTwips.
constexpr int kWidthTwips = 510;
constexpr int kHeightTwips = 420;
constexpr int kNarrowTwips = 540;
} // namespace

Frmbask::Frmbask(engine::EditorBuffer *editor, QWidget *mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_editor(editor),
      m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("Frmbask"));
    setWindowTitle(QString());
    setAttribute(Qt::WA_DeleteOnClose);

    m_box = new QPlainTextEdit(this);
    m_box->setObjectName(QStringLiteral("Text1"));
    m_box->setToolTip(QStringLiteral("点击鼠标右键弹出菜单"));
    m_box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The box's own context menu is off, so the right-button press reaches eventFilter and opens
    // the basket's menu instead.
    m_box->setContextMenuPolicy(Qt::NoContextMenu);
    m_box->viewport()->installEventFilter(this);
    setBoxColour(kGreen);

    m_time = new QLabel(QStringLiteral("00:00:00"), this);
    m_time->setObjectName(QStringLiteral("Labtime"));
    m_time->installEventFilter(this);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(3);
    layout->addWidget(m_box, 1);
    layout->addWidget(m_time);

    m_menu = new QMenu(QStringLiteral("选项"), this);
    m_menu->setObjectName(QStringLiteral("menuoption"));
    m_lineBreak = m_menu->addAction(QStringLiteral("拖放后换行"));
    m_lineBreak->setObjectName(QStringLiteral("menuoption_0"));
    m_lineBreak->setCheckable(true);
    m_lineBreak->setChecked(true);
    m_showTime = m_menu->addAction(QStringLiteral("显示时间栏"));
    m_showTime->setObjectName(QStringLiteral("menuoption_1"));
    m_showTime->setCheckable(true);
    m_close = m_menu->addAction(QStringLiteral("关闭拖放框"));
    m_close->setObjectName(QStringLiteral("menuoption_2"));
    connect(m_showTime, &QAction::toggled, this, &Frmbask::applyWidth);
    connect(m_close, &QAction::triggered, this, &Frmbask::closeBasket);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(2000);
    connect(m_timer, &QTimer::timeout, this, &Frmbask::tick);
    m_timer->start();

    connect(m_box, &QPlainTextEdit::textChanged, this, &Frmbask::dropBoxChanged);

    // Top of the screen, three of its own widths in from the right edge.
    m_showTime->setChecked(false);
    // The width has to be fixed before placing, since the x position comes from it: on a
    // 1920-pixel screen with a 60-pixel basket it lands at x 1740.
    applyWidth();
    const QScreen *screen = mainWindow ? mainWindow->screen() : QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->geometry().width() : 1024;
    move(screenWidth - 3 * width(), 0);
}

void Frmbask::setBoxColour(const QColor &colour)
{
    QPalette p = m_box->palette();
    p.setColor(QPalette::Base, colour);
    m_box->setPalette(p);
}

void Frmbask::applyWidth()
{
    m_time->setVisible(m_showTime->isChecked());
    // With the clock hidden the width is 540 twips, which qMax keeps above the 510 minimum; with
    // it shown, the label's hint width in twips is added to those 540.
    const int widthTwips = m_showTime->isChecked() ? pixelsToTwips(m_time->sizeHint().width()) + kNarrowTwips
                                                   : kNarrowTwips;
    setFixedSize(twipsToPixels(qMax(widthTwips, kWidthTwips)), twipsToPixels(kHeightTwips));
    // Widening grows to the right; keep the whole basket on its screen.
    if (const QScreen *screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // Example: with an available area from 0 to 1919, x 1800 and width 200, the right edge
        // 2000 passes 1920, so the basket moves to x 1720; qMax stops it going left of the area.
        if (x() + width() > area.right() + 1) {
            move(qMax(area.left(), area.right() + 1 - width()), y());
        }
    }
}

void Frmbask::dropBoxChanged()
{
    const QString text = m_box->toPlainText();
    QString insert = common::leftTrimmed(text).toString();
    if (m_lineBreak->isChecked()) {
        insert += QStringLiteral("\r\n");
    }
    if (m_editor) {
        // Collapses the selection to its end, so the drop goes in after it instead of overwriting
        // it; a selection at 10 of length 5 becomes a caret at 15.
        m_editor->setSelection(m_editor->selectionStart() + m_editor->selectionLength(), 0);
        m_editor->replaceSelection(insert);
    }
    // Emptying the box is a change of its own: it runs this once more with an empty text.
    if (!text.isEmpty()) {
        // Skipping the clear on empty text ends the second run, so this handler runs at most twice
        // for each drop.
        m_box->clear();
    }
}

void Frmbask::tick()
{
    m_green = !m_green;
    // The colour flips on every tick, so each colour shows for 2000 ms; the clock text is updated
    // even while the label is hidden.
    setBoxColour(m_green ? kGreen : kPink);
    m_time->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
}

void Frmbask::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        m_menu->popup(event->globalPosition().toPoint());
    } else if (event->button() == Qt::LeftButton && windowHandle()) {
        windowHandle()->startSystemMove();
    }
}

bool Frmbask::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::RightButton) {
            m_menu->popup(me->globalPosition().toPoint());
            // Returning true consumes the press, so the watched box or label never receives the
            // right click.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Frmbask::closeBasket()
{
    if (onClosed) {
        onClosed();
    }
    if (m_mainWindow) {
        m_mainWindow->showMaximized();
    }
    // The stay-on-top hint is dropped before closing, and WA_DeleteOnClose then deletes the
    // basket.
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    close();
}

} // namespace quillmoss::shell
