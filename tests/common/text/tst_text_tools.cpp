/*
 * Tests the whitespace tools and ReflowText, which runs them under ReflowOptions. The single-tool
 * table is written in a small notation that t turns into real text, and tools picks the function
 * by its name. reflowEqualsToolsInOrder compares ReflowText with the tools applied one by one in a
 * fixed order, for all 32 option combinations on pseudo-random texts. The remaining tests cover
 * the paragraph marker chosen per program, the callback DelSpace takes and trimSpaces.
 */
#include "common/text/text_tools.h"

#include <QTest>

using namespace common;

namespace {
// ‹› notation of the edge-case tables: ↵ CR LF, ␣ half-width space, □ full-width space.
QString t(const char16_t *s)
{
    QString r = QString::fromUtf16(s);
    r.replace(QStringLiteral("↵"), QStringLiteral("\r\n"));
    r.replace(QStringLiteral("␣"), QStringLiteral(" "));
    // kIdeographicSpace is the full-width space that the tools treat alongside the half-width one.
    r.replace(QStringLiteral("□"), QString(kIdeographicSpace));
    return r;
}
} // namespace

class TstTextTools : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tools_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        const char16_t *empty = u"";
        // Every tool but dlcp maps empty text to empty text.
        for (const char *tool : {"DelSpace", "DellSpace", "DelrSpace", "addSpace"}) {
            QTest::addRow("%s of empty", tool) << tool << t(empty) << t(empty);
        }
        // dlcp on empty text still gives one indent of four spaces.
        QTest::newRow("dlcp of empty is the indent") << "dlcp" << t(empty) << t(u"␣␣␣␣");
        QTest::newRow("DelSpace inner blank") << "DelSpace" << t(u"a↵↵b") << t(u"a↵b");
        QTest::newRow("DelSpace keeps final break") << "DelSpace" << t(u"a↵↵b↵") << t(u"a↵b↵");
        QTest::newRow("DelSpace leading blank") << "DelSpace" << t(u"↵a") << t(u"a");
        // A line of spaces isn't empty to DelSpace; only lines with nothing between the breaks are
        // removed.
        QTest::newRow("DelSpace keeps space-only line") << "DelSpace" << t(u"a↵␣␣␣↵b") << t(u"a↵␣␣␣↵b");
        // Lines are split on CR LF only, so bare LFs stay inside one line and both are kept.
        QTest::newRow("DelSpace LF only is one line") << "DelSpace" << QStringLiteral("a\n\nb") << QStringLiteral("a\n\nb");
        QTest::newRow("DellSpace both kinds") << "DellSpace" << t(u"␣□a␣↵□b") << t(u"a␣↵b");
        QTest::newRow("DellSpace space line empties") << "DellSpace" << t(u"␣␣␣") << t(u"");
        QTest::newRow("DellSpace keeps final empty line") << "DellSpace" << t(u"a↵b↵") << t(u"a↵b↵");
        QTest::newRow("DelrSpace both kinds") << "DelrSpace" << t(u"a␣□↵␣b□") << t(u"a↵␣b");
        // Only the space and the full-width space count; a tab is kept.
        QTest::newRow("DelrSpace tab is not a space") << "DelrSpace" << QStringLiteral("a\t") << QStringLiteral("a\t");
        // addSpace indents every line after the first with four spaces, empty ones included, and
        // leaves a single line alone.
        QTest::newRow("addSpace") << "addSpace" << t(u"a↵↵b") << t(u"a↵␣␣␣␣↵␣␣␣␣b");
        QTest::newRow("addSpace one line") << "addSpace" << t(u"a␣b") << t(u"a␣b");
        QTest::newRow("dlcp one line") << "dlcp" << t(u"a␣b") << t(u"␣␣␣␣ab");
        QTest::newRow("dlcp two lines") << "dlcp" << t(u"第一行↵第二行") << t(u"␣␣␣␣第一行↵↵␣␣␣␣第二行");
        // Leading full-width spaces give way to the indent, the run of blank lines collapses to
        // one, and the inner space in 乙␣丙 is removed.
        QTest::newRow("dlcp blanks and spaces") << "dlcp" << t(u"□□甲↵↵↵乙␣丙") << t(u"␣␣␣␣甲↵↵␣␣␣␣乙丙");
        // Under kCollectorMarker, | marks a paragraph break.
        QTest::newRow("dlcp marker breaks") << "dlcp" << t(u"甲|乙") << t(u"␣␣␣␣甲↵↵␣␣␣␣乙");
        QTest::newRow("dlcp drops space-only line") << "dlcp" << t(u"甲↵␣␣␣↵乙") << t(u"␣␣␣␣甲↵↵␣␣␣␣乙");
        // With only LF there is one paragraph, so only its start is indented and the space is
        // dropped.
        QTest::newRow("dlcp LF kept") << "dlcp" << QStringLiteral("a b\nc") << QStringLiteral("    ab\nc");
        // A trailing CR LF leaves no empty paragraph behind.
        QTest::newRow("dlcp trailing break") << "dlcp" << t(u"甲↵") << t(u"␣␣␣␣甲");
    }
    void tools()
    {
        QFETCH(QString, tool);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QString got;
        if (tool == QLatin1String("DelSpace")) {
            got = DelSpace(input);
        } else if (tool == QLatin1String("DellSpace")) {
            got = DellSpace(input);
        } else if (tool == QLatin1String("DelrSpace")) {
            got = DelrSpace(input);
        } else if (tool == QLatin1String("addSpace")) {
            got = addSpace(input);
        } else {
            // Every other name runs dlcp with the collector's marker.
            got = dlcp(input, kCollectorMarker);
        }
        QCOMPARE(got, expected);
    }

    void markerDependsOnProgram()
    {
        // Under kExtractorMarker the break is ¨, and | is ordinary text.
        QCOMPARE(dlcp(t(u"甲¨乙"), kExtractorMarker), t(u"␣␣␣␣甲↵↵␣␣␣␣乙"));
        QCOMPARE(dlcp(t(u"甲|乙"), kExtractorMarker), t(u"␣␣␣␣甲|乙"));
    }

    void reflowWithDefaults()
    {
        QCOMPARE(ReflowText(t(u"␣␣标题↵↵□□正文一↵正文二␣␣"), ReflowOptions{}, kCollectorMarker),
                 t(u"␣␣␣␣标题↵↵␣␣␣␣正文一↵↵␣␣␣␣正文二"));
    }

    void reflowOnlyWhatIsOn()
    {
        ReflowOptions o;
        // Only deleteTrailingSpaces keeps its default, and the result shows it on: trailing spaces
        // go, while the leading space and the empty line stay.
        o.deleteEmptyLines = o.deleteLeadingSpaces = o.indentAllLines = o.onePerParagraph = false;
        QCOMPARE(ReflowText(t(u"␣a␣↵↵b␣"), o, kCollectorMarker), t(u"␣a↵↵b"));
    }

    // The pipeline must equal the five tools applied one after the other, for every
    // combination of options, on texts full of the awkward characters.
    void reflowEqualsToolsInOrder()
    {
        // The alphabet holds a space, a full-width space, CR, LF, the | marker, a tab and a CJK
        // character, so random texts meet lone CR or LF, marker breaks and spaces of both widths.
        const QString alphabet = QStringLiteral("ab \u3000\r\n|\t甲");
        // A fixed linear congruential generator keeps the texts the same on every run and
        // platform.
        quint32 seed = 12345;
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            // Takes bits 16 to 30 of the state, a value from 0 to 32767.
            return (seed >> 16) & 0x7fff;
        };
        for (int round = 0; round < 400; ++round) {
            QString text;
            const int len = int(next() % 40);
            for (int i = 0; i < len; ++i) {
                text += alphabet[int(next() % alphabet.size())];
            }
            // Each of the five bits of mask turns on one option, so all 32 combinations are run on
            // each text.
            for (int mask = 0; mask < 32; ++mask) {
                ReflowOptions o;
                o.deleteEmptyLines = mask & 1;
                o.deleteLeadingSpaces = mask & 2;
                o.deleteTrailingSpaces = mask & 4;
                o.indentAllLines = mask & 8;
                o.onePerParagraph = mask & 16;
                // The tools are applied in this fixed order; ReflowText must give the same result.
                QString expected = text;
                if (o.deleteEmptyLines) {
                    expected = DelSpace(expected);
                }
                if (o.deleteLeadingSpaces) {
                    expected = DellSpace(expected);
                }
                if (o.deleteTrailingSpaces) {
                    expected = DelrSpace(expected);
                }
                if (o.indentAllLines) {
                    expected = addSpace(expected);
                }
                if (o.onePerParagraph) {
                    expected = dlcp(expected, kCollectorMarker);
                }
                QCOMPARE(ReflowText(text, o, kCollectorMarker), expected);
            }
        }
    }

    void yieldRunsPerLine()
    {
        int calls = 0;
        // The callback runs once per CR LF-separated line: three lines, three calls.
        DelSpace(t(u"a↵b↵c"), [&] { ++calls; });
        QCOMPARE(calls, 3);
    }

    void trimming()
    {
        QCOMPARE(trimSpaces(t(u"□␣a␣b□")), t(u"a␣b"));
        // A tab isn't trimmed.
        QCOMPARE(trimSpaces(QStringLiteral("\ta\t")), QStringLiteral("\ta\t"));
    }
};

QTEST_GUILESS_MAIN(TstTextTools)
#include "tst_text_tools.moc"
