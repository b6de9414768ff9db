#pragma once

#include "collector/files/html_page.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace quillmoss::files {
class FileListSource;
}
namespace common {
class Prompter;
}

namespace quillmoss::shell {

// The window Frmhtml " TXT文件转换为网页文件": turns the text files of the file pane's folder
// into simple web pages, one by one or all in a batch.
class Frmhtml final : public QWidget {
    Q_OBJECT
public:
    // list: the file pane's file list, read once when the window loads.
    explicit Frmhtml(files::FileListSource *list, QWidget *owner = nullptr, common::Prompter *prompter = nullptr);
    ~Frmhtml() override;

    // CmdOk(0): converts the file named in Text(0); with batch conversion on, goes on with the
    // following files, one per turn of the event loop.
    void convert();
    // CmdOk(1): shows the written page in the desktop's browser.
    void preview();
    // Cmdfile(0) / Cmdfile(1).
    void stepFile(int delta);

    files::HtmlPageOptions options() const;
    bool isBatchRunning() const { return m_batchPending; }

signals:
    // A conversion ended; ok is false on the error path or a failed check.
    void converted(bool ok);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void load();
    void showStep();
    bool convertOne();
    void info(const QString &text, const QString &title);

    files::FileListSource *m_list;
    common::Prompter *m_prompter;
    common::Prompter *m_ownPrompter = nullptr;
    files::HtmlFileStepper m_stepper;
    QLineEdit *m_text[11] = {};
    QComboBox *m_combo[2] = {};
    QCheckBox *m_check[2] = {};
    QPushButton *m_ok[3] = {};
    QPushButton *m_file[2] = {};
    QString m_lastWebFile;
    bool m_batchPending = false;
};

} // namespace quillmoss::shell
