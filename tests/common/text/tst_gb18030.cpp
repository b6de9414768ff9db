/*
 * Checks that the table-driven GB18030 paths, decodeTwoByte and encodeTwoByte, and the functions
 * that use them, toAnsi and decodeWhole, agree exactly with Qt's converter. The helpers in the
 * anonymous namespace wrap QStringDecoder and QStringEncoder as the reference. Exhaustive loops
 * cover every two-byte pair and every UTF-16 code unit. Data-driven tests cover mixed texts, where
 * the table must accept or decline the whole text, and malformed input, where the table must
 * decline and decodeWhole must still match the converter.
 */
#include "common/text/ansi_file.h"
#include "common/text/charset.h"
#include "common/text/gb18030.h"
#include "common/text/text_file.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

using namespace common;

namespace {

QString icuDecode(QByteArrayView bytes)
{
    // Stateless makes each call decode its bytes alone, keeping no partial sequence back for a
    // later call.
    QStringDecoder d("GB18030", QStringDecoder::Flag::Stateless);
    return d.decode(bytes);
}

// What decodeWhole gives for GB18030 through the converter alone.
QString icuWhole(const QByteArray &bytes)
{
    // A newline is appended so that an incomplete sequence at the end has a following byte and
    // shows as a replacement; the newline is chopped only if it came through as a newline.
    QString text = icuDecode(bytes + '\n');
    if (text.endsWith(u'\n')) {
        text.chop(1);
    }
    return text;
}

QByteArray icuEncode(QStringView text)
{
    QStringEncoder e("GB18030");
    return e.encode(text);
}

} // namespace

// The table paths must give exactly what the system converter gives: saved files stay
// byte-identical and pages read the same.
class TstGb18030 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyPairDecodesAsTheConverterDoes()
    {
        int decoded = 0;
        // Leads 0x81 to 0xFE and trails 0x40 to 0xFE give 126 × 191 = 24066 pairs, including
        // trails such as 0x7F that the table must decline.
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                const char pair[2] = {char(lead), char(trail)};
                const QByteArrayView bytes(pair, 2);
                // When the table knows the pair it must give exactly the converter's string; when
                // it declines, only decodeWhole is compared below.
                if (const auto fast = gb18030::decodeTwoByte(bytes)) {
                    QCOMPARE(*fast, icuDecode(bytes));
                    ++decoded;
                }
                QCOMPARE(decodeWhole(bytes, "GB18030"), icuWhole(QByteArray(pair, 2)));
            }
        }
        // The bound catches a table that declines everything, which would pass every comparison
        // above without being used.
        QVERIFY(decoded > 20000); // the table is in use
    }

    void everyCharacterEncodesAsTheConverterDoes()
    {
        int tabled = 0;
        // Every UTF-16 code unit, lone surrogates included, goes through toAnsi and must give the
        // converter's bytes.
        for (int u = 0; u <= 0xFFFF; ++u) {
            const QString one = QChar(char16_t(u));
            tabled += gb18030::encodeTwoByte(one) ? 1 : 0;
            QCOMPARE(toAnsi(one), icuEncode(one));
        }
        QVERIFY(tabled > 20000);
    }

    void mixedTextsTakeTheRightPath_data()
    {
        // Whether the table writes the text, and whether it reads back the converter's bytes.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("encodeTabled");
        QTest::addColumn<bool>("decodeTabled");
        QTest::newRow("empty") << QString() << true << true;
        QTest::newRow("ascii") << QStringLiteral("abc\r\n<br>&amp;") << true << true;
        QTest::newRow("chinese") << QStringLiteral("第1段：天下大势，分久必合。€ é\r\n") << true << true;
        // The converter writes U+0080 with four bytes, so neither table path may take the text.
        QTest::newRow("four-byte character") << (QStringLiteral("中") + QChar(0x80) + QStringLiteral("文")) << false
                                             << false;
        QTest::newRow("outside the BMP") << QStringLiteral("中😀文") << false << false;
        // The converter writes a lone surrogate as a substitute character.
        QTest::newRow("lone surrogate") << (QStringLiteral("中") + QChar(0xD800) + QStringLiteral("文")) << false
                                        << true;
    }
    void mixedTextsTakeTheRightPath()
    {
        QFETCH(QString, text);
        QFETCH(bool, encodeTabled);
        QFETCH(bool, decodeTabled);
        QCOMPARE(gb18030::encodeTwoByte(text).has_value(), encodeTabled);
        const QByteArray bytes = toAnsi(text);
        QCOMPARE(bytes, icuEncode(text));
        // decodeTwoByte is given the converter's bytes, so the lone surrogate row shows that the
        // substitute it writes is readable by the table.
        QCOMPARE(gb18030::decodeTwoByte(bytes).has_value(), decodeTabled);
        QCOMPARE(decodeWhole(bytes, "GB18030"), icuWhole(bytes));
    }

    void badBytesAreTheConverters_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("cut-off lead byte") << QByteArray("ab\xd6");
        QTest::newRow("0x80") << QByteArray("a\x80" "b");
        QTest::newRow("0xFF") << QByteArray("a\xff" "b");
        QTest::newRow("bad trail 0x7F") << QByteArray("\xd6\x7f" "b");
        QTest::newRow("bad trail 0x20") << QByteArray("\xd6 b");
        // A complete four-byte sequence is valid but still outside the two-byte table.
        QTest::newRow("four-byte sequence") << QByteArray("\x81\x30\x81\x30" "a");
        QTest::newRow("cut-off four-byte") << QByteArray("a\x81\x30");
    }
    void badBytesAreTheConverters()
    {
        QFETCH(QByteArray, bytes);
        // The table must decline every row, leaving the handling of bad bytes to the converter
        // path.
        QVERIFY(!gb18030::decodeTwoByte(bytes));
        QCOMPARE(decodeWhole(bytes, "GB18030"), icuWhole(bytes));
    }
};

QTEST_GUILESS_MAIN(TstGb18030)
#include "tst_gb18030.moc"
