/*
 * Checks how CSkinButton paints and behaves when its look is cut from an image strip. Fixture puts
 * the button on a white window beside a second button that takes the focus, loads a strip whose
 * frames are plain colours and parks the pointer away. Each test can then read a state from one
 * face pixel. Tests drive the button through simulated mouse, focus and enable changes, then check
 * the chosen frame, the see-through key corner, stretching, the caption's place and emboss, and
 * the clicked signals. They also cover auto-repeat timing, the style-bit arithmetic and the
 * keyboard repeat conversion.
 */
#include "LookFixture.h"
#include "controls/SkinButton.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using namespace LookFixture;

namespace {

// Strip pixels of this colour are left unpainted, so the window behind shows through them.
constexpr QRgb kKey = 0xFFFF00FF;
constexpr QRgb kWhite = 0xFFFFFFFF;
// Default frame index in a four-frame strip for each state, used to look up the expected face
// colour.
enum Frame
{
    Normal,
    Pressed,
    Disabled,
    Hot
};

// A white window with a hover-mode button at (20, 20), 80 x 30, cut from a plain-colour strip.
struct Fixture
{
    // Each frame is 20 x 10, so the 80 x 30 button stretches it. The style is applied with mask 0,
    // which replaces the whole style rather than adding bits.
    explicit Fixture(int nFrames = 4, unsigned style = CSkinButton::SKIN_HOVER,
                     const QString& caption = QString())
    {
        button = new CSkinButton(caption, &host);
        button->setGeometry(20, 20, 80, 30);
        button->LoadSkin(SolidStrip(nFrames, QSize(20, 10), kKey), nFrames, 2, 2, 2, 2);
        button->ModifySkinStyle(style, 0);
        other = new CSkinButton(QStringLiteral("other"), &host);
        other->setGeometry(200, 20, 80, 30);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // The pointer starts on the window, away from the buttons, whatever came before.
        Mouse::Move(&host, QPoint(160, 150));
        // Focus would show as the hot frame when hover mode is off, so the other button takes it.
        other->setFocus();
    }
    // The colour of the button's face, away from the caption, and of its top-left pixel.
    QRgb Face() { return At(Shot(&host), 20 + 4, 20 + 15); }
    QRgb Corner() { return At(Shot(&host), 20, 20); }
    QPoint Inside() const { return button->rect().center(); }
    // 40 pixels right of the button, at window x 140, between it and the other button at x 200, so
    // a drag there leaves both.
    QPoint Outside() const { return QPoint(button->width() + 40, button->height() / 2); }

    Host host;
    CSkinButton* button = nullptr;
    CSkinButton* other = nullptr;
};

// Gesture applied before the face is read in stateFrames and stateImagesChosen.
enum class Action
{
    None,
    HoverThenLeave,
    Hover,
    Hold,
    HoldDragOff,
    Disable,
    DisableUnderMouse,
    Focus,
};

} // namespace

// Lets Action values travel through QTest data columns and QFETCH.
Q_DECLARE_METATYPE(Action)

class TestSkinButton : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stateFrames_data();
    void stateFrames();
    void oneFrameForEveryState();
    void stateImagesChosen_data();
    void stateImagesChosen();
    void edgesShiftAnImageWithoutPressedFrame();
    void sizeToImage();
    void noSkinPaintsNothing();
    void imagesFollowTheSize();
    void captionCentredAndPushed();
    void disabledCaptionIsEmbossed();
    void clickRules_data();
    void clickRules();
    void releaseOutsideFreesTheMouse();
    void autoRepeat();
    void noRepeatWithoutTheStyle();
    void modifySkinStyle_data();
    void modifySkinStyle();
    void keyboardRepeat_data();
    void keyboardRepeat();
};

void TestSkinButton::stateFrames_data()
{
    QTest::addColumn<unsigned>("style");
    QTest::addColumn<Action>("action");
    QTest::addColumn<int>("frame");
    const unsigned hover = CSkinButton::SKIN_HOVER;
    QTest::newRow("normal") << hover << Action::None << int(Normal);
    QTest::newRow("hot after a mouse move") << hover << Action::Hover << int(Hot);
    QTest::newRow("normal again after leaving") << hover << Action::HoverThenLeave << int(Normal);
    QTest::newRow("pressed while held") << hover << Action::Hold << int(Pressed);
    QTest::newRow("released look when dragged off") << hover << Action::HoldDragOff << int(Normal);
    QTest::newRow("disabled") << hover << Action::Disable << int(Disabled);
    QTest::newRow("disabled under the mouse")
        << hover << Action::DisableUnderMouse << int(Disabled);
    QTest::newRow("focus does not show in hover mode") << hover << Action::Focus << int(Normal);
    QTest::newRow("focus is hot without hover mode") << 0u << Action::Focus << int(Hot);
    QTest::newRow("no hover frame without hover mode") << 0u << Action::Hover << int(Normal);
}

void TestSkinButton::stateFrames()
{
    QFETCH(unsigned, style);
    QFETCH(Action, action);
    QFETCH(int, frame);
    Fixture f(4, style, QStringLiteral("OK"));
    switch (action) {
    case Action::None:
        break;
    case Action::Hover:
        Mouse::Move(f.button, f.Inside());
        break;
    case Action::HoverThenLeave:
        Mouse::Move(f.button, f.Inside());
        Mouse::Move(&f.host, QPoint(160, 150));
        break;
    case Action::Hold:
        Mouse::Move(f.button, f.Inside());
        Mouse::Press(f.button, f.Inside());
        break;
    case Action::HoldDragOff:
        Mouse::Move(f.button, f.Inside());
        Mouse::Press(f.button, f.Inside());
        Mouse::Move(f.button, f.Outside());
        break;
    case Action::Disable:
        f.button->setEnabled(false);
        break;
    case Action::DisableUnderMouse:
        Mouse::Move(f.button, f.Inside());
        f.button->setEnabled(false);
        break;
    case Action::Focus:
        f.button->setFocus();
        break;
    }
    // The face pixel is compared with kFrameColours at the expected frame's index, so a wrong
    // frame shows as a wrong colour.
    QCOMPARE(f.Face(), kFrameColours[frame]);
    // The key colour shows the window behind in every state.
    QCOMPARE(f.Corner(), kWhite);
    // Ends the held press so no button stays down with the mouse when the fixture goes.
    if (action == Action::Hold || action == Action::HoldDragOff)
        Mouse::Release(f.button, f.Outside());
}

void TestSkinButton::oneFrameForEveryState()
{
    // A one-frame strip has nothing else to show, so normal stands in for hover, press and
    // disabled.
    Fixture f(1);
    QCOMPARE(f.Face(), kFrameColours[Normal]);
    Mouse::Move(f.button, f.Inside());
    QCOMPARE(f.Face(), kFrameColours[Normal]);
    Mouse::Press(f.button, f.Inside());
    QCOMPARE(f.Face(), kFrameColours[Normal]);
    Mouse::Release(f.button, f.Inside());
    f.button->setEnabled(false);
    QCOMPARE(f.Face(), kFrameColours[Normal]);
}

void TestSkinButton::stateImagesChosen_data()
{
    QTest::addColumn<QList<int>>("images"); // normal, pressed, disabled, hot
    QTest::addColumn<Action>("action");
    QTest::addColumn<int>("frame");
    QTest::newRow("normal from frame 3") << QList<int>{3, 1, 2, 0} << Action::None << 3;
    QTest::newRow("hot from frame 0") << QList<int>{3, 1, 2, 0} << Action::Hover << 0;
    // Arguments are the normal, pressed, disabled and hot frame indices. -1, or an index past the
    // four frames like 9 below, leaves that state on the normal frame.
    QTest::newRow("no hot image: normal") << QList<int>{0, 1, 2, -1} << Action::Hover << 0;
    QTest::newRow("no pressed image: normal") << QList<int>{2, -1, 1, 3} << Action::Hold << 2;
    QTest::newRow("no disabled image: normal") << QList<int>{0, 1, -1, 3} << Action::Disable << 0;
    QTest::newRow("an index past the strip: normal")
        << QList<int>{1, 1, 9, 3} << Action::Disable << 1;
}

void TestSkinButton::stateImagesChosen()
{
    QFETCH(QList<int>, images);
    QFETCH(Action, action);
    QFETCH(int, frame);
    Fixture f;
    f.button->SetStateImages(images[0], images[1], images[2], images[3]);
    if (action == Action::Hover) {
        Mouse::Move(f.button, f.Inside());
    } else if (action == Action::Hold) {
        Mouse::Move(f.button, f.Inside());
        Mouse::Press(f.button, f.Inside());
    } else if (action == Action::Disable) {
        f.button->setEnabled(false);
    }
    QCOMPARE(f.Face(), kFrameColours[frame]);
    if (action == Action::Hold)
        Mouse::Release(f.button, f.Inside());
}

void TestSkinButton::edgesShiftAnImageWithoutPressedFrame()
{
    // One frame, so no pressed image: with edges the pressed button shows its image one pixel
    // lower right, the key pixel moving from (0, 0) to (1, 1).
    Fixture f(1, CSkinButton::SKIN_HOVER | CSkinButton::SKIN_THIN_BORDER);
    // (21, 21) lies one pixel in from the key corner, so it holds the face until the press shifts
    // the key pixel onto it, and again after the release.
    QCOMPARE(At(Shot(&f.host), 21, 21), kFrameColours[Normal]);
    Mouse::Move(f.button, f.Inside());
    Mouse::Press(f.button, f.Inside());
    QCOMPARE(At(Shot(&f.host), 21, 21), kWhite);
    Mouse::Release(f.button, f.Inside());
    QCOMPARE(At(Shot(&f.host), 21, 21), kFrameColours[Normal]);
}

void TestSkinButton::sizeToImage()
{
    Fixture f;
    // With the mask naming only that bit, the hover bit stays. The button shrinks to one 20 x 10
    // frame while keeping its top-left corner.
    f.button->ModifySkinStyle(CSkinButton::SKIN_SIZE_TO_IMAGE, CSkinButton::SKIN_SIZE_TO_IMAGE);
    QCOMPARE(f.button->size(), QSize(20, 10));
    QCOMPARE(f.button->pos(), QPoint(20, 20));
}

void TestSkinButton::noSkinPaintsNothing()
{
    Host host;
    auto* button = new CSkinButton(QStringLiteral("Blank"), &host);
    button->setGeometry(20, 20, 80, 30);
    host.show();
    // Without LoadSkin the button draws neither face nor caption, so every pixel it covers stays
    // the window's white.
    const QImage shot = Shot(&host);
    for (int y = 20; y < 50; ++y)
        for (int x = 20; x < 100; ++x)
            QCOMPARE(At(shot, x, y), kWhite);
}

void TestSkinButton::imagesFollowTheSize()
{
    Fixture f;
    // After resizing, the face reaches the new bottom-right pixel (169, 63) and stops there, while
    // the key corner is not scaled up with it.
    f.button->resize(150, 44);
    const QImage shot = Shot(&f.host);
    QCOMPARE(At(shot, 20 + 149, 20 + 43), kFrameColours[Normal]);
    QCOMPARE(At(shot, 20 + 150, 20 + 44), kWhite);
    QCOMPARE(At(shot, 20, 20), kWhite); // the key corner, still one pixel
    QCOMPARE(At(shot, 21, 20), kFrameColours[Normal]);
}

// The bounding box of the caption: pixels far from the face colour.
static QRect InkBox(const QImage& shot, const QRect& area, QRgb face)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = At(shot, x, y);
            // An empty QRect grows by union with each ink pixel. Ink means the summed channel
            // distance from the face exceeds 120: black on the 230 grey scores 690, while
            // anti-aliased edges close to the face drop out.
            const int d = qAbs(qRed(p) - qRed(face)) + qAbs(qGreen(p) - qGreen(face)) +
                          qAbs(qBlue(p) - qBlue(face));
            if (d > 120)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

void TestSkinButton::captionCentredAndPushed()
{
    Host host;
    auto* button = new CSkinButton(QStringLiteral("HH"), &host);
    QFont font = button->font();
    font.setPixelSize(16);
    button->setFont(font);
    button->setGeometry(20, 20, 90, 40);
    // Two frames of the same colour: only the caption tells pressed from normal.
    QImage strip(40, 10, QImage::Format_RGB32);
    strip.fill(QColor(230, 230, 230));
    button->LoadSkin(strip, 2, 2, 2, 2, 2);
    button->SetSkinTextColor(Qt::black);
    button->ModifySkinStyle(CSkinButton::SKIN_HOVER, 0);
    host.show();
    const QRect area = button->geometry();
    const QRgb face = qRgb(230, 230, 230);
    const QRect normal = InkBox(Shot(&host), area, face);
    QVERIFY(!normal.isEmpty());
    // Centred: the spare room either side differs by at most the rounding and the glyphs' bearings.
    const int left = normal.left() - area.left();
    const int right = area.right() - normal.right();
    QVERIFY2(qAbs(left - right) <= 3, qPrintable(QStringLiteral("%1 %2").arg(left).arg(right)));
    const int above = normal.top() - area.top();
    const int below = area.bottom() - normal.bottom();
    QVERIFY2(qAbs(above - below) <= 4, qPrintable(QStringLiteral("%1 %2").arg(above).arg(below)));

    Mouse::Press(button, button->rect().center());
    const QRect pressed = InkBox(Shot(&host), area, face);
    // Pressing moves the caption exactly one pixel right and down, with its size unchanged.
    QCOMPARE(pressed, normal.translated(1, 1));
    Mouse::Release(button, button->rect().center());
    QCOMPARE(InkBox(Shot(&host), area, face), normal);
}

void TestSkinButton::disabledCaptionIsEmbossed()
{
    Host host(QColor(90, 90, 200));
    auto* button = new CSkinButton(QStringLiteral("HH"), &host);
    QFont font = button->font();
    font.setPixelSize(18);
    button->setFont(font);
    button->setGeometry(20, 20, 90, 40);
    QImage strip(10, 10, QImage::Format_RGB32);
    strip.fill(QColor(60, 60, 150));
    // One frame only: the disabled state reuses the face, so only the caption can change.
    button->LoadSkin(strip, 1, 2, 2, 2, 2);
    button->SetSkinTextColor(Qt::black);
    host.show();
    // Counts pixels over the button's 90 x 40 area that pass the given test, on a fresh screenshot
    // each time.
    auto count = [&](auto test) {
        const QImage shot = Shot(&host);
        int n = 0;
        for (int y = 20; y < 60; ++y)
            for (int x = 20; x < 110; ++x)
                n += test(At(shot, x, y));
        return n;
    };
    auto white = [](QRgb p) { return qRed(p) > 240 && qGreen(p) > 240 && qBlue(p) > 240; };
    auto black = [](QRgb p) { return qRed(p) < 20 && qGreen(p) < 20 && qBlue(p) < 20; };
    // Enabled, the caption is black with no white, so any white counted later can only come from
    // the disabled drawing.
    QVERIFY(count(black) > 10);
    QCOMPARE(count(white), 0);
    button->setEnabled(false);
    // A light copy under a grey one, and no black left.
    QVERIFY(count(white) > 10);
    QCOMPARE(count(black), 0);
}

void TestSkinButton::clickRules_data()
{
    QTest::addColumn<unsigned>("style");
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<int>("clicks");
    for (unsigned style : {unsigned(CSkinButton::SKIN_HOVER), 0u}) {
        const char* mode = style ? "hover mode" : "plain";
        // Builds rows named like "hover mode, click". newRow returns a reference, so the lambda
        // hands back its address and each row dereferences it.
        auto row = [&](const char* name) {
            return &QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(mode, name)));
        };
        *row("click") << style << QStringLiteral("press release") << 1;
        *row("drag off and back, release over")
            << style << QStringLiteral("press off on release") << 1;
        *row("drag off, release outside") << style << QStringLiteral("press off releaseOff") << 0;
        *row("double-click") << style << QStringLiteral("double") << 2;
        *row("right button") << style << QStringLiteral("right") << 0;
    }
}

void TestSkinButton::clickRules()
{
    QFETCH(unsigned, style);
    QFETCH(QString, gesture);
    QFETCH(int, clicks);
    Fixture f(4, style);
    QSignalSpy spy(f.button, &QAbstractButton::clicked);
    Mouse::Move(f.button, f.Inside());
    // Each space-separated word of the gesture is one mouse step, run in order.
    for (const QString& step : gesture.split(QLatin1Char(' '))) {
        if (step == QLatin1String("press")) {
            Mouse::Press(f.button, f.Inside());
            QCOMPARE(f.Face(), kFrameColours[Pressed]);
        } else if (step == QLatin1String("release")) {
            Mouse::Release(f.button, f.Inside());
        } else if (step == QLatin1String("off")) {
            Mouse::Move(f.button, f.Outside());
            // Drawn released; without hover mode the press gave it the focus, shown hot.
            QCOMPARE(f.Face(), kFrameColours[style ? Normal : Hot]);
        } else if (step == QLatin1String("on")) {
            Mouse::Move(f.button, f.Inside());
            QCOMPARE(f.Face(), kFrameColours[Pressed]);
        } else if (step == QLatin1String("releaseOff")) {
            Mouse::Release(f.button, f.Outside());
        } else if (step == QLatin1String("double")) {
            Mouse::doubleClick(f.button, f.Inside());
        } else if (step == QLatin1String("right")) {
            Mouse::Click(f.button, f.Inside(), Qt::RightButton);
        }
    }
    QCOMPARE(spy.count(), clicks);
    // No press is left over.
    QVERIFY(!f.button->isDown());
}

void TestSkinButton::releaseOutsideFreesTheMouse()
{
    Fixture f;
    QSignalSpy mine(f.button, &QAbstractButton::clicked);
    QSignalSpy theirs(f.other, &QAbstractButton::clicked);
    // The press starts on this button and the release lands on the other, so this button must let
    // go of the mouse. Afterwards a plain click on the other button reaches it, and this one stays
    // silent.
    Mouse::Press(f.button, f.Inside());
    Mouse::Move(f.other, f.other->rect().center());
    Mouse::Release(f.other, f.other->rect().center());
    QCOMPARE(mine.count(), 0);
    Mouse::Click(f.other, f.other->rect().center());
    QCOMPARE(theirs.count(), 1);
    QCOMPARE(mine.count(), 0);
}

void TestSkinButton::autoRepeat()
{
    Fixture f(4, CSkinButton::SKIN_HOVER | CSkinButton::SKIN_AUTO_REPEAT);
    // A 300 ms delay, then a click every 25 ms. The clock starts just before the press, so times
    // are measured from it.
    const int nDelay = 300;
    f.button->SetKeyboardRepeat({nDelay, 25});
    QList<qint64> times;
    QElapsedTimer clock;
    connect(f.button, &QAbstractButton::clicked, this, [&] { times.append(clock.elapsed()); });
    clock.start();
    Mouse::Press(f.button, f.Inside());
    // Waits up to 5 s for four clicks, so slow machines do not fail the count.
    QTRY_VERIFY_WITH_TIMEOUT(times.size() >= 4, 5000);
    // Nothing before the delay (timers may come a little early, never much).
    QVERIFY2(times.first() >= nDelay * 9 / 10, qPrintable(QString::number(times.first())));
    // Dragged off, the clicks stop; back on, they start again.
    Mouse::Move(f.button, f.Outside());
    const qsizetype offCount = times.size();
    // 400 ms off the button is longer than the delay plus several intervals, so a repeat would
    // show.
    QTest::qWait(nDelay + 100);
    QCOMPARE(times.size(), offCount);
    Mouse::Move(f.button, f.Inside());
    QTRY_VERIFY_WITH_TIMEOUT(times.size() > offCount, 5000);
    // The release over the button is one more click, and then the repeating ends.
    const qsizetype held = times.size();
    Mouse::Release(f.button, f.Inside());
    // The count is read straight after the release, with no wait.
    QCOMPARE(times.size(), held + 1);
    // 150 ms covers six 25 ms intervals, long enough for any repeat still running to show.
    QTest::qWait(150);
    QCOMPARE(times.size(), held + 1);
}

void TestSkinButton::noRepeatWithoutTheStyle()
{
    Fixture f;
    f.button->SetKeyboardRepeat({20, 10});
    QSignalSpy spy(f.button, &QAbstractButton::clicked);
    Mouse::Press(f.button, f.Inside());
    // With a 20 ms delay and a 10 ms interval, 120 ms would give several repeats if the style were
    // on; the default fixture style is hover only.
    QTest::qWait(120);
    QCOMPARE(spy.count(), 0);
    Mouse::Release(f.button, f.Inside());
    QCOMPARE(spy.count(), 1);
}

void TestSkinButton::modifySkinStyle_data()
{
    QTest::addColumn<unsigned>("before");
    QTest::addColumn<unsigned>("value");
    QTest::addColumn<unsigned>("mask");
    QTest::addColumn<unsigned>("after");
    // The mask picks the bits to change. With before 0x24, value 0x01 and mask 0x05, 0x24 & ~0x05
    // = 0x20 is kept and 0x01 & 0x05 = 0x01 is added, giving 0x21; mask 0 replaces everything.
    QTest::newRow("mask 0 replaces") << 0x24u << 0x01u << 0u << 0x01u;
    QTest::newRow("masked bits only") << 0x24u << 0x01u << 0x05u << 0x21u;
    QTest::newRow("clear with a mask") << 0x21u << 0x00u << 0x20u << 0x01u;
}

void TestSkinButton::modifySkinStyle()
{
    QFETCH(unsigned, before);
    QFETCH(unsigned, value);
    QFETCH(unsigned, mask);
    QFETCH(unsigned, after);
    CSkinButton button;
    button.ModifySkinStyle(before, 0);
    // ModifySkinStyle returns the style it had before the change.
    QCOMPARE(button.ModifySkinStyle(value, mask), before);
    QCOMPARE(button.SkinStyleBits(), after);
    // The auto-repeat bit is mirrored into QAbstractButton's own autoRepeat property.
    QCOMPARE(button.autoRepeat(), bool(after & CSkinButton::SKIN_AUTO_REPEAT));
}

void TestSkinButton::keyboardRepeat_data()
{
    QTest::addColumn<int>("delayStep");
    QTest::addColumn<int>("speedStep");
    QTest::addColumn<int>("delay");
    QTest::addColumn<int>("interval");
    // Delay steps 0, 1 and 3 give 250, 500 and 1000 ms. Speed steps 0, 15 and 31 give intervals of
    // 400, 57 and 29 ms.
    QTest::newRow("shortest delay, slowest rate") << 0 << 0 << 250 << 400;
    QTest::newRow("longest delay, fastest rate") << 3 << 31 << 1000 << 29;
    QTest::newRow("middle") << 1 << 15 << 500 << 57;
    // Out-of-range steps, -1 and 32, fall back to 250 ms for both values.
    QTest::newRow("unreadable") << -1 << 32 << 250 << 250;
}

void TestSkinButton::keyboardRepeat()
{
    QFETCH(int, delayStep);
    QFETCH(int, speedStep);
    QFETCH(int, delay);
    QFETCH(int, interval);
    const KeyboardRepeat repeat = KeyboardRepeat::FromSteps(delayStep, speedStep);
    QCOMPARE(repeat.nDelayMs, delay);
    QCOMPARE(repeat.nIntervalMs, interval);
    // The desktop's own answer is always usable.
    const KeyboardRepeat platform = KeyboardRepeat::Platform();
    QVERIFY(platform.nDelayMs > 0 && platform.nIntervalMs > 0);
}

QTEST_MAIN(TestSkinButton)
#include "tst_skinbutton.moc"
