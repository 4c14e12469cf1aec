/*
 * Acts on the console's modal windows from a 10 ms timer: each tick looks at the active modal
 * widget and answers it according to its type. Upload progress windows are cancelled when the
 * current plan says so. Message boxes are recorded and answered. File, new-folder and address
 * dialogs are filled in from the public fields, and any other dialog is rejected. CancelNextUpload
 * and CancelNextUploadAtPercent reset the flags and forget the last upload window, so timing
 * restarts at the next upload window seen.
 */
#include "SoakUser.h"

#include "admin/IpAddressDlg.h"
#include "admin/IpAddressEdit.h"
#include "admin/NewFolderDlg.h"
#include "res/StringTable.h"
#include "transfer/FTPTransferDlg.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

SoakUser::SoakUser(QObject* parent) : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &SoakUser::Look);
    m_timer.start(10);
}

QStringList SoakUser::TakeMessages()
{
    // Returns the collected texts and leaves the list empty.
    return std::exchange(m_messages, {});
}

void SoakUser::CancelNextUpload(int ms)
{
    m_nCancelAfterMs = ms;
    m_nCancelAtPercent = -1;
    m_bCancelled = false;
    m_bCancelledInData = false;
    // Forgetting the window makes the next transfer window count as new, so its timer and
    // progress-bar connection are set up again.
    m_pUpload = nullptr;
}

void SoakUser::CancelNextUploadAtPercent(int nPercent)
{
    // Clears the time plan and both flags before the percentage is set.
    CancelNextUpload(-1);
    m_nCancelAtPercent = nPercent;
}

void SoakUser::Cancel(CFTPTransferDlg* pTransfer)
{
    auto* cancel = pTransfer->findChild<QPushButton*>(QStringLiteral("cancelButton"));
    // The flag keeps the timer and the bar's signal from clicking twice; a button that is missing
    // or disabled is tried again on a later tick.
    if (m_bCancelled || !cancel || !cancel->isEnabled())
        return;
    auto* status = pTransfer->findChild<QLabel*>(QStringLiteral("statusLabel"));
    // True only if the status label shows the uploading text at the moment of the click.
    m_bCancelledInData = status && status->text() == StringTable::Text(IDS_STATUS_UPLOADING);
    cancel->click();
    m_bCancelled = true;
}

void SoakUser::Look()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    if (auto* transfer = qobject_cast<CFTPTransferDlg*>(modal)) {
        // Downloads are never cancelled, and without any plan an upload runs to its end.
        if (transfer->Request().bDownload || (m_nCancelAfterMs < 0 && m_nCancelAtPercent < 0))
            return;
        // The QPointer becomes null when its window is destroyed, so a later window always
        // compares unequal.
        if (m_pUpload != transfer) {
            m_pUpload = transfer;
            m_uploadShown.start();
            // The bar's updates come while the worker waits for them: a click there lands at
            // that point of the data.
            auto* bar = transfer->findChild<QProgressBar*>(QStringLiteral("progressBar"));
            if (bar && m_nCancelAtPercent >= 0)
                connect(bar, &QProgressBar::valueChanged, this, [this, transfer](int nPercent) {
                    if (nPercent >= m_nCancelAtPercent)
                        Cancel(transfer);
                });
        }
        // Time is counted from the first tick that saw the window, so the click can come up to
        // about one tick later than the requested delay.
        if (m_nCancelAfterMs >= 0 && m_uploadShown.elapsed() >= m_nCancelAfterMs)
            Cancel(transfer);
        return;
    }
    const auto clickOk = [modal] {
        if (auto* ok = modal->findChild<QPushButton*>(QStringLiteral("okButton")))
            ok->click();
    };
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        // The text is recorded before the box is answered.
        m_messages << box->text();
        // Yes is preferred; otherwise the first button that buttons() returns is clicked.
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
        // The dialog's first line edit is taken as the name field.
        if (auto* edit = folder->findChild<QLineEdit*>())
            edit->setText(m_strFolderName);
        clickOk();
    } else if (auto* ip = qobject_cast<CIpAddressDlg*>(modal)) {
        for (int i = 0; i < CIpAddressEdit::kFields; ++i)
            ip->AddressEdit()->FieldEdit(i)->setText(m_strAddress.section(u'.', i, i));
        clickOk();
    } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        // Any other dialog is dismissed so that the round does not stall on it.
        dialog->reject();
    }
}
