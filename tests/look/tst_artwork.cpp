/*
 * Checks the images Artwork builds in code. Each skin strip must have the expected size and split
 * into equal frames. A frame's corners match the key colour only where the row says so, its inside
 * never uses the key colour, and no two frames are alike. The icon must come at each listed
 * desktop size with transparent corners and an opaque middle.
 */
#include "controls/Artwork.h"

#include <QGuiApplication>
#include <QTest>

class TestArtwork : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void strips_data();
    void strips();
    void iconAtDesktopSizes_data();
    void iconAtDesktopSizes();
};

void TestArtwork::strips_data()
{
    QTest::addColumn<QImage>("strip");
    QTest::addColumn<int>("frames");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<uint>("key");
    QTest::addColumn<bool>("keyedCorners");
    // The button strip has 4 frames of 100 x 28 with keyed corners. The header strip has 5 frames
    // of the same size, each filling its rectangle.
    QTest::newRow("buttons") << Artwork::ButtonStrip() << 4 << QSize(400, 28) << 0xFFFF00FFu
                             << true;
    QTest::newRow("header") << Artwork::HeaderStrip() << 5 << QSize(500, 28) << 0xFF800080u
                            << false;
}

void TestArtwork::strips()
{
    QFETCH(QImage, strip);
    QFETCH(int, frames);
    QFETCH(QSize, size);
    QFETCH(uint, key);
    QFETCH(bool, keyedCorners);
    QCOMPARE(strip.size(), size);
    // Frame width is the strip width over the frame count: 400 / 4 = 100 for the buttons, so frame
    // 2 covers x 200 to 299.
    const int w = size.width() / frames, h = size.height();
    QList<QImage> seen;
    for (int i = 0; i < frames; ++i) {
        const int x0 = i * w;
        // Buttons are rounded: their corners show the window behind. Header sections fill
        // their whole rectangle.
        for (const QPoint corner :
             {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)}) {
            const bool bKeyed = strip.pixel(x0 + corner.x(), corner.y()) == key;
            QCOMPARE(bKeyed, keyedCorners);
        }
        // Nothing inside the borders is transparent, and each frame looks different.
        for (int y = 1; y < h - 1; ++y)
            for (int x = 1; x < w - 1; ++x)
                QVERIFY(strip.pixel(x0 + x, y) != key);
        const QImage frame = strip.copy(x0, 0, w, h);
        QVERIFY(!seen.contains(frame));
        seen.append(frame);
    }
}

void TestArtwork::iconAtDesktopSizes_data()
{
    QTest::addColumn<int>("size");
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        QTest::newRow(qPrintable(QString::number(size))) << size;
}

void TestArtwork::iconAtDesktopSizes()
{
    QFETCH(int, size);
    const QImage icon = Artwork::IconImage(size);
    QCOMPARE(icon.size(), QSize(size, size));
    QVERIFY(icon.hasAlphaChannel());
    QCOMPARE(qAlpha(icon.pixel(0, 0)), 0); // rounded corners
    QCOMPARE(qAlpha(icon.pixel(size / 2, size / 2)), 255);
    // size / 10 lands just below the top edge, e.g. row 1 of a 16 pixel icon, so the rounding must
    // stay within the corners.
    QCOMPARE(qAlpha(icon.pixel(size / 2, size / 10)), 255);
}

QTEST_MAIN(TestArtwork)
#include "tst_artwork.moc"
