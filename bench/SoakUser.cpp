#include "SoakUser.h"

#include "admin/IpAddressDlg.h"
#include "admin/IpAddressEdit.h"
#include "admin/NewFolderDlg.h"
#include "transfer/FTPTransferDlg.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

SoakUser::SoakUser(QObject* parent) : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &SoakUser::Look);
    m_timer.start(10);
}

QStringList SoakUser::TakeMessages()
{
    return std::exchange(m_messages, {});
}

void SoakUser::Look()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || qobject_cast<CFTPTransferDlg*>(modal))
        return;
    const auto clickOk = [modal] {
        if (auto* ok = modal->findChild<QPushButton*>(QStringLiteral("okButton")))
            ok->click();
    };
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        m_messages << box->text();
        if (QAbstractButton* yes = box->button(QMessageBox::Yes))
            yes->click();
        else if (!box->buttons().isEmpty())
            box->buttons().first()->click();
    } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
        const QString path =
            files->acceptMode() == QFileDialog::AcceptOpen ? m_strUploadPath : m_strDownloadPath;
        if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(path);
        else
            files->selectFile(path);
        static_cast<QDialog*>(files)->accept();
    } else if (auto* folder = qobject_cast<CNewFolderDlg*>(modal)) {
        if (auto* edit = folder->findChild<QLineEdit*>())
            edit->setText(m_strFolderName);
        clickOk();
    } else if (auto* ip = qobject_cast<CIpAddressDlg*>(modal)) {
        for (int i = 0; i < CIpAddressEdit::kFields; ++i)
            ip->AddressEdit()->FieldEdit(i)->setText(m_strAddress.section(u'.', i, i));
        clickOk();
    } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
    }
}
