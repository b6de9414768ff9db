// The fills of the address box and the marker fields.
#include "collector/engine/input_aids.h"

#include <QTest>

using namespace quillmoss::engine;

// Tests the pure helpers that fill the address box and the marker fields. Each test passes in
// strings and compares the result, so no driver or web view is involved. addressFromSelectionHtml
// pulls an address out of selected HTML. filterFromAddress and filterFromStatusText cut an address
// back to a filter prefix. markerFieldFill decides what text, and what tooltip, a marker field
// receives.
class TstInputAids : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addressFromSelection_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("address");
        // The href is taken only when a space follows its closing quote, and it comes back in
        // lower case; the next row has the same kind of link with '>' right after the quote and
        // gets nothing.
        QTest::newRow("quoted, space after") << "<A HREF=\"http://Host/A.html\" target=_blank>x</A>" << "http://host/a.html";
        QTest::newRow("no space after") << "<a href=\"http://h/a.html\">x</a>" << "";
        QTest::newRow("no href") << "<b>text</b>" << "";
        QTest::newRow("empty") << "" << "";
    }
    void addressFromSelection()
    {
        QFETCH(QString, html);
        QFETCH(QString, address);
        QCOMPARE(addressFromSelectionHtml(html), address);
    }

    void filters_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("fromAddress");
        QTest::addColumn<QString>("fromStatus");
        // A query address is cut just after its last '=', and a path address just after its last
        // '/'.
        QTest::newRow("query") << "http://h/read.php?id=12&p=3" << "http://h/read.php?id=" << "http://h/read.php?id=";
        QTest::newRow("path") << "http://h/book/12/3.html" << "http://h/book/12/" << "http://h/book/12/";
        QTest::newRow("https") << "https://h/b/1.html" << "https://h/b/" << "https://h/b/";
        // Text before the address stays in the address-box filter but is dropped from the
        // status-text filter.
        QTest::newRow("address after other text") << "打开 https://h/b/1.html" << "打开 https://h/b/" << "https://h/b/";
        QTest::newRow("no slash") << "abc" << "" << "";
        QTest::newRow("done") << "完毕" << "" << "";
    }
    void filters()
    {
        QFETCH(QString, address);
        QFETCH(QString, fromAddress);
        QFETCH(QString, fromStatus);
        QCOMPARE(filterFromAddress(address), fromAddress);
        QCOMPARE(filterFromStatusText(address), fromStatus);
    }

    void markerFill()
    {
        // The selection goes in, unless it is already another marker.
        QCOMPARE(markerFieldFill(1, "开始", "", {"", "", ""}, "").text, std::optional<QString>("开始"));
        // Field 1 already holds the same text, so field 2 gets no fill (nullopt), not a duplicate.
        QCOMPARE(markerFieldFill(2, "开始", "", {"开始", "", ""}, "").text, std::nullopt);
        // Without a selection the editor's selection counts, when every other field is set.
        QCOMPARE(markerFieldFill(1, "", "", {"a", "b", "c"}, "编辑").text, std::optional<QString>("编辑"));
        // The middle field is empty, so the editor's selection is not used.
        QCOMPARE(markerFieldFill(1, "", "", {"a", "", "c"}, "编辑").text, std::nullopt);
        // The next-page field reads a selected link's title.
        const MarkerFill f = markerFieldFill(5, "下一页", "<a href=\"2.html\" title=\"next page\">下一页</a>", {"", "", "", ""}, "");
        // The expected tooltip is the title attribute up to its first space, with its opening
        // quote kept.
        QCOMPARE(f.tooltip, std::optional<QString>("\"next"));
        QCOMPARE(f.text, std::optional<QString>("下一页"));
    }
};

QTEST_GUILESS_MAIN(TstInputAids)
#include "tst_input_aids.moc"
