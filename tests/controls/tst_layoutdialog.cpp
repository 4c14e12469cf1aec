/*
 * Tests of the layout dialog's resizing, run both on the console dialog and on a small dialog
 * whose layout table the test supplies. InitLayout records each listed control's rectangle.
 * UpdateLayout then moves or sizes each control from the change in client size, according to the
 * flags in its table row. The tests compare geometries before and after resizes, divider drags,
 * minimising and grouped rows. Window size and divider offset come back with the next window, so
 * QSettings is cleared after CConsoleApp::Configure and again before every test.
 */
#include "app/ConsoleApp.h"
#include "console/ConsoleDlg.h"
#include "controls/LayoutDialog.h"
#include "res/ControlIds.h"

#include <QApplication>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QSettings>
#include <QTest>

namespace {

// A dialog of its own table, with plain children placed by hand.
class TableDialog : public CLayoutDialog
{
public:
    // The table is moved into the dialog and handed out through GetLayoutTable, so it lives as
    // long as the dialog. In these tables a row with id -1 and no flags ends the table, and -1
    // rows with the group flags bracket a group.
    explicit TableDialog(std::vector<LayoutTableRow> table) : m_table(std::move(table)) {}
    const LayoutTableRow* GetLayoutTable() const override { return m_table.data(); }

    QWidget* Add(int id, const QRect& rect)
    {
        // The child's id goes in the "controlId" property, the same number its table row names.
        // The dialog is the child's parent and owns it.
        auto* child = new QWidget(this);
        child->setProperty("controlId", id);
        child->setGeometry(rect);
        return child;
    }

private:
    std::vector<LayoutTableRow> m_table;
};

// Moved adds the offsets to position and size. For example, Moved of (10, 20, 100, 50) by 0, 50,
// 100, 0 gives (10, 70, 200, 50).
QRect Moved(const QRect& r, int dx, int dy, int dw, int dh)
{
    return QRect(r.x() + dx, r.y() + dy, r.width() + dw, r.height() + dh);
}

} // namespace

class TestLayoutDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void mainWindowEnlarged_data();
    void mainWindowEnlarged();
    void shrinkingBackRestoresEveryRectangle();
    void dividerWidensFolderList();
    void minimumSizeIsTheInitialSize();
    void minimisedMovesNothing();
    void group_data();
    void group();
    void endRowOnlyAdjustsNothing();
};

void TestLayoutDialog::initTestCase()
{
    CConsoleApp::Configure();
    QSettings().clear();
}

// A window closed by one test would otherwise come back at its size in the next.
void TestLayoutDialog::init()
{
    QSettings().clear();
}

void TestLayoutDialog::mainWindowEnlarged_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QRect>("change"); // dx, dy, dw, dh

    // Each row's QRect carries the expected dx, dy, dw and dh for a 100 by 50 enlargement, not a
    // rectangle. "stays" is all zero, and "down" moves by the full 50 of extra height only.
    const QRect stays(0, 0, 0, 0), down(0, 50, 0, 0);
    QTest::newRow("log list grows both ways") << IDC_LOG << QRect(0, 0, 100, 50);
    QTest::newRow("log frame grows both ways") << IDC_LOG_GROUP << QRect(0, 0, 100, 50);
    QTest::newRow("folder list grows down") << IDC_FOLDER_LIST << QRect(0, 0, 0, 50);
    QTest::newRow("send moves right and down") << IDC_SEND << QRect(100, 50, 0, 0);
    QTest::newRow("command line widens and moves down") << IDC_COMMAND << QRect(0, 50, 100, 0);
    QTest::newRow("command frame widens and moves down")
        << IDC_COMMAND_GROUP << QRect(0, 50, 100, 0);
    QTest::newRow("connection frame widens") << IDC_CONNECTION_GROUP << QRect(0, 0, 100, 0);
    for (int id : {IDC_FOLDER_GROUP, IDC_REFRESH,      IDC_DOWNLOAD,        IDC_UPLOAD,
                   IDC_NEW_FOLDER,   IDC_DELETE_ENTRY, IDC_ACCOUNTS_GROUP,  IDC_ADD_USER,
                   IDC_DELETE_USER,  IDC_LIST_USERS,   IDC_USER_PROPERTIES, IDC_EDIT_USER,
                   IDC_ONLINE_GROUP, IDC_LIST_ONLINE,  IDC_KICK_USER,       IDC_IP_GROUP,
                   IDC_ADD_IP,       IDC_DELETE_IP,    IDC_LIST_IPS,        IDC_MAKER_LINK})
        QTest::addRow("%d moves down", id) << id << down;
    for (int id : {IDC_HOST, IDC_USER_NAME, IDC_PASSWORD, IDC_PASSIVE, IDC_CONNECT, IDC_DISCONNECT,
                   IDC_CHANGE_PASSWORD, IDC_HOST_LABEL})
        QTest::addRow("%d stays", id) << id << stays;
}

void TestLayoutDialog::mainWindowEnlarged()
{
    QFETCH(int, id);
    QFETCH(QRect, change);
    CConsoleDlg dlg;
    dlg.show();
    QWidget* control = dlg.Control(id);
    QVERIFY(control);
    const QRect before = control->geometry();
    // The target is the current size plus (100, 50). QTRY waits for the window system to apply it
    // before the control's geometry is compared.
    const QSize target = dlg.size() + QSize(100, 50);
    dlg.resize(target);
    QTRY_COMPARE(dlg.size(), target);
    QCOMPARE(control->geometry(),
             Moved(before, change.x(), change.y(), change.width(), change.height()));
}

// Dragging the divider widens the folder list and its path against the log, within what
// leaves the log readable; the offset holds through a resize and comes back with the next
// window.
void TestLayoutDialog::dividerWidensFolderList()
{
    // The drag presses at (1, 50) in the divider, sends one move dx to the right, then releases
    // there. The move event is built by hand so that its buttons carry the held left button.
    const auto drag = [](QWidget* divider, int dx) {
        const QPoint at(1, 50);
        QTest::mousePress(divider, Qt::LeftButton, {}, at);
        QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(dx, 0)),
                         QPointF(divider->mapToGlobal(at + QPoint(dx, 0))), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(divider, &move);
        QTest::mouseRelease(divider, Qt::LeftButton, {}, at + QPoint(dx, 0));
    };
    {
        CConsoleDlg dlg;
        dlg.show();
        // Widening by 300 first leaves room for a 120-pixel drag before the log reaches its limit.
        dlg.resize(dlg.size() + QSize(300, 0));
        const QRect list = dlg.Control(IDC_FOLDER_LIST)->geometry();
        const QRect log = dlg.Control(IDC_LOG_GROUP)->geometry();
        const QRect lines = dlg.Control(IDC_LOG)->geometry();
        const QRect send = dlg.Control(IDC_SEND)->geometry();
        // A 120-pixel drag adds 120 to the folder list's width and to the folder path's width. It
        // moves the log frame's and log's left edges right by 120, keeps their right edges, and
        // leaves the send button where it was.
        drag(dlg.Control(IDC_DIVIDER), 120);
        QCOMPARE(dlg.Control(IDC_FOLDER_LIST)->geometry(), list.adjusted(0, 0, 120, 0));
        QCOMPARE(dlg.Control(IDC_FOLDER_PATH)->width(), list.width() + 120);
        QCOMPARE(dlg.Control(IDC_LOG_GROUP)->geometry(), log.adjusted(120, 0, 0, 0));
        QCOMPARE(dlg.Control(IDC_LOG)->geometry(), lines.adjusted(120, 0, 0, 0));
        QCOMPARE(dlg.Control(IDC_SEND)->geometry(), send);

        // Never so far that the log can't be read, nor narrower than the template's list.
        drag(dlg.Control(IDC_DIVIDER), 5000);
        // A drag far too large stops where the log frame is 200 pixels wide.
        QCOMPARE(dlg.Control(IDC_LOG_GROUP)->width(), 200);
        drag(dlg.Control(IDC_DIVIDER), -5000);
        QCOMPARE(dlg.Control(IDC_FOLDER_LIST)->geometry(), list);
        drag(dlg.Control(IDC_DIVIDER), 80);

        // With an 80-pixel offset in place, growing the window by (40, 30) should add 80 to the
        // log's left edge and 40 to its right edge. The folder list keeps its 80 extra and gains
        // the 30 in height.
        dlg.resize(dlg.size() + QSize(40, 30));
        QTRY_COMPARE(dlg.Control(IDC_LOG_GROUP)->geometry(), log.adjusted(80, 0, 40, 30));
        QCOMPARE(dlg.Control(IDC_FOLDER_LIST)->geometry(), list.adjusted(0, 0, 80, 30));
        // Closing this dialog leaves the 80-pixel offset to be read back by the next dialog below.
        dlg.close();
    }
    CConsoleDlg again;
    again.show();
    // The new window's list is wider than its folder frame by the same 80 pixels. QTRY is used
    // because the offset may be applied after show returns.
    QTRY_VERIFY(again.Control(IDC_FOLDER_LIST)->width() > again.Control(IDC_FOLDER_GROUP)->width());
    QCOMPARE(again.Control(IDC_FOLDER_LIST)->width(),
             again.Control(IDC_FOLDER_GROUP)->width() + 80);
}

void TestLayoutDialog::shrinkingBackRestoresEveryRectangle()
{
    CConsoleDlg dlg;
    dlg.show();
    const QSize initial = dlg.size();
    QCOMPARE(dlg.InitialClientSize(), initial);
    // After growing by (173, 91) and shrinking back, every entry's widget must sit exactly on its
    // recorded rectangle. This catches drift from repeated rounding.
    QCOMPARE(dlg.LayoutEntries().size(), 28);
    dlg.resize(initial + QSize(173, 91));
    QTRY_COMPARE(dlg.size(), initial + QSize(173, 91));
    dlg.resize(initial);
    QTRY_COMPARE(dlg.size(), initial);
    for (const LayoutEntry& entry : dlg.LayoutEntries()) {
        // Entries keep edges as left, top, right and bottom, so the width is right minus left.
        const QRect recorded(entry.left, entry.top, entry.right - entry.left,
                             entry.bottom - entry.top);
        QCOMPARE(entry.widget->geometry(), recorded);
    }
}

void TestLayoutDialog::minimumSizeIsTheInitialSize()
{
    CConsoleDlg dlg;
    dlg.show();
    const QSize initial = dlg.size();
    QCOMPARE(dlg.minimumSize(), initial);
    QCOMPARE(dlg.MinTrackSize(), initial);
    // Both minimumSize and MinTrackSize equal the first-shown size, so a request 50 by 40 smaller
    // leaves the size unchanged.
    dlg.resize(initial - QSize(50, 40));
    QApplication::processEvents();
    QCOMPARE(dlg.size(), initial);
}

void TestLayoutDialog::minimisedMovesNothing()
{
    CConsoleDlg dlg;
    dlg.show();
    QWidget* log = dlg.Control(IDC_LOG);
    const QRect before = log->geometry();
    // The resize event is sent by hand with a size 80 larger in each direction. While the dialog
    // is minimised, the log must not move.
    dlg.setWindowState(Qt::WindowMinimized);
    QResizeEvent event(dlg.size() + QSize(80, 80), dlg.size());
    QApplication::sendEvent(&dlg, &event);
    QCOMPARE(log->geometry(), before);
}

void TestLayoutDialog::group_data()
{
    QTest::addColumn<quint32>("flagsA");
    QTest::addColumn<quint32>("flagsB");
    QTest::addColumn<QRect>("a");
    QTest::addColumn<QRect>("b");
    QTest::addColumn<QSize>("grow");
    QTest::addColumn<QRect>("expectA");
    QTest::addColumn<QRect>("expectB");

    // Group 10..220 wide (W 210); growing by 210 doubles it.
    QTest::newRow("side by side keep their gap")
        << LAYOUT_SIZE_X << LAYOUT_SIZE_X << QRect(10, 10, 100, 20) << QRect(120, 10, 100, 20)
        << QSize(210, 0) << QRect(10, 10, 210, 20) << QRect(230, 10, 200, 20);
    // With B only moving, A's right edge scales plainly to 10 + 100 * 2 = 210 and no longer stops
    // 10 short of B. B's left scales to 10 + 110 * 2 = 230, and its width stays 100.
    QTest::newRow("move-only member keeps its width, no neighbour gap")
        << LAYOUT_SIZE_X << LAYOUT_MOVE_X << QRect(10, 10, 100, 20) << QRect(120, 10, 100, 20)
        << QSize(210, 0) << QRect(10, 10, 200, 20) << QRect(230, 10, 100, 20);
    // Group 10..110 high (H 100); growing by 100 doubles it.
    QTest::newRow("stacked keep their gap")
        << LAYOUT_SIZE_Y << LAYOUT_SIZE_Y << QRect(10, 10, 50, 40) << QRect(10, 60, 50, 50)
        << QSize(0, 100) << QRect(10, 10, 50, 90) << QRect(10, 110, 50, 100);
    // The members overlap, so there is no gap to keep. A's right scales to 10 + 120 * 2 = 250,
    // giving width 240. B's left scales to 10 + 100 * 2 = 210, and its right to 430.
    QTest::newRow("overlapping members scale without a neighbour")
        << LAYOUT_SIZE_X << LAYOUT_SIZE_X << QRect(10, 10, 120, 20) << QRect(110, 40, 110, 20)
        << QSize(210, 0) << QRect(10, 10, 240, 20) << QRect(210, 40, 220, 20);
}

void TestLayoutDialog::group()
{
    QFETCH(quint32, flagsA);
    QFETCH(quint32, flagsB);
    QFETCH(QRect, a);
    QFETCH(QRect, b);
    QFETCH(QSize, grow);
    // Controls 1 and 2 form a group between the begin and end rows. Control 3 is sized in X on its
    // own, and the last row ends the table.
    TableDialog dlg({{-1, LAYOUT_BEGIN_GROUP},
                     {1, flagsA},
                     {2, flagsB},
                     {-1, LAYOUT_END_GROUP},
                     {3, LAYOUT_SIZE_X},
                     {-1, 0}});
    // The dialog is sized before InitLayout, so 400 by 300 is the recorded size and the
    // UpdateLayout arguments below are that size plus the growth.
    dlg.resize(400, 300);
    QWidget* wa = dlg.Add(1, a);
    QWidget* wb = dlg.Add(2, b);
    QWidget* alone = dlg.Add(3, QRect(10, 200, 50, 20));
    dlg.InitLayout(false);
    // Only the three controls get entries; the group and end rows add none.
    QCOMPARE(dlg.LayoutEntries().size(), 3);
    QCOMPARE(dlg.LayoutEntries()[0].flags & 0x00FF1000u, 0x00021000u);
    dlg.UpdateLayout(400 + grow.width(), 300 + grow.height());
    QTEST(wa->geometry(), "expectA");
    QTEST(wb->geometry(), "expectB");
    // The lone control outside the group takes the whole growth in width.
    QCOMPARE(alone->geometry(), QRect(10, 200, 50 + grow.width(), 20));
}

void TestLayoutDialog::endRowOnlyAdjustsNothing()
{
    // A table holding only the end row records no entries, so a child is left where it is however
    // far the dialog grows.
    TableDialog dlg({{-1, 0}});
    dlg.resize(200, 100);
    QWidget* child = dlg.Add(1, QRect(5, 5, 20, 20));
    dlg.InitLayout(true);
    dlg.UpdateLayout(400, 300);
    QCOMPARE(child->geometry(), QRect(5, 5, 20, 20));
    QVERIFY(dlg.LayoutEntries().isEmpty());
}

QTEST_MAIN(TestLayoutDialog)
#include "tst_layoutdialog.moc"
