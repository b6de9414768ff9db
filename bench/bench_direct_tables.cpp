// Table rendering: drawtab over a separated text of 5,000 rows (goal: under 200 ms), and
// txttab over the HTML of the same table.
#include "collector/modes/tables.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRows = 5000;

// Runs f the given number of times and returns the middle timing in milliseconds. With 7 runs that
// is the fourth fastest (index 3); with an even count it is the upper of the two middle values.
template<typename F>
double medianMs(F &&f, int runs = 7)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString text = QStringLiteral("代码,名称,现价,涨跌幅,成交量,备注\r\n");
    QString html = QStringLiteral("<table><tr><th>代码</th><th>名称</th><th>现价</th><th>涨跌幅</th><th>成交量</th>"
                                  "<th>备注</th></tr>");
    for (int i = 0; i < kRows; ++i) {
        // For i = 8 the cells are 600008, 股票名称8, 11.14 (10 + 8/7 rounded to two places), -2% ((8 %
        // 21) - 10), 1,008 and "note". The last cell is empty whenever i is a multiple of 3.
        const QStringList cells{QString::number(600000 + i), QStringLiteral("股票名称%1").arg(i % 97),
                                QString::number(10.0 + (i % 500) / 7.0, 'f', 2),
                                QStringLiteral("%1%").arg((i % 21) - 10), QStringLiteral("1,%1").arg(i % 1000, 3, 10, QLatin1Char('0')),
                                i % 3 ? QStringLiteral("note") : QString()};
        text += cells.join(u',') + QStringLiteral("\r\n");
        html += QStringLiteral("<tr><td>") + cells.join(QStringLiteral("</td><td>")) + QStringLiteral("</td></tr>");
    }
    html += QStringLiteral("</table>");

    qsizetype outSize = 0;
    // The lambda captures outSize by reference, so the printed size is that of the last timed run.
    const double draw = medianMs([&] { outSize = quillmoss::modes::drawtab(text, QStringLiteral(",")).size(); });
    std::printf("bench_direct_tables: %d rows x 6 columns\n", kRows);
    std::printf("  drawtab  %8.2f ms (median of 7; goal < 200 ms), %lld characters out\n", draw, (long long)outSize);
    // Only three runs are used here, so the median is the second fastest.
    const double tt = medianMs([&] { outSize = quillmoss::modes::txttab(html).size(); }, 3);
    std::printf("  txttab   %8.2f ms (median of 3), %lld characters out\n", tt, (long long)outSize);
    return 0;
}
