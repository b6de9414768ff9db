#pragma once

#include "common/text/text_tools.h"

#include <QStringView>

namespace quillmoss::book {

// Calls f(line) for each line of text that is not blank, without its line end (LF or CR LF)
// and trimmed of spaces of both kinds. f returns false to stop.
template<typename F>
void forEachTextLine(QStringView text, F &&f)
{
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype nl = text.indexOf(u'\n', start);
        if (nl < 0) {
            nl = text.size();
        }
        QStringView line = text.mid(start, nl - start);
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
        line = common::trimmed(line);
        if (!line.isEmpty() && !f(line)) {
            return;
        }
        start = nl + 1;
    }
}

} // namespace quillmoss::book
