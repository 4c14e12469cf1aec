/*
 * Records a batch's display calls under one mutex and lets the test thread read copies of them.
 * Each call goes through Called, which counts it as late once BatchDone has come. BatchDone wakes
 * WaitDone through the condition variable.
 */
#include "RecordingBatchDisplay.h"

#include <chrono>

void RecordingBatchDisplay::Called()
{
    // A call after the first BatchDone, including a second BatchDone, adds one late call.
    if (m_nDone > 0)
        ++m_nLate;
}

void RecordingBatchDisplay::SetStatus(TransferStatus, const QString&)
{
    std::lock_guard lock(m_mutex);
    Called();
}

void RecordingBatchDisplay::ShowListing(int, int, const QString&)
{
    std::lock_guard lock(m_mutex);
    Called();
    ++m_nListings;
}

void RecordingBatchDisplay::ShowProgress(const BatchProgress& progress)
{
    {
        std::lock_guard lock(m_mutex);
        Called();
        m_listProgress.append(progress);
    }
    // Run outside the lock so the hook may call Progress and the other readers; std::mutex is not
    // recursive.
    if (m_fnOnProgress)
        m_fnOnProgress(progress);
}

CBatchDisplay::Answer RecordingBatchDisplay::AskReplace(const QString& strName, bool bLocal)
{
    // Called before the lock is taken, for the same reason.
    if (m_fnOnAsk)
        m_fnOnAsk(strName);
    std::lock_guard lock(m_mutex);
    Called();
    m_listQuestions.append({strName, bLocal});
    // Answers are used front first; once empty, every question gets Yes.
    return m_answers.isEmpty() ? Answer::Yes : m_answers.takeFirst();
}

void RecordingBatchDisplay::BatchDone(const BatchSummary& summary)
{
    std::lock_guard lock(m_mutex);
    Called();
    ++m_nDone;
    m_summary = summary;
    m_cv.notify_all();
}

bool RecordingBatchDisplay::WaitDone(int ms)
{
    std::unique_lock lock(m_mutex);
    // The predicate also covers a BatchDone that came before the wait began.
    return m_cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_nDone > 0; });
}

QList<BatchProgress> RecordingBatchDisplay::Progress() const
{
    std::lock_guard lock(m_mutex);
    return m_listProgress;
}

QList<QPair<QString, bool>> RecordingBatchDisplay::Questions() const
{
    std::lock_guard lock(m_mutex);
    return m_listQuestions;
}

int RecordingBatchDisplay::ListingCount() const
{
    std::lock_guard lock(m_mutex);
    return m_nListings;
}

int RecordingBatchDisplay::DoneCount() const
{
    std::lock_guard lock(m_mutex);
    return m_nDone;
}

int RecordingBatchDisplay::LateCalls() const
{
    std::lock_guard lock(m_mutex);
    return m_nLate;
}

BatchSummary RecordingBatchDisplay::Summary() const
{
    std::lock_guard lock(m_mutex);
    return m_summary;
}
