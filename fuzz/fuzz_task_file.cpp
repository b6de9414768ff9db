// The task file: any bytes read as a task file, and any nine fields saved as a task. A task
// saved from what was read reads back with the same fields, and saving never loses an older
// task line.

#include "collector/tasks/task_file.h"
#include "collector/tasks/url_file.h"
#include "common/text/ansi_file.h"
#include "common/text/text_tools.h"
#include "fuzz_check.h"

#include <QTemporaryDir>

using namespace quillmoss::tasks;

namespace {

const QString &folder()
{
    static QTemporaryDir dir;
    static const QString path = dir.path() + QLatin1Char('/');
    return path;
}

TaskRecord recordOf(const QStringList &fields, const QString &name)
{
    TaskRecord r;
    r.name = name;
    r.startAddress = fields.value(1);
    r.linkFilter = fields.value(2);
    r.nextPageName = fields.value(3);
    r.textStartMarker = fields.value(4);
    r.textEndMarker = fields.value(5);
    r.nameStartMarker = fields.value(6);
    r.nameEndMarker = fields.value(7);
    r.saveFolder = fields.value(8);
    return r;
}

QStringList expectedFields(const TaskRecord &r)
{
    return {r.name,
            common::trimSpaces(r.startAddress),
            common::trimSpaces(r.linkFilter),
            common::trimSpaces(r.nextPageName),
            common::trimSpaces(r.textStartMarker),
            common::trimSpaces(r.textEndMarker),
            common::trimSpaces(r.nameStartMarker),
            common::trimSpaces(r.nameEndMarker),
            r.saveFolder};
}

// Saves r in front of the file's tasks as the task commands do, and checks what reads back.
void saveAndReread(const TaskFile &file, const TaskRecord &r)
{
    if (r.name.isEmpty() || !TaskFile::nameProblem(r.name).isEmpty() || !r.unsafeField().isEmpty()) {
        return; // refused before anything is written
    }
    const QStringList before = file.taskLines();
    FUZZ_CHECK(file.prepend(r.toLine()), "prepend failed");
    const std::optional<QStringList> back = file.findTask(r.name);
    FUZZ_CHECK(back.has_value(), "saved task not found");
    FUZZ_CHECK(*back == expectedFields(r), "saved task reads back with other fields");
    const QStringList after = file.taskLines();
    FUZZ_CHECK(after.size() == before.size() + 1, "saving changed the number of older tasks");
    FUZZ_CHECK(after.mid(1) == before, "saving changed an older task line");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const TaskFile file(folder());

    // The input as the task file.
    FUZZ_CHECK(common::writeFileAtomic(file.path(), fuzz::bytes(data, size)), "cannot write the task file");
    const QStringList lines = file.taskLines();
    const QStringList names = file.names();
    FUZZ_CHECK(names.size() == lines.size(), "a task line without a name");
    for (qsizetype i = 0; i < lines.size() && i < 4; ++i) {
        const QStringList fields = TaskRecord::fieldsOf(lines[i]);
        FUZZ_CHECK(fields.size() >= 2, "a task line without a '|'");
        FUZZ_CHECK(fields.value(0) == names[i], "the name is not the first field");
        const std::optional<QStringList> found = file.findTask(names[i]);
        FUZZ_CHECK(found && found->value(0) == names[i], "a listed task is not found");
        // Opened, then saved again under a name of its own.
        saveAndReread(file, recordOf(fields, QStringLiteral("任务%1").arg(i)));
    }

    // The input as nine fields typed into the window, separated by U+001F.
    const QStringList typed = fuzz::text(data, size).split(QChar(0x1f));
    const TaskRecord r = recordOf(typed, typed.value(0));
    saveAndReread(file, r);
    return 0;
}
