#include "controls/ColorListBox.h"

#include <QApplication>
#include <QImage>
#include <QStandardItemModel>
#include <QTest>

namespace {

// How many pixels of the item's row have exactly this colour.
int CountInRow(CColorListBox& list, int row, const QColor& color)
{
    const QImage image = list.viewport()->grab().toImage();
    const QRect rect = list.visualRect(list.model()->index(row, 0)).intersected(image.rect());
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += image.pixelColor(x, y).rgb() == color.rgb();
    return count;
}

void AddLine(QStandardItemModel& model, const QString& text, const QColor& color)
{
    auto* item = new QStandardItem(text);
    item->setForeground(color);
    model.appendRow(item);
}

} // namespace

class TestColorListBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void drawing_data();
    void drawing();
    void newestLineShown();
};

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
    QStandardItemModel model;
    list.setModel(&model);
    QFont font = list.font();
    font.setPixelSize(28);
    font.setBold(true);
    list.setFont(font);
    list.resize(300, 200);
    const QColor own(200, 30, 170);
    AddLine(model, QStringLiteral("IIIIIIII"), own);
    AddLine(model, QStringLiteral("other"), Qt::black);
    list.setEnabled(enabled);
    list.show();
    QApplication::processEvents(); // the list has moved to the newest line
    list.setCurrentIndex(model.index(selected ? 0 : 1, 0));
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

// A line appended at the end becomes the current, selected line and is scrolled into sight
// once the event loop turns, also when the reader had picked an older one and when the oldest
// lines go.
void TestColorListBox::newestLineShown()
{
    CColorListBox list;
    QStandardItemModel model;
    list.setModel(&model);
    list.resize(300, 120);
    list.show();
    const auto shown = [&](int row) {
        const QModelIndex index = model.index(row, 0);
        return list.currentIndex() == index && list.selectionModel()->isSelected(index) &&
               list.selectionModel()->selectedIndexes().size() == 1 &&
               list.viewport()->rect().contains(list.visualRect(index));
    };
    for (int i = 0; i < 40; ++i) {
        AddLine(model, QString::number(i), Qt::black);
        QTRY_VERIFY2(shown(i), qPrintable(QString::number(i)));
    }
    list.setCurrentIndex(model.index(3, 0));
    list.scrollToTop();
    AddLine(model, QStringLiteral("40"), Qt::black);
    QTRY_VERIFY(shown(40));
    model.removeRows(0, 10);
    AddLine(model, QStringLiteral("41"), Qt::black);
    QCOMPARE(model.rowCount(), 32);
    QTRY_VERIFY(shown(31));
}

QTEST_MAIN(TestColorListBox)
#include "tst_colorlistbox.moc"
