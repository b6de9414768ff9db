#include "common/media/image_size.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using common::ImageSize;

namespace {

QByteArray bytes2(int first, int second) { return QByteArray(1, char(first)) + char(second); }
QByteArray be16(int v) { return bytes2((v >> 8) & 0xFF, v & 0xFF); }
QByteArray le16(int v) { return bytes2(v & 0xFF, (v >> 8) & 0xFF); }
QByteArray be32(quint32 v) { return be16(int(v >> 16)) + be16(int(v & 0xFFFF)); }
QByteArray le32(quint32 v) { return le16(int(v & 0xFFFF)) + le16(int(v >> 16)); }

QByteArray png(quint32 w, quint32 h)
{
    QByteArray b("\x89PNG\r\n\x1a\n", 8);
    b += be32(13) + "IHDR" + be32(w) + be32(h) + QByteArray("\x08\x02\x00\x00\x00", 5) + be32(0);
    return b + be32(0) + "IEND" + be32(0xAE426082);
}

QByteArray gif(int w, int h) { return "GIF89a" + le16(w) + le16(h) + QByteArray("\x80\x00\x00", 3) + QByteArray(6, 0) + ";"; }

QByteArray segment(char marker, const QByteArray &payload)
{
    return bytes2(0xFF, marker) + be16(int(payload.size() + 2)) + payload;
}

// A frame header: precision, height, width, one component.
QByteArray frame(char marker, int w, int h)
{
    return segment(marker, QByteArray(1, 8) + be16(h) + be16(w) + QByteArray("\x01\x01\x11\x00", 4));
}

QByteArray jpeg(const QList<QByteArray> &segments)
{
    QByteArray b("\xFF\xD8", 2);
    for (const QByteArray &s : segments) {
        b += s;
    }
    return b + QByteArray("\x00\x01\x02\xFF\xD9", 5);
}

// The JFIF application segment: 16 bytes counted by its length field.
QByteArray app0() { return segment(char(0xE0), QByteArray("JFIF\0\x01\x01\x00\x00\x01\x00\x01\x00\x00", 14)); }

QByteArray bmp(int w, int h)
{
    QByteArray b = "BM" + le32(54 + 4) + le32(0) + le32(54);
    b += le32(40) + le32(quint32(w)) + le32(quint32(h)) + le16(1) + le16(24) + le32(0) + le32(4) + QByteArray(16, 0);
    return b + QByteArray(4, 0);
}

} // namespace

class TstMediaImageSize : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sizes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");

        QTest::newRow("png 800x600") << png(800, 600) << 800 << 600;
        QTest::newRow("png wider than 16 bits") << png(70000, 3) << 70000 << 3;
        QTest::newRow("gif 65535x1") << gif(65535, 1) << 65535 << 1;
        QTest::newRow("jpeg after 16-byte app segment") << jpeg({app0(), frame(char(0xC0), 640, 480)}) << 640 << 480;
        QTest::newRow("jpeg progressive") << jpeg({app0(), segment(char(0xDB), QByteArray(65, 1)),
                                                  frame(char(0xC2), 1024, 768)})
                                          << 1024 << 768;
        QTest::newRow("jpeg extended c1") << jpeg({frame(char(0xC1), 3, 2)}) << 3 << 2;
        QTest::newRow("jpeg huffman table is no frame")
            << jpeg({segment(char(0xC4), QByteArray(20, 0)), frame(char(0xC3), 17, 9)}) << 17 << 9;
        QTest::newRow("jpeg only c5 frame") << jpeg({app0(), frame(char(0xC5), 640, 480)}) << 0 << 0;
        QTest::newRow("jpeg fill bytes") << jpeg({app0(), QByteArray("\xFF\xFF", 2), frame(char(0xC0), 33, 44)})
                                         << 33 << 44;
        QTest::newRow("jpeg big metadata block")
            << jpeg({segment(char(0xE1), QByteArray(60000, 'e')), frame(char(0xC0), 4000, 3000)}) << 4000 << 3000;
        QTest::newRow("bmp 640x480") << bmp(640, 480) << 640 << 480;
        QTest::newRow("bmp top-down") << bmp(640, -480) << 640 << 480;

        QTest::newRow("truncated png") << png(800, 600).left(20) << 0 << 0;
        QTest::newRow("truncated gif") << gif(10, 10).left(8) << 0 << 0;
        QTest::newRow("truncated jpeg frame") << jpeg({app0(), frame(char(0xC0), 640, 480)}).left(2 + 18 + 6) << 0 << 0;
        QTest::newRow("jpeg without frame") << QByteArray("\xFF\xD8\xFF\xE0\x00\x10", 6) << 0 << 0;
        QTest::newRow("truncated bmp") << bmp(640, 480).left(22) << 0 << 0;
        QTest::newRow("empty") << QByteArray() << 0 << 0;
        QTest::newRow("text") << QByteArray("just some text, not a picture") << 0 << 0;
    }
    void sizes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, width);
        QFETCH(int, height);
        QTemporaryDir dir;
        const QString path = dir.filePath("pic");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        const ImageSize got = common::ReadImageSize(path);
        QVERIFY2(got == (ImageSize{width, height}), qPrintable(QStringLiteral("%1x%2").arg(got.width).arg(got.height)));
    }

    void unreadableFile()
    {
        QCOMPARE(common::ReadImageSize(QStringLiteral("/nonexistent/pic.png")), ImageSize{});
        QTemporaryDir dir;
        QCOMPARE(common::ReadImageSize(dir.path()), ImageSize{});
    }
};

QTEST_GUILESS_MAIN(TstMediaImageSize)
#include "tst_image_size.moc"
