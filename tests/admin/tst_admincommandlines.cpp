// The command lines of the administration flows, built from the dialogs' values.
#include "admin/AdminCommandLines.h"

#include <QTest>

using namespace AdminCommandLines;

// Lets Account be stored in a QTest data column.
Q_DECLARE_METATYPE(Account)

class TestAdminCommandLines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each _data slot fills a table, and the slot of the same name then runs once for each row in
    // it.
    void addUser_data();
    void addUser();
    void editUser_data();
    void editUser();
    void singleArgument_data();
    void singleArgument();
};

namespace {

// Builds an Account with only name, password and home set. The rows below expect every other
// field's default to come out as allow_list true and every other right false.
Account Values(const QString& name, const QString& password, const QString& home)
{
    Account v;
    v.name = name;
    v.password = password;
    v.home = home;
    return v;
}

// Sets every right and the password-change flag, which is sent as enable_pswd, to true.
Account AllowedEverything(Account v)
{
    v.changePassword = v.allowUpload = v.allowDownload = v.allowDelete = v.allowRename =
        v.allowCreateDir = v.allowList = true;
    return v;
}

} // namespace

void TestAdminCommandLines::addUser_data()
{
    QTest::addColumn<Account>("values");
    QTest::addColumn<QStringList>("lines");

    // AddUser gives nine lines in a fixed order: the add, the home, download, enable_pswd, then
    // the other rights. An empty home still leaves the space after "home".
    QTest::newRow("defaults, empty home keeps its space")
        << Values("bob", "pw1", "")
        << QStringList{"SITE ADDUSER bob pw1",
                       "SITE SETATTR bob home ",
                       "SITE SETATTR bob allow_download false",
                       "SITE SETATTR bob enable_pswd false",
                       "SITE SETATTR bob allow_upload false",
                       "SITE SETATTR bob allow_delete false",
                       "SITE SETATTR bob allow_rename false",
                       "SITE SETATTR bob allow_createdir false",
                       "SITE SETATTR bob allow_list true"};
    QTest::newRow("everything allowed") << AllowedEverything(Values("ann", "s3cret", "/pub/ann"))
                                        << QStringList{"SITE ADDUSER ann s3cret",
                                                       "SITE SETATTR ann home /pub/ann",
                                                       "SITE SETATTR ann allow_download true",
                                                       "SITE SETATTR ann enable_pswd true",
                                                       "SITE SETATTR ann allow_upload true",
                                                       "SITE SETATTR ann allow_delete true",
                                                       "SITE SETATTR ann allow_rename true",
                                                       "SITE SETATTR ann allow_createdir true",
                                                       "SITE SETATTR ann allow_list true"};
    // Starts from the defaults and flips two rights in opposite directions, so this row shows that
    // each line is read from its own field.
    Account onlyDownload = Values("anonymous", "", "/pub");
    onlyDownload.allowDownload = true;
    onlyDownload.allowList = false;
    onlyDownload.disabled = true; // never sent when adding
    // An empty password leaves "SITE ADDUSER anonymous " with its separating space.
    QTest::newRow("anonymous, empty password keeps its space")
        << onlyDownload
        << QStringList{"SITE ADDUSER anonymous ",
                       "SITE SETATTR anonymous home /pub",
                       "SITE SETATTR anonymous allow_download true",
                       "SITE SETATTR anonymous enable_pswd false",
                       "SITE SETATTR anonymous allow_upload false",
                       "SITE SETATTR anonymous allow_delete false",
                       "SITE SETATTR anonymous allow_rename false",
                       "SITE SETATTR anonymous allow_createdir false",
                       "SITE SETATTR anonymous allow_list false"};
    // Values holding %1, %s or spaces come out unchanged, so a percent sign in a value is never
    // taken as a placeholder, and spaces are never quoted or escaped.
    QTest::newRow("percent signs and spaces stay verbatim")
        << Values("%1%s", "a b%2", "/x %d")
        << QStringList{"SITE ADDUSER %1%s a b%2",
                       "SITE SETATTR %1%s home /x %d",
                       "SITE SETATTR %1%s allow_download false",
                       "SITE SETATTR %1%s enable_pswd false",
                       "SITE SETATTR %1%s allow_upload false",
                       "SITE SETATTR %1%s allow_delete false",
                       "SITE SETATTR %1%s allow_rename false",
                       "SITE SETATTR %1%s allow_createdir false",
                       "SITE SETATTR %1%s allow_list true"};
}

void TestAdminCommandLines::addUser()
{
    QFETCH(Account, values);
    // QTEST compares AddUser's list with the row's "lines" column.
    QTEST(AddUser(values), "lines");
}

void TestAdminCommandLines::editUser_data()
{
    QTest::addColumn<Account>("values");
    QTest::addColumn<QStringList>("lines");

    // With the password and home both empty, neither line is sent, which leaves eight lines
    // starting with "enable false".
    Account disabled = Values("bob", "", "");
    disabled.disabled = true;
    QTest::newRow("disabled, nothing typed: eight lines")
        << disabled
        << QStringList{
               "SITE SETATTR bob enable false",          "SITE SETATTR bob enable_pswd false",
               "SITE SETATTR bob allow_download false",  "SITE SETATTR bob allow_upload false",
               "SITE SETATTR bob allow_delete false",    "SITE SETATTR bob allow_rename false",
               "SITE SETATTR bob allow_createdir false", "SITE SETATTR bob allow_list true"};
    // A typed password becomes the first line, ahead of enable, and an enabled account sends
    // "enable true".
    QTest::newRow("password first")
        << Values("bob", "newpw", "")
        << QStringList{
               "SITE SETATTR bob password newpw",     "SITE SETATTR bob enable true",
               "SITE SETATTR bob enable_pswd false",  "SITE SETATTR bob allow_download false",
               "SITE SETATTR bob allow_upload false", "SITE SETATTR bob allow_delete false",
               "SITE SETATTR bob allow_rename false", "SITE SETATTR bob allow_createdir false",
               "SITE SETATTR bob allow_list true"};
    // When a home is given, its line comes between enable_pswd and allow_download. In AddUser, by
    // contrast, the home line follows the add line.
    QTest::newRow("password and home: ten lines, home after enable_pswd")
        << AllowedEverything(Values("ann", "pw", "/ann"))
        << QStringList{
               "SITE SETATTR ann password pw",          "SITE SETATTR ann enable true",
               "SITE SETATTR ann enable_pswd true",     "SITE SETATTR ann home /ann",
               "SITE SETATTR ann allow_download true",  "SITE SETATTR ann allow_upload true",
               "SITE SETATTR ann allow_delete true",    "SITE SETATTR ann allow_rename true",
               "SITE SETATTR ann allow_createdir true", "SITE SETATTR ann allow_list true"};
    // A home of one space counts as typed, unlike an empty one. The empty name leaves two spaces
    // after SETATTR.
    Account onlyHome = Values("", "", " ");
    onlyHome.allowList = false;
    QTest::newRow("empty name, a home of one space is sent")
        << onlyHome
        << QStringList{"SITE SETATTR  enable true",
                       "SITE SETATTR  enable_pswd false",
                       "SITE SETATTR  home  ",
                       "SITE SETATTR  allow_download false",
                       "SITE SETATTR  allow_upload false",
                       "SITE SETATTR  allow_delete false",
                       "SITE SETATTR  allow_rename false",
                       "SITE SETATTR  allow_createdir false",
                       "SITE SETATTR  allow_list false"};
}

void TestAdminCommandLines::editUser()
{
    QFETCH(Account, values);
    // QTEST compares EditUser's list with the row's "lines" column.
    QTEST(EditUser(values), "lines");
}

void TestAdminCommandLines::singleArgument_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected");

    // Single-name commands put the argument after one space and never trim it: an empty name keeps
    // the trailing space, and " bob " gives two spaces after KICK.
    QTest::newRow("deluser") << DeleteUser("bob") << "SITE DELUSER bob";
    QTest::newRow("deluser empty") << DeleteUser("") << "SITE DELUSER ";
    QTest::newRow("descuser") << DescribeUser("bob") << "SITE DESCUSER bob";
    QTest::newRow("descuser empty") << DescribeUser("") << "SITE DESCUSER ";
    QTest::newRow("kick") << KickUser("bob") << "SITE KICK bob";
    QTest::newRow("kick keeps spaces") << KickUser(" bob ") << "SITE KICK  bob ";
    QTest::newRow("addip") << AddIp("10.0.0.7") << "SITE ADDIP 10.0.0.7";
    QTest::newRow("delip") << DeleteIp("0.0.0.0") << "SITE DELIP 0.0.0.0";
    // The old password comes first, then the new one, with percent signs kept as they are.
    QTest::newRow("pswd") << ChangePassword("old", "New") << "SITE PSWD old New";
    QTest::newRow("pswd empty new") << ChangePassword("old", "") << "SITE PSWD old ";
    QTest::newRow("pswd percent") << ChangePassword("%s", "%1") << "SITE PSWD %s %1";
    // The three listing commands are constants with no argument and no trailing space.
    QTest::newRow("listuser") << kListUsers << "SITE LISTUSER";
    QTest::newRow("who") << kListOnline << "SITE WHO";
    QTest::newRow("listip") << kListIps << "SITE LISTIP";
}

void TestAdminCommandLines::singleArgument()
{
    QFETCH(QString, line);
    // The line was built in the _data slot, so here it is only compared.
    QTEST(line, "expected");
}

// The builders need no application object, so none is created.
QTEST_APPLESS_MAIN(TestAdminCommandLines)
#include "tst_admincommandlines.moc"
