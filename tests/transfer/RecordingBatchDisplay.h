#pragma once

#include "engine/BatchDisplay.h"

#include <QList>
#include <QPair>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>

// Records what a batch shows and asks, from the worker thread, for the test thread to check.
// Hooks run on the worker thread inside the call, as a window's blocking update does.
class RecordingBatchDisplay : public CBatchDisplay
{
public:
    void SetStatus(TransferStatus eStatus, const QString& strText) override;
    void ShowListing(int nFolders, int nFiles, const QString& strFolder) override;
    void ShowProgress(const BatchProgress& progress) override;
    Answer AskReplace(const QString& strName, bool bLocal) override;
    void BatchDone(const BatchSummary& summary) override;

    // Waits for BatchDone; false after ms without it.
    bool WaitDone(int ms);

    QList<BatchProgress> Progress() const;
    // Each replace question: the name asked about and whether it is a local file.
    QList<QPair<QString, bool>> Questions() const;
    int ListingCount() const;
    int DoneCount() const;
    // Calls that came after BatchDone, which must be the last.
    int LateCalls() const;
    BatchSummary Summary() const;

    // The answers to the replace questions, in order; Yes once they run out.
    QList<Answer> m_answers;
    std::function<void(const BatchProgress&)> m_fnOnProgress;
    std::function<void(const QString&)> m_fnOnAsk;

private:
    void Called();

    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    QList<BatchProgress> m_listProgress;
    QList<QPair<QString, bool>> m_listQuestions;
    int m_nListings = 0;
    int m_nDone = 0;
    int m_nLate = 0;
    BatchSummary m_summary;
};
