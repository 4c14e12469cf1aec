/*
 * Entry points that ask the user for local files or a folder with a QFileDialog, build a
 * TransferRequest or a TransferBatch, and run it in CFTPTransferDlg or CBatchTransferDlg. Every
 * file dialog starts in the folder kept in QSettings under one key, and each stores a new folder
 * once the user has chosen. NoTransfer means nothing was run, because the user backed out, nothing
 * was left to move or the name could not be encoded. NotCompleted means a dialog ran without full
 * success, and Completed follows a success message. UploadFiles and UploadFolder go through
 * UploadBatch; Upload and Download run a single transfer.
 */
#include "transfer/TransferCommands.h"

#include "engine/ServerText.h"
#include "ftp/RemotePath.h"
#include "res/StringTable.h"
#include "transfer/BatchSummaryDlg.h"
#include "transfer/BatchTransferDlg.h"
#include "transfer/FTPTransferDlg.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSettings>

namespace {

const char* const kContext = "CTransferCommands";

// Translates at run time in kContext, the context that the QT_TRANSLATE_NOOP marks in this file
// use.
QString Tr(const char* text)
{
    return QCoreApplication::translate(kContext, text);
}

const QString kLastFolderKey = QStringLiteral("Transfers/LastFolder");

// The local folder the last file dialog was left in, while it still exists.
QString LastFolder()
{
    const QString folder = QSettings().value(kLastFolderKey).toString();
    // A stored folder that no longer exists gives an empty string, so the file dialog is given no
    // starting folder.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void RememberFolder(const QString& filePath)
{
    // Keeps the folder that holds the chosen path, not the path itself.
    QSettings().setValue(kLastFolderKey, QFileInfo(filePath).absolutePath());
}

void RememberFolderItself(const QString& folderPath)
{
    // Keeps the chosen folder itself.
    QSettings().setValue(kLastFolderKey, QFileInfo(folderPath).absoluteFilePath());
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
    // success is an untranslated text marked by the caller and translated here.
    ShowSuccess(pParent, Tr(success));
    return CTransferCommands::Result::Completed;
}

// Runs the batch dialog, then says how it went: a count when every file came across, else the
// summary (the dialog itself has shown a failure that stopped the batch before anything).
CTransferCommands::Result RunBatch(QWidget* pParent, const TransferBatch& batch)
{
    CBatchTransferDlg dlg(batch, pParent);
    // Accepted means every file was moved; the box counts them from Summary().nDone.
    if (dlg.exec() == QDialog::Accepted) {
        ShowSuccess(pParent,
                    StringTable::Text(batch.bDownload ? IDS_BATCH_DOWNLOADED : IDS_BATCH_UPLOADED)
                        .arg(dlg.Summary().nDone));
        return CTransferCommands::Result::Completed;
    }
    if (dlg.WantsSummary()) {
        CBatchSummaryDlg summary(dlg.Summary(), batch.bDownload, pParent);
        summary.exec();
    }
    return CTransferCommands::Result::NotCompleted;
}

} // namespace

CTransferCommands::Result CTransferCommands::DownloadBatch(
    QWidget* pParent, const std::function<TransferLogin()>& fnReadLogin,
    const QByteArray& baRemoteDir, const QList<BatchEntry>& entries, bool bLegacyNames)
{
    TransferBatch batch;
    // The view's way up is no entry to fetch.
    for (const BatchEntry& entry : entries) {
        // Empty names are dropped as well as "." and ".."; if nothing is left, no folder is asked
        // for.
        if (entry.baName != "." && entry.baName != ".." && !entry.baName.isEmpty())
            batch.remoteEntries.append(entry);
    }
    if (batch.remoteEntries.isEmpty())
        return Result::NoTransfer;
    QFileDialog dialog(pParent, Tr(QT_TRANSLATE_NOOP("CTransferCommands", "選擇下載資料夾")),
                       LastFolder());
    dialog.setObjectName(QStringLiteral("downloadFolderDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // A cancelled dialog or an empty choice ends here with nothing run.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return Result::NoTransfer;
    batch.strLocalDir = dialog.selectedFiles().first();
    // The chosen folder is the download target, so it is remembered itself rather than its parent.
    RememberFolderItself(batch.strLocalDir);
    // The login is read only once a folder is chosen; without fnReadLogin the batch keeps its
    // default login.
    if (fnReadLogin)
        batch.login = fnReadLogin();
    batch.bDownload = true;
    batch.bLegacyNames = bLegacyNames;
    batch.baRemoteDir = baRemoteDir;
    return RunBatch(pParent, batch);
}

CTransferCommands::Result CTransferCommands::UploadBatch(QWidget* pParent,
                                                         const TransferLogin& login,
                                                         const QByteArray& baRemoteDir,
                                                         const QStringList& localPaths,
                                                         bool bLegacyNames)
{
    TransferBatch batch;
    for (const QString& path : localPaths) {
        // Empty paths are dropped and the rest made absolute before duplicates are removed, so
        // duplicates are compared as absolute paths.
        if (!path.isEmpty())
            batch.localPaths.append(QFileInfo(path).absoluteFilePath());
    }
    batch.localPaths.removeDuplicates();
    // With nothing left to upload, no dialog is shown.
    if (batch.localPaths.isEmpty())
        return Result::NoTransfer;
    batch.login = login;
    batch.bDownload = false;
    batch.bLegacyNames = bLegacyNames;
    batch.baRemoteDir = baRemoteDir;
    return RunBatch(pParent, batch);
}

CTransferCommands::Result CTransferCommands::UploadFiles(QWidget* pParent,
                                                         const TransferLogin& login,
                                                         const QByteArray& baRemoteDir,
                                                         bool bLegacyNames)
{
    QFileDialog dialog(pParent, Tr(QT_TRANSLATE_NOOP("CTransferCommands", "上傳")), LastFolder(),
                       AllFilesFilter());
    dialog.setObjectName(QStringLiteral("uploadFilesDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Several existing files can be chosen, and all of them go into one batch; the first one's
    // folder is remembered.
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return Result::NoTransfer;
    const QStringList files = dialog.selectedFiles();
    RememberFolder(files.first());
    return UploadBatch(pParent, login, baRemoteDir, files, bLegacyNames);
}

CTransferCommands::Result CTransferCommands::UploadFolder(QWidget* pParent,
                                                          const TransferLogin& login,
                                                          const QByteArray& baRemoteDir,
                                                          bool bLegacyNames)
{
    QFileDialog dialog(pParent, Tr(QT_TRANSLATE_NOOP("CTransferCommands", "選擇上傳資料夾")),
                       LastFolder());
    dialog.setObjectName(QStringLiteral("uploadFolderDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return Result::NoTransfer;
    const QString folder = dialog.selectedFiles().first();
    RememberFolder(folder); // its parent: the next folder is likely beside it
    // The chosen folder goes to the batch as its one local path.
    return UploadBatch(pParent, login, baRemoteDir, {folder}, bLegacyNames);
}

QString CTransferCommands::SafeFileName(const QString& strName)
{
    // Empty, "." and ".." give an empty name, so the save dialog proposes none.
    if (strName.isEmpty() || strName == QLatin1String(".") || strName == QLatin1String(".."))
        return {};
    QString name = strName;
    for (QChar& ch : name) {
        // Slashes, backslashes and control characters below 0x20 or equal to 0x7F each become '_',
        // so "a/b\tc" gives "a_b_c".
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
    // Only one existing file can be chosen; the remote name is made from its file name.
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
    // The remote path uses the encoded bytes, but the displayed name is the local file name after
    // the decoded folder, so what the user sees does not depend on the encoding.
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
    // A save dialog, so a file that does not exist yet may be named.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The transfer dialog asks about an existing file itself.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // The proposed name is the sanitised display name, so a name with a slash in it cannot point
    // into another folder.
    dialog.selectFile(SafeFileName(strDisplayName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return Result::NoTransfer;
    TransferRequest request;
    request.strLocalPath = dialog.selectedFiles().first();
    RememberFolder(request.strLocalPath);
    // As in DownloadBatch, the login is read only after the file is chosen.
    if (fnReadLogin)
        request.login = fnReadLogin();
    request.bDownload = true;
    request.baRemotePath = RemotePath::Join(baRemoteDir, baName);
    // The display joins the decoded folder and strDisplayName, while the transfer itself uses the
    // bytes of baName.
    request.strRemoteDisplay = ServerText::Decode(RemotePath::Folder(baRemoteDir)) + strDisplayName;
    return RunTransfer(pParent, request, QT_TRANSLATE_NOOP("CTransferCommands", "檔案下載完成"));
}
