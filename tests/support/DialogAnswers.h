#pragma once

#include "ModalAnswer.h"
#include "admin/IpAddressDlg.h"
#include "admin/IpAddressEdit.h"
#include "admin/UserAccountDlg.h"
#include "res/ControlIds.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

// Ways of answering the administration dialogs, as a user would fill them in.
using Answer = std::function<void(QDialog&)>;

// Presses OK. A dialog that refuses the entry says why in a box: the user acknowledges it
// and gives the dialog up.
inline void clickOk(QDialog& dlg)
{
    const auto refusal = answerModal<QMessageBox>([](QMessageBox& box) { box.close(); }, 2000);
    dlg.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    if (dlg.isVisible())
        dlg.reject();
}

inline Answer typeName(const QString& name)
{
    return [name](QDialog& dlg) {
        auto* edit = dlg.findChild<QLineEdit*>(QStringLiteral("accountEdit"));
        edit->setText(name);
        clickOk(dlg);
    };
}

// Fills the four address fields from a dotted text and presses OK.
inline Answer typeAddress(const QString& dotted)
{
    return [dotted](QDialog& dlg) {
        auto* ip = qobject_cast<CIpAddressDlg*>(&dlg);
        QVERIFY(ip);
        for (int i = 0; i < CIpAddressEdit::kFields; ++i)
            ip->AddressEdit()->FieldEdit(i)->setText(dotted.section(QLatin1Char('.'), i, i));
        clickOk(dlg);
    };
}

// Types the new administrator password into both entries and presses OK.
inline Answer typeNewPassword(const QString& password)
{
    return [password](QDialog& dlg) {
        dlg.findChild<QLineEdit*>(QStringLiteral("passwordEdit"))->setText(password);
        dlg.findChild<QLineEdit*>(QStringLiteral("confirmEdit"))->setText(password);
        clickOk(dlg);
    };
}

// Fills the account editor: name, password, home, and the boxes to click.
inline Answer fillAccount(const QString& name, const QString& password, const QString& home,
                          const QList<int>& clicks)
{
    return [=](QDialog& dlg) {
        auto* account = qobject_cast<CUserAccountDlg*>(&dlg);
        QVERIFY(account);
        account->Control<QLineEdit>(IDC_ACCOUNT)->setText(name);
        account->Control<QLineEdit>(IDC_ACCOUNT_PASSWORD)->setText(password);
        account->Control<QLineEdit>(IDC_ACCOUNT_HOME)->setText(home);
        for (int id : clicks)
            account->Control<QCheckBox>(id)->click();
        clickOk(dlg);
    };
}

// Types the name into the account name dialog, then answers the dialog that the command
// opens next (the editor, or a box saying why it cannot) with next.
inline Answer typeNameThen(const QString& name, const Answer& next)
{
    auto later = std::make_shared<std::unique_ptr<ModalAnswer>>();
    return [=](QDialog& dlg) {
        *later = answerModal<QDialog>(next); // armed before OK: the next one opens at once
        typeName(name)(dlg);
    };
}

inline Answer pressCancel()
{
    return
        [](QDialog& dlg) { dlg.findChild<QPushButton*>(QStringLiteral("cancelButton"))->click(); };
}
