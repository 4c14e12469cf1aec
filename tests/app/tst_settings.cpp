/*
 * Checks that CSettingsStore keeps the host, user name and passive mode in the QSettings file but
 * the password only in the keyring, under CSettingsStore::kPasswordKey of
 * CSettingsStore::KeyringService(). The helpers read back both places: SettingsFileBytes gives the
 * raw file bytes and KeyringPassword gives the keyring value. init empties both before every test,
 * so each test starts with no file content and no keyring entry.
 */
#include "app/ConsoleApp.h"
#include "console/ConsoleDlg.h"
#include "res/ControlIds.h"
#include "settings/Keyring.h"
#include "settings/SettingsStore.h"

#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QTest>

namespace {

QByteArray SettingsFileBytes()
{
    // Syncing first flushes anything still pending, so the bytes read are what the store wrote; a
    // missing file yields an empty array.
    QSettings settings;
    settings.sync();
    QFile file(settings.fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString KeyringPassword()
{
    QString value;
    const CKeyring keyring(CSettingsStore::KeyringService());
    return keyring.Read(QLatin1String(CSettingsStore::kPasswordKey), value) == CKeyring::Result::Ok
               ? value
               : QStringLiteral("<none>");
}

} // namespace

// Runs against a real keyring daemon of its own (see with-keyring.sh).
class TestSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void roundTrip_data();
    void roundTrip();
    void emptyPasswordLeavesNothing();
    void legacyPasswordIsMoved();
    void windowRemembersThroughKeyring();
};

void TestSettings::initTestCase()
{
    CConsoleApp::Configure();
    // The daemon must answer; without it these tests prove nothing.
    const CKeyring keyring(CSettingsStore::KeyringService());
    // A throwaway key is written and then removed, proving both operations work before any test
    // relies on them.
    QCOMPARE(keyring.Write(QStringLiteral("probe"), QStringLiteral("x")), CKeyring::Result::Ok);
    QCOMPARE(keyring.Remove(QStringLiteral("probe")), CKeyring::Result::Ok);
}

void TestSettings::init()
{
    QSettings settings;
    settings.clear();
    settings.sync();
    // The result is not checked, since the key is usually absent already.
    CKeyring(CSettingsStore::KeyringService()).Remove(QLatin1String(CSettingsStore::kPasswordKey));
}

void TestSettings::roundTrip_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("ascii sentinel") << "Sentinel-7f3a9c";
    // The leading and trailing spaces must survive the round trip, so neither the store nor the
    // keyring may trim.
    QTest::newRow("spaces kept as typed") << "  Sentinel pw  ";
    QTest::newRow("cjk") << QString::fromUtf8("密碼Sentinel測試");
}

void TestSettings::roundTrip()
{
    QFETCH(QString, password);
    const CSettingsStore store;
    store.Save({QStringLiteral("ftp.example.com:2121"), QStringLiteral("admin"), password, 1});
    const ConnectionSettings loaded = store.Load();
    QCOMPARE(loaded.strHost, QStringLiteral("ftp.example.com:2121"));
    QCOMPARE(loaded.strUserName, QStringLiteral("admin"));
    QCOMPARE(loaded.strPassword, password);
    QCOMPARE(loaded.nPassiveMode, 1);
    const QByteArray file = SettingsFileBytes();
    // The host being present proves the file was written, which gives the two absence checks below
    // their meaning.
    QVERIFY(file.contains("ftp.example.com"));
    QVERIFY(!file.contains("Sentinel"));
    QVERIFY(!file.contains("Password"));
    QCOMPARE(KeyringPassword(), password);
}

void TestSettings::emptyPasswordLeavesNothing()
{
    const CSettingsStore store;
    store.Save({QStringLiteral("h"), QStringLiteral("u"), QStringLiteral("Sentinel-1"), 0});
    // Saving an empty password after a real one must remove the keyring entry, not store an empty
    // value there.
    store.Save({QStringLiteral("h"), QStringLiteral("u"), QString(), 0});
    QCOMPARE(store.Load().strPassword, QString());
    QCOMPARE(KeyringPassword(), QStringLiteral("<none>"));
}

void TestSettings::legacyPasswordIsMoved()
{
    {
        QSettings settings;
        settings.setValue("Settings/Host", "legacy.example.com");
        settings.setValue("Settings/Password", "Sentinel-legacy");
        settings.sync();
    }
    // This is a precondition: the plain-text password really is in the file before Load runs.
    QVERIFY(SettingsFileBytes().contains("Sentinel-legacy"));
    const ConnectionSettings loaded = CSettingsStore().Load();
    QCOMPARE(loaded.strPassword, QStringLiteral("Sentinel-legacy"));
    QCOMPARE(loaded.strHost, QStringLiteral("legacy.example.com"));
    // Load itself moves the password into the keyring and drops it from the file; the second Load
    // below then reads it from the keyring alone.
    QVERIFY(!SettingsFileBytes().contains("Sentinel"));
    QCOMPARE(KeyringPassword(), QStringLiteral("Sentinel-legacy"));
    QCOMPARE(CSettingsStore().Load().strPassword, QStringLiteral("Sentinel-legacy"));
}

void TestSettings::windowRemembersThroughKeyring()
{
    {
        CConsoleDlg dlg;
        dlg.Control<QLineEdit>(IDC_HOST)->setText(QStringLiteral("127.0.0.1:1"));
        dlg.Control<QLineEdit>(IDC_PASSWORD)->setText(QStringLiteral("Sentinel-window"));
        dlg.Ftp().SetTimeout(1000);
        // The short timeout bounds the attempt; the test only needs OnConnect to remember the
        // typed password, whatever the connection's outcome.
        dlg.OnConnect();
    }
    QVERIFY(!SettingsFileBytes().contains("Sentinel"));
    // The keyring answers after the window is up; the window never waits for it.
    CConsoleDlg again;
    QTRY_COMPARE(again.Control<QLineEdit>(IDC_PASSWORD)->text(), QStringLiteral("Sentinel-window"));
}

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
