/*
 * Checks three groups of text helpers. The first is query-string decoding, where percent groups
 * are read as GBK pairs or as UTF-8 triples. The second is the hex and binary digit-string
 * converters, and the third is Chinese conversion between Traditional and Simplified script. Each
 * data-driven slot pairs a _data table of rows with a body that fetches the columns and compares
 * one call's result. The OpenCC slot builds its expected text from the system t2s and s2t
 * configuration files, so it needs them installed.
 */
#include "collector/text/chinese_convert.h"
#include "collector/text/url_decode.h"

#include <opencc/SimpleConverter.hpp>

#include <QtTest>

using namespace quillmoss::text;

class TstTextConversions : public QObject {
    Q_OBJECT
private slots:
    void decodeUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("gbk");
        QTest::addColumn<QString>("expected");
        QTest::newRow("gbk pairs") << "a.htm?k=%D6%D0%CE%C4" << true << "a.htm?k=中文";
        QTest::newRow("utf8 triples") << "a.htm?k=%E4%B8%AD%E6%96%87" << false << "a.htm?k=中文";
        QTest::newRow("utf8 then another parameter") << "a.htm?k=%E4%B8%AD%E6%96%87&p=2" << false << "a.htm?k=中文&p=2";
        // Without a '?' nothing is decoded, so the GBK pair stays as percent text.
        QTest::newRow("no question mark") << "a/%D6%D0.htm" << true << "a/%D6%D0.htm";
        QTest::newRow("parameter without value") << "?a=1&flag&b=%D6%D0" << true << "?a=1&flag&b=中";
        // Text after a second '=' in one parameter is lost: ?a=b=c gives ?a=b.
        QTest::newRow("second equals dropped") << "?a=b=c" << true << "?a=b";
        QTest::newRow("fragment kept") << "x?k=%D6%D0#top" << true << "x?k=中#top";
        // Only the fragment up to a second '#' survives: x?k=%D6%D0#a#b becomes x?k=中#a.
        QTest::newRow("only the first fragment") << "x?k=%D6%D0#a#b" << true << "x?k=中#a";
        QTest::newRow("empty last value") << "x?a=%D6%D0&b=" << true << "x?a=中&b=";
        QTest::newRow("empty query") << "x?" << true << "x?";
        // %20 is a single pair, not a full triple, so the UTF-8 decoder copies it unchanged.
        QTest::newRow("short percent copied") << "?q=%20ab" << false << "?q=%20ab";
        QTest::newRow("mixed ascii and triple") << "?q=ab%E4%B8%ADc" << false << "?q=ab中c";
    }
    void decodeUrl()
    {
        QFETCH(QString, url);
        QFETCH(bool, gbk);
        QFETCH(QString, expected);
        // The gbk column picks which group decoder is passed as a function pointer, so one body
        // tests DecodeUrlQuery with both.
        QCOMPARE(DecodeUrlQuery(url, gbk ? &DecodeGbkPairs : &DecodeUtf8Triples), expected);
    }

    void digitStrings()
    {
        // HEX_to_BIN drops leading zeros: 0a gives 1010, and 00 gives an empty string rather than
        // 0.
        QCOMPARE(HEX_to_BIN(u"0a"), QString("1010"));
        QCOMPARE(HEX_to_BIN(u"00"), QString());
        QCOMPARE(HEX_to_BIN(u"E4"), QString("11100100"));
        QCOMPARE(HEX_to_BIN(u"g1"), QString("1")); // non-hex skipped
        // BIN_to_HEX does not pad to four bits: 101 is read as 0101 and gives 5, and all zeros
        // give an empty string.
        QCOMPARE(BIN_to_HEX(u"101"), QString("5"));
        QCOMPARE(BIN_to_HEX(u"0000"), QString());
        // Sixteen bits give four hex digits: 0100 1110 0010 1101 is 4E2D.
        QCOMPARE(BIN_to_HEX(u"0100111000101101"), QString("4E2D"));
        QCOMPARE(Utf8TripleToChar(u"%E4%B8%AD"), QStringLiteral("中"));
        // A two-byte lead uses only the second pair; its short code is read in the ANSI code page.
        QCOMPARE(Utf8TripleToChar(u"%C1%81%41").size(), 1);
    }

    // Which character, if any, comes out of bad input is not fixed, so only the size is checked.
    void malformedGroupsDoNotCrash()
    {
        // Cut short, non-hex and a lead of ones only: some character or none, never a crash.
        QVERIFY(DecodeGbkPairs(u"%D6").size() <= 1);
        QVERIFY(DecodeGbkPairs(u"%ZZ%ZZ").size() <= 1);
        QVERIFY(Utf8TripleToChar(u"%FF%FF%FF").size() <= 1);
        QVERIFY(Utf8TripleToChar(u"%").isEmpty());
        // A lone trailing % is copied as it stands.
        QCOMPARE(DecodeUtf8Triples(u"a%"), QString("a%"));
    }

    void chinese_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("toSimplified");
        QTest::addColumn<QString>("expected");
        QTest::newRow("t2s words") << "中國人說話" << true << "中国人说话";
        // 乾 must stay as it is inside 乾隆, so conversion cannot map each character on its own.
        QTest::newRow("t2s keeps 乾隆") << "乾隆皇帝" << true << "乾隆皇帝";
        // Latin text, spaces and CRLF pairs, including an empty line, pass through untouched.
        QTest::newRow("t2s latin and breaks") << "Hello 漢字\r\nabc 123\r\n\r\n書" << true << "Hello 汉字\r\nabc 123\r\n\r\n书";
        QTest::newRow("s2t words") << "简体中文，发展" << false << "簡體中文，發展";
        QTest::newRow("s2t latin and breaks") << "A头发B\r\n\tx y\r\n" << false << "A頭髮B\r\n\tx y\r\n";
        QTest::newRow("empty") << "" << false << "";
    }
    void chinese()
    {
        QFETCH(QString, input);
        QFETCH(bool, toSimplified);
        QFETCH(QString, expected);
        const auto out = convertChinese(input, toSimplified ? ChineseScript::Simplified : ChineseScript::Traditional);
        // An empty optional fails the row here, before the dereference below.
        QVERIFY(out.has_value());
        QCOMPARE(*out, expected);
    }

    // Our table walk gives what OpenCC's own converter gives with the same tables.
    void chineseMatchesOpenCC()
    {
        // The sample mixes both scripts, punctuation of both widths, Latin, digits and characters
        // outside the Basic Multilingual Plane, which QString holds as surrogate pairs.
        const QString sample = QStringLiteral(
            "乾隆皇帝在紫禁城里说话，头发已经白了。后来他们发展了国家的历史研究。\r\n"
            "這個問題很複雜，我們需要時間來學習。電腦軟體和網路資訊都在發展。\r\n"
            "Mixed 文字 with Latin, 123 和 數字；「引號」與“引号”。𠀀𪚥龍龘\r\n"
            "干燥的面条和面包，里面有一只钟表；皇后在后面。只有一个人准备出发。");
        for (const bool toSimplified : {true, false}) {
            opencc::SimpleConverter reference(toSimplified ? "/usr/share/opencc/t2s.json" : "/usr/share/opencc/s2t.json");
            // The reference works on std::string, so the sample goes through UTF-8 and back before
            // the comparison.
            const QString expected = QString::fromStdString(reference.Convert(sample.toStdString()));
            const auto out = convertChinese(sample, toSimplified ? ChineseScript::Simplified : ChineseScript::Traditional);
            QVERIFY(out.has_value());
            QCOMPARE(*out, expected);
        }
    }

    void chineseKeepsLengthOfMixedText()
    {
        const QString in = QStringLiteral("Chapter 1 第一章 開始\r\nThe 龍 flew.");
        const auto out = convertChinese(in, ChineseScript::Simplified);
        QVERIFY(out.has_value());
        // Converting these characters must not add or drop UTF-16 units, so the Latin text around
        // them keeps its positions.
        QCOMPARE(out->size(), in.size());
        QCOMPARE(*out, QStringLiteral("Chapter 1 第一章 开始\r\nThe 龙 flew."));
    }
};

QTEST_GUILESS_MAIN(TstTextConversions)
#include "tst_text_conversions.moc"
