#pragma once

#include "collector/book/whole_book.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QUrl;

namespace quillmoss::shell {

// "整本书": a book's table-of-contents address, where to put the book and which outputs; the
// run (the command line's `book`) with its progress; then what came of it, with buttons that
// open the book and its folder.
class WholeBookDialog final : public QDialog {
    Q_OBJECT
public:
    struct Setup {
        std::function<std::unique_ptr<book::WholeBookRunner>()> runner;
        QString address;       // proposed: the page the browser shows
        QString outFolder;     // proposed output folder
        // Opens a file or folder for the user; QDesktopServices when not set.
        std::function<void(const QUrl &)> open;
    };

    explicit WholeBookDialog(Setup setup, QWidget *parent = nullptr);
    ~WholeBookDialog() override;

    bool isRunning() const { return m_runner != nullptr; }
    void start();
    void stop();

    QLineEdit *addressEdit() const { return m_address; }
    QLineEdit *folderEdit() const { return m_folder; }
    QString summaryText() const;
    QString logText() const;
    QPushButton *openBookButton() const { return m_openBook; }
    QPushButton *openFolderButton() const { return m_openFolder; }

Q_SIGNALS:
    void runFinished(const quillmoss::book::WholeBookSummary &summary);

protected:
    void reject() override;

private:
    void finished(const book::WholeBookSummary &summary);
    void setRunning(bool running);
    void open(const QString &path);

    Setup m_setup;
    std::unique_ptr<book::WholeBookRunner> m_runner;
    book::WholeBookSummary m_last;
    QLineEdit *m_address = nullptr;
    QLineEdit *m_folder = nullptr;
    QPushButton *m_browse = nullptr;
    QCheckBox *m_epub = nullptr;
    QCheckBox *m_txt = nullptr;
    QCheckBox *m_ads = nullptr;
    QLabel *m_stepLine = nullptr;
    QPlainTextEdit *m_log = nullptr;
    QLabel *m_summary = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_stop = nullptr;
    QPushButton *m_openBook = nullptr;
    QPushButton *m_openFolder = nullptr;
};

} // namespace quillmoss::shell
