#include "transfer/TransferCommands.h"

#include "engine/ServerText.h"
#include "transfer/FTPTransferDlg.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>

namespace {

const char* const kContext = "CTransferCommands";

QString Tr(const char* text)
{
    return QCoreApplication::translate(kContext, text);
}

// One entry that shows every file: "*.*" does so on Windows only.
QString AllFilesFilter()
{
#ifdef Q_OS_WIN
    return Tr(QT_TRANSLATE_NOOP("CTransferCommands", "所有檔案 (*.*)"));
#else
    return Tr(QT_TRANSLATE_NOOP("CTransferCommands", "所有檔案 (*)"));
#endif
}

void ShowSuccess(QWidget* pParent, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, pParent);
    box.setObjectName(QStringLiteral("transferSuccessBox"));
    box.exec();
}

} // namespace

QByteArray CTransferCommands::RemoteFolder(const QByteArray& strRemoteDir)
{
    QByteArray folder = strRemoteDir;
    while (folder.endsWith('/'))
        folder.chop(1);
    return folder + '/';
}

QString CTransferCommands::SafeFileName(const QString& strName)
{
    if (strName.isEmpty() || strName == QLatin1String(".") || strName == QLatin1String(".."))
        return {};
    QString name = strName;
    for (QChar& ch : name) {
        if (ch == u'/' || ch == u'\\' || ch.unicode() < 0x20 || ch.unicode() == 0x7F)
            ch = u'_';
    }
    return name;
}

int CTransferCommands::RunTransfer(QWidget* pParent, const TransferLogin& login, bool bDownload,
                                   const QByteArray& strRemotePath, const QString& strRemoteDisplay,
                                   const QString& strLocalPath)
{
    CFTPTransferDlg dlg(pParent);
    dlg.m_bDownload = bDownload;
    dlg.m_strHost = login.strHost;
    dlg.m_nPort = login.nPort;
    dlg.m_strUserName = login.strUserName;
    dlg.m_strPassword = login.strPassword;
    dlg.m_bPassive = login.bPassive;
    dlg.m_strRemotePath = strRemotePath;
    dlg.m_strRemoteDisplay = strRemoteDisplay;
    dlg.m_strLocalPath = strLocalPath;
    dlg.m_bBinary = true;
    dlg.m_bPromptReplace = true;
    return dlg.exec();
}

CTransferCommands::Result CTransferCommands::Upload(QWidget* pParent, const TransferLogin& login,
                                                    const QByteArray& strRemoteDir,
                                                    const NameEncoder& fnEncodeName)
{
    QFileDialog dialog(pParent, Tr(QT_TRANSLATE_NOOP("CTransferCommands", "上傳")), QString(),
                       AllFilesFilter());
    dialog.setObjectName(QStringLiteral("uploadFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return Result::NoTransfer;
    const QString localPath = dialog.selectedFiles().first();
    const QString fileName = QFileInfo(localPath).fileName();
    const QByteArray folder = RemoteFolder(strRemoteDir);
    const std::optional<QByteArray> name =
        fnEncodeName ? fnEncodeName(fileName) : std::optional(fileName.toUtf8());
    if (!name)
        return Result::NoTransfer;
    const QString display = ServerText::Decode(folder) + fileName;
    if (RunTransfer(pParent, login, false, folder + *name, display, localPath) != QDialog::Accepted)
        return Result::NotCompleted;
    ShowSuccess(pParent, Tr(QT_TRANSLATE_NOOP("CTransferCommands", "檔案上傳完成！")));
    return Result::Completed;
}

CTransferCommands::Result
CTransferCommands::Download(QWidget* pParent, const std::function<TransferLogin()>& fnReadLogin,
                            const QByteArray& strRemoteDir, const QByteArray& strName,
                            const QString& strDisplayName)
{
    QFileDialog dialog(pParent, Tr(QT_TRANSLATE_NOOP("CTransferCommands", "選擇檔案儲存位置")),
                       QString(), AllFilesFilter());
    dialog.setObjectName(QStringLiteral("downloadFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The transfer dialog asks about an existing file itself.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.selectFile(SafeFileName(strDisplayName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return Result::NoTransfer;
    const QString localPath = dialog.selectedFiles().first();
    const TransferLogin login = fnReadLogin ? fnReadLogin() : TransferLogin();
    const QByteArray folder = RemoteFolder(strRemoteDir);
    const QString display = ServerText::Decode(folder) + strDisplayName;
    if (RunTransfer(pParent, login, true, folder + strName, display, localPath) !=
        QDialog::Accepted)
        return Result::NotCompleted;
    ShowSuccess(pParent, Tr(QT_TRANSLATE_NOOP("CTransferCommands", "檔案下載完成")));
    return Result::Completed;
}
