#pragma once

#include "collector/tasks/url_list.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Saved tasks: "sbject.ini" in the program folder, one task a line of nine "|"-separated
// fields, newest first, GBK with CR LF; and one URL file per task, "<name>.ini", in the
// marked-line form of URL list files.
namespace quillmoss::tasks {

struct TaskRecord {
    QString name;
    QString startAddress;
    QString linkFilter;
    QString nextPageName;
    QString textStartMarker;
    QString textEndMarker;
    QString nameStartMarker;
    QString nameEndMarker;
    QString saveFolder;

    static constexpr int FieldCount = 9;

    // Fields 2 to 8 lose their spaces at both ends; the name and the folder stay as given.
    QString toLine() const;
    // The fields of a line as read: a short line gives fewer than nine, extra "|" more.
    static QStringList fieldsOf(const QString &line);
    // The name of the first field that would not survive the line format (holds "|" or a
    // line break), "" when all are safe.
    QString unsafeField() const;
    bool operator==(const TaskRecord &) const = default;
};

class TaskFile {
public:
    static QString fileName() { return QStringLiteral("sbject.ini"); }

    explicit TaskFile(QString programFolder);

    QString path() const;
    // The task URL file of a name.
    QString urlFilePath(const QString &name) const;
    // The file of the chapter titles and volumes beside it ("<name>.titles", UTF-8); older
    // versions know nothing of it and read the URL file as before.
    QString titleFilePath(const QString &name) const;

    // Every line holding "|", in file order; a missing or unreadable file gives none.
    QStringList taskLines() const;
    // The task names as the task submenu lists them: the text before the first "|" of each.
    QStringList names() const;
    // The fields of the task called name: the first line whose first field is name exactly
    // (the newest save of that name); nullopt when there is none.
    std::optional<QStringList> findTask(const QString &name) const;

    // Writes the file anew: line first, then every non-empty old line in its old order.
    // The old file stays as it was when the write fails.
    bool prepend(const QString &line) const;
    // The same, with the older lines of the task called name left out: the task is saved anew.
    bool replace(const QString &name, const QString &line) const;

    // Creates or replaces the task URL file, and the title file beside it (removed when no
    // entry has a title or a volume).
    bool writeUrls(const QString &name, const QList<UrlEntry> &entries, bool allEntries) const;
    // The entries of a task URL file; nullopt when it does not exist or cannot be read.
    std::optional<QList<UrlEntry>> readUrls(const QString &name) const;

    // Why a name cannot be a task name (it becomes a file name), "" when it can.
    static QString nameProblem(const QString &name);

private:
    QString m_folder;
};

} // namespace quillmoss::tasks
