/*
 * Builds the text-to-web-page window and drives the conversion through the files layer. m_stepper
 * holds the folder's file list and the current position, and showStep copies its text path, web
 * path and title into the first three line edits. options gathers the remaining fields into
 * HtmlPageOptions. convertOne checks and converts the current pair and reports through the
 * converted signal, and convert repeats this file after file while batch mode is checked. Messages
 * go through the given prompter or, without one, through a MessagePrompter the window makes
 * itself.
 */
#include "collector/shell/forms/frmhtml.h"

#include "collector/files/file_list.h"
#include "collector/shell/version.h"
#include "common/ui/message_prompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace quillmoss::shell {

Frmhtml::Frmhtml(files::FileListSource *list, QWidget *owner, common::Prompter *prompter)
    : QWidget(owner, Qt::Window), m_list(list), m_prompter(prompter)
{
    setObjectName(QStringLiteral("Frmhtml"));
    setWindowTitle(QStringLiteral(" TXT文件转换为网页文件"));
    // Without a caller's prompter the window makes its own, which the destructor deletes.
    if (!m_prompter) {
        m_ownPrompter = new common::MessagePrompter(this);
        m_prompter = m_ownPrompter;
    }

    // Field roles by index: 0 text file, 1 web file, 2 title, 3 background image, 4 margin, 5
    // background colour, 6 text colour, 7 font face, 8 font size, 9 link name, 10 link address;
    // the first two start empty and are filled by load.
    const QString initial[11] = {QString(),
                                 QString(),
                                 QStringLiteral("New WebPage"),
                                 QStringLiteral("无"),
                                 QStringLiteral("100"),
                                 QStringLiteral("#AAD3F2"),
                                 QStringLiteral("#000000"),
                                 QStringLiteral("宋体"),
                                 QStringLiteral("3"),
                                 QStringLiteral("返回"),
                                 QStringLiteral("index.htm")};
    for (int i = 0; i < 11; ++i) {
        m_text[i] = new QLineEdit(initial[i], this);
        m_text[i]->setObjectName(QStringLiteral("Text_%1").arg(i));
        // Every line edit selects its whole text on focus, through eventFilter.
        m_text[i]->installEventFilter(this);
    }
    m_text[2]->setToolTip(QStringLiteral("显示在浏览器窗口标题处的网页标题"));
    m_text[3]->setToolTip(QStringLiteral("背景图像请放在相同目录下,并且最好不要带路径，否则可能无效!"));

    for (int i = 0; i < 2; ++i) {
        m_combo[i] = new QComboBox(this);
        m_combo[i]->setObjectName(QStringLiteral("Combo1_%1").arg(i));
        m_combo[i]->setEditable(true);
    }
    m_combo[0]->addItems({QStringLiteral("75%"), QStringLiteral("100%"), QStringLiteral("125%"), QStringLiteral("150%"),
                          QStringLiteral("200%")});
    m_combo[0]->setCurrentText(QStringLiteral("150%"));
    m_combo[1]->addItems({QStringLiteral("left"), QStringLiteral("center"), QStringLiteral("right"), QStringLiteral("justify")});
    m_combo[1]->setCurrentText(QStringLiteral("center"));

    m_check[0] = new QCheckBox(QStringLiteral("超级链接"), this);
    m_check[1] = new QCheckBox(QStringLiteral("批量转换"), this);
    const QString okCaptions[3] = {QStringLiteral("转换(&L)"), QStringLiteral("预览(&E)"), QStringLiteral("退出(&Q)")};
    for (int i = 0; i < 3; ++i) {
        m_ok[i] = new QPushButton(okCaptions[i], this);
        m_ok[i]->setObjectName(QStringLiteral("CmdOk_%1").arg(i));
    }
    m_file[0] = new QPushButton(QStringLiteral("↑"), this);
    m_file[0]->setToolTip(QStringLiteral("当前目录下前个文件"));
    m_file[1] = new QPushButton(QStringLiteral("↓"), this);
    m_file[1]->setToolTip(QStringLiteral("当前目录下后个文件"));
    for (int i = 0; i < 2; ++i) {
        m_check[i]->setObjectName(QStringLiteral("Check_%1").arg(i));
        m_file[i]->setObjectName(QStringLiteral("Cmdfile_%1").arg(i));
        m_file[i]->setFixedWidth(32);
    }
    // Link name, address and position are enabled only while the hyperlink box is checked,
    // following its toggled signal.
    m_text[9]->setEnabled(false);
    m_text[10]->setEnabled(false);
    m_combo[1]->setEnabled(false);

    // Layout: the file frame, the options frame, then the buttons.
    auto *fileFrame = new QGroupBox(QStringLiteral(" 文件 "), this);
    auto *fg = new QGridLayout(fileFrame);
    fg->addWidget(new QLabel(QStringLiteral("文本文件:"), fileFrame), 0, 0);
    fg->addWidget(m_text[0], 0, 1);
    fg->addWidget(m_file[0], 0, 2);
    fg->addWidget(new QLabel(QStringLiteral("网页文件:"), fileFrame), 1, 0);
    fg->addWidget(m_text[1], 1, 1);
    fg->addWidget(m_file[1], 1, 2);

    auto *optFrame = new QGroupBox(QStringLiteral(" 选项"), this);
    auto *og = new QGridLayout(optFrame);
    auto label = [optFrame](const char16_t *s) { return new QLabel(QString::fromUtf16(s), optFrame); };
    og->addWidget(label(u"网页标题:"), 0, 0);
    og->addWidget(m_text[2], 0, 1, 1, 3);
    og->addWidget(label(u"背景图片:"), 1, 0);
    og->addWidget(m_text[3], 1, 1);
    og->addWidget(label(u"页面边距:"), 1, 2);
    og->addWidget(m_text[4], 1, 3);
    og->addWidget(label(u"背景颜色:"), 2, 0);
    og->addWidget(m_text[5], 2, 1);
    og->addWidget(label(u"字体颜色:"), 2, 2);
    og->addWidget(m_text[6], 2, 3);
    og->addWidget(label(u"字    体:"), 3, 0);
    og->addWidget(m_text[7], 3, 1);
    og->addWidget(label(u"字号:"), 3, 2);
    og->addWidget(m_text[8], 3, 3);
    og->addWidget(label(u"行 间 距:"), 4, 0);
    og->addWidget(m_combo[0], 4, 1);
    og->addWidget(m_check[0], 5, 0);
    og->addWidget(label(u"名称:"), 6, 0);
    og->addWidget(m_text[9], 6, 1);
    og->addWidget(label(u"地址:"), 6, 2);
    og->addWidget(m_text[10], 6, 3);
    og->addWidget(label(u"位置:"), 7, 0);
    og->addWidget(m_combo[1], 7, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_check[1]);
    buttons->addStretch(1);
    for (QPushButton *b : m_ok) {
        buttons->addWidget(b);
    }
    auto *box = new QVBoxLayout(this);
    box->addWidget(fileFrame);
    box->addWidget(optFrame);
    box->addLayout(buttons);
    resize(520, 440);

    connect(m_ok[0], &QPushButton::clicked, this, &Frmhtml::convert);
    connect(m_ok[1], &QPushButton::clicked, this, &Frmhtml::preview);
    connect(m_ok[2], &QPushButton::clicked, this, &QWidget::close);
    // The arrow buttons step one file back or forward in the stepper's list.
    connect(m_file[0], &QPushButton::clicked, this, [this] { stepFile(-1); });
    connect(m_file[1], &QPushButton::clicked, this, [this] { stepFile(+1); });
    connect(m_check[0], &QCheckBox::toggled, this, [this](bool on) {
        m_text[9]->setEnabled(on);
        m_text[10]->setEnabled(on);
        m_combo[1]->setEnabled(on);
    });

    // load runs last, after every field exists, because showStep writes into the line edits.
    load();
}

Frmhtml::~Frmhtml() { delete m_ownPrompter; }

void Frmhtml::load()
{
    if (m_list) {
        // Without a file list the stepper is left as it is, and showStep writes whatever paths it
        // already holds.
        m_stepper.load(m_list->folder(), m_list->fileNames(), m_list->selectedIndex());
    }
    showStep();
    // Preview stays off until a conversion succeeds and records a web file.
    m_ok[1]->setEnabled(false);
}

void Frmhtml::showStep()
{
    m_text[0]->setText(m_stepper.textPath());
    m_text[1]->setText(m_stepper.webPath());
    m_text[2]->setText(m_stepper.title());
}

files::HtmlPageOptions Frmhtml::options() const
{
    files::HtmlPageOptions o;
    o.title = m_text[2]->text();
    o.background = m_text[3]->text();
    o.margin = m_text[4]->text();
    o.backgroundColor = m_text[5]->text();
    o.textColor = m_text[6]->text();
    o.fontFace = m_text[7]->text();
    o.fontSize = m_text[8]->text();
    o.lineHeight = m_combo[0]->currentText();
    o.link = m_check[0]->isChecked();
    o.linkName = m_text[9]->text();
    o.linkAddress = m_text[10]->text();
    o.linkAlign = m_combo[1]->currentText();
    return o;
}

// m_prompter is never null after the constructor, so messages always have somewhere to go.
void Frmhtml::info(const QString &text, const QString &title) { m_prompter->info(text, title); }

bool Frmhtml::convertOne()
{
    const QString textPath = m_text[0]->text();
    const QString webPath = m_text[1]->text();
    const files::HtmlPageOptions o = options();
    // An empty message means the check passed; any other text is shown, and the conversion is
    // skipped.
    const QString message = files::convertCheckMessage(files::checkConvert(textPath, webPath, o));
    if (!message.isEmpty()) {
        info(message, QStringLiteral("提示"));
        emit converted(false);
        return false;
    }
    setWindowTitle(versionCaption() + QStringLiteral(" - 文件正在转换,请稍候..."));
    // The convert button is disabled during the synchronous conversion and enabled again whatever
    // the result.
    m_ok[0]->setEnabled(false);
    const files::ConvertError e = files::convertTextFile(textPath, webPath, o);
    m_ok[0]->setEnabled(true);
    if (e != files::ConvertError::None) {
        setWindowTitle(versionCaption() + QStringLiteral(" - 文件转换出错!"));
        emit converted(false);
        return false;
    }
    // Only a successful conversion records the page that preview opens.
    m_lastWebFile = webPath;
    setWindowTitle(versionCaption() + QStringLiteral(" - 文件转换完毕!"));
    m_ok[1]->setEnabled(true);
    emit converted(true);
    return true;
}

void Frmhtml::convert()
{
    // While a batch step is queued, further calls return at once, so two chains never run
    // together.
    if (m_batchPending) {
        return;
    }
    // A failed conversion stops the batch, as does an unchecked batch box.
    if (!convertOne() || !m_check[1]->isChecked()) {
        return;
    }
    // One file per turn of the event loop, so the window answers between files.
    m_batchPending = true;
    // The queued step clears the flag first, moves to the next file and converts it; when stepping
    // fails, stepFile unchecks the batch box, so that convert queues no further step.
    QTimer::singleShot(0, this, [this] {
        m_batchPending = false;
        stepFile(+1);
        convert();
    });
}

void Frmhtml::preview()
{
    // Both a missing converted page and a failed browser launch end in the error caption.
    if (m_lastWebFile.isEmpty() || !QDesktopServices::openUrl(QUrl::fromLocalFile(m_lastWebFile))) {
        setWindowTitle(versionCaption() + QStringLiteral(" - 文件转换出错!"));
    }
}

void Frmhtml::stepFile(int delta)
{
    const auto r = m_stepper.step(delta);
    if (r != files::HtmlFileStepper::StepResult::Moved) {
        // Any result other than Moved, such as passing either end of the list, turns batch mode
        // off and shows the stepper's message for it.
        m_check[1]->setChecked(false);
        info(files::HtmlFileStepper::endMessage(r), QStringLiteral("系统提示"));
        return;
    }
    showStep();
}

bool Frmhtml::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        // Only line edits are handled, and the event still goes on to the base filter.
        if (auto *edit = qobject_cast<QLineEdit *>(watched)) {
            // After the click that gave the focus has placed its caret.
            QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quillmoss::shell
