/*
 * Writes chapter files for the book tests: gb encodes text as GB18030, the read and write helpers
 * move raw bytes, chinese spells counts as numeral titles, and body makes chapter text that
 * changes with its seed.
 */
#pragma once

// Chapter folders written by the tests themselves.
#include <QDir>
#include <QFile>
#include <QStringEncoder>

namespace bookfix {

inline QByteArray gb(const QString &s)
{
    QStringEncoder enc("GB18030");
    return enc.encode(s);
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Chinese numerals below 10,000 in the usual form (十二, 一百零五, 一千零一十).
inline QString chinese(int n)
{
    static const QString digits = QString::fromUtf8("零一二三四五六七八九");
    static const QString units = QString::fromUtf8("千百十");
    if (n == 0) {
        return digits.left(1);
    }
    QString out;
    bool zero = false;
    const int places[] = {1000, 100, 10};
    for (int i = 0; i < 3; ++i) {
        const int d = n / places[i] % 10;
        if (d) {
            if (zero) {
                out += digits[0];
            }
            // A leading 1 in the tens drops its digit: 12 gives 十二, but 112 gives 一百一十二.
            if (!(places[i] == 10 && d == 1 && out.isEmpty())) {
                out += digits[d];
            }
            out += units[i];
            zero = false;
        } else if (!out.isEmpty()) {
            // Zeros after the first digit leave one 零 before the next digit, so 1005 gives 一千零五.
            zero = true;
        }
    }
    if (n % 10) {
        if (zero) {
            out += digits[0];
        }
        out += digits[n % 10];
    }
    return out;
}

// A body of about chars characters that differs with the seed.
inline QString body(int seed, int chars)
{
    QString s;
    int line = 0;
    // Whole CRLF lines are added until the length reaches chars, so the text usually runs past it.
    while (s.size() < chars) {
        s += QString::fromUtf8("　　他走了第%1步，看见第%2座山。").arg(seed).arg(line++);
        s += "\r\n";
    }
    return s;
}

} // namespace bookfix
