/*
 * Tests of the colour list box, driven through a QStandardItemModel whose items carry a foreground
 * colour. Drawing is checked by grabbing the viewport and counting pixels of one exact colour
 * inside one row's rectangle. Scrolling is checked by comparing visualRect positions against the
 * viewport. The text actions are checked through SelectedText, the copy and select-all keys,
 * FindNext, SaveTo and Clear. Each test builds its own list and model on the stack and sets the
 * model before adding rows.
 */
#include "controls/ColorListBox.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

namespace {

// How many pixels of the item's row have exactly this colour.
int CountInRow(CColorListBox& list, int row, const QColor& color)
{
    // The grab shows only what has already been painted, so callers turn the event loop first. The
    // rectangle is clipped to the image, so a row that is partly scrolled out counts only its
    // visible pixels.
    const QImage image = list.viewport()->grab().toImage();
    const QRect rect = list.visualRect(list.model()->index(row, 0)).intersected(image.rect());
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += image.pixelColor(x, y).rgb() == color.rgb();
    return count;
}

// appendRow hands the item to the model, which owns it from then on. The foreground set here is
// the colour the list is expected to draw the row's text in.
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
    void scrollsToWidestLine();
    void usingTheLines();
};

// Three cases: an enabled unselected row must be drawn in its own colour, a selected row in the
// highlight colours, and a row of a disabled list in the palette's disabled text colour.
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
    // A large bold font gives the row of I's thick vertical strokes. Each glyph then has many
    // pixels in the exact colour, not just blended edges.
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
    // In the unselected cases row 1 is made current instead of row 0, so row 0 is never drawn
    // highlighted.
    list.setCurrentIndex(model.index(selected ? 0 : 1, 0));
    QApplication::processEvents();

    const QPalette palette = list.palette();
    // A disabled widget takes its highlight from the Disabled group, so the expected highlight
    // colours follow the enabled flag.
    const QPalette::ColorGroup group = enabled ? QPalette::Active : QPalette::Disabled;
    const QColor highlight = palette.color(group, QPalette::Highlight);
    const QColor highlightText = palette.color(group, QPalette::HighlightedText);
    const QColor grey = palette.color(QPalette::Disabled, QPalette::Text);

    const int nOwn = CountInRow(list, 0, own);
    const int nHighlight = CountInRow(list, 0, highlight);
    // Once the row is selected, the item's own colour must disappear completely. More than 100
    // highlight pixels shows that the background behind the row was filled.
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

// While the reader is at the end, a line appended there is scrolled into sight once the event
// loop turns, without being selected; a reader who scrolled up or picked lines is left alone.
void TestColorListBox::newestLineShown()
{
    CColorListBox list;
    QStandardItemModel model;
    list.setModel(&model);
    list.resize(300, 120);
    list.show();
    // visualRect is in viewport coordinates. A row counts as in sight only when its whole
    // rectangle lies between 0 and the viewport height.
    const auto inSight = [&](int row) {
        const QRect line = list.visualRect(model.index(row, 0));
        return line.top() >= 0 && line.bottom() <= list.viewport()->height();
    };
    for (int i = 0; i < 40; ++i) {
        AddLine(model, QString::number(i), Qt::black);
        // QTRY is needed because the scroll to a new row happens after the event loop turns, not
        // inside appendRow. The message names the row that failed.
        QTRY_VERIFY2(inSight(i), qPrintable(QString::number(i)));
        QVERIFY(!list.selectionModel()->hasSelection());
    }
    // This checks that following the end still works after rows vanish above it. Of the 40 rows,
    // 10 are removed and one is added, so the new row lands at index 30.
    model.removeRows(0, 10);
    AddLine(model, QStringLiteral("40"), Qt::black);
    QCOMPARE(model.rowCount(), 31);
    QTRY_VERIFY(inSight(30));

    QCoreApplication::processEvents(); // the pending scroll is done before the reader scrolls
    list.scrollToTop();
    AddLine(model, QStringLiteral("41"), Qt::black);
    // A fixed wait is used because this check is that nothing happens. The list gets time to
    // scroll and must not move.
    QTest::qWait(50);
    QVERIFY(inSight(0));
    QVERIFY(!inSight(31));
    // Returning to the bottom resumes following, so the next appended row comes into sight again.
    list.scrollToBottom();
    AddLine(model, QStringLiteral("42"), Qt::black);
    QTRY_VERIFY(inSight(32));
}

// The horizontal range reaches the end of the widest line, wherever it stands.
void TestColorListBox::scrollsToWidestLine()
{
    CColorListBox list;
    QStandardItemModel model;
    list.setModel(&model);
    list.resize(200, 120);
    list.show();
    // Short rows before and after the wide one check that the horizontal range comes from the
    // widest row, not from the first or last row.
    AddLine(model, QStringLiteral("220 short"), Qt::black);
    const QString wide = QStringLiteral("200-alice  192.168.100.200:51234  2026-12-13 10:00 ") +
                         QString(60, u'x') + QStringLiteral(" END");
    AddLine(model, wide, Qt::black);
    AddLine(model, QStringLiteral("200 End"), Qt::black);
    QTRY_VERIFY(list.horizontalScrollBar()->maximum() > 0);
    list.horizontalScrollBar()->setValue(list.horizontalScrollBar()->maximum());
    // With the bar at its maximum, the wide row's right edge should meet the viewport's right
    // edge. The 8 pixels of slack cover padding around the text.
    const int right = list.visualRect(model.index(1, 0)).right();
    QVERIFY2(qAbs(right - list.viewport()->width()) <= 8,
             qPrintable(QStringLiteral("%1 vs %2").arg(right).arg(list.viewport()->width())));
}

// Selected lines copy in their order; Find moves to the next match and wraps; Save writes every
// line; Clear empties a model that can remove rows.
void TestColorListBox::usingTheLines()
{
    CColorListBox list;
    QStandardItemModel model;
    list.setModel(&model);
    list.show();
    for (const char* text : {"220 Ready", "USER bob", "550 No such file", "PWD", "550 Denied"})
        AddLine(model, QString::fromLatin1(text), Qt::black);
    // Row 3 is selected before row 1. The copied text still lists row 1 first, which shows
    // SelectedText orders lines by row, not by the order they were selected.
    list.selectionModel()->select(model.index(3, 0), QItemSelectionModel::Select);
    list.selectionModel()->select(model.index(1, 0), QItemSelectionModel::Select);
    QCOMPARE(list.SelectedText(), QStringLiteral("USER bob\nPWD"));
    // Key clicks go to the focused widget, so the window must be active and the list focused
    // before Ctrl+C reaches it.
    list.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&list));
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("USER bob\nPWD"));
    QTest::keyClick(&list, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(list.selectionModel()->selectedRows().size(), 5);

    // FindNext searches from the row after the current one. Starting at row 0, the first "550" is
    // row 2, then row 4, and the third search wraps past the end back to row 2.
    list.setCurrentIndex(model.index(0, 0));
    QVERIFY(list.FindNext(QStringLiteral("550")));
    QCOMPARE(list.currentIndex().row(), 2);
    QVERIFY(list.FindNext(QStringLiteral("550")));
    QCOMPARE(list.currentIndex().row(), 4);
    QVERIFY(list.FindNext(QStringLiteral("550")));
    QCOMPARE(list.currentIndex().row(), 2);
    QVERIFY(list.FindNext(QStringLiteral("denied"))); // case-insensitively
    QVERIFY(!list.FindNext(QStringLiteral("absent")));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    QVERIFY(list.SaveTo(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Every line, including the last, ends in a single newline, and nothing else is written to the
    // file.
    QCOMPARE(file.readAll(),
             QByteArray("220 Ready\nUSER bob\n550 No such file\nPWD\n550 Denied\n"));
    // The directory "missing" does not exist inside the temporary directory, so the file cannot be
    // opened and SaveTo returns false.
    QVERIFY(!list.SaveTo(dir.filePath(QStringLiteral("missing/log.txt"))));

    list.Clear();
    QCOMPARE(model.rowCount(), 0);
}

QTEST_MAIN(TestColorListBox)
#include "tst_colorlistbox.moc"
