/*
 * Records a single transfer's display calls under one mutex for the test thread to read as copies.
 * Statuses are kept as string-table ids with their texts, and failures as error texts, both worded
 * through TransferText. The replace and upload-directly questions are answered from the public
 * flags. TransferDone wakes WaitDone through the condition variable. The status and percent hooks
 * run after the lock is released, so they may call the readers.
 */
#include "RecordingDisplay.h"

#include "transfer/TransferText.h"

#include <chrono>

void RecordingDisplay::SetStatus(TransferStatus eStatus, const QString& strText)
{
    // Mapped before the lock is taken, so the mutex covers only the list.
    const int nStringId = TransferText::StatusStringId(eStatus);
    {
        std::lock_guard lock(m_mutex);
        m_listStatus.append({nStringId, strText});
    }
    // The hook gets the id, not the status, to match what StatusIds returns.
    if (m_fnOnStatus)
        m_fnOnStatus(nStringId);
}

void RecordingDisplay::StartAnimation()
{
    std::lock_guard lock(m_mutex);
    m_bAnimated = true;
}

void RecordingDisplay::ShowPercent(int nPercent)
{
    {
        std::lock_guard lock(m_mutex);
        m_listPercent.append(nPercent);
    }
    if (m_fnOnPercent)
        m_fnOnPercent(nPercent);
}

// Speed is not recorded.
void RecordingDisplay::ShowSpeed(double) {}

void RecordingDisplay::ShowTimeLeft(qint64, qint64 nBytesDone, qint64)
{
    std::lock_guard lock(m_mutex);
    // Only the bytes done are kept from each time-left update.
    m_listTimeLeftDone.append(nBytesDone);
}

bool RecordingDisplay::AskReplace(Replace eWhich)
{
    std::lock_guard lock(m_mutex);
    m_listQuestions.append(eWhich);
    // A local-file question gets m_bAnswerLocal and every other kind gets m_bAnswerRemote; both
    // start true.
    return eWhich == Replace::LocalFile ? m_bAnswerLocal : m_bAnswerRemote;
}

bool RecordingDisplay::AskUploadDirectly(const QByteArray& baTempPath,
                                         const QString& strServerReply)
{
    std::lock_guard lock(m_mutex);
    m_listDirect.append({baTempPath, strServerReply});
    // False unless the test sets m_bAnswerDirect.
    return m_bAnswerDirect;
}

void RecordingDisplay::TransferDone(const TransferFailure& failure)
{
    std::lock_guard lock(m_mutex);
    ++m_nDone;
    // Each TransferDone overwrites the result, so the last one wins while m_nDone counts them all.
    m_bFailed = failure.Failed();
    m_strError = TransferText::ErrorText(failure);
    m_cv.notify_all();
}

bool RecordingDisplay::WaitDone(int ms)
{
    std::unique_lock lock(m_mutex);
    // The predicate also covers a TransferDone that came before the wait began.
    return m_cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_nDone > 0; });
}

QList<int> RecordingDisplay::StatusIds() const
{
    std::lock_guard lock(m_mutex);
    // Keeps only the ids, in call order, and drops the texts.
    QList<int> ids;
    for (const auto& status : m_listStatus)
        ids.append(status.first);
    return ids;
}

QList<QPair<int, QString>> RecordingDisplay::Statuses() const
{
    std::lock_guard lock(m_mutex);
    return m_listStatus;
}

QList<int> RecordingDisplay::Percents() const
{
    std::lock_guard lock(m_mutex);
    return m_listPercent;
}

QList<CTransferDisplay::Replace> RecordingDisplay::Questions() const
{
    std::lock_guard lock(m_mutex);
    return m_listQuestions;
}

QList<QPair<QByteArray, QString>> RecordingDisplay::DirectQuestions() const
{
    std::lock_guard lock(m_mutex);
    return m_listDirect;
}

QList<qint64> RecordingDisplay::TimeLeftDone() const
{
    std::lock_guard lock(m_mutex);
    return m_listTimeLeftDone;
}

int RecordingDisplay::DoneCount() const
{
    std::lock_guard lock(m_mutex);
    return m_nDone;
}

bool RecordingDisplay::Failed() const
{
    std::lock_guard lock(m_mutex);
    return m_bFailed;
}

QString RecordingDisplay::Error() const
{
    std::lock_guard lock(m_mutex);
    return m_strError;
}

bool RecordingDisplay::Animated() const
{
    std::lock_guard lock(m_mutex);
    return m_bAnimated;
}
