// The real address of a lazily loaded picture.
#include "common/media/image_address.h"

#include <QTest>

class TstImageAddress : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pictureAddress_data()
    {
        QTest::addColumn<QString>("img");
        QTest::addColumn<QString>("address");
        QTest::newRow("plain src") << "<img src='a.png'>" << "http://h/p/a.png";
        QTest::newRow("data-src over placeholder")
            << "<img src='/ph.gif' data-src='/real.png'>" << "http://h/real.png";
        QTest::newRow("data-original") << "<IMG SRC='ph.gif' DATA-ORIGINAL='big.jpg'>" << "http://h/p/big.jpg";
        QTest::newRow("data: skipped") << "<img data-src='data:image/gif;base64,R0l' data-lazy-src='x.jpg' src='y'>"
                                       << "http://h/p/x.jpg";
        QTest::newRow("srcset widths") << "<img src='s.jpg' data-src='d.jpg' srcset='s.jpg 320w, l.jpg 1200w, m.jpg 800w'>"
                                       << "http://h/p/l.jpg";
        QTest::newRow("srcset densities") << "<img srcset='a.jpg, b.jpg 2x, c.jpg 1.5x'>" << "http://h/p/b.jpg";
        QTest::newRow("lazy-src, entities")
            << "<img lazy-src='/i?a=1&amp;b=2' src='ph'>" << "http://h/i?a=1&b=2";
        QTest::newRow("no img") << "<p>none</p>" << "";
    }
    void pictureAddress()
    {
        QFETCH(QString, img);
        QFETCH(QString, address);
        QCOMPARE(common::pictureAddress(common::firstImageAttributes(img), QUrl("http://h/p/page.html")), address);
    }

    void droppedPicture()
    {
        const QString text = "http://h/g/ph.gif";
        QCOMPARE(common::droppedPictureAddress(text, ""), text);
        QCOMPARE(common::droppedPictureAddress(text, "<img src='http://h/g/ph.gif' data-src='real.jpg'>"),
                 QString("http://h/g/real.jpg"));
        // Nothing better than the dropped text.
        QCOMPARE(common::droppedPictureAddress(text, "<b>no picture</b>"), text);
        QCOMPARE(common::droppedPictureAddress("D:/x.jpg", "<img src='ph.gif'>"), QString("D:/x.jpg"));
    }
};

QTEST_GUILESS_MAIN(TstImageAddress)
#include "tst_image_address.moc"
