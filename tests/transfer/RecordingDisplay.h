#pragma once

#include "engine/TransferDisplay.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>

// Records what a transfer shows, from the worker thread, for the test thread to check. Hooks
// run on the worker thread, inside the call, like a window's blocking update does. Statuses
// and failures are recorded as the progress dialog words them: string-table ids and texts.
class RecordingDisplay : public CTransferDisplay
{
public:
    void SetStatus(TransferStatus eStatus, const QString& strText) override;
    void StartAnimation() override;
    void ShowPercent(int nPercent) override;
    void ShowSpeed(double dBytesPerMs) override;
    void ShowTimeLeft(qint64 nSeconds, qint64 nBytesDone, qint64 nTotalSize) override;
    bool AskReplace(Replace eWhich) override;
    bool AskUploadDirectly(const QByteArray& baTempPath, const QString& strServerReply) override;
    void TransferDone(const TransferFailure& failure) override;

    // Waits for TransferDone; false after ms without it.
    bool WaitDone(int ms);

    QList<int> StatusIds() const;
    QList<QPair<int, QString>> Statuses() const;
    QList<int> Percents() const;
    QList<Replace> Questions() const;
    // Each AskUploadDirectly: the temporary path and the server's reply.
    QList<QPair<QByteArray, QString>> DirectQuestions() const;
    QList<qint64> TimeLeftDone() const;
    int DoneCount() const;
    bool Failed() const;
    QString Error() const;
    bool Animated() const;

    bool m_bAnswerLocal = true;
    bool m_bAnswerRemote = true;
    bool m_bAnswerDirect = false;
    std::function<void(int)> m_fnOnStatus;
    std::function<void(int)> m_fnOnPercent;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    QList<QPair<int, QString>> m_listStatus;
    QList<int> m_listPercent;
    QList<Replace> m_listQuestions;
    QList<QPair<QByteArray, QString>> m_listDirect;
    QList<qint64> m_listTimeLeftDone;
    bool m_bAnimated = false;
    int m_nDone = 0;
    bool m_bFailed = false;
    QString m_strError;
};
