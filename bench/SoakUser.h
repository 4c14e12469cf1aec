#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class CFTPTransferDlg;

// Plays the user at whatever modal window the console opens during a soak round: it picks the
// files, names the folder, types the address, says yes to questions and reads every message
// box away. A transfer's progress window is left to end by itself, unless the next upload is
// to be cancelled.
class SoakUser : public QObject
{
    Q_OBJECT

public:
    explicit SoakUser(QObject* parent = nullptr);

    // Answers for the next dialogs.
    QString m_strUploadPath;
    QString m_strDownloadPath;
    QString m_strFolderName;
    QString m_strAddress = QStringLiteral("10.9.8.7");

    // Message boxes read since the last call.
    QStringList TakeMessages();
    // Presses Cancel on the next upload's progress window ms after it shows; -1: lets it end.
    void CancelNextUpload(int ms);
    // Presses Cancel on the next upload's progress window once its bar reaches nPercent.
    void CancelNextUploadAtPercent(int nPercent);
    // Whether Cancel was pressed since the last plan, and whether the data was moving then.
    bool Cancelled() const { return m_bCancelled; }
    bool CancelledInData() const { return m_bCancelledInData; }

private:
    void Look();
    void Cancel(CFTPTransferDlg* pTransfer);

    QTimer m_timer;
    QStringList m_messages;
    int m_nCancelAfterMs = -1;
    int m_nCancelAtPercent = -1;
    bool m_bCancelled = false;
    bool m_bCancelledInData = false;
    QPointer<CFTPTransferDlg> m_pUpload; // the upload window being timed
    QElapsedTimer m_uploadShown;
};
