#include "controls/ColorListBox.h"

#include <QApplication>
#include <QImage>
#include <QTest>

namespace {

// How many pixels of the item's row have exactly this colour.
int CountInRow(CColorListBox& list, int row, const QColor& color)
{
    const QImage image = list.viewport()->grab().toImage();
    const QRect rect = list.visualItemRect(list.item(row)).intersected(image.rect());
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += image.pixelColor(x, y).rgb() == color.rgb();
    return count;
}

} // namespace

class TestColorListBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addReturnsIndexAndKeepsColour();
    void drawing_data();
    void drawing();
};

void TestColorListBox::addReturnsIndexAndKeepsColour()
{
    CColorListBox list;
    QCOMPARE(list.AddColorString("b", Qt::blue), 0);
    QCOMPARE(list.AddColorString("a", Qt::red), 1);
    QCOMPARE(list.item(0)->text(), QStringLiteral("b")); // appended, never sorted
    QCOMPARE(list.ItemColor(1), QColor(Qt::red));
}

void TestColorListBox::drawing_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("selected");
    QTest::newRow("own colour") << true << false;
    QTest::newRow("selected in highlight") << true << true;
    QTest::newRow("disabled in grey") << false << false;
}

void TestColorListBox::drawing()
{
    QFETCH(bool, enabled);
    QFETCH(bool, selected);
    CColorListBox list;
    QFont font = list.font();
    font.setPixelSize(28);
    font.setBold(true);
    list.setFont(font);
    list.resize(300, 200);
    const QColor own(200, 30, 170);
    list.AddColorString(QStringLiteral("IIIIIIII"), own);
    list.AddColorString(QStringLiteral("other"), Qt::black);
    list.setEnabled(enabled);
    list.show();
    if (selected)
        list.setCurrentRow(0);
    else
        list.setCurrentRow(1);
    QApplication::processEvents();

    const QPalette palette = list.palette();
    const QPalette::ColorGroup group = enabled ? QPalette::Active : QPalette::Disabled;
    const QColor highlight = palette.color(group, QPalette::Highlight);
    const QColor highlightText = palette.color(group, QPalette::HighlightedText);
    const QColor grey = palette.color(QPalette::Disabled, QPalette::Text);

    const int nOwn = CountInRow(list, 0, own);
    const int nHighlight = CountInRow(list, 0, highlight);
    if (selected) {
        QCOMPARE(nOwn, 0);
        QVERIFY(nHighlight > 100);
        QVERIFY(CountInRow(list, 0, highlightText) > 20);
    } else if (enabled) {
        QVERIFY(nOwn > 20);
        QCOMPARE(nHighlight, 0);
    } else {
        QCOMPARE(nOwn, 0);
        QVERIFY(CountInRow(list, 0, grey) > 20);
    }
}

QTEST_MAIN(TestColorListBox)
#include "tst_colorlistbox.moc"
