/*
 * Table tests for the numeral helpers. getnum and getnumValue read Chinese numerals out of text.
 * Daxie writes a digit string as numerals and reports input that is too long through an optional
 * prompter. qj2bj folds full-width characters to half width.
 */
#include "collector/files/numerals.h"
#include "test_doubles.h"

#include <QTest>

using namespace quillmoss::files;

class TestFilesNumerals : public QObject {
    Q_OBJECT
private slots:
    void getnumTable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("value");
        QTest::newRow("ten") << "十" << "10";
        QTest::newRow("twelve") << "十二" << "12";
        QTest::newRow("twenty") << "二十" << "20";
        QTest::newRow("35") << "三十五" << "35";
        QTest::newRow("123") << "一百二十三" << "123";
        QTest::newRow("105") << "一百零五" << "105";
        // Both 零 and the full-width digit ０ hold the place of a missing tens digit, giving 105.
        QTest::newRow("full-width zero counts 0") << "一百０五" << "105";
        // Text without numerals gives "0" rather than no value; only overflow yields nullopt.
        QTest::newRow("no numerals") << "abc" << "0";
        QTest::newRow("empty") << "" << "0";
        // A pair of 百 counts as 10000 and a lone 百 as 100, so two pairs and one left over give
        // 20000 + 100 = 20100.
        QTest::newRow("five hundreds") << "百百百百百" << "20100";
    }
    void getnumTable()
    {
        QFETCH(QString, text);
        QFETCH(QString, value);
        QCOMPARE(getnum(text), std::optional<QString>(value));
    }

    void getnumOverflowFails()
    {
        // 3 x 百百 = 30000 fits; one more 百百 passes 32767.
        QCOMPARE(getnumValue(u"百百百百百百"), std::optional<int>(30000));
        // Four pairs make 40000, above 32767, so both the number and the text form return nullopt
        // instead of a wrapped value.
        QCOMPARE(getnumValue(u"百百百百百百百百"), std::nullopt);
        QCOMPARE(getnum(u"百百百百百百百百"), std::nullopt);
    }

    void daxieTable_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("numeral");
        QTest::newRow("1") << "1" << "一";
        // Ten alone drops its leading 一, but inside larger numbers the tens keep it: 110 gives
        // 一百一十.
        QTest::newRow("10") << "10" << "十";
        QTest::newRow("12") << "12" << "十二";
        QTest::newRow("20") << "20" << "二十";
        QTest::newRow("28") << "28" << "二十八";
        QTest::newRow("100") << "100" << "一百";
        QTest::newRow("105") << "105" << "一百零五";
        QTest::newRow("110") << "110" << "一百一十";
        QTest::newRow("1234") << "1234" << "一千二百三十四";
        // A run of zero digits inside the number gives a single 零.
        QTest::newRow("1005") << "1005" << "一千零五";
        QTest::newRow("20000") << "20000" << "二万";
        // A decimal point switches to money units: 1.5 gives 一元五角零分, with the last place filled by
        // 零.
        QTest::newRow("decimals") << "1.5" << "一元五角零分";
        QTest::newRow("not a number") << "abc" << "";
    }
    void daxieTable()
    {
        QFETCH(QString, number);
        QFETCH(QString, numeral);
        QCOMPARE(Daxie(number), numeral);
    }

    void daxieTooLong()
    {
        ScriptedPrompter p;
        // Seventeen digits exceed the limit, so the result is empty and the prompter gets one
        // message with its title.
        QCOMPARE(Daxie(QString(17, u'1'), &p), QString());
        QCOMPARE(p.messages, QStringList{"数目太大，无法换算！请输入一亿亿以下的数字"});
        QCOMPARE(p.titles, QStringList{"错误提示"});
        QVERIFY(!Daxie(QString(16, u'1'), &p).isEmpty());
        // Sixteen digits convert and add no message.
        QCOMPARE(p.messages.size(), 1);
    }

    void qj2bjTable_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("letters and digits") << "ＡＢＣ１２３" << "ABC123";
        // Full-width lower-case letters are left as they are; only upper-case letters and digits
        // fold.
        QTest::newRow("lower case stays") << "ａｂｃ" << "ａｂｃ";
        // Punctuation maps sign by sign: both full stops give '.', the enumeration comma gives a
        // backslash and the yen sign gives '$'.
        QTest::newRow("signs") << "。．、￥×÷（）［］｛｝" << "..\\$*/()[]{}";
        QTest::newRow("plain text") << "第一章 abc" << "第一章 abc";
    }
    void qj2bjTable()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(qj2bj(in), out);
    }
};

QTEST_GUILESS_MAIN(TestFilesNumerals)
#include "tst_files_numerals.moc"
