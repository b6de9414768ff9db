// Stripping the tags of a 500 KB page with DelBetween ("<" to ">"), as the professional mode and
// the table conversion do: the one pass against the plain definition it replaces, on the same text.
#include "common/text/markers.h"

#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

// Tags of many kinds (links differ from one another), with some text between them.
QString makePage(qsizetype utf8Bytes)
{
    QString s;
    for (int i = 0; s.toUtf8().size() < utf8Bytes; ++i) {
        QString block;
        for (int k = 0; k < 50; ++k, ++i) {
            block += QStringLiteral("<div class=\"row\"><p>第%1段，天下大势。<br><a href=\"/book/%1.html\" "
                                    "target=\"_blank\"><b>第%1章</b></a></p><!-- ad --><span>&nbsp;</span></div>\r\n")
                         .arg(i);
        }
        s += block;
    }
    return s;
}

template <typename F>
double bestMs(int runs, F f)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main()
{
    const QString page = makePage(500 * 1024);
    const QString start = QStringLiteral("<");
    const QString end = QStringLiteral(">");
    std::optional<QString> onePass;
    std::optional<QString> byPasses;
    const double newMs = bestMs(5, [&] { onePass = common::DelBetween(page, start, end, QString()); });
    const double oldMs = bestMs(1, [&] { byPasses = common::DelBetweenByPasses(page, start, end, QString()); });
    std::printf("DelBetween, %lld KB of tags (UTF-8), %lld characters\n",
                static_cast<long long>(page.toUtf8().size() / 1024), static_cast<long long>(page.size()));
    std::printf("  %-34s %10.1f ms\n", "plain definition (before)", oldMs);
    std::printf("  %-34s %10.1f ms\n", "one pass (now)", newMs);
    std::printf("  %-34s %10.0fx\n", "speed-up", oldMs / newMs);
    if (!onePass || onePass != byPasses) {
        std::printf("  RESULTS DIFFER\n");
        return 1;
    }
    return 0;
}
