/*
 * Exercises the Getimg page handler in batch image mode against a fake web view and a local server
 * that serves the picture bytes. Each Run installs a Getimg and answers every navigation with a
 * snapshot built from a per-address table of images and links. Each test fills in that table and
 * then drives the walk in one of three ways: from a URL list, by following next-page links, or by
 * loads the user starts. It then checks what was fetched, saved, listed in the editor and
 * reported.
 */
#include "collector/modes/images.h"
#include "media_rig.h"
#include "web_wait.h"

#include <QHash>
#include <QSignalSpy>

using namespace quillmoss::engine;
using quillmoss::modes::Getimg;

namespace {

// The images and links one snapshot reports; an address missing from the table yields an empty
// page, because value() returns a default Page.
struct Page {
    QList<common::ImageInfo> images;
    QList<common::LinkInfo> links;
};

} // namespace

class TstMediaImages : public QObject {
    Q_OBJECT
private:
    LocalHttpServer m_server;

    // The rig is built before the handler; the fake view's callback reads pages through this, so a
    // test can fill the table after construction and each navigation sees it.
    struct Run {
        MediaRig rig;
        Getimg *getimg = nullptr;
        QHash<QString, Page> pages;
        Run()
        {
            auto h = std::make_unique<Getimg>(rig.http);
            getimg = h.get();
            rig.driver->setPageHandler(CollectionMode::BatchImages, std::move(h));
            rig.web.setPages([this](const QString &url, const common::CaptureSpec &) {
                common::PageSnapshot s;
                s.valid = true;
                s.images = pages.value(url).images;
                s.links = pages.value(url).links;
                return s;
            });
        }
    };

    // Wraps a server path with the width and height the page claims, which may differ from the
    // served bytes.
    common::ImageInfo img(const QString &path, int w, int h) const { return {m_server.url(path), w, h, QString()}; }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        m_server.page("/img/big.jpg", blob(40000, 'j'), "image/jpeg");
        m_server.page("/img/wide.png", blob(3000, 'p'), "image/png");
        m_server.page("/img/pic.gif?size=2", blob(900, 'g'), "image/gif");
        m_server.page("/img/small.png", blob(50, 's'), "image/png");
        m_server.page("/ads/big.jpg", blob(700, 'a'), "image/jpeg");
    }

    // Page 0 lists big.jpg twice plus once more on page 2, yet it is fetched once. The /img/
    // filter keeps /ads/ out. With TextStart "100" and TextEnd "90px", the 16×16 picture is
    // skipped while the 120×90 one is taken.
    void listDrivenWalkTakesLargePicturesOnce()
    {
        Run run;
        MediaRig &rig = run.rig;
        const QString p0 = m_server.url("/page0.html");
        const QString p1 = m_server.url("/page1.html");
        const QString p2 = m_server.url("/page2.html");
        run.pages[p0] = {{img("/img/big.jpg", 400, 300), img("/img/small.png", 16, 16), img("/ads/big.jpg", 400, 300),
                          img("/img/big.jpg", 400, 300), img("/img/missing.jpg", 500, 500)},
                         {}};
        run.pages[p1] = {{img("/img/wide.png", 800, 100)}, {}};
        run.pages[p2] = {{img("/img/big.jpg", 400, 300), img("/img/pic.gif?size=2", 120, 90)}, {}};
        rig.urls.append(p0);
        // The second argument marks the entry as already checked, so page 1 is never navigated.
        rig.urls.append(p1, true); // already taken: skipped
        rig.urls.append(p2);
        rig.settings.setText(CollectionSettings::Text::LinkFilter, "/img/");
        rig.settings.setText(CollectionSettings::Text::TextStart, "100");
        rig.settings.setText(CollectionSettings::Text::TextEnd, "90px");
        rig.write("missing.jpg", "an older picture");

        rig.driver->StartCollection(CollectionMode::BatchImages);
        QCOMPARE(rig.files.pattern, QString("*.jpg;*.bmp;*.jpeg;*.png;*.gif;*.pic"));
        QVERIFY(waitUntil([&] { return !rig.job.running; }, 10000));

        QCOMPARE(rig.web.navigations, QStringList({p0, p2}));
        // Two pictures are counted, big.jpg and pic.gif; missing.jpg is listed in the editor but
        // its fetch fails.
        QCOMPARE(rig.prompter.messages, QStringList{"信息采集结束，共采集了2个网页上的2个图片!     "});
        QCOMPARE(rig.checks(), (QList<bool>{true, true, true}));
        QCOMPARE(rig.editor.text(), m_server.url("/img/big.jpg") + "  (宽=400-高=300)\r\n" +
                                        m_server.url("/img/missing.jpg") + "  (宽=500-高=500)\r\n" +
                                        m_server.url("/img/pic.gif?size=2") + "  (宽=120-高=90)\r\n");
        QCOMPARE(m_server.hits("/img/big.jpg"), 1);
        QCOMPARE(m_server.hits("/img/small.png"), 0);
        QCOMPARE(m_server.hits("/ads/big.jpg"), 0);
        QCOMPARE(rig.read("big.jpg"), blob(40000, 'j'));
        // Unlike the download mode, the saved name drops the query part of the address.
        QCOMPARE(rig.read("pic.gif"), blob(900, 'g'));
        // The picture that could not be fetched is listed but neither saved nor counted.
        QCOMPARE(rig.read("missing.jpg"), QByteArray("an older picture"));
        QCOMPARE(rig.fileNames(), QStringList({"big.jpg", "missing.jpg", "pic.gif"}));
        QCOMPARE(run.getimg->failedCount(), 1);
        QCOMPARE(rig.status.panel(1), QString());
        QCOMPARE(rig.status.panel(2), QString());
    }

    void nextPageWalkEndsWithoutLink()
    {
        Run run;
        MediaRig &rig = run.rig;
        const QString p1 = m_server.url("/gallery1.html");
        const QString p2 = m_server.url("/gallery2.html");
        // Page 1 offers two "下一页" links; the walk takes p2, the first one. Page 2 has only "上一页",
        // so the walk stops there. Its wide.png repeats an earlier picture and is not counted, and
        // the 10×10 big.jpg is taken because no size limits are set here.
        run.pages[p1] = {{img("/img/wide.png", 800, 100)},
                         {{m_server.url("/other"), "其它", "其它"}, {p2, "下一页", "下一页"}, {p1, "下一页", "下一页"}}};
        run.pages[p2] = {{img("/img/wide.png", 800, 100), img("/img/big.jpg", 10, 10)}, {{p1, "上一页", "上一页"}}};
        rig.settings.setText(CollectionSettings::Text::NextPageName, "下一页");
        rig.settings.setStartAddress(p1);
        rig.driver->StartCollection(CollectionMode::BatchImages);
        QVERIFY(waitUntil([&] { return !rig.job.running; }, 10000));
        // The first qualifying link wins here.
        QCOMPARE(rig.web.navigations, QStringList({p1, p2}));
        QCOMPARE(rig.prompter.messages, QStringList{"图片采集结束，共采集了2个网页上的2个图片!     "});
        QCOMPARE(rig.fileNames(), QStringList({"big.jpg", "wide.png"}));
    }

    // With a start address but no list and no next-page name, the job keeps running until paused,
    // and every page the user loads goes through the same handler.
    void openEndedBrowsingKeepsRunning()
    {
        Run run;
        MediaRig &rig = run.rig;
        QSignalSpy pageDone(run.getimg, &Getimg::pageDone);
        const QString p1 = m_server.url("/a.html");
        const QString p2 = m_server.url("/b.html");
        run.pages[p1] = {{img("/img/wide.png", 800, 100)}, {}};
        run.pages[p2] = {{img("/img/big.jpg", 1, 1)}, {}};
        rig.settings.setStartAddress(p1);
        const int hitsBefore = m_server.hits("/img/wide.png");
        rig.driver->StartCollection(CollectionMode::BatchImages);
        QVERIFY(pageDone.wait(10000));
        QCOMPARE(rig.status.panel(3), QString("当前图片采集模式结束与否需用户自己判断，结束后请点击暂停命令按钮"));
        QVERIFY(rig.job.running);
        QCOMPARE(rig.status.panel(2), QString("采集图片数:1"));
        // The user opens another page: it is handled the same way.
        rig.driver->load(p2);
        QVERIFY(pageDone.wait(10000));
        QCOMPARE(rig.status.panel(1), QString("采集网页数:2"));
        QCOMPARE(rig.status.panel(2), QString("采集图片数:2"));
        QVERIFY(rig.job.running);
        QVERIFY(rig.prompter.messages.isEmpty());
        // Once the editor is cleared, a picture met again is taken again.
        rig.editor.setText(QString());
        rig.driver->load(p1);
        QVERIFY(pageDone.wait(10000));
        QCOMPARE(m_server.hits("/img/wide.png"), hitsBefore + 2);
        rig.driver->PauseCollection();
        QVERIFY(!rig.job.running);
    }

    void nameMarkersCutTheNameInsideTheFolder()
    {
        Run run;
        MediaRig &rig = run.rig;
        QSignalSpy pageDone(run.getimg, &Getimg::pageDone);
        const QString p1 = m_server.url("/n.html");
        // The marker cut gives "img/wide.png" (and "../x" style names would fare the same).
        run.pages[p1] = {{img("/img/wide.png", 800, 100)}, {}};
        // NameStart is the port plus "/", so the name cut from the address is "img/wide.png",
        // whose slash is then replaced by "_".
        rig.settings.setText(CollectionSettings::Text::NameStart, QString::number(m_server.port()) + "/");
        rig.settings.setStartAddress(p1);
        rig.driver->StartCollection(CollectionMode::BatchImages);
        QVERIFY(pageDone.wait(10000));
        QCOMPARE(rig.fileNames(), QStringList{"img_wide.png"});
        QCOMPARE(rig.read("img_wide.png"), blob(3000, 'p'));
    }
};

QTEST_GUILESS_MAIN(TstMediaImages)
#include "tst_media_images.moc"
