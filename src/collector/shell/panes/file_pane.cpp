/*
 * Drives a file browser pane made of a drive box, a folder list, a file list filtered by an
 * editable type pattern, and the type box. setFolder is the central path: it records the folder
 * for its drive, refills both lists and emits folderChanged. Choosing a file row sends text files
 * to the editor and pictures to the viewer. While paced, refresh and fileSaved only mark a listing
 * as due or collect saved names. The fill pacer's showSaved then either lists the folder once or
 * merges the collected names into the sorted list. Readers such as fileNames and selectedIndex
 * flush the pacer first, so they always see the merged list.
 */
#include "collector/shell/panes/file_pane.h"

#include "collector/files/folder_commands.h"
#include "collector/shell/panes/file_viewer.h"
#include "common/media/image_address.h"
#include "common/media/image_size.h"
#include "common/net/download.h"
#include "common/net/http_client.h"
#include "common/prompter.h"
#include "common/text/ansi_file.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace quillmoss::shell {

namespace {
// Role under which each folder row keeps its full path, because the shown text is indented and
// holds only the last name.
constexpr int kPathRole = Qt::UserRole;

// Absolute and cleaned, for example "/home/u/../v" becomes "/home/v". m_folder is always kept in
// this form, which lets deleteCurrentFolder compare paths as strings.
QString cleanFolder(const QString &path) { return QDir::cleanPath(QDir(path).absolutePath()); }
// Milliseconds handed to the fill pacer, whose callback is showSaved.
constexpr int kPaceMs = 250;

// Every row of the file list as wide as its widest name: the view then lays out thousands of
// files without measuring each one, and the widest name still fits and scrolls into view.
class WidestNameDelegate final : public QStyledItemDelegate {
public:
    // widest is called on every sizeHint. Here it is widestName, which walks every name in the
    // list.
    WidestNameDelegate(std::function<QString()> widest, QObject *parent)
        : QStyledItemDelegate(parent), m_widest(std::move(widest))
    {
    }

    // Takes the icon, font and state from the real index and swaps in only the widest name, so
    // every row is measured as wide as the widest one.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.text = m_widest();
        const QWidget *widget = option.widget;
        // An option with no widget falls back to the application style.
        const QStyle *style = widget ? widget->style() : QApplication::style();
        return style->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), widget);
    }

private:
    // Supplies the text that all rows are measured with.
    std::function<QString()> m_widest;
};
} // namespace

// Construction ends at the process's current directory. fillDrives runs before setFolder because
// syncDrive looks the drive up among the box's entries.
FilePane::FilePane(QWidget *parent) : QWidget(parent), m_fillPacer(kPaceMs, [this] { showSaved(); })
{
    setObjectName(QStringLiteral("FilePane"));
    m_drive = new QComboBox(this);
    m_drive->setObjectName(QStringLiteral("Drive1"));
    m_dirs = new QListWidget(this);
    m_dirs->setObjectName(QStringLiteral("Dir1"));
    m_files = new QListWidget(this);
    m_files->setObjectName(QStringLiteral("File1"));
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("Combo2"));
    // Editable so a pattern can be typed. NoInsert, set below, keeps typed patterns out of the
    // item list.
    m_type->setEditable(true);
    m_type->addItems({QStringLiteral("*.txt"), QStringLiteral("*.jpg"), QStringLiteral("*.htm"), QStringLiteral("*.ini"),
                      QStringLiteral("*.asp"), QStringLiteral("*.php"), QStringLiteral("*.png"), QStringLiteral("*.bmp"),
                      QStringLiteral("*.*")});
    m_type->setCurrentIndex(0);

    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(2);
    box->addWidget(m_drive);
    box->addWidget(m_dirs, 2);
    box->addWidget(m_files, 3);
    box->addWidget(m_type);

    m_dirs->setIconSize(QSize(16, 16));
    // One row's size serves all rows, and the delegate makes that size fit the widest name.
    m_files->setUniformItemSizes(true);
    m_files->setItemDelegate(new WidestNameDelegate([this] { return widestName(); }, m_files));
    m_files->setMouseTracking(true);
    // Right clicks, tooltips and drops on both lists go through eventFilter.
    m_files->viewport()->installEventFilter(this);
    m_dirs->viewport()->installEventFilter(this);
    m_files->setAcceptDrops(true);
    m_files->viewport()->setAcceptDrops(true);
    // The list only takes drops and is never a drag source; eventFilter handles the drops.
    m_files->setDragDropMode(QAbstractItemView::DropOnly);

    // Item data holds the volume's root path, while the label may also carry its display name.
    connect(m_drive, &QComboBox::activated, this, [this](int i) { setDrive(m_drive->itemData(i).toString()); });
    connect(m_dirs, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { setFolder(item->data(kPathRole).toString()); });
    // A new current row (mouse or keys) opens the file; a click on the row already current
    // opens it again, as a click on the list always does.
    connect(m_files, &QListWidget::currentRowChanged, this, [this](int row) {
        // m_filling is set while code moves the row (showNames, setSelectedIndex), so those moves
        // open nothing. A cleared list reports row -1.
        if (!m_filling && row >= 0) {
            // A click on a new row fires currentRowChanged and then itemClicked. This flag stops
            // that click from opening the file a second time.
            m_openedByRowChange = true;
            openSelectedFile();
        }
    });
    connect(m_files, &QListWidget::itemClicked, this, [this](QListWidgetItem *) {
        // The flag is reset, so the next click on the same row opens the file again.
        if (!std::exchange(m_openedByRowChange, false)) {
            openSelectedFile();
        }
    });
    // Type box click, or a pattern typed and confirmed with Enter.
    m_type->setInsertPolicy(QComboBox::NoInsert);
    connect(m_type, &QComboBox::activated, this, [this](int) { setPattern(m_type->currentText()); });
    connect(m_type->lineEdit(), &QLineEdit::returnPressed, this, [this] { setPattern(m_type->currentText()); });

    // The drive box must be filled before setFolder's syncDrive looks up the root.
    fillDrives();
    setFolder(QDir::currentPath());
}

void FilePane::setMenus(QMenu *folderMenu, QMenu *fileMenu)
{
    m_folderMenu = folderMenu;
    m_fileMenu = fileMenu;
}

// folder() is joined directly with a file name (folder() + name) in openSelectedFile and
// fileSaved.
QString FilePane::folder() const { return files::withSlash(m_folder); }

void FilePane::refresh()
{
    // While paced, any number of refreshes end in a single listing when the pacer fires.
    if (m_paced) {
        m_listingDue = true;
        m_fillPacer.request();
    } else {
        fillFiles();
    }
}

void FilePane::fileSaved(const QString &path)
{
    // A run writes into the save folder by the name it gives: that path is told at a glance.
    const QString inFolder = folder();
    // The path lies directly in the folder when it starts with the folder and the rest has no '/'.
    // For example, with folder "/d/out/", "/d/out/a.txt" is here but "/d/out/sub/a.txt" is not.
    const bool here = path.startsWith(inFolder) && !QStringView(path).sliced(inFolder.size()).contains(u'/');
    // Not paced, a full listing already due, or a file in another folder: an ordinary refresh
    // covers it.
    if (!m_paced || m_listingDue || !here) {
        refresh();
        return;
    }
    // As the listing would take it or leave it out: the type pattern, and no hidden files.
    const QString name = path.sliced(inFolder.size());
    // A path equal to the folder gives an empty name and adds no row.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || !matchesPattern(name)) {
        return;
    }
    // Duplicates may collect here; showSaved skips names the list already holds.
    m_saved.append(name);
    m_fillPacer.request();
}

// The parsed pattern is cached in mutable members and rebuilt only when m_pattern differs from
// m_patternFor.
bool FilePane::matchesPattern(const QString &name) const
{
    if (m_patternFor != m_pattern) {
        m_patternFor = m_pattern;
        m_patternSuffixes.clear();
        m_patternWildcards.clear();
        for (const QString &p : files::patternList(m_pattern)) {
            // The usual "*.txt" is an ending to compare; anything else a wildcard to match.
            const QStringView rest = QStringView(p).sliced(1);
            if (p.startsWith(QLatin1Char('*')) && !rest.contains(u'*') && !rest.contains(u'?') &&
                !rest.contains(u'[')) {
                m_patternSuffixes.append(rest.toString());
            } else {
                m_patternWildcards.append(QRegularExpression::fromWildcard(p, Qt::CaseInsensitive));
            }
        }
    }
    // A name matches if it ends with any suffix or matches any wildcard. An empty pattern list
    // matches nothing.
    return std::any_of(m_patternSuffixes.cbegin(), m_patternSuffixes.cend(),
                       [&name](const QString &s) { return name.endsWith(s, Qt::CaseInsensitive); }) ||
           std::any_of(m_patternWildcards.cbegin(), m_patternWildcards.cend(),
                       [&name](const QRegularExpression &w) { return w.match(name).hasMatch(); });
}

void FilePane::setPaced(bool paced)
{
    m_paced = paced;
    if (!paced) {
        // Flushing lets a waiting showSaved run now, which may set m_unlisted before the check
        // below.
        m_fillPacer.flush();
        // A run's end shows the folder as it is, whatever else wrote to it meanwhile.
        if (m_unlisted) {
            // m_unlisted means the rows include merged names not read from disk. A real listing
            // replaces them.
            fillFiles();
        }
    }
}

void FilePane::showSaved()
{
    // A due listing wins over merging; fillFiles also drops the collected names.
    if (m_listingDue) {
        fillFiles();
        return;
    }
    if (m_saved.isEmpty()) {
        return;
    }
    // The listing's order: by name, letters of either case alike.
    const auto before = [](const QString &a, const QString &b) { return a.toLower() < b.toLower(); };
    QStringList names = m_names;
    for (const QString &name : std::as_const(m_saved)) {
        // lower_bound lands on the first name equal ignoring case. The loop then steps past names
        // that differ only in case. With ["A.txt","b.txt"] and saved "a.txt", it steps to "b.txt"
        // and inserts there, giving ["A.txt","a.txt","b.txt"]. A saved "b.txt" finds an exact
        // match and is not inserted.
        auto at = std::lower_bound(names.begin(), names.end(), name, before);
        while (at != names.end() && at->compare(name, Qt::CaseInsensitive) == 0 && *at != name) {
            ++at;
        }
        if (at == names.end() || *at != name) {
            names.insert(at, name);
        }
    }
    m_saved.clear();
    m_unlisted = true;
    // showNames then inserts only the new rows.
    showNames(std::move(names));
}

// const_cast so const readers can bring the list up to date before reading it.
void FilePane::fillPending() const
{
    // The list is a view of the folder: reading it up to date changes nothing the pane holds.
    const_cast<FilePane *>(this)->m_fillPacer.flush();
}

QStringList FilePane::fileNames() const
{
    fillPending();
    return m_names;
}

void FilePane::setPattern(const QString &pattern)
{
    m_pattern = pattern;
    // setEditText is skipped when the box already shows the pattern, as it does when the user
    // typed it. It is needed when code sets the pattern, as dropText does.
    if (m_type->currentText() != pattern) {
        m_type->setEditText(pattern);
    }
    // A pattern change lists the folder at once, paced or not.
    fillFiles();
}

int FilePane::selectedIndex() const
{
    fillPending();
    return m_files->currentRow();
}

void FilePane::setSelectedIndex(int index)
{
    fillPending();
    // Guarded so selecting a row from code opens no file.
    m_filling = true;
    m_files->setCurrentRow(index);
    m_filling = false;
}

bool FilePane::setFolder(const QString &folder)
{
    const QString path = cleanFolder(folder);
    // A missing folder changes nothing and emits nothing.
    if (!QFileInfo(path).isDir()) {
        return false; // a folder that is not there leaves the lists where they were
    }
    m_folder = path;
    // syncDrive records this folder as the drive's last one before both lists are refilled.
    syncDrive();
    fillFolders();
    fillFiles();
    emit folderChanged(saveFolder());
    return true;
}

QString FilePane::drive() const { return m_drive->currentData().toString(); }

bool FilePane::setDrive(const QString &rootPath)
{
    const QStorageInfo volume(rootPath);
    if (!volume.isValid() || !volume.isReady()) {
        // Puts the box back on the current folder's drive after the user picked a drive that
        // cannot be used.
        syncDrive(); // not ready: the lists stay where they were
        return false;
    }
    // Goes to the folder last shown on that drive, or to its root if none was recorded.
    const QString target = m_driveFolders.value(volume.rootPath(), volume.rootPath());
    // If the remembered folder is gone, the root is tried. If both fail, the box is put back.
    if (!setFolder(target) && !setFolder(volume.rootPath())) {
        syncDrive();
        return false;
    }
    return true;
}

void FilePane::refreshFolders() { fillFolders(); }

// The folder list's current row, which may be a chain entry or a subfolder. It falls back to the
// shown folder when no row is current.
QString FilePane::highlightedFolder() const
{
    const QListWidgetItem *item = m_dirs->currentItem();
    return item ? item->data(kPathRole).toString() : m_folder;
}

void FilePane::fillDrives()
{
    m_drive->clear();
    QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    std::sort(volumes.begin(), volumes.end(),
              [](const QStorageInfo &a, const QStorageInfo &b) { return a.rootPath() < b.rootPath(); });
    // Volumes are sorted by root path, and those not valid or not ready are left out.
    for (const QStorageInfo &v : volumes) {
        if (!v.isValid() || !v.isReady()) {
            continue;
        }
        QString label = v.rootPath();
        if (!v.displayName().isEmpty() && v.displayName() != v.rootPath()) {
            label += QStringLiteral("  [") + v.displayName() + QLatin1Char(']');
        }
        m_drive->addItem(label, v.rootPath());
    }
}

void FilePane::syncDrive()
{
    // Each visit overwrites the drive's remembered folder, which setDrive reads.
    const QString root = QStorageInfo(m_folder).rootPath();
    m_driveFolders.insert(root, m_folder);
    int i = m_drive->findData(root);
    // A root missing from the box, such as a volume mounted since, triggers one refill. If it is
    // still missing, index -1 leaves the box with no current item.
    if (i < 0) {
        fillDrives();
        i = m_drive->findData(root);
    }
    m_drive->setCurrentIndex(i);
}

void FilePane::fillFolders()
{
    m_dirs->clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirIcon);
    // The chain from the root down to the current folder, then its subfolders.
    QStringList chain;
    // For "/home/u/docs" the chain is "/", "home", "u", "docs", indented by 0, 2, 4 and 6 spaces.
    // The subfolders get 8 spaces.
    QDir d(m_folder);
    chain.prepend(d.absolutePath());
    while (d.cdUp()) {
        chain.prepend(d.absolutePath());
    }
    int depth = 0;
    QListWidgetItem *current = nullptr;
    for (const QString &p : chain) {
        // The root has an empty fileName, so it is shown as "/".
        const QString name = p == u"/" ? p : QFileInfo(p).fileName();
        auto *item = new QListWidgetItem(open, QString(depth * 2, QLatin1Char(' ')) + name, m_dirs);
        item->setData(kPathRole, p);
        current = item;
        ++depth;
    }
    const QStringList subs = QDir(m_folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString &s : subs) {
        auto *item = new QListWidgetItem(closed, QString(depth * 2, QLatin1Char(' ')) + s, m_dirs);
        item->setData(kPathRole, files::withSlash(m_folder) + s);
    }
    // The last chain row, the shown folder itself, becomes current.
    m_dirs->setCurrentItem(current);
}

void FilePane::fillFiles()
{
    // Counts real listings. A real listing supersedes any due mark, merged names or collected
    // saves.
    ++m_listings;
    m_listingDue = false;
    m_unlisted = false;
    m_saved.clear();
    showNames(files::listFiles(m_folder, m_pattern));
}

void FilePane::showNames(QStringList names)
{
    // With no current row, value(-1) gives an empty name.
    const QString selected = m_names.value(m_files->currentRow());
    m_filling = true;
    if (names != m_names) {
        // A run only adds files: the items shown stay and the new ones go in at their places,
        // instead of every item made and laid out again as the folder grows.
        qsizetype old = 0;
        // Counts how many old names appear in order in the new list. Old [a,c] with new [a,b,c]
        // gives 2, all of them, so only b is inserted at row 1. Old [a,c] with new [a,d] gives 1,
        // so the list is rebuilt.
        for (const QString &name : std::as_const(names)) {
            if (old < m_names.size() && m_names.at(old) == name) {
                ++old;
            }
        }
        if (old == m_names.size()) {
            old = 0;
            // Rows before i already match names[0..i), so inserting at i puts each new name in its
            // place.
            for (qsizetype i = 0; i < names.size(); ++i) {
                if (old < m_names.size() && m_names.at(old) == names.at(i)) {
                    ++old;
                } else {
                    m_files->insertItem(int(i), names.at(i));
                }
            }
        } else {
            m_files->clear();
            m_files->addItems(names);
        }
        m_names = std::move(names);
    }
    // Reselects the same name. A name that is gone gives -1 and clears the current row without
    // opening anything.
    const int again = int(m_names.indexOf(selected));
    m_files->setCurrentRow(again);
    m_filling = false;
}

QString FilePane::widestName() const
{
    const QFontMetrics fm(m_files->font());
    // Cached advances are valid only for the font they were measured in.
    if (m_advanceFont != m_files->font()) {
        m_advanceFont = m_files->font();
        m_advances.clear();
    }
    // Summed advances of single characters pick the few widest candidates at little cost; only
    // those are measured as drawn (kerning and shaping may reorder close ones).
    QList<std::pair<int, qsizetype>> approx; // (width, index)
    approx.reserve(m_names.size());
    for (qsizetype i = 0; i < m_names.size(); ++i) {
        int w = 0;
        for (const QChar c : m_names.at(i)) {
            auto it = m_advances.find(c.unicode());
            if (it == m_advances.end()) {
                it = m_advances.insert(c.unicode(), fm.horizontalAdvance(c));
            }
            w += *it;
        }
        approx.append({w, i});
    }
    // At most 16 rough leaders are measured exactly. An empty list returns an empty name.
    const qsizetype candidates = qMin<qsizetype>(approx.size(), 16);
    std::partial_sort(approx.begin(), approx.begin() + candidates, approx.end(),
                      [](const auto &a, const auto &b) { return a.first > b.first; });
    QString widest;
    int widestWidth = -1;
    for (qsizetype i = 0; i < candidates; ++i) {
        const QString &name = m_names.at(approx.at(i).second);
        const int w = fm.horizontalAdvance(name);
        if (w > widestWidth) {
            widest = name;
            widestWidth = w;
        }
    }
    return widest;
}

void FilePane::openSelectedFile()
{
    const QString name = selectedName();
    if (name.isEmpty()) {
        return;
    }
    const QString path = folder() + name;
    if (m_editor) {
        // The editor is emptied first, so a non-text file or an unreadable text file leaves it
        // empty.
        m_editor->setText(QString());
    }
    if (files::isTextFileName(name)) {
        // viewChanged fires only when the view switches between text and picture.
        if (m_imageVisible) {
            m_imageVisible = false;
            emit viewChanged(false);
        }
        if (m_editor) {
            if (const auto text = common::readAnsiFile(path)) {
                m_editor->setText(*text);
            }
        }
    } else if (files::isImageFileName(name)) {
        const common::ImageSize size = common::ReadImageSize(path);
        if (m_status) {
            // Status panel 3 shows the picture's width and height.
            m_status->setPanel(3, QStringLiteral("图像尺寸:") + QString::number(size.width) + QStringLiteral(" x ") +
                                      QString::number(size.height));
        }
        if (!m_imageVisible) {
            m_imageVisible = true;
            emit viewChanged(true);
        }
        if (m_viewer) {
            m_viewer->showPicture(path);
        }
    }
}

// Returns false when the text gives no file name. Otherwise the download starts and its outcome
// arrives later through downloadFinished.
bool FilePane::dropText(const QString &text)
{
    const auto name = files::droppedFileName(text);
    if (!name) {
        return false;
    }
    if (!m_http) {
        // Without a given client, one owned by the pane is made once and reused.
        m_ownHttp = m_ownHttp ? m_ownHttp : new common::HttpClient(this);
        m_http = m_ownHttp;
    }
    const QString target = saveFolder() + *name;
    // The body streams into a temporary file that replaces the target only when complete: a
    // failed download writes nothing.
    auto *download = common::Download::toFile(*m_http, text, target, -1, this);
    // On success the pattern is widened if it would hide the new file; otherwise the folder is
    // listed again. downloadFinished is emitted either way.
    connect(download, &common::Download::finished, this,
            [this, download, target, name = *name](const common::DownloadResult &r) {
                download->deleteLater();
                if (r.ok) {
                    const QString widened = files::widenedPattern(m_pattern, name);
                    if (widened != m_pattern) {
                        setPattern(widened);
                    } else {
                        fillFiles();
                    }
                }
                emit downloadFinished(target, r.ok);
            });
    return true;
}

void FilePane::newSubfolder()
{
    // Without a prompter no folder can be asked for, so nothing happens.
    if (!m_prompter) {
        return;
    }
    // Relists first, so the proposal and creation see the folder as it is.
    fillFolders();
    const QString proposal = files::folderNameProposal(m_browserSelection ? m_browserSelection() : QString());
    if (const auto created = files::createSubfolder(m_folder, *m_prompter, proposal)) {
        // The folder list moves into the new folder, where the user will want to save.
        setFolder(*created);
    }
}

void FilePane::deleteCurrentFolder()
{
    if (!m_prompter) {
        return;
    }
    const QString target = highlightedFolder();
    // Passes the number of files in the current listing, and flushes pending names first.
    if (files::deleteFolder(target, int(fileNames().size()), *m_prompter)) {
        // Deleting the shown folder moves the pane up one level; any other folder only refreshes
        // the folder list.
        if (cleanFolder(target) == m_folder) {
            QDir up(m_folder);
            up.cdUp();
            setFolder(up.absolutePath());
        } else {
            fillFolders();
        }
    }
}

void FilePane::openFolderInFileManager() { QDesktopServices::openUrl(QUrl::fromLocalFile(m_folder)); }

// The text is stored on the list widget, and eventFilter's ToolTip case shows it.
void FilePane::updateToolTip(const QPoint &viewportPos)
{
    const QListWidgetItem *item = m_files->itemAt(viewportPos);
    if (!item) {
        m_files->setToolTip(QString());
        return;
    }
    m_files->setToolTip(QStringLiteral("文件总数：") + QString::number(m_files->count()) + QStringLiteral("，当前文件：“") +
                        item->text() + QStringLiteral("” 位列第：") + QString::number(m_files->row(item) + 1) +
                        QStringLiteral(" 个"));
}

bool FilePane::eventFilter(QObject *watched, QEvent *event)
{
    const bool onFiles = watched == m_files->viewport();
    const bool onDirs = watched == m_dirs->viewport();
    if (!onFiles && !onDirs) {
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        auto *me = static_cast<QMouseEvent *>(event);
        QMenu *menu = onFiles ? m_fileMenu : m_folderMenu;
        // A right-button release pops the list's menu and is consumed. Without a menu it passes
        // on.
        if (me->button() == Qt::RightButton && menu) {
            menu->popup(me->globalPosition().toPoint());
            return true;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(event);
        // Tooltips are updated only while hovering with no button held.
        if (onFiles && me->buttons() == Qt::NoButton) {
            updateToolTip(me->position().toPoint());
        }
        break;
    }
    case QEvent::ToolTip:
        if (onFiles) {
            auto *he = static_cast<QHelpEvent *>(event);
            // An empty tooltip, for a point off the items, hides any shown tip.
            if (m_files->toolTip().isEmpty()) {
                QToolTip::hideText();
            } else {
                QToolTip::showText(he->globalPos(), m_files->toolTip(), m_files);
            }
            return true;
        }
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
        if (onFiles) {
            auto *de = static_cast<QDropEvent *>(event);
            if (de->mimeData()->hasText()) {
                // Text drags are accepted; Ctrl makes them a copy.
                de->setDropAction((de->modifiers() & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction);
                de->accept();
            } else {
                de->ignore();
            }
            return true;
        }
        break;
    case QEvent::Drop:
        if (onFiles) {
            auto *de = static_cast<QDropEvent *>(event);
            if (de->mimeData()->hasText()) {
                de->setDropAction((de->modifiers() & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction);
                de->accept();
                // A picture dragged from a page: its real address, not a lazy placeholder.
                const QMimeData *mime = de->mimeData();
                // dropText's result is not checked: the drop is consumed either way.
                dropText(common::droppedPictureAddress(mime->text().trimmed(),
                                                       mime->hasHtml() ? mime->html() : QString()));
            }
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quillmoss::shell
