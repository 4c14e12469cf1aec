#pragma once

#include "engine/TransferDisplay.h"
#include "engine/TransferFailure.h"

#include <QString>

#include <vector>

// Where a batch stands, for its progress dialog.
struct BatchProgress
{
    int nFile = 0;         // the file being moved, from 1; 0 before the first
    int nFiles = 0;        // files in the batch, once its folders are listed
    QString strCurrent;    // the file being moved, as shown: remote path (download), local (upload)
    qint64 nBytesDone = 0; // of the whole batch; files passed over count as done
    qint64 nBytesTotal = -1;  // -1: not known (a listing without sizes)
    double dBytesPerMs = 0.0; // the batch's average since its data started
    qint64 nSecondsLeft = -1; // -1: not known yet
};

// A file or folder of the batch that was not moved, and why.
struct BatchNote
{
    bool bSkipped =
        false;       // passed over (by the user, a declined replace, an unsafe name); else failed
    QString strName; // as shown: remote path (download), local path (upload)
    TransferFailure failure;
};

// How a batch ended.
struct BatchSummary
{
    int nDone = 0;
    int nSkipped = 0;
    int nFailed = 0;
    qint64 nBytes = 0; // moved
    bool bCancelled = false;
    // Why the batch as a whole could not go on (no connection, no login); None when it ran to
    // its end or was cancelled.
    TransferFailure failure;
    // The skipped and failed entries in order, the first kMaxNotes of them; the counts above
    // are exact.
    static constexpr int kMaxNotes = 1000;
    std::vector<BatchNote> notes;
};

// What a running batch shows and asks. The engine calls these on its worker thread; each call
// must have taken effect when it returns. BatchDone is the worker's last call, made once.
class CBatchDisplay
{
public:
    enum class Answer
    {
        Yes,
        No,
        YesToAll,
        NoToAll
    };

    virtual ~CBatchDisplay() = default;

    // Connection steps, as for a single transfer.
    virtual void SetStatus(TransferStatus eStatus, const QString& strText) = 0;
    // Listing the folders before the data moves: so many folders listed and files found.
    virtual void ShowListing(int nFolders, int nFiles, const QString& strFolder) = 0;
    // At each new file, and at most every 100 ms while the data moves.
    virtual void ShowProgress(const BatchProgress& progress) = 0;
    // The target exists: strName is the local path (bLocal, a download) or the remote path.
    // The engine keeps the "to all" answers itself and does not ask again.
    virtual Answer AskReplace(const QString& strName, bool bLocal) = 0;
    virtual void BatchDone(const BatchSummary& summary) = 0;
};
