/*
 * Checks how charset detection ranks its clues, and that page decoding turns bytes back into the
 * same text. Each detection row gives raw body bytes, a Content-Type value and the codec name
 * expected from detectCharset. The rows show a byte order mark winning over a header, a header
 * over a meta tag, a meta tag over the body, and valid UTF-8 over the GB18030 fallback. Labels
 * come back normalized: gbk and GB2312 as GB18030, big5 as Big5-HKSCS.
 */
#include "common/charset.h"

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
        // The same text as GB18030 bytes, for rows that need a body that is not UTF-8.
        const QByteArray gbk = QStringEncoder("GB18030").encode(QString::fromUtf8("中文"));
        QTest::newRow("bom beats everything") << "\xEF\xBB\xBF" + utf8 << QByteArray("text/html; charset=gbk")
                                              << QByteArray("UTF-8");
        QTest::newRow("header") << utf8 << QByteArray("text/html; charset=\"GB2312\"") << QByteArray("GB18030");
        QTest::newRow("header beats meta") << "<meta charset=gbk>" + utf8 << QByteArray("text/html;charset=utf-8")
                                           << QByteArray("UTF-8");
        QTest::newRow("meta quoted") << "<head><META charset=\"UTF-8\"></head>" + gbk << QByteArray("text/html")
                                     << QByteArray("UTF-8");
        QTest::newRow("meta http-equiv unquoted")
            << "<meta http-equiv=Content-Type content=text/html;charset=gbk>" + utf8 << QByteArray() << QByteArray("GB18030");
        // An unrecognized label does not end the search: the later meta tag decides.
        QTest::newRow("unknown meta skipped") << "<meta charset=nonsense><meta charset='big5'>" + utf8 << QByteArray()
                                              << QByteArray("Big5-HKSCS");
        QTest::newRow("valid utf-8") << "<p>" + utf8 << QByteArray() << QByteArray("UTF-8");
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
        // The byte order mark is stripped, since the result equals the text without it.
        QCOMPARE(decodePage("\xEF\xBB\xBF" + text.toUtf8()), text);
        QCOMPARE(decodePage(QStringEncoder("GB18030").encode(text)), text);
        QCOMPARE(decodePage(text.toUtf8(), "text/html; charset=utf-8"), text);
    }
};

QTEST_GUILESS_MAIN(TstCharset)
#include "tst_charset.moc"
