/*
 * Checks CLinkLabel in a shown window. A left click hands the label's address to the desktop once
 * per click, falling back to the caption when the address is empty, and other buttons open
 * nothing. The label shows a pointing hand and an underlined copy of its parent's font, drawn so
 * that one blue row spans most of the text, and a new font keeps the underline. UrlCatcher takes
 * the browser's place so each opened address can be counted.
 */
#include "LookFixture.h"
#include "controls/DialogUnits.h"
#include "controls/LinkLabel.h"

#include <QDesktopServices>
#include <QTest>
#include <QUrl>

using namespace LookFixture;

// Stands in for the desktop's browser: every address handed to the desktop lands here.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Registering this object for both schemes makes QDesktopServices::openUrl call open() instead
    // of a browser; it must outlive every click it is meant to catch.
    UrlCatcher()
    {
        for (const char* scheme : {"http", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~UrlCatcher() override
    {
        // Unregistering keeps later tests from reaching a destroyed object through the handler.
        for (const char* scheme : {"http", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    // Every address opened while this object lives, in order, duplicates included.
    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl& url) { urls.append(url); }
};

class TestLinkLabel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensItsAddress_data();
    void opensItsAddress();
    void onlyTheLeftButtonOpens();
    void looksLikeALink_data();
    void looksLikeALink();
    void keepsTheUnderlineWithANewFont();
};

void TestLinkLabel::opensItsAddress_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QString>("opened");
    QTest::newRow("the maker's site")
        << QStringLiteral("Larkspur") << QStringLiteral("https://larkspur.example/") << 1
        << QStringLiteral("https://larkspur.example/");
    QTest::newRow("every click opens it again")
        << QStringLiteral("Larkspur") << QStringLiteral("https://larkspur.example/") << 3
        << QStringLiteral("https://larkspur.example/");
    // An empty address makes the label use its caption, so two clicks open the caption twice.
    QTest::newRow("no address: the caption")
        << QStringLiteral("https://caption.example/a?b=1") << QString() << 2
        << QStringLiteral("https://caption.example/a?b=1");
}

void TestLinkLabel::opensItsAddress()
{
    QFETCH(QString, caption);
    QFETCH(QString, address);
    QFETCH(int, clicks);
    QFETCH(QString, opened);
    UrlCatcher catcher;
    Host host;
    auto* label = new CLinkLabel(caption, &host, address);
    label->setGeometry(10, 10, 200, 20);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    for (int i = 0; i < clicks; ++i)
        Mouse::Click(label, QPoint(5, 10));
    QCOMPARE(catcher.urls.size(), clicks);
    for (const QUrl& url : catcher.urls)
        QCOMPARE(url, QUrl(opened));
    // The caption, once taken, stays the address.
    QCOMPARE(label->Address(), opened);
}

void TestLinkLabel::onlyTheLeftButtonOpens()
{
    UrlCatcher catcher;
    Host host;
    auto* label = new CLinkLabel(QStringLiteral("Larkspur"), &host);
    label->setGeometry(10, 10, 200, 20);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    Mouse::Click(label, QPoint(5, 10), Qt::RightButton);
    QVERIFY(catcher.urls.isEmpty());
    // With no address argument at all, the label carries the site address, unlike an explicit
    // empty one, which falls back to the caption.
    QCOMPARE(label->Address(), QStringLiteral("https://larkspur.example/"));
}

void TestLinkLabel::looksLikeALink_data()
{
    QTest::addColumn<QFont>("dialogFont");
    QTest::addColumn<int>("height");
    QFont large = QApplication::font();
    large.setPixelSize(20);
    QTest::newRow("large, roomy") << large << 40;
    // The main window's label: the dialog font, 10 dialog units high.
    const QFont dialog = CDialogUnits::DialogFont();
    // Y(10) turns ten vertical dialog units into pixels for this font.
    QTest::newRow("as in the main window") << dialog << CDialogUnits(dialog).Y(10);
}

void TestLinkLabel::looksLikeALink()
{
    QFETCH(QFont, dialogFont);
    QFETCH(int, height);
    Host host;
    host.setFont(dialogFont);
    auto* label = new CLinkLabel(QStringLiteral("Larkspur"), &host);
    label->setGeometry(10, 10, 200, height);
    host.show();
    QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
    // The dialog's font, same family and size, underlined.
    QVERIFY(label->font().underline());
    QCOMPARE(label->font().pixelSize(), dialogFont.pixelSize());
    QCOMPARE(label->font().pointSize(), dialogFont.pointSize());
    QCOMPARE(label->font().family(), dialogFont.family());
    // Blue text on the window's white, with an underline: a row of pure blue wider than a
    // glyph's stroke.
    const QImage shot = Shot(&host);
    // Longest horizontal run of pure blue in any row of the label; the underline gives one
    // unbroken run while glyph strokes stay short.
    int nWidestRun = 0;
    for (int y = 10; y <= label->geometry().bottom(); ++y) {
        int run = 0;
        for (int x = 10; x < 210; ++x) {
            run = At(shot, x, y) == 0xFF0000FF ? run + 1 : 0;
            nWidestRun = qMax(nWidestRun, run);
        }
    }
    const int textWidth = QFontMetrics(dialogFont).horizontalAdvance(QStringLiteral("Larkspur"));
    // The run must exceed three quarters of the caption's width: for text 80 pixels wide, more
    // than 60 blue pixels in a row.
    QVERIFY2(nWidestRun > textWidth * 3 / 4, qPrintable(QString::number(nWidestRun)));
}

void TestLinkLabel::keepsTheUnderlineWithANewFont()
{
    CLinkLabel label(QStringLiteral("Larkspur"));
    QFont font(label.font());
    font.setUnderline(false);
    font.setPointSize(14);
    label.setFont(font);
    // The label's setFont puts the underline back even when the given font has none, but keeps the
    // new size.
    QVERIFY(label.font().underline());
    QCOMPARE(label.font().pointSize(), 14);
}

QTEST_MAIN(TestLinkLabel)
#include "tst_linklabel.moc"
