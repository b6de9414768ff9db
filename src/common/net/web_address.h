#pragma once

#include <QString>
#include <QStringView>

// Addresses of web pages as users type, paste, drop or hover them: plain http and https
// alike, since almost every site answers on https today.
namespace common {

// Whether text begins with "http://" or "https://".
bool isWebAddress(QStringView text, Qt::CaseSensitivity cs = Qt::CaseInsensitive);

// Where the first "http://" or "https://" in text begins, from position from on; -1 when
// there is none.
qsizetype indexOfWebAddress(QStringView text, Qt::CaseSensitivity cs = Qt::CaseInsensitive, qsizetype from = 0);

} // namespace common
