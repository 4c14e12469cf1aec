/*
 * Checks SkinStrip's three operations on small made-up images: CutFrames splitting a strip into
 * equal frames and making the key colour transparent, Stretched scaling a frame by nine pieces,
 * and DrawStretched on an empty rectangle. NinePieceFrame gives each piece of a 10 x 10 frame its
 * own colour, and ExpectedPiece says which piece a pixel of a stretched result must come from, so
 * Stretched can be checked pixel by pixel.
 */
#include "LookFixture.h"
#include "controls/SkinStrip.h"

#include <QTest>

using namespace LookFixture;

namespace {

// A 10 x 10 frame with a 2-pixel border whose nine pieces each have their own colour:
// piece (col, row) is kPieces[row * 3 + col].
constexpr QRgb kPieces[9] = {0xFF100000, 0xFF200000, 0xFF300000, 0xFF400000, 0xFF500000,
                             0xFF600000, 0xFF700000, 0xFF800000, 0xFF900000};

QPixmap NinePieceFrame()
{
    QImage frame(10, 10, QImage::Format_RGB32);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            // Bands are 0–1, 2–7 and 8–9, so x = 5 falls in col 1 and x = 9 in col 2.
            const int col = x < 2 ? 0 : (x < 8 ? 1 : 2);
            const int row = y < 2 ? 0 : (y < 8 ? 1 : 2);
            frame.setPixel(x, y, kPieces[row * 3 + col]);
        }
    }
    return QPixmap::fromImage(frame);
}

// The piece that a pixel of a w x h result must come from, with a 2-pixel border.
QRgb ExpectedPiece(int x, int y, int w, int h)
{
    // For w = 57, x 0–1 is col 0, 2–54 col 1 and 55–56 col 2; for w = 4 no x reaches col 1, so
    // only the corners remain.
    const int col = x < 2 ? 0 : (x < w - 2 ? 1 : 2);
    const int row = y < 2 ? 0 : (y < h - 2 ? 1 : 2);
    return kPieces[row * 3 + col];
}

} // namespace

class TestSkinStrip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cutsFrames_data();
    void cutsFrames();
    void keyColourBecomesTransparent();
    void stretchesInNinePieces_data();
    void stretchesInNinePieces();
    void emptyTargetDrawsNothing();
};

void TestSkinStrip::cutsFrames_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("expectedFrames");
    QTest::addColumn<int>("expectedWidth");
    QTest::newRow("button strip") << 400 << 4 << 4 << 100;
    QTest::newRow("header strip") << 500 << 5 << 5 << 100;
    QTest::newRow("one frame") << 100 << 1 << 1 << 100;
    // 103 / 4 = 25 pixels per frame, and the 3 pixels left over are dropped.
    QTest::newRow("width not divisible: rest dropped") << 103 << 4 << 4 << 25;
    // 3 / 4 gives a width of 0, and zero-width frames are not produced at all.
    QTest::newRow("narrower than the frame count") << 3 << 4 << 0 << 0;
    QTest::newRow("no frames") << 100 << 0 << 0 << 0;
}

void TestSkinStrip::cutsFrames()
{
    QFETCH(int, width);
    QFETCH(int, frames);
    QFETCH(int, expectedFrames);
    QFETCH(int, expectedWidth);
    // Filled with gray, so no pixel matches the key colour passed below.
    QImage strip(width, 28, QImage::Format_RGB32);
    strip.fill(Qt::gray);
    const QList<QPixmap> cut = SkinStrip::CutFrames(strip, frames, qRgb(255, 0, 255));
    QCOMPARE(cut.size(), expectedFrames);
    for (const QPixmap& frame : cut)
        QCOMPARE(frame.size(), QSize(expectedWidth, 28));
}

void TestSkinStrip::keyColourBecomesTransparent()
{
    const QRgb key = qRgb(128, 0, 128);
    const QList<QPixmap> cut = SkinStrip::CutFrames(SolidStrip(3, QSize(8, 6), key), 3, key);
    QCOMPARE(cut.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QImage frame = cut.at(i).toImage();
        // Each frame's top-left pixel holds the key colour, and only that pixel turns transparent.
        QCOMPARE(qAlpha(frame.pixel(0, 0)), 0);
        // Every other pixel keeps its frame's colour, fully opaque.
        QCOMPARE(frame.pixel(1, 0), kFrameColours[i]);
        QCOMPARE(frame.pixel(7, 5), kFrameColours[i]);
    }
    // A colour one step from the key stays.
    QImage near = SolidStrip(1, QSize(4, 4), key);
    // One blue step off the key: it stays fully opaque, so only an exact match becomes
    // transparent.
    near.setPixel(1, 1, qRgb(128, 0, 129));
    QCOMPARE(qAlpha(SkinStrip::CutFrames(near, 1, key).first().toImage().pixel(1, 1)), 255);
}

void TestSkinStrip::stretchesInNinePieces_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("same size") << QSize(10, 10);
    QTest::newRow("wider and taller") << QSize(57, 23);
    QTest::newRow("narrower") << QSize(6, 30);
    // Exactly the two borders on each side, leaving the middle pieces no room.
    QTest::newRow("only the borders") << QSize(4, 4);
}

void TestSkinStrip::stretchesInNinePieces()
{
    QFETCH(QSize, size);
    const QImage result =
        SkinStrip::Stretched(NinePieceFrame(), size, QMargins(2, 2, 2, 2)).toImage();
    QCOMPARE(result.size(), size);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // QFAIL stops at the first wrong pixel and reports its place and colour in hex,
            // instead of one comparison per pixel.
            if (result.pixel(x, y) != ExpectedPiece(x, y, size.width(), size.height()))
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is %3")
                                     .arg(x)
                                     .arg(y)
                                     .arg(result.pixel(x, y), 8, 16)));
        }
    }
}

void TestSkinStrip::emptyTargetDrawsNothing()
{
    QImage canvas(20, 20, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    // A zero-width target, then a zero-height one; neither may touch the canvas.
    SkinStrip::DrawStretched(painter, QRect(5, 5, 0, 10), NinePieceFrame(), QMargins(2, 2, 2, 2));
    SkinStrip::DrawStretched(painter, QRect(5, 5, 10, 0), NinePieceFrame(), QMargins(2, 2, 2, 2));
    painter.end();
    // Every pixel must still be white.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            QCOMPARE(canvas.pixel(x, y), qRgb(255, 255, 255));
}

QTEST_MAIN(TestSkinStrip)
#include "tst_skinstrip.moc"
