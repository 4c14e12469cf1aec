// Remote path helpers: trailing separators, the folder a name goes into, and names joined to it
// byte for byte.
#include "ftp/RemotePath.h"

#include <QTest>

class TestRemotePath : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void withoutTrailingSeparators_data();
    void withoutTrailingSeparators();
    void folder_data();
    void folder();
    void join_data();
    void join();
};

// Each row names the separator, so both '/' and '\\' paths are covered.
void TestRemotePath::withoutTrailingSeparators_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<char>("separator");
    QTest::addColumn<QByteArray>("trimmed");

    // Trimming never empties a root: "/" and "///" both end as one separator.
    QTest::newRow("root") << QByteArray("/") << '/' << QByteArray("/");
    QTest::newRow("separators only") << QByteArray("///") << '/' << QByteArray("/");
    // An empty path stays empty; only Folder turns it into "/".
    QTest::newRow("empty") << QByteArray() << '/' << QByteArray();
    QTest::newRow("folder") << QByteArray("/pub") << '/' << QByteArray("/pub");
    QTest::newRow("trailing") << QByteArray("/pub//") << '/' << QByteArray("/pub");
    // Only trailing separators go; inner doubled ones stay.
    QTest::newRow("inner kept") << QByteArray("/a//b/") << '/' << QByteArray("/a//b");
    QTest::newRow("relative") << QByteArray("pub/") << '/' << QByteArray("pub");
    // With '/' as the separator, a trailing backslash is a name byte and stays.
    QTest::newRow("backslash is a name byte")
        << QByteArray("/pub\\") << '/' << QByteArray("/pub\\");
    QTest::newRow("windows") << QByteArray("C:\\pub\\\\") << '\\' << QByteArray("C:\\pub");
    // A Windows root made only of separators keeps one backslash.
    QTest::newRow("windows root") << QByteArray("\\\\") << '\\' << QByteArray("\\");
}

void TestRemotePath::withoutTrailingSeparators()
{
    QFETCH(QByteArray, path);
    QFETCH(char, separator);
    QTEST(RemotePath::WithoutTrailingSeparators(path, separator), "trimmed");
}

// Folder always ends in exactly one '/'; an empty or all-separator path becomes the root "/".
void TestRemotePath::folder_data()
{
    QTest::addColumn<QByteArray>("dir");
    QTest::addColumn<QByteArray>("folder");

    QTest::newRow("root") << QByteArray("/") << QByteArray("/");
    QTest::newRow("empty") << QByteArray() << QByteArray("/");
    QTest::newRow("separators only") << QByteArray("///") << QByteArray("/");
    QTest::newRow("folder") << QByteArray("/pub") << QByteArray("/pub/");
    QTest::newRow("trailing slashes") << QByteArray("/pub//") << QByteArray("/pub/");
    QTest::newRow("relative") << QByteArray("pub") << QByteArray("pub/");
}

void TestRemotePath::folder()
{
    QFETCH(QByteArray, dir);
    QTEST(RemotePath::Folder(dir), "folder");
}

// Join is the folder form of `dir` plus `name`, so "/pub//" and "a.bin" give "/pub/a.bin", and an
// empty dir gives "/a.bin".
void TestRemotePath::join_data()
{
    QTest::addColumn<QByteArray>("dir");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("path");

    QTest::newRow("root") << QByteArray("/") << QByteArray("a.bin") << QByteArray("/a.bin");
    QTest::newRow("empty folder") << QByteArray() << QByteArray("a.bin") << QByteArray("/a.bin");
    QTest::newRow("folder") << QByteArray("/pub") << QByteArray("a.bin")
                            << QByteArray("/pub/a.bin");
    QTest::newRow("trailing slashes")
        << QByteArray("/pub//") << QByteArray("a.bin") << QByteArray("/pub/a.bin");
    // Big5 "許" ends in 0x5C and is not UTF-8: the bytes go through as they are.
    QTest::newRow("big5 bytes") << QByteArray("/\xA6\x7D") << QByteArray("\xB3\x5C.txt")
                                << QByteArray("/\xA6\x7D/\xB3\x5C.txt");
    // The explicit length of 3 keeps the NUL inside the name; the joined path must keep it too,
    // giving 6 bytes.
    QTest::newRow("NUL kept") << QByteArray("/d") << QByteArray("a\0b", 3)
                              << QByteArray("/d/a\0b", 6);
}

void TestRemotePath::join()
{
    QFETCH(QByteArray, dir);
    QFETCH(QByteArray, name);
    QTEST(RemotePath::Join(dir, name), "path");
}

QTEST_APPLESS_MAIN(TestRemotePath)
#include "tst_remotepath.moc"
