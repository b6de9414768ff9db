/*
 * Table-driven tests for the charset layer of the direct modes. EncodingConvertor turns bytes into
 * text under a named encoding. detectCharset picks a page's encoding from its byte-order mark, its
 * Content-Type header, a meta declaration, UTF-8 validity or a fallback. ascii2gbk expands numeric
 * references, articleText cuts and cleans marked text, and professionalFileName derives a file
 * name under each naming rule. Each _data slot builds rows that its twin slot fetches and
 * compares, and fixturesDecode feeds the detected codec straight into the convertor.
 */
#include "collector/core/collection_settings.h"
#include "collector/core/ports.h"
#include "collector/modes/charset.h"
#include "collector/modes/professional.h"
#include "fake_web_view.h"
#include "test_doubles.h"

#include <QFile>
#include <QStringEncoder>
#include <QTest>

using namespace quillmoss::modes;
using namespace quillmoss::engine;

namespace {

// Reads a fixture from the modes folder; a missing or unreadable file gives an empty array, which
// detection() rejects through its non-empty check, so a lost fixture fails rather than passing
// quietly.
QByteArray fixture(const QString &name)
{
    QFile f(QStringLiteral(QM_FIXTURES "/modes/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Builds input bytes by encoding text with a Qt codec, so each row's bytes are exactly what that
// encoding produces for the sample text.
QByteArray encode(const char *codec, const QString &text)
{
    QStringEncoder enc(codec);
    return enc(text);
}

} // namespace

class TstDirectCharset : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void convertor_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("expected");
        // Shared sample text; each encoding row must round-trip it unchanged.
        const QString zw = QStringLiteral("中文");
        QTest::newRow("gb2312") << encode("GBK", zw) << "GB2312" << zw;
        // A GBK-only character on a page labelled gb2312 is not lost.
        QTest::newRow("gb2312 holding gbk") << encode("GBK", "镕") << "gb2312" << "镕";
        // The name "unicode" is read as UTF-16 little-endian; the mixed-case names in these rows
        // show that lookup ignores case.
        QTest::newRow("unicode is utf-16le") << encode("UTF-16LE", zw) << "unicode" << zw;
        // A leading byte-order mark matching the encoding is stripped, not returned as a
        // character.
        QTest::newRow("unicode bom dropped") << QByteArray("\xFF\xFE", 2) + encode("UTF-16LE", zw) << "Unicode" << zw;
        QTest::newRow("utf-8 bom dropped") << QByteArray("\xEF\xBB\xBF") + zw.toUtf8() << "UTF-8" << zw;
        QTest::newRow("big5") << encode("Big5", "繁體") << "BIG5" << "繁體";
        // Quotes around the name, as a header may carry them, are removed before lookup.
        QTest::newRow("quoted name") << zw.toUtf8() << "\"utf-8\"" << zw;
        // An empty, unknown or run-together name yields an empty string rather than a guess or the
        // raw bytes, so callers detect a failed conversion by the empty result.
        QTest::newRow("empty name") << zw.toUtf8() << "" << "";
        QTest::newRow("unknown name") << zw.toUtf8() << "no-such-charset" << "";
        QTest::newRow("two names run together") << zw.toUtf8() << "gb2312utf-8" << "";
        // Bytes cut off at the end show as a replacement character, never vanish.
        const QString cut = QString(QChar(QChar::ReplacementCharacter));
        // UTF-16 takes two bytes per unit, so the odd trailing byte cannot complete one and
        // becomes a single U+FFFD after the decoded text.
        QTest::newRow("unicode odd last byte") << encode("UTF-16LE", zw) + '\x9d' << "unicode" << zw + cut;
        // A lone byte is too short for any UTF-16 unit and decodes to just the replacement
        // character.
        QTest::newRow("unicode one byte") << QByteArray("\x9d") << "utf-16le" << cut;
        // The trailing lead byte starts a two-byte character whose second byte never comes, so it
        // turns into one replacement character.
        QTest::newRow("gbk cut mid-character") << encode("GBK", zw) + '\xD6' << "gbk" << zw + cut;
        QTest::newRow("big5 cut mid-character") << encode("Big5", "繁體") + '\xC5' << "big5" << "繁體" + cut;
    }
    void convertor()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, encoding);
        QFETCH(QString, expected);
        // The whole result is compared, so a dropped or extra character fails the row.
        QCOMPARE(EncodingConvertor(bytes, encoding), expected);
    }

    void detection_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("name");
        // codec is the Qt codec actually used, which may be wider than the declared name: gb2312
        // and gbk map to GB18030, big5 to Big5-HKSCS, unicode to UTF-16LE.
        QTest::addColumn<QByteArray>("codec");
        QTest::newRow("meta content gb2312") << fixture("gb2312_meta.htm") << QByteArray("text/html") << "meta"
                                             << "gb2312" << QByteArray("GB18030");
        QTest::newRow("html5 quoted meta") << fixture("utf8_html5.htm") << QByteArray("text/html") << "meta"
                                           << "utf-8" << QByteArray("UTF-8");
        // An empty header leaves the meta declaration alone to decide.
        QTest::newRow("single-quoted big5") << fixture("big5_meta.htm") << QByteArray() << "meta" << "big5"
                                            << QByteArray("Big5-HKSCS");
        // Attribute names match regardless of case, spaces after "=" are skipped and an XHTML
        // slash dropped; the reported name is lower-cased.
        QTest::newRow("upper case, spaces, xhtml slash")
            << QByteArray("<META CONTENT=\"text/html; CHARSET= GBK /\">") << QByteArray() << "meta" << "gbk"
            << QByteArray("GB18030");
        // A charset naming nothing known is skipped and the next valid declaration wins.
        QTest::newRow("first valid of two") << QByteArray("charset=bogus; <meta charset=utf-8>") << QByteArray()
                                            << "meta" << "utf-8" << QByteArray("UTF-8");
        QTest::newRow("header when page is silent")
            << encode("Big5", "繁體") << QByteArray("text/html; charset=\"Big5\"") << "header" << "big5"
            << QByteArray("Big5-HKSCS");
        // An unusable meta charset falls through to the header instead of ending detection.
        QTest::newRow("header when meta is invalid")
            << QByteArray("<meta charset=\"x-nonsense\">") << QByteArray("text/html;charset=gbk") << "header"
            << "gbk" << QByteArray("GB18030");
        // One order for every program, as browsers read a page: mark, header, declaration.
        QTest::newRow("header beats meta") << QByteArray("<meta charset=gb2312>") + QString("中文").toUtf8()
                                           << QByteArray("text/html; charset=UTF-8") << "header" << "utf-8"
                                           << QByteArray("UTF-8");
        QTest::newRow("bom beats header and meta")
            << QByteArray("\xEF\xBB\xBF<meta charset=gbk>") << QByteArray("text/html; charset=big5") << "bom"
            << "utf-8" << QByteArray("UTF-8");
        // A UTF-16 little-endian mark is recognised as well as the UTF-8 one.
        QTest::newRow("utf-16 bom") << QByteArray("\xFF\xFE", 2) + encode("UTF-16LE", "中文") << QByteArray()
                                    << "bom" << "utf-16le" << QByteArray("UTF-16LE");
        // The declaration is found even inside UTF-16 bytes.
        QTest::newRow("utf-16 page with meta")
            << encode("UTF-16LE", "<meta charset=unicode>中") << QByteArray() << "meta" << "unicode"
            << QByteArray("UTF-16LE");
        // With no mark, header or declaration, bytes that are valid UTF-8 report source "utf-8"
        // and an empty name.
        QTest::newRow("valid utf-8 bytes") << QString("没有声明").toUtf8() << QByteArray() << "utf-8" << ""
                                           << QByteArray("UTF-8");
        // Otherwise detection falls back to GB18030, also when the header gives only a media type.
        QTest::newRow("gbk bytes without any charset") << fixture("no_charset.htm") << QByteArray("text/html")
                                                       << "fallback" << "" << QByteArray("GB18030");
    }
    void detection()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        // Guards against an empty body from a missing fixture.
        QVERIFY(!body.isEmpty());
        const PageCharset cs = detectCharset(body, contentType);
        QTEST(cs.source, "source");
        QTEST(cs.name, "name");
        QTEST(cs.codec, "codec");
    }

    void fixturesDecode_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("contains");
        // Containment only; the strings include a GBK-only character on a gb2312 page and an
        // entity still escaped.
        QTest::newRow("gb2312") << "gb2312_meta.htm" << "天下大势，分久必合。</p>合久必分&amp;“完”镕";
        // The last character lies beyond the basic plane, so it must survive as a surrogate pair.
        QTest::newRow("utf-8 html5") << "utf8_html5.htm" << "合久必分&amp;“完”𠀀";
        QTest::newRow("big5") << "big5_meta.htm" << "繁體中文測試";
        QTest::newRow("no charset") << "no_charset.htm" << "没有声明字符集的页面";
    }
    void fixturesDecode()
    {
        QFETCH(QString, file);
        const QByteArray body = fixture(file);
        // detectCharset returns the codec as bytes, widened to a QString for the convertor; the
        // header carries no charset, so only the page bytes decide.
        const QString text = EncodingConvertor(body, QString::fromLatin1(detectCharset(body, "text/html").codec));
        QFETCH(QString, contains);
        QVERIFY2(text.contains(contains), qPrintable(text));
    }

    void ascii2gbk_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("two references") << "&#20013;&#25991;" << "中文";
        QTest::newRow("no ampersand") << "plain text 123" << "plain text 123";
        QTest::newRow("mixed") << "a&#20013;b" << "a中b";
        // Not references of five digits: copied as they are, the "&" included.
        QTest::newRow("short reference") << "&#2001;x" << "&#2001;x";
        QTest::newRow("named entity of eight") << "&hellip;" << "&hellip;";
        QTest::newRow("bare ampersand") << "A&B" << "A&B";
        QTest::newRow("at the end") << "x&#2001" << "x&#2001";
        // 65536 is one past U+FFFF, so the reference expands to a surrogate pair, a single code
        // point outside the basic plane.
        QTest::newRow("beyond the basic plane") << "&#65536;" << QString::fromUcs4(U"\U00010000");
    }
    void ascii2gbk()
    {
        QFETCH(QString, in);
        QTEST(quillmoss::modes::ascii2gbk(in), "out");
    }

    void article_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("charset");
        QTest::addColumn<QString>("text");
        // Text between every start/end pair is joined and the rest dropped; "<br>" and "</p>"
        // become CRLF and other tags vanish, so "三</p>" plus "四" gives "三\r\n四".
        QTest::newRow("markers, br and p")
            << "x<!--s-->一<br>二</p><p class=a>三</p><!--e-->y<!--s-->四<!--e-->" << "<!--s-->" << "<!--e-->"
            << "gbk" << "一\r\n二\r\n三\r\n四";
        // Empty markers take the whole page, tags stripped.
        QTest::newRow("no markers: whole page") << "<b>a</b>" << "" << "" << "utf-8" << "a";
        // Markers given but absent yield empty text, not the whole page.
        QTest::newRow("markers not found") << "<b>a</b>" << "[[" << "]]" << "utf-8" << "";
        // Upper-case and self-closing breaks are not line ends: they go as tags.
        QTest::newRow("other breaks vanish") << "a<BR>b<br/>c" << "" << "" << "gbk" << "abc";
        // "&amp;" is decoded last, so "&amp;lt;" becomes "&lt;" and is not decoded a second time.
        QTest::newRow("entities in order") << "&amp;lt; &lt;&gt; &quot;q&quot;" << "" << "" << "gbk"
                                           << "&lt; <> \"q\"";
        // A "<" that never closes leaves the text unchanged, the closed "<b>" included.
        QTest::newRow("unclosed tag keeps text") << "a<b>b<c" << "" << "" << "gbk" << "a<b>b<c";
        // On a US-ASCII page the five-digit references are expanded as ascii2gbk does, and "</p>"
        // ends the line.
        QTest::newRow("ascii page references") << "<p>&#20013;&#25991;</p>" << "" << "" << "US-ASCII"
                                               << "中文\r\n";
        QTest::newRow("references left on other pages") << "&#20013;" << "" << "" << "gb2312" << "&#20013;";
    }
    void article()
    {
        QFETCH(QString, page);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, charset);
        QTEST(articleText(page, start, end, charset), "text");
    }

    void names_data()
    {
        QTest::addColumn<int>("rule");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        // Sample page with a bracketed title and a body line padded by spaces and line breaks.
        const QString page = "<html><title>第一卷《开始》正文</title><body>\r\n  首行  \r\n</body>";
        QTest::newRow("by url") << int(NamingRule::ByUrl) << "" << "" << page << 0 << "httphostb1.htm";
        QTest::newRow("by title with markers") << int(NamingRule::ByTitle) << "《" << "》" << page << 0 << "开始";
        // "<TITLE>" is not matched, so the name falls back to the form built from the fixed clock
        // and random value, as when no title exists.
        QTest::newRow("upper-case title tag") << int(NamingRule::ByTitle) << "" << ""
                                              << "<TITLE>大写</TITLE>" << 0 << "2009-3-7-4523";
        // Body markers match regardless of case and the cut text is trimmed, leaving "首行".
        QTest::newRow("by body, markers ignore case") << int(NamingRule::ByBodyText) << "<BODY>" << "</body>"
                                                      << page << 0 << "首行";
        // Only the end marker present: the name runs from the start marker's length on.
        QTest::newRow("start marker absent") << int(NamingRule::ByBodyText) << "ab" << "]" << "xyz名字]" << 0
                                             << "yz名字";
        // BySerial gives the entry index plus one: index 2 gives "3".
        QTest::newRow("serial ignores markers") << int(NamingRule::BySerial) << "《" << "》" << page << 2 << "3";
        QTest::newRow("title not found") << int(NamingRule::ByTitle) << "" << "" << "<body>" << 0
                                         << "2009-3-7-4523";
    }
    void names()
    {
        QFETCH(int, rule);
        QFETCH(QString, page);
        QFETCH(int, index);
        MemorySettings settings;
        settings.setNamingRule(NamingRule(rule));
        QFETCH(QString, a);
        QFETCH(QString, b);
        settings.setText(CollectionSettings::Text::NameStart, a);
        settings.setText(CollectionSettings::Text::NameEnd, b);
        quillmoss::tasks::UrlList urls;
        urls.append("http://host/b/1.htm");
        urls.append("http://host/b/2.htm");
        urls.append("http://host/b/3.htm");
        // A fixed clock and random source make the fallback name repeatable.
        FixedClock clock(QDateTime(QDate(2009, 3, 7), QTime(10, 0)));
        FixedRandom random({0.39154});
        CollectorContext ctx;
        ctx.settings = &settings;
        ctx.urls = &urls;
        ctx.clock = &clock;
        ctx.random = &random;
        // The context holds only pointers, so every object it names must outlive this call.
        QTEST(professionalFileName(ctx, page, index), "name");
    }
};

QTEST_GUILESS_MAIN(TstDirectCharset)
#include "tst_direct_charset.moc"
