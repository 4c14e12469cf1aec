#include "LookFixture.h"
#include "controls/RoundGroupBox.h"

#include <QLabel>
#include <QTest>

using namespace LookFixture;

namespace {

constexpr QRgb kFrame = 0xFF7F9DB9;   // RGB(127, 157, 185)
constexpr QRgb kCaption = 0xFF0048D5; // RGB(0, 72, 213)

QFont TestFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(14);
    return font;
}

int CountColour(const QImage& image, const QRect& area, QRgb colour)
{
    int count = 0;
    const QRect rect = area.intersected(image.rect());
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += At(image, x, y) == colour;
    return count;
}

} // namespace

class TestRoundGroupBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void frameAndCaption_data();
    void frameAndCaption();
    void longCaptionIsClippedAtTheEdge();
    void controlsInsideAreNotCovered();
};

void TestRoundGroupBox::frameAndCaption_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QColor>("background");
    QTest::newRow("on white") << QString::fromUtf8("命令連線") << QColor(Qt::white);
    QTest::newRow("leading space") << QString::fromUtf8(" IP 攔截") << QColor(Qt::white);
    QTest::newRow("on the parent's grey") << QString::fromUtf8("即時訊息") << QColor(236, 233, 216);
}

void TestRoundGroupBox::frameAndCaption()
{
    QFETCH(QString, title);
    QFETCH(QColor, background);
    Host host(background);
    auto* box = new CRoundGroupBox(title, &host);
    box->setFont(TestFont());
    box->setGeometry(10, 10, 240, 120);
    host.show();
    const QImage shot = Shot(&host);
    const QPoint o(10, 10);
    const int w = 240, h = 120;
    const int top = 1 + QFontMetrics(TestFont()).height() / 2;
    QCOMPARE(box->FrameTop(), top);
    const QRgb parent = background.rgb();

    // One-pixel lines: left column 0, right column w - 2, bottom row h - 2, top row at top.
    QCOMPARE(At(shot, o.x() + 0, o.y() + h / 2), kFrame);
    QCOMPARE(At(shot, o.x() + 1, o.y() + h / 2), parent);
    QCOMPARE(At(shot, o.x() + w - 2, o.y() + h / 2), kFrame);
    QCOMPARE(At(shot, o.x() + w - 1, o.y() + h / 2), parent);
    QCOMPARE(At(shot, o.x() + w / 2, o.y() + h - 2), kFrame);
    QCOMPARE(At(shot, o.x() + w / 2, o.y() + h - 1), parent);
    QCOMPARE(At(shot, o.x() + w - 20, o.y() + top), kFrame);
    QCOMPARE(At(shot, o.x() + w - 20, o.y() + top - 1), parent);
    // Rounded: the very corner is not on the frame.
    QVERIFY(At(shot, o.x(), o.y() + top) != kFrame);
    // The inside is the parent's own background: the box fills nothing.
    QCOMPARE(At(shot, o.x() + w / 2, o.y() + h / 2), parent);

    // The caption starts 9 pixels in and cuts the top line one pixel either side of it.
    const QRect caption = box->CaptionRect();
    QCOMPARE(caption.left(), 9);
    QCOMPARE(caption.top(), 1);
    QCOMPARE(At(shot, o.x() + caption.left() - 2, o.y() + top), kFrame);
    QCOMPARE(At(shot, o.x() + caption.right() + 2, o.y() + top), kFrame);
    for (int x = caption.left() - 1; x <= caption.right() + 1; ++x)
        QVERIFY2(At(shot, o.x() + x, o.y() + top) != kFrame, qPrintable(QString::number(x)));
    QVERIFY(CountColour(shot, caption.translated(o), kCaption) > 5);
    QCOMPARE(CountColour(shot, caption.translated(o), kFrame), 0);
}

void TestRoundGroupBox::longCaptionIsClippedAtTheEdge()
{
    Host host(Qt::white, QSize(200, 80));
    auto* box =
        new CRoundGroupBox(QString::fromUtf8("遠端資料夾管理遠端資料夾管理遠端資料夾管理"), &host);
    box->setFont(TestFont());
    box->setGeometry(10, 10, 90, 50);
    host.show();
    const QImage shot = Shot(&host);
    // Measured at its full width, past the box.
    QVERIFY(box->CaptionRect().right() > box->width());
    // The gap runs to the edge: nothing of the top line right of the caption's start.
    const int top = 10 + box->FrameTop();
    for (int x = 10 + 8; x < 10 + 90; ++x)
        QVERIFY(At(shot, x, top) != kFrame);
    // Nothing is drawn beside the box.
    QCOMPARE(CountColour(shot, QRect(100, 0, 100, 80), kCaption), 0);
    QCOMPARE(CountColour(shot, QRect(100, 0, 100, 80), 0xFFFFFFFF), 100 * 80);
}

void TestRoundGroupBox::controlsInsideAreNotCovered()
{
    Host host;
    // The label is made first, so the box lies above it: only the box's own lines may cover.
    auto* label = new QLabel(&host);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, QColor(250, 20, 20));
    label->setPalette(palette);
    label->setGeometry(30, 40, 80, 30);
    auto* box = new CRoundGroupBox(QStringLiteral("Box"), &host);
    box->setFont(TestFont());
    box->setGeometry(10, 10, 240, 120);
    host.show();
    box->repaint();
    const QImage shot = Shot(&host);
    QCOMPARE(CountColour(shot, label->geometry(), 0xFFFA1414), 80 * 30);
}

QTEST_MAIN(TestRoundGroupBox)
#include "tst_roundgroupbox.moc"
