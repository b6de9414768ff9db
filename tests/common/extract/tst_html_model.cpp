// The page model from HTML without a browser: what the streaming parse must read as a
// browser does (a body begun in the head, references browsers forgive, pieces cut between
// two reads) and what it may leave out of the model (spans that only carry text).
#include "common/extract/html_model.h"
#include "common/extract/main_text.h"

#include <QStringEncoder>
#include <QTest>

#include <algorithm>

using namespace common::extract;

namespace {

const QString kPara = QStringLiteral("这是一段足够长的正文内容，用来让引擎把它当作文章的一部分，而不是导航或者广告。它还有第二句话。");

QString allText(const PageModel &m)
{
    return m.texts.join(QString());
}

qsizetype countTag(const PageModel &m, Tag tag)
{
    return std::count_if(m.nodes.cbegin(), m.nodes.cend(), [tag](const PageNode &n) { return n.tag == tag; });
}

} // namespace

class TestHtmlModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readAsBrowsersDo_data();
    void readAsBrowsersDo();
    void plainSpansLeaveNoNodes();
    void largePagesReadWhole();
    void charsetsStreamed();
};

void TestHtmlModel::readAsBrowsersDo_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");

    // A saved page that starts with an element of its own: the parser would keep it all in
    // the head, and drop the later <body> whose dark background makes the white text legible.
    QTest::newRow("body begun in the head")
        << QStringLiteral("<text id=x><html><head><title>T</title></head><body bgcolor=\"#573665\">"
                          "<font color=white>%1</font></body></html>")
               .arg(kPara)
        << kPara;
    QTest::newRow("unknown element after the head")
        << QStringLiteral("<html><head><meta charset=utf-8><founder-content><p>%1</p></founder-content></head>"
                          "</html>")
               .arg(kPara)
        << kPara;
    QTest::newRow("windows-1252 references")
        << QStringLiteral("<html><body><p>%1指责他&#0147;撒谎&#148;。</p></body></html>").arg(kPara)
        << kPara + QStringLiteral("指责他“撒谎”。");
    QTest::newRow("references without semicolon")
        << QStringLiteral("<html><body><p>%1&nbsp|&nbsp电信&amp;增值</p></body></html>").arg(kPara)
        << kPara + QStringLiteral("\u00a0|\u00a0电信&增值");
}

void TestHtmlModel::readAsBrowsersDo()
{
    QFETCH(QString, html);
    QFETCH(QString, expected);
    for (const bool asBytes : {false, true}) {
        const PageModel m = asBytes ? modelFromHtml(html.toUtf8(), QStringLiteral("http://a.test/1.html"))
                                    : modelFromHtml(html, QStringLiteral("http://a.test/1.html"));
        QCOMPARE(countTag(m, Tag::Body), 1);
        QCOMPARE(extractMainText(m).text.trimmed(), expected);
    }
}

void TestHtmlModel::plainSpansLeaveNoNodes()
{
    QString spans;
    for (int i = 0; i < 200; ++i) {
        spans += QStringLiteral("<span>字%1</span>").arg(i % 10);
    }
    const QString html = QStringLiteral("<html><body><div id=content>%1<span class=ad>广告</span></div></body></html>");
    const PageModel m = modelFromHtml(html.arg(spans), QString());
    QCOMPARE(countTag(m, Tag::Span), 1); // only the one with a class
    QCOMPARE(countTag(m, Tag::Text), 2); // the plain spans' text is one run
    QVERIFY(allText(m).startsWith(QStringLiteral("字0字1字2")));

    // A rule for spans makes every span count.
    const QString styled = QStringLiteral("<html><head><style>span{display:none}</style></head><body><p>%1</p>"
                                          "<span>藏</span></body></html>")
                               .arg(kPara);
    const PageModel s = modelFromHtml(styled, QString());
    QCOMPARE(countTag(s, Tag::Span), 1);
    QCOMPARE(extractMainText(s).text.trimmed(), kPara);
}

void TestHtmlModel::largePagesReadWhole()
{
    // Comments, tags and scripts across the places where the page is handed to the parser in
    // pieces (every 128 K characters): everything after them is still read.
    QString html = QStringLiteral("<html><head><title>大页面</title></head><body>");
    int n = 0;
    while (html.size() < 700'000) {
        html += QStringLiteral("<!-- 第%1块 --><div class=\"row\" data-n=\"%1\"><script>var s=\"</div>\";</script>"
                               "<p>第%1段</p></div>")
                    .arg(n++);
    }
    html += QStringLiteral("<p id=last>最后一段</p></body></html>");
    for (const bool asBytes : {false, true}) {
        const PageModel m = asBytes ? modelFromHtml(html.toUtf8(), QString()) : modelFromHtml(html, QString());
        QCOMPARE(m.title, QStringLiteral("大页面"));
        QCOMPARE(countTag(m, Tag::P), n + 1);
        QVERIFY(m.texts.contains(QStringLiteral("第%1段").arg(n - 1)));
        QCOMPARE(m.texts.last(), QStringLiteral("最后一段"));
        QVERIFY(!allText(m).contains(QStringLiteral("var s")));
    }
}

void TestHtmlModel::charsetsStreamed()
{
    // GBK, long enough that characters are cut between two pieces of the decoding.
    QString text;
    while (text.size() < 300'000) {
        text += kPara;
    }
    const QString html = QStringLiteral("<html><head><meta charset=gbk></head><body><p>%1</p></body></html>").arg(text);
    QStringEncoder gbk("GBK");
    const QByteArray bytes = gbk.encode(html);
    QCOMPARE(modelFromHtml(bytes, QString()).texts, QStringList{text});

    // A multi-byte sequence cut off at the end shows as a replacement character.
    const QByteArray cut = QByteArrayLiteral("<html><head><meta charset=utf-8></head><body><p>\xe4\xb8\xad\xe6\x96");
    QCOMPARE(modelFromHtml(cut, QString()).texts, QStringList{QStringLiteral("中\ufffd")});

    // A byte order mark is no text; UTF-16 is read whole.
    QCOMPARE(modelFromHtml(QByteArrayLiteral("\xef\xbb\xbf<p>中</p>"), QString()).texts, QStringList{QStringLiteral("中")});
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    const QByteArray wide = utf16.encode(QStringLiteral("<html><body><p>中文</p></body></html>"));
    QCOMPARE(modelFromHtml(wide, QString()).texts, QStringList{QStringLiteral("中文")});
}

QTEST_GUILESS_MAIN(TestHtmlModel)
#include "tst_html_model.moc"
