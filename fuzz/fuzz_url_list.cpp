// URL list files and task URL files: any bytes as a list file. Every URL taken is one whole
// line's worth, and a task URL file written from the entries reads back as the same entries.

#include "collector/tasks/task_file.h"
#include "collector/tasks/url_file.h"
#include "common/text/ansi_file.h"
#include "common/text/text_tools.h"
#include "fuzz_check.h"

#include <QTemporaryDir>

using namespace quillmoss::tasks;

namespace {

bool hasLineBreak(const QString &s)
{
    return s.contains(u'\r') || s.contains(u'\n') || s.contains(QChar::ParagraphSeparator);
}

const TaskFile &taskFile()
{
    static QTemporaryDir dir;
    static const TaskFile file(dir.path());
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = common::fromAnsi(fuzz::bytes(data, size));

    const QStringList urls = parseUrlListText(text);
    for (const QString &u : urls) {
        FUZZ_CHECK(!u.isEmpty() && !hasLineBreak(u), "an imported URL is empty or spans lines");
    }
    for (const QString &u : urlsFromSelection(text)) {
        FUZZ_CHECK(isHttpUrl(u), "a selected URL is no address");
    }
    for (const QString &l : nonEmptyLines(text)) {
        FUZZ_CHECK(!l.isEmpty() && !hasLineBreak(l), "a line is empty or holds a break");
    }

    const QList<UrlEntry> entries = parseTaskUrlText(text);
    for (const UrlEntry &e : entries) {
        FUZZ_CHECK(!e.url.isEmpty() && !hasLineBreak(e.url), "a task URL is empty or spans lines");
    }
    // Written as a task URL file and read again, in memory and through the file.
    FUZZ_CHECK(parseTaskUrlText(taskUrlText(entries, true)) == entries, "task URL text does not round-trip");
    const TaskFile &file = taskFile();
    FUZZ_CHECK(file.writeUrls(QStringLiteral("fuzz"), entries, true), "cannot write the task URL file");
    const std::optional<QList<UrlEntry>> back = file.readUrls(QStringLiteral("fuzz"));
    FUZZ_CHECK(back && *back == entries, "task URL file does not round-trip");

    // Only the entries not yet collected, all unchecked and in order.
    QList<UrlEntry> open;
    for (const UrlEntry &e : entries) {
        if (!e.checked) {
            open.append(e);
        }
    }
    FUZZ_CHECK(parseTaskUrlText(taskUrlText(entries, false)) == open, "unchecked entries do not round-trip");

    // An exported list imports as the same addresses when none holds the "|" mark or edge spaces.
    QList<UrlEntry> plain;
    QStringList plainUrls;
    for (const UrlEntry &e : entries) {
        if (!e.url.contains(u'|') && common::trimSpaces(e.url) == e.url) {
            plain.append(e);
            plainUrls.append(e.url);
        }
    }
    FUZZ_CHECK(parseUrlListText(exportUrlText(plain)) == plainUrls, "exported list does not import back");
    return 0;
}
