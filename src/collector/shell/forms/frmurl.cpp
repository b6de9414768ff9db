/*
 * Builds the dialog that adds web addresses, either by expanding a pattern over a number or letter
 * range or by importing the lines of a text file. A tab bar shows one of two panels. The pattern
 * panel has six fields and two radio buttons. The file panel has a drive combo, a folder tree and
 * the *.txt files of the chosen folder, which setFolder keeps in step. accept builds the list from
 * the visible panel and hands it to m_commands->addUrls.
 */
#include "collector/shell/forms/frmurl.h"

#include "collector/core/ports.h"
#include "collector/tasks/url_batch.h"
#include "collector/tasks/url_commands.h"
#include "collector/tasks/url_file.h"
#include "common/prompter.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStorageInfo>
#include <QTabBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace quillmoss::shell {

namespace {

// The characters typing may add to fields 1..5; field 0 takes anything.
bool acceptsChar(int field, QChar c)
{
    // Fields 1 to 3 sit on the number row (start, end, digit count) and take digits; fields 4 and
    // 5 are the letter range ends and take lowercase letters.
    if (field >= 1 && field <= 3) {
        return c >= u'0' && c <= u'9';
    }
    if (field == 4 || field == 5) {
        return c >= u'a' && c <= u'z';
    }
    return true;
}

} // namespace

Frmurl::Frmurl(tasks::UrlCommands *commands, QWidget *owner)
    : QDialog(owner), m_commands(commands), m_tabs(new QTabBar(this)), m_pattern(new QFrame(this)),
      m_filePanel(new QFrame(this)), m_drives(new QComboBox(m_filePanel)), m_dirs(new QTreeView(m_filePanel)),
      m_dirModel(new QFileSystemModel(this)), m_files(new QListWidget(m_filePanel))
{
    setObjectName(QStringLiteral("Frmurl"));
    setWindowTitle(QStringLiteral("批量添加网址"));
    setModal(false);

    m_tabs->setObjectName(QStringLiteral("TabStrip1"));
    m_tabs->addTab(QStringLiteral("按规则批量添加"));
    m_tabs->addTab(QStringLiteral("直接从文件导入"));
    m_pattern->setObjectName(QStringLiteral("Frame1"));
    m_filePanel->setObjectName(QStringLiteral("Frame2"));

    // Pattern panel.
    const QString initial[] = {QString(), QStringLiteral("001"), QStringLiteral("100"), QStringLiteral("3"),
                               QStringLiteral("a"), QStringLiteral("z")};
    // Defaults give a number range from 001 to 100 with 3 digits and a letter range from a to z.
    for (int i = 0; i < 6; ++i) {
        auto *e = new QLineEdit(initial[i], m_pattern);
        e->setObjectName(QStringLiteral("Text1_%1").arg(i));
        // The dialog's eventFilter checks keys typed into these fields against acceptsChar.
        e->installEventFilter(this);
        m_fields.append(e);
    }
    for (int i = 0; i < 2; ++i) {
        auto *o = new QRadioButton(i == 0 ? QStringLiteral("数字") : QStringLiteral("字母"), m_pattern);
        o->setObjectName(QStringLiteral("Option1_%1").arg(i));
        m_options.append(o);
    }
    // Number mode is the default; the letter fields are read only when the second option is
    // checked.
    m_options[0]->setChecked(true);
    auto *urlLabel = new QLabel(QStringLiteral("&URL："), m_pattern);
    urlLabel->setBuddy(m_fields[0]);
    auto *example = new QLabel(QStringLiteral("例如：http://www.example.com/book/page(*).htm"), m_pattern);
    auto *grid = new QGridLayout(m_pattern);
    grid->addWidget(urlLabel, 0, 0);
    grid->addWidget(m_fields[0], 0, 1, 1, 5);
    grid->addWidget(example, 1, 1, 1, 5);
    grid->addWidget(m_options[0], 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("从"), m_pattern), 2, 1);
    grid->addWidget(m_fields[1], 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("到"), m_pattern), 2, 3);
    grid->addWidget(m_fields[2], 2, 4);
    auto *widthBox = new QHBoxLayout;
    widthBox->addWidget(new QLabel(QStringLiteral("位数"), m_pattern));
    widthBox->addWidget(m_fields[3]);
    grid->addLayout(widthBox, 2, 5);
    grid->addWidget(m_options[1], 3, 0);
    grid->addWidget(new QLabel(QStringLiteral("从"), m_pattern), 3, 1);
    grid->addWidget(m_fields[4], 3, 2);
    grid->addWidget(new QLabel(QStringLiteral("到"), m_pattern), 3, 3);
    grid->addWidget(m_fields[5], 3, 4);
    grid->setRowStretch(4, 1);

    // File panel: drive, folder and *.txt file lists.
    m_drives->setObjectName(QStringLiteral("Drive1"));
    m_dirs->setObjectName(QStringLiteral("Dir1"));
    m_files->setObjectName(QStringLiteral("File1"));
    // Only valid, ready volumes are offered, listed by root path so that setFolder can match them
    // with findText.
    for (const QStorageInfo &v : QStorageInfo::mountedVolumes()) {
        if (v.isValid() && v.isReady()) {
            m_drives->addItem(v.rootPath());
        }
    }
    // The tree lists only directories and drives, rooted at the file system root; columns past the
    // name are hidden.
    m_dirModel->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_dirModel->setRootPath(QDir::rootPath());
    m_dirs->setModel(m_dirModel);
    for (int c = 1; c < m_dirModel->columnCount(); ++c) {
        m_dirs->hideColumn(c);
    }
    m_dirs->setHeaderHidden(true);
    auto *files = new QVBoxLayout(m_filePanel);
    auto *lists = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(m_drives);
    left->addWidget(m_dirs);
    lists->addLayout(left);
    lists->addWidget(m_files);
    files->addLayout(lists);
    // Choosing a drive and clicking a folder in the tree both go through setFolder.
    connect(m_drives, &QComboBox::textActivated, this, &Frmurl::setFolder);
    connect(m_dirs, &QTreeView::clicked, this,
            [this](const QModelIndex &i) { setFolder(m_dirModel->filePath(i)); });

    auto *ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    ok->setObjectName(QStringLiteral("cmdok_0"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancel->setObjectName(QStringLiteral("cmdok_1"));
    connect(ok, &QPushButton::clicked, this, &Frmurl::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *main = new QVBoxLayout(this);
    main->addWidget(m_tabs);
    main->addWidget(m_pattern);
    main->addWidget(m_filePanel);
    main->addLayout(buttons);
    connect(m_tabs, &QTabBar::currentChanged, this, &Frmurl::showPanel);
    // Starts on the pattern panel, matching the first tab.
    showPanel(0);

    const tasks::UrlPorts &p = m_commands->ports();
    // The initial folder is the file pane's save folder when the ports offer one, otherwise the
    // home directory.
    setFolder(p.files ? p.files->saveFolder() : QDir::homePath());
    resize(520, 320);
}

void Frmurl::showPanel(int tab)
{
    m_pattern->setVisible(tab == 0);
    m_filePanel->setVisible(tab == 1);
}

void Frmurl::setFolder(const QString &folder)
{
    QString f = QDir::cleanPath(folder);
    // A path that is not an existing directory is ignored, leaving the current folder and lists as
    // they were.
    if (!QFileInfo(f).isDir()) {
        return;
    }
    m_folder = f;
    const QString root = QStorageInfo(f).rootPath();
    // The drive entry is selected only when the folder's volume root is in the list.
    const int d = m_drives->findText(root);
    if (d >= 0) {
        m_drives->setCurrentIndex(d);
    }
    const QModelIndex idx = m_dirModel->index(f);
    m_dirs->setCurrentIndex(idx);
    m_dirs->scrollTo(idx);
    fillFiles();
}

void Frmurl::fillFiles()
{
    m_files->clear();
    // The file list is rebuilt each time from the folder's *.txt files, sorted by name.
    const QStringList names = QDir(m_folder).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    m_files->addItems(names);
}

bool Frmurl::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        // indexOf gives -1 for a widget not in m_fields, and i > 0 also leaves field 0 unfiltered.
        const int i = int(m_fields.indexOf(static_cast<QLineEdit *>(watched)));
        const auto *key = static_cast<QKeyEvent *>(event);
        // Typed characters are filtered; editing keys, shortcuts and pasting are not.
        const QString text = key->text();
        if (i > 0 && !text.isEmpty() && text[0].isPrint() && !(key->modifiers() & Qt::ControlModifier)) {
            for (const QChar c : text) {
                // One rejected character swallows the whole key press; typing x in field 1 or 7 in
                // field 4 does nothing.
                if (!acceptsChar(i, c)) {
                    return true;
                }
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Frmurl::accept()
{
    // Adds from the panel of the current tab; the dialog stays open afterwards.
    if (m_tabs->currentIndex() == 0) {
        addFromPattern();
    } else {
        addFromFile();
    }
}

void Frmurl::addFromPattern()
{
    const tasks::UrlPorts &p = m_commands->ports();
    const QString pattern = m_fields[0]->text();
    // A pattern without tasks::kCounterMarker is refused with a message, and nothing is added.
    if (pattern.isEmpty() || !pattern.contains(tasks::kCounterMarker)) {
        if (p.prompter) {
            p.prompter->info(QStringLiteral("请先输入带通配的网址!    "));
        }
        return;
    }
    // One more than fits, so that a range too big for the list is reported.
    const int limit = p.urls ? p.urls->room() + 1 : 0;
    QStringList urls;
    if (m_options[1]->isChecked()) {
        // Both letter ends are required, while the number fields go to numberRangeUrls as typed.
        if (m_fields[4]->text().isEmpty() || m_fields[5]->text().isEmpty()) {
            if (p.prompter) {
                p.prompter->info(QStringLiteral("请先输入起始字母和结束字母!    "));
            }
            return;
        }
        urls = tasks::letterRangeUrls(pattern, m_fields[4]->text(), m_fields[5]->text(), limit);
    } else {
        urls = tasks::numberRangeUrls(pattern, m_fields[1]->text(), m_fields[2]->text(), m_fields[3]->text(), limit);
    }
    m_commands->addUrls(urls);
}

void Frmurl::addFromFile()
{
    QListWidgetItem *item = m_files->currentItem();
    // Nothing happens unless a file in the list is both current and selected.
    if (!item || !item->isSelected()) {
        return;
    }
    const std::optional<QString> text = tasks::readUrlFile(QDir(m_folder).filePath(item->text()));
    // A file that cannot be read still leads to addUrls, with an empty list.
    m_commands->addUrls(text ? tasks::nonEmptyLines(*text) : QStringList());
}

} // namespace quillmoss::shell
