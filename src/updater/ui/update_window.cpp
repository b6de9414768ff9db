/*
 * Builds the fixed-size update window from twip measures, paints its side picture, and wires its
 * four buttons to Updater::click. The Updater's signals then drive the log, the progress bar, the
 * button states and closing. closeEvent calls shutdown, so any running transfer is dropped however
 * the window closes.
 */
#include "updater/ui/update_window.h"

#include "updater/core/updater.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>

namespace olvane::ui {

namespace {

// The window's measures come in twips: 15 to a pixel at 96 dpi.
constexpr int px(int twips) { return (twips + 7) / 15; }

// The outer size is 6600 x 4335 twips; the frame and title bar take their share of it.
constexpr int kOuterWidth = 6600;
constexpr int kOuterHeight = 4335;
// The frame on each side and the title bar are subtracted from the outer size to get the client
// area.
constexpr int kFrameTwips = 90;
constexpr int kTitleTwips = 345;

} // namespace

QPixmap UpdateWindow::sidePicture(const QSize &size)
{
    // The gradient fill covers every pixel, so the pixmap's uninitialised contents never show.
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0.0, QColor(0x1d, 0x4e, 0x89));
    sky.setColorAt(1.0, QColor(0x2e, 0x8b, 0x57));
    p.fillRect(pixmap.rect(), sky);

    // A leaf of moss over a downward arrow: fetching something new.
    const qreal cx = size.width() / 2.0;
    const qreal top = size.height() * 0.18;
    QPainterPath leaf;
    leaf.moveTo(cx, top);
    leaf.cubicTo(cx + 34, top + 18, cx + 30, top + 62, cx, top + 78);
    leaf.cubicTo(cx - 30, top + 62, cx - 34, top + 18, cx, top);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xb7, 0xe4, 0x9a));
    p.drawPath(leaf);
    p.setPen(QPen(QColor(0x2e, 0x6b, 0x3a), 2));
    p.drawLine(QPointF(cx, top + 8), QPointF(cx, top + 74));

    const qreal arrowTop = top + 100;
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(cx - 7, arrowTop, 14, 30));
    QPolygonF head;
    head << QPointF(cx - 20, arrowTop + 30) << QPointF(cx + 20, arrowTop + 30) << QPointF(cx, arrowTop + 52);
    p.drawPolygon(head);

    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(15);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, size.height() - 40, size.width(), 24), Qt::AlignCenter, QStringLiteral("olvane"));
    return pixmap;
}

UpdateWindow::UpdateWindow(Updater *updater, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint),
      m_updater(updater)
{
    setObjectName(QStringLiteral("frmqmsup"));
    setWindowTitle(QStringLiteral("quillmossolvane"));
    // Worked through px: (6600 - 180) twips gives 428 pixels wide, and (4335 - 180 - 345) = 3810
    // twips gives 254 pixels high.
    const int width = px(kOuterWidth - 2 * kFrameTwips);
    const int height = px(kOuterHeight - 2 * kFrameTwips - kTitleTwips);
    setFixedSize(width, height);
    setWindowIcon(QIcon(sidePicture(QSize(64, 64))));

    const int margin = px(120);
    const int pictureWidth = px(1440);
    const int right = width - margin;
    // The text column starts after the picture and two margins: 8 + 96 + 8 = 112 pixels from the
    // left.
    const int left = margin + pictureWidth + margin;
    const int buttonWidth = px(1215);
    const int buttonHeight = px(405);
    // The buttons sit one margin above the bottom: 254 - 8 - 27 = 219.
    const int buttonTop = height - margin - buttonHeight;

    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setGeometry(margin, margin, pictureWidth, height - 2 * margin);
    m_picture->setPixmap(sidePicture(m_picture->size()));

    m_caption = new QLabel(QStringLiteral("更新内容："), this);
    m_caption->setObjectName(QStringLiteral("Label1"));
    m_caption->setGeometry(left, margin, right - left, px(270));

    m_log = new QPlainTextEdit(this);
    m_log->setObjectName(QStringLiteral("Text1"));
    // The log fills the space below the caption; px(300) clears the caption, and px(420) leaves
    // room for the progress bar above the buttons.
    m_log->setGeometry(left, margin + px(300), right - left, buttonTop - margin - px(300) - px(420));
    m_log->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QFont logFont;
    // Families are tried in order, so the log falls back to the CJK fonts where SimSun is missing.
    logFont.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
                         QStringLiteral("Noto Sans CJK SC")});
    logFont.setPointSizeF(10.5);
    m_log->setFont(logFont);
    QPalette logPalette = m_log->palette();
    logPalette.setColor(QPalette::Text, Qt::blue);
    m_log->setPalette(logPalette);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_progress->setGeometry(left, buttonTop - px(330), right - left, px(240));

    const QStringList captions = {QStringLiteral("检测(&T)"), QStringLiteral("取消(&C)"), QStringLiteral("下载(&U)"),
                                  QStringLiteral("升级(&U)")};
    for (int i = 0; i < 4; ++i) {
        auto *button = new QPushButton(captions.at(i), this);
        button->setObjectName(QStringLiteral("Command1_%1").arg(i));
        // Check, download and upgrade share one place; cancel sits to their right.
        const int x = i == Updater::CancelButton ? right - buttonWidth : right - 2 * buttonWidth - margin;
        button->setGeometry(x, buttonTop, buttonWidth, buttonHeight);
        // The index i is captured by value, so each button reports its own index to click, which
        // ignores hidden or disabled buttons.
        connect(button, &QPushButton::clicked, this, [this, i] { m_updater->click(i); });
        m_buttons[i] = button;
    }

    connect(m_updater, &Updater::logAppended, this, &UpdateWindow::appendLog);
    connect(m_updater, &Updater::progressChanged, m_progress, &QProgressBar::setValue);
    connect(m_updater, &Updater::buttonsChanged, this, &UpdateWindow::refreshButtons);
    // closeRequested closes the window; its closeEvent then calls shutdown a second time, which
    // shutdown ignores.
    connect(m_updater, &Updater::closeRequested, this, &QWidget::close);
    // Applied once here for the initial Ready state, since buttonsChanged is emitted only on later
    // state changes.
    refreshButtons();
    centreOnScreen();
}

void UpdateWindow::centreOnScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    const QRect area = screen->availableGeometry();
    // Moves the window so its centre meets the centre of the screen's available area, which leaves
    // out task bars.
    move(area.center() - rect().center());
}

void UpdateWindow::appendLog(const QString &message)
{
    QString text = message + QStringLiteral("\r\n");
    // Every CR LF pair, including the one just added, becomes a single newline for the editor, so
    // each message ends with one line break.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QTextCursor cursor = m_log->textCursor();
    cursor.setPosition(cursor.selectionEnd());
    cursor.insertText(text);
    // Moving the view's cursor to the end scrolls the newest text into view.
    m_log->moveCursor(QTextCursor::End);
}

void UpdateWindow::refreshButtons()
{
    for (int i = 0; i < 4; ++i) {
        m_buttons[i]->setVisible(m_updater->isVisible(i));
        m_buttons[i]->setEnabled(m_updater->isEnabled(i));
    }
}

void UpdateWindow::closeEvent(QCloseEvent *event)
{
    // Runs for every close, from the title bar or from closeRequested, so a running transfer is
    // dropped before the window goes.
    m_updater->shutdown();
    QWidget::closeEvent(event);
}

} // namespace olvane::ui
