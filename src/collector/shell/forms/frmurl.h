#pragma once

#include <QDialog>
#include <QList>

class QComboBox;
class QFileSystemModel;
class QFrame;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QTabBar;
class QTreeView;

namespace quillmoss::tasks {
class UrlCommands;
}

namespace quillmoss::shell {

// The batch URL dialog: numbered or lettered URLs from a "(*)" pattern, or the lines of a
// text file. It stays open after OK so that more can be added.
class Frmurl final : public QDialog {
    Q_OBJECT
public:
    Frmurl(tasks::UrlCommands *commands, QWidget *owner);

    QLineEdit *field(int i) const { return m_fields.value(i); }
    QTabBar *tabs() const { return m_tabs; }
    QRadioButton *option(int i) const { return m_options.value(i); }
    // The file panel: the folder whose *.txt files are listed, and the selection.
    void setFolder(const QString &folder);
    QString folder() const { return m_folder; }
    QListWidget *fileList() const { return m_files; }

    void accept() override; // OK: add, and stay open
    void addFromPattern();
    void addFromFile();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showPanel(int tab);
    void fillFiles();

    tasks::UrlCommands *m_commands;
    QTabBar *m_tabs;
    QFrame *m_pattern;
    QFrame *m_filePanel;
    QList<QLineEdit *> m_fields;
    QList<QRadioButton *> m_options;
    QComboBox *m_drives;
    QTreeView *m_dirs;
    QFileSystemModel *m_dirModel;
    QListWidget *m_files;
    QString m_folder;
};

} // namespace quillmoss::shell
