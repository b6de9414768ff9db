#pragma once

#include <QString>

#include <array>

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QListView;
class QMainWindow;
class QObject;
class QPushButton;
class QRadioButton;
class QWebEngineView;
class QWebEnginePage;
class QWidget;

namespace quillmoss::tasks {
class UrlList;
}

namespace quillmoss::shell {

class EditorPane;
class FilePane;
class FileViewer;
class UrlListBox;

// The main window's panes and the controls named by the collection, built top to bottom,
// left column first, into the window's central widget. The window wires what they do.
struct MainPanes {
    static const QString kIdleCaption;    // the execute button, idle
    static const QString kRunningCaption; // the execute button while a collection runs

    void build(QMainWindow *window, tasks::UrlList *urls, QWebEnginePage *page, const QString &startFolder);
    // Options 2 and 3: the browser half and the editor half; one of them always shows.
    void showHalves(bool browserHalf, bool editorHalf);

    QComboBox *combo1 = nullptr;
    std::array<QLineEdit *, 6> text3{};
    std::array<QRadioButton *, 4> optname{};
    std::array<QCheckBox *, 2> check1{};
    std::array<QFrame *, 7> frames{}; // Frame1 0..6
    QPushButton *cmdurl = nullptr;
    QPushButton *cmdtxt = nullptr;
    QPushButton *cmdsave = nullptr;
    UrlListBox *list1 = nullptr;
    QLineEdit *text4 = nullptr;
    QPushButton *cmdaddurl = nullptr;
    QWebEngineView *browser = nullptr;
    EditorPane *editor = nullptr;
    FileViewer *viewer = nullptr; // Picture1(0), in the editor's place
    QObject *label1 = nullptr;    // the address label Label1(0)
    FilePane *files = nullptr;    // its folder is the save folder

private:
    void assemble();
    QWidget *buildTopBar();
    QWidget *buildUrlPane();
    QWidget *buildFilePane();
    QWidget *buildBrowserPane();
    QWidget *buildMarkerBar();
    QWidget *buildEditorPane();
    QWidget *buildNamingBar();

    QMainWindow *m_window = nullptr;
    tasks::UrlList *m_urls = nullptr;
    QWebEnginePage *m_page = nullptr;
    QString m_startFolder;
};

} // namespace quillmoss::shell
