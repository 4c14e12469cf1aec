#include "transfer/TransferCommands.h"

#include "engine/ServerText.h"
#include "ftp/RemotePath.h"
#include "transfer/FTPTransferDlg.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSettings>

namespace {

const char* const kContext = "CTransferCommands";

QString Tr(const char* text)
{
    return QCoreApplication::translate(kContext, text);
}

const QString kLastFolderKey = QStringLiteral("Transfers/LastFolder");

// The local folder the last file dialog was left in, while it still exists.
QString LastFolder()
{
    const QString folder = QSettings().value(kLastFolderKey).toString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void RememberFolder(const QString& filePath)
{
    QSettings().setValue(kLastFolderKey, QFileInfo(filePath).absolutePath());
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
    // Wide enough that the window manager shows the title whole, not "…".
    box.setStyleSheet(QStringLiteral("QLabel#qt_msgbox_label { min-width: 14em; }"));
    box.exec();
}

// Runs the transfer dialog and, when the file is across, says so.
CTransferCommands::Result RunTransfer(QWidget* pParent, const TransferRequest& request,
                                      const char* success)
{
    CFTPTransferDlg dlg(request, pParent);
    if (dlg.exec() != QDialog::Accepted)
        return CTransferCommands::Result::NotCompleted;
    ShowSuccess(pParent, Tr(success));
    return CTransferCommands::Result::Completed;
}

} // namespace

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

CTransferCommands::Result CTransferCommands::Upload(QWidget* pParent, const TransferLogin& login,
                                                    const QByteArray& baRemoteDir,
                                                    const NameEncoder& fnEncodeName)
{
    QFileDialog dialog(pParent, Tr(QT_TRANSLATE_NOOP("CTransferCommands", "上傳")), LastFolder(),
                       AllFilesFilter());
    dialog.setObjectName(QStringLiteral("uploadFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return Result::NoTransfer;
    TransferRequest request;
    request.login = login;
    request.bDownload = false;
    request.strLocalPath = dialog.selectedFiles().first();
    RememberFolder(request.strLocalPath);
    const QString fileName = QFileInfo(request.strLocalPath).fileName();
    const std::optional<QByteArray> name =
        fnEncodeName ? fnEncodeName(fileName) : std::optional(fileName.toUtf8());
    if (!name)
        return Result::NoTransfer;
    request.baRemotePath = RemotePath::Join(baRemoteDir, *name);
    request.strRemoteDisplay = ServerText::Decode(RemotePath::Folder(baRemoteDir)) + fileName;
    return RunTransfer(pParent, request, QT_TRANSLATE_NOOP("CTransferCommands", "檔案上傳完成！"));
}

CTransferCommands::Result
CTransferCommands::Download(QWidget* pParent, const std::function<TransferLogin()>& fnReadLogin,
                            const QByteArray& baRemoteDir, const QByteArray& baName,
                            const QString& strDisplayName)
{
    QFileDialog dialog(pParent, Tr(QT_TRANSLATE_NOOP("CTransferCommands", "選擇檔案儲存位置")),
                       LastFolder(), AllFilesFilter());
    dialog.setObjectName(QStringLiteral("downloadFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The transfer dialog asks about an existing file itself.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.selectFile(SafeFileName(strDisplayName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return Result::NoTransfer;
    TransferRequest request;
    request.strLocalPath = dialog.selectedFiles().first();
    RememberFolder(request.strLocalPath);
    if (fnReadLogin)
        request.login = fnReadLogin();
    request.bDownload = true;
    request.baRemotePath = RemotePath::Join(baRemoteDir, baName);
    request.strRemoteDisplay = ServerText::Decode(RemotePath::Folder(baRemoteDir)) + strDisplayName;
    return RunTransfer(pParent, request, QT_TRANSLATE_NOOP("CTransferCommands", "檔案下載完成"));
}
