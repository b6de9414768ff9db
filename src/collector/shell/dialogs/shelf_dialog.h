#pragma once

#include "collector/shelf/shelf_update.h"

#include <QDialog>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace quillmoss::shell {

// "书架": the saved tasks as books, what each held at its last check and update, and the
// commands that check them for new chapters and collect those chapters book after book.
class ShelfDialog final : public QDialog {
    Q_OBJECT
public:
    enum Column { ColName, ColCollected, ColFound, ColNew, ColLastCheck, ColLastUpdate, ColState, ColumnCount };

    struct Setup {
        QString taskFolder;
        common::HttpClient *http = nullptr;
        shelf::HostPacer *pacer = nullptr;
        common::Clock *clock = nullptr;
        shelf::BookRunnerFactory runners;
        std::function<void(const QString &name)> openTask;
        // The window is collecting: nothing here starts meanwhile.
        std::function<bool()> windowBusy;
    };

    explicit ShelfDialog(Setup setup, QWidget *parent = nullptr);
    ~ShelfDialog() override;

    // Reads the books again from the task file and their state files.
    void reload();
    bool isRunning() const;

    QTreeWidget *table() const { return m_table; }
    QString bookLine() const;
    QString wholeLine() const;

    void checkBooks(bool selectedOnly);
    void updateBooks(bool selectedOnly);
    void stop();

Q_SIGNALS:
    // A check or update ended (for whoever waits on it).
    void runFinished(const quillmoss::shelf::ShelfSummary &summary);

protected:
    void reject() override;

private:
    QStringList chosen(bool selectedOnly) const;
    QTreeWidgetItem *itemOf(const QString &name) const;
    void showBook(QTreeWidgetItem *item, const QString &name);
    void setRunning(bool running);
    void sortNewsFirst();

    Setup m_setup;
    shelf::ShelfUpdate *m_update = nullptr;
    QTreeWidget *m_table = nullptr;
    QLabel *m_bookLine = nullptr;
    QLabel *m_wholeLine = nullptr;
    QProgressBar *m_wholeBar = nullptr;
    QPushButton *m_check = nullptr;
    QPushButton *m_updateAll = nullptr;
    QPushButton *m_updateSelected = nullptr;
    QPushButton *m_stop = nullptr;
    bool m_updating = false;
    bool m_selectedOnly = false;
    QHash<QString, QString> m_runState; // book -> what this dialog's run says of it now
};

} // namespace quillmoss::shell
