// HTML tables and separated text drawn as box tables: any text as a table's HTML and as a
// separated text. A drawn table is a box: every line has the same display width, one text line
// per row between border lines.

#include "collector/modes/tables.h"
#include "common/text/ansi_file.h"
#include "fuzz_check.h"

using namespace quillmoss::modes;

namespace {

void checkBox(const QString &table, const char *what)
{
    if (table.isEmpty()) {
        return;
    }
    FUZZ_CHECK(table.endsWith(QLatin1String("\r\n")), what);
    const QStringList lines = table.left(table.size() - 2).split(QLatin1String("\r\n"));
    FUZZ_CHECK(lines.size() >= 3 && lines.size() % 2 == 1, what);
    const qsizetype width = common::ansiWidth(lines.first());
    for (const QString &line : lines) {
        FUZZ_CHECK(common::ansiWidth(line) == width, what);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzz::text(data, size);
    checkBox(txttab(text), "txttab drew a crooked table");

    // A separated text: the first character is the separator.
    if (!text.isEmpty()) {
        const QString separator = text.left(1);
        const QString body = text.mid(1);
        const QString drawn = drawtab(body, separator);
        if (drawn != body) {
            checkBox(drawn, "drawtab drew a crooked table");
        }
    }
    csvText({text.split(u'\t')});
    isNumericCell(text);
    return 0;
}
