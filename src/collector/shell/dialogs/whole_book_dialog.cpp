/*
 * Builds the "整本书" form and runs one whole-book collection at a time through a runner made by the
 * Setup factory. start() reads the form into WholeBookOptions and hands the runner two callbacks:
 * progress lines go to the step label or the log, and the final summary goes to finished().
 * finished() keeps the summary in m_last, drops the runner, writes the result line and emits
 * runFinished. setRunning() locks the inputs during a run and enables the open buttons from
 * m_last. Closing or destroying the dialog during a run asks the runner to stop at once.
 */
#include "collector/shell/dialogs/whole_book_dialog.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace quillmoss::shell {

WholeBookDialog::WholeBookDialog(Setup setup, QWidget *parent) : QDialog(parent), m_setup(std::move(setup))
{
    setWindowTitle(QStringLiteral("整本书"));
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(QStringLiteral("输入小说目录页的网址：自动识别章节目录，逐章采集正文，"
                                            "去除各章重复的广告行，检查章节，生成电子书。"),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto *form = new QFormLayout;
    m_address = new QLineEdit(m_setup.address, this);
    m_address->setPlaceholderText(QStringLiteral("https://…/目录页"));
    form->addRow(QStringLiteral("目录页网址："), m_address);
    auto *folderRow = new QHBoxLayout;
    m_folder = new QLineEdit(QDir::toNativeSeparators(m_setup.outFolder), this);
    m_browse = new QPushButton(QStringLiteral("浏览…"), this);
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(m_browse);
    form->addRow(QStringLiteral("输出文件夹："), folderRow);
    auto *outputs = new QHBoxLayout;
    m_epub = new QCheckBox(QStringLiteral("EPUB 电子书"), this);
    m_txt = new QCheckBox(QStringLiteral("合并的 TXT"), this);
    m_ads = new QCheckBox(QStringLiteral("去除各章重复广告行"), this);
    // Every output and the ad-line removal start checked; the user turns off what they don't want.
    for (QCheckBox *box : {m_epub, m_txt, m_ads}) {
        box->setChecked(true);
        outputs->addWidget(box);
    }
    outputs->addStretch(1);
    form->addRow(QStringLiteral("输出："), outputs);
    layout->addLayout(form);

    m_stepLine = new QLabel(this);
    m_stepLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_stepLine);
    m_log = new QPlainTextEdit(this);
    m_log->setReadOnly(true);
    // Past 2000 blocks the log drops its oldest lines, so a long book keeps only the latest
    // progress.
    m_log->setMaximumBlockCount(2000);
    m_log->setMinimumHeight(180);
    layout->addWidget(m_log, 1);
    m_summary = new QLabel(this);
    m_summary->setWordWrap(true);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_summary);

    auto *buttons = new QDialogButtonBox(this);
    m_start = buttons->addButton(QStringLiteral("开始"), QDialogButtonBox::ActionRole);
    m_stop = buttons->addButton(QStringLiteral("停止"), QDialogButtonBox::ActionRole);
    m_openBook = buttons->addButton(QStringLiteral("打开电子书"), QDialogButtonBox::ActionRole);
    m_openFolder = buttons->addButton(QStringLiteral("打开文件夹"), QDialogButtonBox::ActionRole);
    // The close button goes through reject(), which during a run stops the runner instead of
    // closing.
    buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    m_start->setDefault(true);

    connect(m_start, &QPushButton::clicked, this, &WholeBookDialog::start);
    connect(m_stop, &QPushButton::clicked, this, &WholeBookDialog::stop);
    connect(buttons, &QDialogButtonBox::rejected, this, &WholeBookDialog::reject);
    connect(m_browse, &QPushButton::clicked, this, [this] {
        const QString dir = QFileDialog::getExistingDirectory(this, QStringLiteral("输出文件夹"), m_folder->text());
        if (!dir.isEmpty()) {
            m_folder->setText(QDir::toNativeSeparators(dir));
        }
    });
    connect(m_openBook, &QPushButton::clicked, this, [this] {
        // Opens the EPUB when one was written and otherwise the merged TXT; open() ignores an
        // empty path.
        open(!m_last.epubPath.isEmpty() ? m_last.epubPath : m_last.txtPath);
    });
    connect(m_openFolder, &QPushButton::clicked, this, [this] { open(m_last.chapterFolder); });
    // Nothing has run yet and m_last is empty, so both open buttons start disabled.
    setRunning(false);
    resize(640, 460);
}

WholeBookDialog::~WholeBookDialog()
{
    // Moving the runner into a local empties m_runner before the stop request, and the runner is
    // destroyed when this block ends.
    if (std::unique_ptr<book::WholeBookRunner> r = std::move(m_runner)) {
        r->requestStop(true);
    }
}

void WholeBookDialog::start()
{
    // Does nothing while a run is under way or when no runner factory was given.
    if (m_runner || !m_setup.runner) {
        return;
    }
    book::WholeBookOptions options;
    options.address = m_address->text().trimmed();
    options.outFolder = QDir::fromNativeSeparators(m_folder->text().trimmed());
    options.epub = m_epub->isChecked();
    options.txt = m_txt->isChecked();
    options.removeAdLines = m_ads->isChecked();
    // The trimmed address goes through tocAddress; an empty result is refused just below with a
    // prompt and focus on the field.
    options.address = book::tocAddress(options.address);
    if (options.address.isEmpty()) {
        m_summary->setText(QStringLiteral("请输入小说目录页的网址"));
        m_address->setFocus();
        return;
    }
    if (options.outFolder.isEmpty()) {
        m_summary->setText(QStringLiteral("请选择输出文件夹"));
        m_folder->setFocus();
        return;
    }
    // Clearing the old summary keeps the open buttons off during the new run.
    m_last = {};
    m_log->clear();
    m_stepLine->clear();
    m_summary->setText(QStringLiteral("正在采集…"));
    // m_runner is set before setRunning(true), so isRunning() is already true while the inputs
    // lock.
    m_runner = m_setup.runner();
    setRunning(true);
    // The callbacks can fire after the dialog is gone; through the QPointer they then do nothing.
    QPointer<WholeBookDialog> self(this);
    m_runner->start(
        options,
        [self](const QString &line, bool isStep) {
            if (!self) {
                return;
            }
            if (isStep) {
                self->m_stepLine->setText(line);
            } else {
                self->m_log->appendPlainText(line);
            }
        },
        [self](const book::WholeBookSummary &summary) {
            if (self) {
                self->finished(summary);
            }
        });
}

void WholeBookDialog::stop()
{
    if (m_runner) {
        // requestStop(false) lets the current chapter finish; finished() later replaces this text
        // with the result.
        m_summary->setText(QStringLiteral("正在停止：当前章节完成后结束…"));
        m_runner->requestStop(false);
    }
}

void WholeBookDialog::finished(const book::WholeBookSummary &summary)
{
    m_last = summary;
    // The runner ends after this call; it goes once the event loop is back.
    std::unique_ptr<book::WholeBookRunner> done = std::move(m_runner);
    // m_runner is already null, so isRunning() is false and a new start is allowed, while the
    // runner itself is only deleted from the event loop and not from inside its own callback.
    QMetaObject::invokeMethod(this, [r = done.release()] { delete r; }, Qt::QueuedConnection);
    // Runs after m_last is set, so the open buttons reflect the paths of this run.
    setRunning(false);

    QString text;
    // An error replaces the whole count line.
    if (!summary.error.isEmpty()) {
        text = summary.error;
    } else {
        // For a book named X with 98 saved, 2 failed and 100 listed, the line reads "《X》：保存 98
        // 章，失败 2 章，目录共 100 章".
        text = QStringLiteral("《%1》：保存 %2 章，失败 %3 章，目录共 %4 章")
                   .arg(summary.name)
                   .arg(summary.saved)
                   .arg(summary.failed)
                   .arg(summary.listed);
        if (summary.adLinesRemoved > 0) {
            text += QStringLiteral("；去除广告行 %1 行").arg(summary.adLinesRemoved);
        }
        text += summary.findings.isEmpty() ? QStringLiteral("；章节检查没有发现问题")
                                           : QStringLiteral("；章节检查发现 %1 处问题（见上）").arg(summary.findings.size());
    }
    m_summary->setText(text);
    Q_EMIT runFinished(summary);
}

void WholeBookDialog::setRunning(bool running)
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_address, m_folder, m_browse, m_epub, m_txt, m_ads, m_start}) {
        w->setEnabled(!running);
    }
    m_stop->setEnabled(running);
    m_openBook->setEnabled(!running && (!m_last.epubPath.isEmpty() || !m_last.txtPath.isEmpty()));
    // The folder button also needs the chapter folder to exist on disk as a directory.
    m_openFolder->setEnabled(!running && !m_last.chapterFolder.isEmpty() && QFileInfo(m_last.chapterFolder).isDir());
}

void WholeBookDialog::open(const QString &path)
{
    if (path.isEmpty()) {
        return;
    }
    const QUrl url = QUrl::fromLocalFile(path);
    // An injected opener takes precedence; QDesktopServices is used only when none is set.
    if (m_setup.open) {
        m_setup.open(url);
    } else {
        QDesktopServices::openUrl(url);
    }
}

QString WholeBookDialog::summaryText() const { return m_summary->text(); }

QString WholeBookDialog::logText() const { return m_log->toPlainText(); }

void WholeBookDialog::reject()
{
    if (m_runner) {
        // Closing during a run stops it at once; the chapters saved so far stay.
        m_runner->requestStop(true);
        return;
    }
    // Only an idle dialog actually closes.
    QDialog::reject();
}

} // namespace quillmoss::shell
