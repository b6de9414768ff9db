/*
 * Tests charset detection and page decoding. The detection table feeds body bytes and a
 * Content-Type value to detectCharset and compares the codec name it picks; the rows fix a
 * precedence of byte-order mark, then header, then meta tags, then a UTF-8 validity check, then a
 * GB18030 fallback. decoding checks decodePage on one text in several encodings.
 * decodeWholeShowsACutEnd checks that decodeWhole turns a sequence cut off at the end into
 * replacement characters and returns an empty string for an unknown decoder name.
 */
#include "common/text/charset.h"

#include <QStringEncoder>
#include <QTest>

using namespace common;

class TstCharset : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void detection_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("charset");
        const QByteArray utf8 = QString::fromUtf8("中文").toUtf8();
        // GBK bytes are made with the GB18030 encoder; gbk and gb2312 labels are expected back as
        // GB18030.
        const QByteArray gbk = QStringEncoder("GB18030").encode(QString::fromUtf8("中文"));
        QTest::newRow("bom beats everything") << "\xEF\xBB\xBF" + utf8 << QByteArray("text/html; charset=gbk")
                                              << QByteArray("UTF-8");
        // The header names GB2312 in quotes, yet GB18030 is reported, so the label is widened
        // rather than echoed.
        QTest::newRow("header") << utf8 << QByteArray("text/html; charset=\"GB2312\"") << QByteArray("GB18030");
        QTest::newRow("header beats meta") << "<meta charset=gbk>" + utf8 << QByteArray("text/html;charset=utf-8")
                                           << QByteArray("UTF-8");
        // The tag is uppercase and the body is GBK bytes, yet the meta charset wins over the
        // validity check.
        QTest::newRow("meta quoted") << "<head><META charset=\"UTF-8\"></head>" + gbk << QByteArray("text/html")
                                     << QByteArray("UTF-8");
        QTest::newRow("meta http-equiv unquoted")
            << "<meta http-equiv=Content-Type content=text/html;charset=gbk>" + utf8 << QByteArray() << QByteArray("GB18030");
        // The first meta names no known set and is passed over; big5 is reported as Big5-HKSCS.
        QTest::newRow("unknown meta skipped") << "<meta charset=nonsense><meta charset='big5'>" + utf8 << QByteArray()
                                              << QByteArray("Big5-HKSCS");
        // A charset attribute on a script tag describes the script file, so detection ignores it
        // and falls through to the UTF-8 check.
        QTest::newRow("a script's charset is its own")
            << "<script src=x.js charset=\"gb2312\"></script><p>" + utf8 << QByteArray() << QByteArray("UTF-8");
        QTest::newRow("valid utf-8") << "<p>" + utf8 << QByteArray() << QByteArray("UTF-8");
        // GBK bytes aren't valid UTF-8 and nothing else names a charset, so GB18030 is the
        // default.
        QTest::newRow("fallback") << "<p>" + gbk << QByteArray() << QByteArray("GB18030");
    }
    void detection()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, charset);
        QCOMPARE(detectCharset(body, contentType).codec, charset);
    }

    void decoding()
    {
        const QString text = QString::fromUtf8("<p>正文，第一章。</p>");
        // The BOM must be stripped, since the result is compared with the text alone.
        QCOMPARE(decodePage("\xEF\xBB\xBF" + text.toUtf8()), text);
        // No header and no BOM: this decode rests on detection from the bytes.
        QCOMPARE(decodePage(QStringEncoder("GB18030").encode(text)), text);
        QCOMPARE(decodePage(text.toUtf8(), "text/html; charset=utf-8"), text);
    }

    // A whole text decodes with nothing held back: a sequence cut off at the end shows.
    void decodeWholeShowsACutEnd_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("decoder");
        QTest::addColumn<QString>("text");
        const QString cut = QString(QChar(QChar::ReplacementCharacter));
        QTest::newRow("gb18030 lead byte") << QByteArray("<&gt;g\xB8") << QByteArray("GB18030") << "<&gt;g" + cut;
        // The cut lead byte becomes one replacement, and the ASCII byte after it is read on its
        // own.
        QTest::newRow("gb18030 half of four") << QByteArray("a\x81\x30") << QByteArray("GB18030") << "a" + cut + "0";
        QTest::newRow("big5 lead byte") << QByteArray("a\xA4") << QByteArray("Big5") << "a" + cut;
        // Two bytes of a three-byte UTF-8 sequence give two replacements, not one.
        QTest::newRow("utf-8 two of three") << QByteArray("a\xE4\xB8") << QByteArray("UTF-8") << "a" + cut + cut;
        // Three bytes in UTF-16LE: one whole unit for a and one leftover byte.
        QTest::newRow("utf-16 odd byte") << QByteArray("a\0\x9d", 3) << QByteArray("UTF-16LE") << "a" + cut;
        QTest::newRow("utf-16 one byte") << QByteArray("\x9d") << QByteArray("UTF-16LE") << cut;
        QTest::newRow("whole gb18030") << QByteArray("\xD6\xD0\r\n") << QByteArray("GB18030") << "中\r\n";
        // An unknown decoder name gives an empty string rather than any form of the raw bytes.
        QTest::newRow("unknown decoder") << QByteArray("a") << QByteArray("no-such-set") << QString();
    }
    void decodeWholeShowsACutEnd()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, decoder);
        QFETCH(QString, text);
        QCOMPARE(decodeWhole(bytes, decoder.constData()), text);
    }
};

QTEST_GUILESS_MAIN(TstCharset)
#include "tst_charset.moc"
