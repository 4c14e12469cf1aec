// The message log's lines: their form, colour and kind, the cut of long lines and the cap.
#include "console/LogModel.h"

#include <QAbstractItemModelTester>
#include <QTest>

class TestLogModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lineForm_data();
    void lineForm();
    void appendedInOrder();
    void keepsAtMost501Lines();
};

void TestLogModel::lineForm_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QColor>("color");

    const QString stamp = QStringLiteral("[10:32:01] ");
    QTest::newRow("command") << int(LogKind::Command) << "USER admin" << stamp + "USER admin"
                             << QColor(0, 128, 0);
    QTest::newRow("reply") << int(LogKind::Reply) << "220 Ready" << stamp + "220 Ready"
                           << QColor(0, 0, 255);
    QTest::newRow("listing, no stamp")
        << int(LogKind::Listing) << "drwxr-xr-x 2 u g 0 Dec 12 23:27 pub"
        << "->  drwxr-xr-x 2 u g 0 Dec 12 23:27 pub" << QColor(32, 32, 32);
    QTest::newRow("error") << int(LogKind::Error) << "Not connected" << stamp + "Not connected"
                           << QColor(255, 0, 0);
    QTest::newRow("line breaks dropped")
        << int(LogKind::Reply) << "a\r\nb\nc\r" << stamp + "abc" << QColor(0, 0, 255);
    QTest::newRow("formats kept") << int(LogKind::Reply) << "500 %s %n %1 %%"
                                  << stamp + "500 %s %n %1 %%" << QColor(0, 0, 255);
    // The whole line, stamp included, is cut; the line breaks go after the cut.
    const QString flood(9000, QLatin1Char('\t'));
    QTest::newRow("flood cut") << int(LogKind::Reply) << flood
                               << (stamp + flood).first(CLogModel::kMaxLineLength) + QChar(0x2026)
                               << QColor(0, 0, 255);
    const QString xs(CLogModel::kMaxLineLength - 6, QLatin1Char('x'));
    QTest::newRow("breaks at the cut") << int(LogKind::Listing) << xs + "\r\n\r\nyyy"
                                       << "->  " + xs + QChar(0x2026) << QColor(32, 32, 32);
}

void TestLogModel::lineForm()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    CLogModel model;
    QCOMPARE(model.AddLine(LogKind(kind), text, QTime(10, 32, 1)), 0);
    const QModelIndex row = model.index(0);
    QTEST(row.data().toString(), "line");
    QTEST(row.data(Qt::ForegroundRole).value<QColor>(), "color");
    QCOMPARE(row.data(CLogModel::KindRole).toInt(), kind);
}

// Each line goes at the end and its row is returned; the log never sorts.
void TestLogModel::appendedInOrder()
{
    CLogModel model;
    QCOMPARE(model.AddLine(LogKind::Listing, QStringLiteral("b")), 0);
    QCOMPARE(model.AddLine(LogKind::Error, QStringLiteral("a")), 1);
    QCOMPARE(model.index(0).data().toString(), QStringLiteral("->  b"));
    QCOMPARE(model.index(1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
}

// 500 lines, and one more may stand before the oldest goes; every change is announced as
// the rows it moves, so a view can follow.
void TestLogModel::keepsAtMost501Lines()
{
    CLogModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (int i = 0; i < 501; ++i)
        QCOMPARE(model.AddLine(LogKind::Listing, QString::number(i)), i);
    QCOMPARE(model.rowCount(), CLogModel::kMaxLines + 1);
    for (int i = 501; i < 600; ++i)
        QCOMPARE(model.AddLine(LogKind::Listing, QString::number(i)), 500);
    QCOMPARE(model.rowCount(), 501);
    QCOMPARE(model.index(0).data().toString(), QStringLiteral("->  99"));
    QCOMPARE(model.index(500).data().toString(), QStringLiteral("->  599"));
}

QTEST_GUILESS_MAIN(TestLogModel)
#include "tst_logmodel.moc"
