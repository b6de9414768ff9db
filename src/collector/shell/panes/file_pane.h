#pragma once

#include "collector/core/ports.h"
#include "collector/files/file_list.h"
#include "common/ui/pacer.h"

#include <QFont>
#include <QHash>
#include <QRegularExpression>
#include <QWidget>

#include <functional>

class QComboBox;
class QListWidget;
class QMenu;

namespace common {
class HttpClient;
class Prompter;
} // namespace common

namespace quillmoss::shell {

class FileViewer;

// The file pane FilePane: the drive list Drive1, the folder list Dir1, the file list File1 and
// the type box Combo2. Its folder is the collector's save folder. A click on a file shows it in
// the editor (text) or in the image viewer (pictures); a dropped web address is downloaded
// into the folder.
class FilePane final : public QWidget, public engine::FilePanePort, public files::FileListSource {
    Q_OBJECT
public:
    explicit FilePane(QWidget *parent = nullptr);

    // What the pane shows files in and reports to; all optional.
    void setEditor(engine::EditorBuffer *editor) { m_editor = editor; }
    void setStatus(engine::StatusSink *status) { m_status = status; }
    void setViewer(FileViewer *viewer) { m_viewer = viewer; }
    void setPrompter(common::Prompter *prompter) { m_prompter = prompter; }
    void setHttpClient(common::HttpClient *http) { m_http = http; }
    // The browser's selected text, for the name of a new folder.
    void setBrowserSelection(std::function<QString()> selection) { m_browserSelection = std::move(selection); }
    // The menus that pop up over the folder list and the file list.
    void setMenus(QMenu *folderMenu, QMenu *fileMenu);

    // FilePanePort and FileListSource.
    QString saveFolder() const override { return folder(); }
    QString folder() const override;
    void refresh() override;
    void fileSaved(const QString &path) override;
    void setPattern(const QString &pattern) override;
    QStringList fileNames() const override;
    int selectedIndex() const override;
    QString pattern() const override { return m_pattern; }

    // Moves the folder list (and the file list, the drive list and the save folder) to folder.
    bool setFolder(const QString &folder);
    // The drive list's volume, as its root path.
    QString drive() const;
    bool setDrive(const QString &rootPath);
    // Refreshes the folder list only.
    void refreshFolders();
    // During a run a file is saved after every entry: the saved files join the file list and
    // a refresh reads the folder again, each at most a few times a second; what the list
    // commands see is brought up to date first. Turning it off shows what waits, and reads the
    // folder once if files joined without it.
    void setPaced(bool paced);
    // How many times the file list was read from the folder.
    int listings() const { return m_listings; }

    // The folder that the folder list highlights (its current folder unless another entry is).
    QString highlightedFolder() const;
    void setSelectedIndex(int index);

    // File click: shows the selected file.
    void openSelectedFile();
    bool imageVisible() const { return m_imageVisible; }
    // Drop of text on the file list: downloads a web address into the folder.
    bool dropText(const QString &text);

    // The folder menu's commands.
    void newSubfolder();
    void deleteCurrentFolder();
    void openFolderInFileManager();

    QComboBox *driveList() const { return m_drive; }
    QListWidget *folderList() const { return m_dirs; }
    QListWidget *fileList() const { return m_files; }
    QComboBox *typeBox() const { return m_type; }

signals:
    // The save folder (with a trailing "/") after a folder change.
    void folderChanged(const QString &saveFolder);
    // Which of the editor and the image viewer should show.
    void viewChanged(bool imageVisible);
    // A dropped address was saved (ok) or could not be fetched or written.
    void downloadFinished(const QString &path, bool ok);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillDrives();
    void syncDrive();
    void fillFolders();
    void fillFiles();
    // Shows names (in the listing's order) as the file list, keeping the items that stay.
    void showNames(QStringList names);
    // The paced update: the folder read again if a refresh asked for it, else the saved
    // files put in at their places.
    void showSaved();
    void fillPending() const;
    // Whether the file list's type pattern takes name, as a listing of the folder would.
    bool matchesPattern(const QString &name) const;
    void updateToolTip(const QPoint &viewportPos);
    // The name that takes the most room in the file list's font.
    QString widestName() const;

    QComboBox *m_drive = nullptr;
    QListWidget *m_dirs = nullptr;
    QListWidget *m_files = nullptr;
    QComboBox *m_type = nullptr;
    QMenu *m_folderMenu = nullptr;
    QMenu *m_fileMenu = nullptr;

    engine::EditorBuffer *m_editor = nullptr;
    engine::StatusSink *m_status = nullptr;
    FileViewer *m_viewer = nullptr;
    common::Prompter *m_prompter = nullptr;
    common::HttpClient *m_http = nullptr;
    common::HttpClient *m_ownHttp = nullptr;
    std::function<QString()> m_browserSelection;

    QString m_folder; // without a trailing "/" except for the root
    QString m_pattern = QStringLiteral("*.txt");
    QStringList m_names;
    // The last folder used on each volume, so that a drive change returns there.
    QHash<QString, QString> m_driveFolders;
    bool m_imageVisible = false;
    bool m_filling = false;
    bool m_openedByRowChange = false;
    bool m_paced = false;
    bool m_listingDue = false; // a paced refresh waits
    bool m_unlisted = false;   // names were added since the folder was last read
    QStringList m_saved;       // saved files waiting to be shown
    mutable QString m_patternFor; // the pattern m_patternWildcards were made from
    mutable QStringList m_patternSuffixes;
    mutable QList<QRegularExpression> m_patternWildcards;
    int m_listings = 0;
    common::Pacer m_fillPacer;
    mutable QFont m_advanceFont;
    mutable QHash<char16_t, int> m_advances; // advance of each character in m_advanceFont
};

} // namespace quillmoss::shell
