#pragma once

// The chapter fixtures of the main-text engine: each folder holds page.html and the text that
// must come out of it, expected.txt, written with LF line ends.
#include "test_files.h"

#include <QString>

inline QString expectedText(const QString &dir)
{
    QString t = QString::fromUtf8(readFile(dir + QStringLiteral("/expected.txt")));
    while (t.endsWith(u'\n')) {
        t.chop(1);
    }
    return t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}
