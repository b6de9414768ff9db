/*
 * Stores one book's shelf state as a JSON object whose keys mirror the BookState fields. The
 * status is stored as a key string from kStatusKeys, the times as ISO text and the chapters as
 * [url, title] arrays. loadBookState falls back to defaults for anything missing. noteUpdate folds
 * the end of an update run into a state, which the caller then writes with saveBookState.
 */
#include "collector/shelf/book_state.h"

#include "collector/tasks/task_file.h"
#include "common/text/ansi_file.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quillmoss::shelf {

namespace {

// Indexed by the BookStatus value, both when loading and when saving, so the order must stay the
// same as the enum's.
const char *const kStatusKeys[] = {"unchecked", "ok", "new", "failed"};

// An invalid time is written as an empty string, and QDateTime::fromString reads that back as
// invalid.
QString timeText(const QDateTime &t) { return t.isValid() ? t.toString(Qt::ISODate) : QString(); }

} // namespace

QString stateFilePath(const tasks::TaskFile &file, const QString &name)
{
    QString p = file.urlFilePath(name);
    // The four-character extension of the URL file is replaced: ".../book.ini" gives
    // ".../book.shelf".
    p.chop(4); // ".ini"
    return p + QStringLiteral(".shelf");
}

BookState loadBookState(const QString &path)
{
    BookState s;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return s;
    }
    // Malformed JSON gives an empty object, so every field keeps its default. qMax turns any
    // negative count in the file into 0.
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    s.found = qMax(0, o.value(QLatin1String("found")).toInt());
    s.newCount = qMax(0, o.value(QLatin1String("new")).toInt());
    s.vanished = qMax(0, o.value(QLatin1String("vanished")).toInt());
    s.placeholders = qMax(0, o.value(QLatin1String("placeholders")).toInt());
    s.lastCheck = QDateTime::fromString(o.value(QLatin1String("lastCheck")).toString(), Qt::ISODate);
    s.lastUpdate = QDateTime::fromString(o.value(QLatin1String("lastUpdate")).toString(), Qt::ISODate);
    const QString status = o.value(QLatin1String("status")).toString();
    // A missing or unknown status string leaves the state Unchecked.
    for (int i = 0; i < 4; ++i) {
        if (status == QLatin1String(kStatusKeys[i])) {
            s.status = BookStatus(i);
        }
    }
    s.error = o.value(QLatin1String("error")).toString();
    for (const QJsonValue &v : o.value(QLatin1String("chapters")).toArray()) {
        const QJsonArray pair = v.toArray();
        // A one-element pair gives an empty title, because reading past the end of a QJsonArray
        // yields an undefined value.
        if (!pair.isEmpty()) {
            s.chapters.append({pair.at(0).toString(), pair.at(1).toString()});
        }
    }
    return s;
}

bool saveBookState(const QString &path, const BookState &s)
{
    QJsonObject o;
    o.insert(QLatin1String("found"), s.found);
    o.insert(QLatin1String("new"), s.newCount);
    o.insert(QLatin1String("vanished"), s.vanished);
    o.insert(QLatin1String("placeholders"), s.placeholders);
    o.insert(QLatin1String("lastCheck"), timeText(s.lastCheck));
    o.insert(QLatin1String("lastUpdate"), timeText(s.lastUpdate));
    o.insert(QLatin1String("status"), QLatin1String(kStatusKeys[int(s.status)]));
    o.insert(QLatin1String("error"), s.error);
    QJsonArray chapters;
    for (const TocLink &c : s.chapters) {
        chapters.append(QJsonArray{c.url, c.title});
    }
    o.insert(QLatin1String("chapters"), chapters);
    // The whole object goes through writeFileAtomic, so a reader never sees a half-written file.
    return common::writeFileAtomic(path, QJsonDocument(o).toJson(QJsonDocument::Indented));
}

QString statusText(BookStatus status)
{
    switch (status) {
    case BookStatus::Unchecked: return QStringLiteral("未检查");
    case BookStatus::Ok: return QStringLiteral("正常");
    case BookStatus::News: return QStringLiteral("有更新");
    case BookStatus::Failed: return QStringLiteral("失败");
    }
    return {};
}

void noteUpdate(BookState &state, int uncollected, bool failed, const QDateTime &when)
{
    // lastCheck is left alone: only the update time changes here.
    state.lastUpdate = when;
    state.newCount = uncollected;
    // Placeholder pages are counted only by a check, so after an update they are reset rather than
    // carried over.
    state.placeholders = 0;
    if (failed) {
        state.status = BookStatus::Failed;
        // For example, a failed run with 3 entries left gives Failed and "更新时有 3 章未能采集". A run
        // that succeeds with 0 left gives Ok and clears the error.
        state.error = uncollected > 0 ? QStringLiteral("更新时有 %1 章未能采集").arg(uncollected)
                                      : QStringLiteral("更新没有完成");
    } else {
        state.status = uncollected > 0 ? BookStatus::News : BookStatus::Ok;
        state.error.clear();
    }
}

} // namespace quillmoss::shelf
