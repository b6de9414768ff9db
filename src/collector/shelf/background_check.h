#pragma once

#include "collector/shelf/shelf_check.h"

#include <QDateTime>
#include <QObject>
#include <QPair>

#include <functional>

// The bookshelf checked while the program runs: every so many hours, when no run is going, the
// books' tables of contents are read and a tray message tells of books with new chapters.
namespace quillmoss::shelf {

// A message in the notification area.
class TrayNotice {
public:
    virtual ~TrayNotice() = default;
    virtual void notify(const QString &title, const QString &text) = 0;
};

class BackgroundCheck final : public QObject {
    Q_OBJECT
public:
    BackgroundCheck(const QString &taskFolder, common::HttpClient &http, HostPacer &pacer, common::Clock &clock,
                    TrayNotice &notice, QObject *parent = nullptr);

    // 0: off. The next check comes one interval from now.
    void setIntervalHours(int hours);
    int intervalHours() const { return m_hours; }
    QDateTime due() const { return m_due; }
    // Whether a run is going (a collection, the bookshelf's own check or update).
    void setBusy(std::function<bool()> busy) { m_busy = std::move(busy); }
    // A timer's tick: checks every book when one is due and nothing runs; a check that falls
    // in a run waits for a later tick.
    void tick();
    bool isChecking() const { return m_check.isRunning(); }

    // "《书名》有 N 个新章节"; several books joined by "；", the first few by name and the rest
    // counted.
    static QString newsMessage(const QList<QPair<QString, int>> &books);

Q_SIGNALS:
    // A check ended; message is what the tray showed, "" when nothing was new.
    void checked(const QString &message);

private:
    void onFinished();

    QString m_folder;
    common::Clock &m_clock;
    TrayNotice &m_notice;
    ShelfCheck m_check;
    std::function<bool()> m_busy;
    QHash<QString, int> m_before; // book -> its new chapters before this check
    QDateTime m_due;
    int m_hours = 0;
};

} // namespace quillmoss::shelf
