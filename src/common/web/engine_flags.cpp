/*
 * Appends each wanted switch to QTWEBENGINE_CHROMIUM_FLAGS unless that exact word is already
 * there.
 */
#include "common/web/engine_flags.h"

#include <QByteArray>
#include <QList>

namespace common {

void addBrowserEngineFlags()
{
    static const QList<QByteArray> wanted{QByteArrayLiteral("--disable-background-timer-throttling")};
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // Splits on single spaces: a switch already present with a value ("--x=1") does not count as
    // the bare switch.
    const QList<QByteArray> present = flags.split(' ');
    for (const QByteArray &flag : wanted) {
        if (!present.contains(flag)) {
            flags += (flags.isEmpty() ? "" : " ") + flag;
        }
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

} // namespace common
