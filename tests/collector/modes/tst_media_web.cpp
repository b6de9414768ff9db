// The link grabbing and image modes in the real browser, on pages served on 127.0.0.1.
#include "collector/engine/link_extraction.h"
#include "collector/modes/media_modes.h"
#include "common/media/image_size.h"
#include "common/net/http_client.h"
#include "common/webengine/web_engine_page_view.h"
#include "local_http_server.h"
#include "test_doubles.h"
#include "test_files.h"
#include "web_collector_rig.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>

using namespace quillmoss::engine;

namespace {

QByteArray picture(int w, int h, const char *format)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}

// A GIF of one colour, written by hand since Qt writes none: 3-bit codes with a clear code
// before every two pixels, so that the code size never grows.
QByteArray gif(int w, int h)
{
    QByteArray b("GIF89a");
    const auto le16 = [&b](int v) {
        b.append(char(v & 0xff));
        b.append(char(v >> 8));
    };
    le16(w);
    le16(h);
    b.append(QByteArray::fromHex("800000" "2a8040" "ffffff")); // a table of two colours
    b.append(',');
    le16(0);
    le16(0);
    le16(w);
    le16(h);
    b.append('\0');
    b.append(char(2)); // the smallest code size
    QByteArray data;
    quint32 acc = 0;
    int bits = 0;
    const auto put = [&](int code) {
        acc |= quint32(code) << bits;
        for (bits += 3; bits >= 8; bits -= 8) {
            data.append(char(acc & 0xff));
            acc >>= 8;
        }
    };
    for (int i = 0; i < w * h; i += 2) {
        put(4);
        put(0);
        if (i + 1 < w * h) {
            put(0);
        }
    }
    put(5);
    if (bits > 0) {
        data.append(char(acc & 0xff));
    }
    for (qsizetype i = 0; i < data.size(); i += 255) {
        const QByteArray part = data.mid(i, 255);
        b.append(char(part.size()));
        b.append(part);
    }
    b.append('\0');
    b.append(';');
    return b;
}

QByteArray html(const QString &body) { return ("<html><head><meta charset=\"utf-8\"></head><body>" + body + "</body></html>").toUtf8(); }

struct WebRig : WebCollectorRig {
    common::HttpClient http;

    WebRig() { quillmoss::modes::installMediaModes(*driver, &http); }
};

} // namespace

class TstMediaWeb : public QObject {
    Q_OBJECT
private:
    LocalHttpServer m_server;

    // The paths under prefix that our downloads asked for (the browser's carry its own agent).
    QStringList fetchedByUs(const QString &prefix) const
    {
        QStringList fetched;
        for (const auto &r : m_server.requests()) {
            if (r.path.startsWith(prefix) && r.headers.value("user-agent") == "Microsoft Internet Explorer 6.0") {
                fetched.append(r.path);
            }
        }
        return fetched;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        // A table of contents on two pages joined by "下一页" links, with navigation links and
        // a chapter listed on both pages; the hrefs are relative.
        m_server.page("/book/toc1.html",
                      html("<a href='/index.html'>首页</a> <a href='toc2.html'>下一页</a>"
                           "<ul><li><a href='/book/12/1.html'>第一章</a><li><a href='12/2.html'>第二章</a></ul>"
                           "<a href='/book/12/index.html'>目录</a> <a href='toc2.html'>下一页</a>"));
        m_server.page("/book/toc2.html",
                      html("<a href='/index.html'>首页</a> <a href='toc1.html'>上一页</a>"
                           "<ul><li><a href='12/2.html'>第二章</a><li><a href='12/3.html'>第三章</a>"
                           "<li><a href='12/4.html'>第四章</a></ul><span>下一页</span>"));

        const QByteArray big = picture(300, 200, "PNG");
        m_server.page("/pics/big.png", big, "image/png");
        m_server.page("/pics/small.png", picture(20, 20, "PNG"), "image/png");
        m_server.page("/pics/photo.jpg", picture(240, 180, "JPEG"), "image/jpeg");
        m_server.page("/pics/g1.html", html("<img src='big.png'><img src='small.png'><p>text</p><img src='big.png'>"
                                            "<a href='g2.html'>下一页</a>"));
        m_server.page("/pics/g2.html", html("<img src='/pics/photo.jpg'><img src='big.png'>"));
    }

    void tocOverTwoPages()
    {
        WebRig rig;
        rig.settings.setText(CollectionSettings::Text::LinkFilter, "*/book/12/#.html");
        rig.settings.setText(CollectionSettings::Text::NextPageName, "下一页");
        rig.settings.setStartAddress(m_server.url("/book/toc1.html"));
        rig.driver->StartCollection(CollectionMode::TocLinks);
        QVERIFY(rig.waitIdle());
        const QStringList chapters{m_server.url("/book/12/1.html"), m_server.url("/book/12/2.html"),
                                   m_server.url("/book/12/3.html"), m_server.url("/book/12/4.html")};
        QCOMPARE(rig.list(), chapters);
        QCOMPARE(rig.prompter.messages, QStringList{"链接采集结束，共采集了2个网页上的4个链接!     "});
        QCOMPARE(rig.settings.startAddress(), m_server.url("/book/toc2.html"));

        // Again, without clearing the list: nothing new.
        rig.settings.setFlag(CollectionSettings::Flag::ClearListOnTocGrab, false);
        rig.settings.setStartAddress(m_server.url("/book/toc1.html"));
        rig.driver->StartCollection(CollectionMode::TocLinks);
        QVERIFY(rig.waitIdle());
        QCOMPARE(rig.list(), chapters);
        QCOMPARE(rig.prompter.messages.last(), QString("链接采集结束，共采集了2个网页上的0个链接!     "));
    }

    void imagesOverTwoPages()
    {
        WebRig rig;
        rig.settings.setText(CollectionSettings::Text::TextStart, "100");
        rig.settings.setText(CollectionSettings::Text::TextEnd, "100");
        rig.settings.setText(CollectionSettings::Text::NextPageName, "下一页");
        rig.settings.setStartAddress(m_server.url("/pics/g1.html"));
        rig.driver->StartCollection(CollectionMode::BatchImages);
        QVERIFY(rig.waitIdle());

        QCOMPARE(rig.prompter.messages, QStringList{"图片采集结束，共采集了2个网页上的2个图片!     "});
        QCOMPARE(rig.editor.text(), m_server.url("/pics/big.png") + "  (宽=300-高=200)\r\n" +
                                        m_server.url("/pics/photo.jpg") + "  (宽=240-高=180)\r\n");
        QCOMPARE(QDir(rig.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"big.png", "photo.jpg"}));
        // Our own fetches (the browser's carry its own agent): the repeated picture once.
        QCOMPARE(fetchedByUs("/pics/"), QStringList({"/pics/big.png", "/pics/photo.jpg"}));
        QCOMPARE(common::ReadImageSize(rig.dir.filePath("big.png")), (common::ImageSize{300, 200}));
        QCOMPARE(common::ReadImageSize(rig.dir.filePath("photo.jpg")), (common::ImageSize{240, 180}));
    }

    // Pictures loaded lazily: a placeholder in src, the picture in data-src, data-original or
    // srcset, and a loader that fills src in when a picture scrolls into view. The last one is
    // known to the loader alone (data-io is no attribute we read): it is taken only when the
    // observer really fired.
    void lazyGallery()
    {
        m_server.page("/lazy/ph.gif", picture(1, 1, "GIF"), "image/gif");
        m_server.page("/lazy/a.png", picture(300, 200, "PNG"), "image/png");
        m_server.page("/lazy/b.png", picture(320, 240, "PNG"), "image/png");
        m_server.page("/lazy/small.png", picture(50, 40, "PNG"), "image/png");
        m_server.page("/lazy/c.png", picture(800, 600, "PNG"), "image/png");
        m_server.page("/lazy/d.png", picture(400, 300, "PNG"), "image/png");
        const QString spacer = "<div style='height:3000px'>长文</div>";
        m_server.page("/lazy/g.html",
                      html(spacer + "<img class='lazy' src='ph.gif' data-src='a.png'>" + spacer +
                           "<img class='lazy' src='ph.gif' data-original='b.png'>" + spacer +
                           "<img src='small.png' srcset='small.png 50w, c.png 800w' sizes='50px'>" + spacer +
                           "<img class='lazy' src='ph.gif' data-io='d.png'>"
                           "<script>var io=new IntersectionObserver(function(es){es.forEach(function(e){"
                           "if(e.isIntersecting){var i=e.target;i.src=i.dataset.src||i.dataset.original||i.dataset.io;"
                           "io.unobserve(i);}});});"
                           "document.querySelectorAll('img.lazy').forEach(function(i){io.observe(i);});</script>"));
        WebRig rig;
        // Shown at a real size, as the window shows it: laid out and painted, so that the
        // page's observer fires as it does for a reader.
        QWebEngineView view;
        view.setPage(rig.web.page());
        view.resize(1000, 700);
        view.show();
        rig.settings.setText(CollectionSettings::Text::TextStart, "100");
        rig.settings.setText(CollectionSettings::Text::TextEnd, "100");
        rig.urls.append(m_server.url("/lazy/g.html"));
        QVERIFY(rig.run(CollectionMode::BatchImages));
        QCOMPARE(rig.fileNames(), QStringList({"a.png", "b.png", "c.png", "d.png"}));
        QCOMPARE(rig.editor.text().count("\r\n"), 4);
        QVERIFY(!rig.editor.text().contains("ph.gif"));
        // Each real picture fetched by us once, the placeholder and the small candidate never.
        QCOMPARE(fetchedByUs("/lazy/"), QStringList({"/lazy/a.png", "/lazy/b.png", "/lazy/c.png", "/lazy/d.png"}));
    }

    // One page of lazy pictures with a placeholder that never arrives, a broken inline
    // placeholder and a GIF candidate: its pictures are saved as they were served and the
    // walk ends, whether a one-entry list or a next-page name without a link leads it. A
    // picture that never finishes or is no picture is left out.
    void onePageLazyGalleryEnds_data()
    {
        QTest::addColumn<bool>("fromList");
        QTest::addColumn<QString>("d");
        QTest::addColumn<QStringList>("saved");
        const QStringList all{"a.png", "c.gif", "d.jpg"};
        QTest::newRow("one-entry list") << true << "picture" << all;
        QTest::newRow("no next page") << false << "picture" << all;
        QTest::newRow("a picture that never ends") << true << "trickle" << QStringList{"a.png", "c.gif"};
        QTest::newRow("no picture behind the address") << false << "page" << QStringList{"a.png", "c.gif"};
    }
    void onePageLazyGalleryEnds()
    {
        QFETCH(bool, fromList);
        QFETCH(QString, d);
        QFETCH(QStringList, saved);
        const QByteArray a = picture(800, 600, "PNG");
        const QByteArray c = gif(320, 240);
        QCOMPARE(QImage::fromData(c).size(), QSize(320, 240));
        m_server.page("/one/a.png", a, "image/png");
        m_server.page("/one/c.gif", c, "image/gif");
        LocalHttpServer::Response dr;
        dr.contentType = "image/jpeg";
        dr.body = picture(300, 200, "JPEG");
        if (d == "trickle") {
            dr.trickleMs = 500;
        } else if (d == "page") {
            dr.contentType = "text/html";
            dr.body = html("<p>图片已删除</p>");
        }
        m_server.route("/one/d.jpg", dr);
        m_server.page("/one/f.jpg", picture(120, 120, "JPEG"), "image/jpeg");
        LocalHttpServer::Response hang;
        hang.neverAnswer = true;
        m_server.route("/one/b.png", hang);
        m_server.page("/one/g.html",
                      html("<img src=b.png data-src=a.png width=800 height=600>"
                           "<img src=\"data:image/gif;base64,R0lGODlhAQABAAAAACw=\" data-original=d.jpg>"
                           "<img srcset=\"c.gif 640w\" src=f.jpg>"));
        WebRig rig;
        if (d == "trickle") {
            rig.policy.pageTimeoutSec = 3; // a picture's time is the page time-out
        }
        QWebEngineView view;
        view.setPage(rig.web.page());
        view.resize(1000, 700);
        view.show();
        rig.settings.setText(CollectionSettings::Text::TextStart, "100");
        rig.settings.setText(CollectionSettings::Text::TextEnd, "100");
        if (fromList) {
            rig.urls.append(m_server.url("/one/g.html"));
        } else {
            rig.settings.setText(CollectionSettings::Text::NextPageName, "下一页");
            rig.settings.setStartAddress(m_server.url("/one/g.html"));
        }
        QVERIFY(rig.run(CollectionMode::BatchImages, 40000));
        QCOMPARE(rig.prompter.messages.size(), 1);
        const QString counts = QString("1个网页上的%1个图片").arg(saved.size());
        QVERIFY2(rig.prompter.messages.first().contains(counts), qPrintable(rig.prompter.messages.first()));
        QCOMPARE(rig.fileNames(), saved);
        QCOMPARE(readFile(rig.dir.filePath("a.png")), a);
        QCOMPARE(readFile(rig.dir.filePath("c.gif")), c);
        if (saved.contains("d.jpg")) {
            QCOMPARE(readFile(rig.dir.filePath("d.jpg")), dr.body);
        }
    }
};

QTEST_MAIN(TstMediaWeb)
#include "tst_media_web.moc"
