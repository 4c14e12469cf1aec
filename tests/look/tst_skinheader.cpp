/*
 * Drives a skinned tree-view header and item delegate through real widgets and checks the pixels
 * they paint. ListFixture builds a shown three-column list, installs CSkinHeaderCtrl with a
 * five-frame solid strip and sizes the columns, and each test then compares header pixels against
 * kFrameColours for one situation. Those situations are a hovered, pressed or left section, the
 * band past the last column, clipped or fitted titles, settings kept across Install, skins
 * LoadSkin refuses, and selected-row colours under whichever of the Fusion and Windows styles
 * exist.
 */
#include "LookFixture.h"
#include "controls/Artwork.h"
#include "controls/SkinHeaderCtrl.h"
#include "controls/SkinItemDelegate.h"

#include <QLineEdit>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QTest>
#include <QTreeView>

using namespace LookFixture;

namespace {

// Used two ways: the exact colour expected when the view lacks focus, and the reference that
// NearSelected tolerates a tint around.
constexpr QRgb kSelected = 0xFF316AC5; // RGB(49, 106, 197)

// The view draws its focus over the whole current row; some styles tint it by a shade.
bool NearSelected(QRgb pixel)
{
    // Each channel may differ by up to 4, so a pixel of (52, 103, 197) passes while (54, 106, 197)
    // fails on red.
    return qAbs(qRed(pixel) - qRed(kSelected)) <= 4 &&
           qAbs(qGreen(pixel) - qGreen(kSelected)) <= 4 &&
           qAbs(qBlue(pixel) - qBlue(kSelected)) <= 4;
}

// A report list like the folder view: three columns of 100, 80 and 60 pixels in a view 400
// wide, so a band is left right of the last column.
struct ListFixture
{
    // The model is filled and set before Install, so the replacement header sees three columns.
    // The sections are sized after it so the widths land on the installed header, and the mouse
    // ends at (390, 190), well below the header, so no section starts out hovered.
    explicit ListFixture(bool bClickable, const QStringList& titles = {QStringLiteral("Name"),
                                                                       QStringLiteral("Size"),
                                                                       QStringLiteral("Time")})
    {
        view = new QTreeView(&host);
        view->setGeometry(0, 0, 400, 200);
        view->setRootIsDecorated(false);
        view->setAllColumnsShowFocus(true);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->header()->setSectionsClickable(bClickable);
        // Without stretching, the sections cover 0 to 239 and a 160-pixel band remains up to the
        // view's width of 400.
        view->header()->setStretchLastSection(false);
        model = new QStandardItemModel(0, 3, view);
        model->setHorizontalHeaderLabels(titles);
        for (int row = 0; row < 4; ++row) {
            model->appendRow({new QStandardItem(QStringLiteral("file%1.txt").arg(row)),
                              new QStandardItem(QStringLiteral("1536")),
                              new QStandardItem(QStringLiteral("10:32"))});
        }
        view->setModel(model);
        // A five-frame strip, of which sectionFrames expects frame 0 at rest, 1 under the mouse
        // and 2 pressed.
        header = CSkinHeaderCtrl::Install(
            view, SolidStrip(5, QSize(30, 20), CSkinHeaderCtrl::kDefaultKey));
        header->resizeSection(0, 100);
        header->resizeSection(1, 80);
        header->resizeSection(2, 60);
        host.resize(400, 200);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        Mouse::Move(&host, QPoint(390, 190));
    }
    // A point of section i's frame, right of where its title could be.
    QPoint InSection(int i) const
    {
        // Six pixels in from the section's right end, at half the header's height: for section 1
        // that is x = 100 + 80 - 6 = 174.
        return QPoint(header->sectionViewportPosition(i) + header->sectionSize(i) - 6,
                      header->height() / 2);
    }
    QRgb HeaderPixel(const QPoint& point)
    {
        // A fresh shot is taken on each call, so the pixel reflects the mouse event just sent.
        return At(Shot(header->viewport()), point.x(), point.y());
    }

    Host host;
    QTreeView* view = nullptr;
    QStandardItemModel* model = nullptr;
    CSkinHeaderCtrl* header = nullptr;
};

// The mouse action sectionFrames performs on section 1 before sampling it.
enum class Gesture
{
    None,
    Hover,
    Press,
    HoverThenLeave,
};

} // namespace

// Lets QTest::addColumn<Gesture> store the enum in data rows.
Q_DECLARE_METATYPE(Gesture)

class TestSkinHeader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sectionFrames_data();
    void sectionFrames();
    void bandRightOfTheLastSection();
    void longTitleStaysInItsSection();
    void titleFitsAtItsSizeHint();
    void installKeepsTheHeaderSettings();
    void platformLookWithoutSkin();
    void selectedRowColours_data();
    void selectedRowColours();
};

// A header that is not clickable is expected to stay at frame 0 whatever the mouse does.
void TestSkinHeader::sectionFrames_data()
{
    QTest::addColumn<bool>("clickable");
    QTest::addColumn<Gesture>("gesture");
    QTest::addColumn<int>("frame");
    QTest::newRow("at rest") << true << Gesture::None << 0;
    QTest::newRow("clickable, under the mouse") << true << Gesture::Hover << 1;
    QTest::newRow("clickable, pressed") << true << Gesture::Press << 2;
    QTest::newRow("clickable, after the mouse left") << true << Gesture::HoverThenLeave << 0;
    QTest::newRow("not clickable, under the mouse") << false << Gesture::Hover << 0;
    QTest::newRow("not clickable, pressed") << false << Gesture::Press << 0;
}

void TestSkinHeader::sectionFrames()
{
    QFETCH(bool, clickable);
    QFETCH(Gesture, gesture);
    QFETCH(int, frame);
    ListFixture f(clickable);
    const QPoint point = f.InSection(1);
    switch (gesture) {
    case Gesture::None:
        break;
    case Gesture::Hover:
        Mouse::Move(f.header->viewport(), point);
        break;
    case Gesture::Press:
        Mouse::Move(f.header->viewport(), point);
        Mouse::Press(f.header->viewport(), point);
        break;
    case Gesture::HoverThenLeave:
        Mouse::Move(f.header->viewport(), point);
        // The mouse moves into the list body, so the header loses its hovered section and should
        // fall back to frame 0.
        Mouse::Move(f.view->viewport(), QPoint(200, 100));
        break;
    }
    QCOMPARE(f.HeaderPixel(point), kFrameColours[frame]);
    // The other sections stay at rest.
    QCOMPARE(f.HeaderPixel(f.InSection(0)), kFrameColours[0]);
    QCOMPARE(f.HeaderPixel(f.InSection(2)), kFrameColours[0]);
    // Sampling happens with the button still down; releasing afterwards leaves no button held when
    // the fixture is destroyed.
    if (gesture == Gesture::Press)
        Mouse::Release(f.header->viewport(), point);
}

void TestSkinHeader::bandRightOfTheLastSection()
{
    ListFixture f(true);
    const QImage shot = Shot(f.header->viewport());
    // Starts just past the last section's end at 240 and samples every seventh column to the
    // viewport's right edge.
    for (int x = 241; x < shot.width(); x += 7)
        QCOMPARE(At(shot, x, f.header->height() / 2), kFrameColours[0]);
    // The band is no section: hovering it lights nothing.
    Mouse::Move(f.header->viewport(), QPoint(300, f.header->height() / 2));
    QCOMPARE(f.HeaderPixel(QPoint(300, f.header->height() / 2)), kFrameColours[0]);
    QCOMPARE(f.HeaderPixel(f.InSection(2)), kFrameColours[0]);
}

void TestSkinHeader::longTitleStaysInItsSection()
{
    // A title far wider than the 100-pixel first section and an empty second title, on a header
    // that is not clickable.
    ListFixture f(false, {QStringLiteral("AVeryLongColumnTitleThatCannotFitAtAll"), QString(),
                          QStringLiteral("Time")});
    const QImage shot = Shot(f.header->viewport());
    const int h = f.header->height();
    int nInkFirst = 0;
    for (int y = 0; y < h; ++y) {
        // Any pixel other than frame 0 inside the first section counts as title ink; x = 100 is
        // skipped on each side.
        for (int x = 0; x < 100; ++x)
            nInkFirst += At(shot, x, y) != kFrameColours[0];
        // The empty second section shows its frame and nothing else.
        // (Its top-left pixel has the strip's transparent colour.)
        for (int x = 101; x < 180; ++x)
            QCOMPARE(At(shot, x, y), kFrameColours[0]);
    }
    // More than 20 pixels of ink shows the title was drawn, and the loop above shows none of it
    // spilled into the second section.
    QVERIFY(nInkFirst > 20);
}

void TestSkinHeader::titleFitsAtItsSizeHint()
{
    // Fitting a column to its title (the folder view fits its empty columns so) leaves the
    // title whole: drawn the same as in a much wider column.
    ListFixture f(false,
                  {QString::fromUtf8("檔案名稱"), QStringLiteral("Size"), QStringLiteral("Time")});
    const int hint = f.header->sectionSizeHint(0);
    f.header->resizeSection(0, hint);
    const QImage fitted = Shot(f.header->viewport());
    f.header->resizeSection(0, hint + 200);
    const QImage wide = Shot(f.header->viewport());
    // The comparison stops 3 pixels short of the hint, leaving out the pixels at the fitted
    // section's right end, which differ between the two widths.
    QCOMPARE(fitted.copy(0, 0, hint - 3, fitted.height()),
             wide.copy(0, 0, hint - 3, wide.height()));
}

void TestSkinHeader::installKeepsTheHeaderSettings()
{
    // The view is never shown; Install is expected to work on a hidden view too.
    QTreeView view;
    auto* model = new QStandardItemModel(0, 3, &view);
    view.setModel(model);
    view.header()->setSectionsClickable(false);
    view.header()->setSectionsMovable(false);
    view.header()->setStretchLastSection(false);
    view.header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view.header()->resizeSection(1, 77);
    CSkinHeaderCtrl* header = CSkinHeaderCtrl::Install(&view, Artwork::HeaderStrip());
    // Install replaces the view's header, so the view now returns the new control.
    QCOMPARE(view.header(), header);
    QVERIFY(header->HasSkin());
    QVERIFY(!header->sectionsClickable());
    QVERIFY(!header->sectionsMovable());
    QVERIFY(!header->stretchLastSection());
    QCOMPARE(header->defaultAlignment(), Qt::AlignLeft | Qt::AlignVCenter);
    QCOMPARE(header->count(), 3);
    // A size set on the old header before Install carries over to the new one.
    QCOMPARE(header->sectionSize(1), 77);
}

void TestSkinHeader::platformLookWithoutSkin()
{
    CSkinHeaderCtrl header;
    // A null image is refused, and so is a two-frame strip cut into two frames; neither leaves a
    // skin loaded.
    QVERIFY(!header.LoadSkin(QImage(), 5));
    QVERIFY(!header.LoadSkin(SolidStrip(2, QSize(10, 10), CSkinHeaderCtrl::kDefaultKey), 2));
    QVERIFY(!header.HasSkin());
}

void TestSkinHeader::selectedRowColours_data()
{
    // Rows are only added for styles this platform's QStyleFactory offers, so the test may have
    // fewer rows.
    QTest::addColumn<QString>("styleName");
    QTest::addColumn<bool>("focused");
    for (const QString& name : {QStringLiteral("Fusion"), QStringLiteral("Windows")}) {
        if (!QStyleFactory::keys().contains(name, Qt::CaseInsensitive))
            continue;
        QTest::newRow(qPrintable(name + QStringLiteral(", focused"))) << name << true;
        QTest::newRow(qPrintable(name + QStringLiteral(", focus elsewhere"))) << name << false;
    }
}

void TestSkinHeader::selectedRowColours()
{
    QFETCH(QString, styleName);
    QFETCH(bool, focused);
    // The style is owned here, not by the view; setStyle(nullptr) at the end puts the view back on
    // the application style.
    std::unique_ptr<QStyle> style(QStyleFactory::create(styleName));
    ListFixture f(false);
    // A second focusable widget placed below the view, at y = 205 in a host resized to 230, so
    // focus has somewhere else to go.
    auto* edit = new QLineEdit(&f.host);
    edit->setGeometry(0, 205, 100, 20);
    edit->show();
    QFont font = f.view->font();
    font.setPixelSize(16);
    f.view->setFont(font);
    f.host.resize(400, 230);
    f.view->setStyle(style.get());
    CSkinItemDelegate::Apply(f.view);
    f.view->setCurrentIndex(f.model->index(1, 0));
    if (focused)
        f.view->setFocus();
    else
        edit->setFocus();
    // Confirms focus landed where asked; otherwise the colour checks below would test the wrong
    // case.
    QCOMPARE(f.view->hasFocus(), focused);

    const QImage shot = Shot(f.view->viewport());
    const QRect selected = f.view->visualRect(f.model->index(1, 0));
    const QRect other = f.view->visualRect(f.model->index(2, 0));
    const int y = selected.center().y();
    // Every column of the row, right of its text, and the text itself in white (or nearly:
    // the same tint).
    for (int column = 0; column < 3; ++column) {
        const QRect cell = f.view->visualRect(f.model->index(1, column));
        // Sampled 3 pixels left of each cell's right edge on the row's centre line, clear of the
        // text.
        const QRgb pixel = At(shot, cell.right() - 3, y);
        if (focused)
            QVERIFY2(NearSelected(pixel), qPrintable(QString::number(pixel, 16)));
        else
            QCOMPARE(pixel, kSelected);
    }
    int nWhite = 0;
    // Counts light pixels (gray level at least 210) in the first cell of the selected row; more
    // than 5 means its text is drawn light on the selection.
    for (int x = selected.left(); x < selected.right(); ++x)
        for (int yy = selected.top(); yy <= selected.bottom(); ++yy)
            nWhite += qGray(At(shot, x, yy)) >= 210;
    QVERIFY(nWhite > 5);
    // Another row keeps the base colour.
    QCOMPARE(At(shot, other.right() - 3, other.center().y()),
             f.view->palette().color(QPalette::Base).rgb());
    f.view->setStyle(nullptr);
}

QTEST_MAIN(TestSkinHeader)
#include "tst_skinheader.moc"
