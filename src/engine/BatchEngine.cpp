/*
 * Moves many files and folders by FTP, down or up, on one worker thread over one CTransferEngine
 * session. Run opens the session, then lists the remote folders or walks the local ones into a
 * flat list of items, each folder's item ahead of what it holds, and then moves the items in
 * order, reporting to a CBatchDisplay. Private holds the worker's state and is also each file's
 * CTransferDisplay, turning its byte counts into batch progress. Cancel and SkipCurrent run on
 * other threads and reach the worker through m_bCancel and the fields guarded by m_mutex.
 */
#include "engine/BatchEngine.h"

#include "engine/EntryName.h"
#include "engine/ServerText.h"
#include "engine/TransferEngine.h"
#include "ftp/RemotePath.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// Deeper trees than this are not followed: a server can list a folder inside itself for ever.
constexpr int kMaxDepth = 64;
// Entries a batch queues at most, as the folder view's listing bound.
constexpr qsizetype kMaxItems = 4'000'000;
// Listing and progress reports share one throttle: at most one per 100 ms unless forced.
constexpr qint64 kShowEveryMs = 100;

} // namespace

// The worker's state for one run: the folders, the queue, the counts and the display.
struct CBatchEngine::Private : public CTransferDisplay
{
    struct Folder
    {
        QByteArray baRemote;
        QString strLocal;
        // Index into folders; -1 only for folder 0, which has no item, so MakeFolder always finds
        // a real parent.
        int nParent = -1;
        // Set when the folder could not be listed or made, or its parent failed; files in it are
        // then noted as failed with no transfer.
        bool bFailed = false;
        bool bExists = false;      // upload: the remote folder is there (made or found)
        bool bListed = false;      // upload: existing holds its names
        QSet<QByteArray> existing; // upload: names in the remote folder
    };
    struct Item
    {
        int nFolder = 0;      // the folder it is in; for a folder item, the folder itself
        bool bFolder = false; // make the folder, before anything inside it
        QByteArray baName;    // the server's bytes
        QString strLocalName;
        qint64 nSize = -1;
    };

    Private(CBatchEngine& owner, CTransferEngine& files) : owner(owner), files(files) {}

    CBatchEngine& owner;
    CTransferEngine& files;
    const TransferBatch& batch() const { return owner.m_batch; }
    CBatchDisplay& display() const { return *owner.m_pDisplay; }

    std::vector<Folder> folders;
    std::vector<Item> items;
    BatchSummary summary;
    BatchProgress progress;
    // Read only once bAskEachTime is false, and then holds YesToAll or NoToAll.
    CBatchDisplay::Answer replaceAll = CBatchDisplay::Answer::Yes; // Yes: ask each time
    bool bAskEachTime = true;
    QElapsedTimer clock;
    // Starting at -100 lets the first report through at once: 0 - (-100) already equals the
    // interval.
    qint64 nLastShownMs = -kShowEveryMs;
    // Set by the first byte count, so the average speed leaves out connecting and listing.
    qint64 nDataStartMs = -1;
    qint64 nMovedBefore = 0; // bytes moved by the files done
    qint64 nPassedBytes = 0; // bytes of files done or passed over
    qint64 nCurrentBytes = 0;
    int nListedFolders = 0;
    int nFoundFiles = 0;
    QString strStopDetail;

    // CTransferDisplay, for the file being moved.
    void SetStatus(TransferStatus eStatus, const QString& strText) override
    {
        // FileInfo statuses of the single files are dropped; every other status goes on to the
        // batch display.
        if (eStatus != TransferStatus::FileInfo)
            display().SetStatus(eStatus, strText);
    }
    void StartAnimation() override {}
    void ShowPercent(int) override {}
    void ShowSpeed(double) override {}
    void ShowTimeLeft(qint64, qint64, qint64) override {}
    void ShowBytes(qint64 nBytes) override
    {
        if (nDataStartMs < 0)
            nDataStartMs = clock.elapsed();
        nCurrentBytes = nBytes;
        ShowProgress(false);
    }
    // MoveFile has already asked through the batch's AskReplace, and each request goes out with
    // bPromptReplace off.
    bool AskReplace(Replace) override { return false; } // asked before the file starts
    void TransferDone(const TransferFailure&) override {}

    void Note(bool bSkipped, const QString& strName, const TransferFailure& failure)
    {
        (bSkipped ? summary.nSkipped : summary.nFailed)++;
        if (summary.notes.size() < size_t(BatchSummary::kMaxNotes))
            summary.notes.push_back({bSkipped, strName, failure});
    }
    void Note(bool bSkipped, const QString& strName, TransferError eError,
              const QString& strDetail = {})
    {
        TransferFailure failure;
        failure.eError = eError;
        failure.strDetail = strDetail;
        Note(bSkipped, strName, failure);
    }

    QString RemoteShown(const QByteArray& baPath) const { return ServerText::Decode(baPath); }
    QString LocalShown(const QString& strPath) const { return QDir::toNativeSeparators(strPath); }
    QString ItemShown(const Item& item) const
    {
        const Folder& folder = folders[size_t(item.nFolder)];
        if (batch().bDownload)
            return RemoteShown(item.bFolder ? folder.baRemote
                                            : RemotePath::Join(folder.baRemote, item.baName));
        return LocalShown(item.bFolder ? folder.strLocal : LocalPath(item));
    }
    // An upload's first level holds whole paths: they may come from many folders.
    QString LocalPath(const Item& item) const
    {
        const Folder& folder = folders[size_t(item.nFolder)];
        // Folder 0 of an upload has an empty strLocal, and its file items hold whole paths,
        // returned as they are.
        return folder.strLocal.isEmpty() ? item.strLocalName
                                         : folder.strLocal + u'/' + item.strLocalName;
    }

    void ShowListing(const QString& strFolder, bool bNow)
    {
        const qint64 now = clock.elapsed();
        if (!bNow && now - nLastShownMs < kShowEveryMs)
            return;
        nLastShownMs = now;
        display().ShowListing(nListedFolders, nFoundFiles, strFolder);
    }

    void ShowProgress(bool bNow)
    {
        const qint64 now = clock.elapsed();
        if (!bNow && now - nLastShownMs < kShowEveryMs)
            return;
        nLastShownMs = now;
        // Passed-over bytes count as done but not as moved, so the speed covers real transfer
        // only. Example: 8,000,000 bytes left at 1000 bytes per ms is 8000 ms, 8 seconds after the
        // +0.5 rounding; there is no estimate before a second of data or without a known total.
        progress.nBytesDone = nPassedBytes + nCurrentBytes;
        const qint64 nMoved = nMovedBefore + nCurrentBytes;
        const qint64 nElapsed = nDataStartMs < 0 ? 0 : now - nDataStartMs;
        progress.dBytesPerMs = nElapsed > 0 ? double(nMoved) / double(nElapsed) : 0.0;
        progress.nSecondsLeft = -1;
        if (progress.nBytesTotal >= 0 && progress.dBytesPerMs > 0.0 && nElapsed >= 1000) {
            const qint64 nLeft = std::max<qint64>(0, progress.nBytesTotal - progress.nBytesDone);
            progress.nSecondsLeft = qint64(double(nLeft) / progress.dBytesPerMs / 1000.0 + 0.5);
        }
        display().ShowProgress(progress);
    }

    int AddFolder(int nParent, const QByteArray& baRemote, const QString& strLocal)
    {
        Folder folder;
        folder.nParent = nParent;
        folder.baRemote = baRemote;
        folder.strLocal = strLocal;
        folders.push_back(std::move(folder));
        return int(folders.size()) - 1;
    }

    bool Full()
    {
        if (qsizetype(items.size()) < kMaxItems)
            return false;
        // A non-empty strStopDetail is how ListLocal learns that the limit stopped the walk.
        strStopDetail = QStringLiteral("> %1").arg(kMaxItems);
        return true;
    }

    bool ListRemote();
    bool ListLocal();
    void ListLocalFolder(int nFolder, const QString& strPath, int nDepth);
    void AddLocalEntry(int nFolder, const QFileInfo& info, int nDepth);
    void MoveAll();
    void MakeFolder(const Item& item);
    void MoveFile(const Item& item);
    bool AskReplace(const QString& strName, bool bLocal);
    bool Stopped() const { return owner.m_bCancel.load(); }
};

CBatchEngine::CBatchEngine(const TransferBatch& batch) : m_batch(batch) {}

CBatchEngine::~CBatchEngine()
{
    // Cancel comes before Wait, so a running worker stops its request instead of being waited on
    // through the whole batch.
    Cancel();
    Wait();
}

bool CBatchEngine::Start(CBatchDisplay* pDisplay)
{
    if (m_bStarted || !pDisplay)
        return false;
    // Set before the thread starts, so any later call returns false whether or not this one
    // succeeded.
    m_bStarted = true;
    m_pDisplay = pDisplay;
    try {
        m_worker = std::thread(&CBatchEngine::Run, this);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void CBatchEngine::Cancel()
{
    // The flag is set before the lock is taken; if Run has not made m_pFiles yet, it checks the
    // flag under the same mutex right after making it.
    m_bCancel.store(true);
    std::lock_guard lock(m_mutex);
    if (m_pFiles)
        m_pFiles->Cancel();
}

void CBatchEngine::SkipCurrent()
{
    std::lock_guard lock(m_mutex);
    // A press between two files counts for the one about to start.
    if (m_pFiles && m_bMovingFiles && !m_bCancel.load()) {
        m_bSkip = true;
        if (m_bFileRunning)
            m_pFiles->Cancel();
    }
}

void CBatchEngine::Wait()
{
    // A call on the worker thread itself skips the join, since a thread cannot join itself.
    if (m_worker.joinable() && m_worker.get_id() != std::this_thread::get_id())
        m_worker.join();
}

void CBatchEngine::Run()
{
    TransferRequest base;
    base.login = m_batch.login;
    base.proxy = m_batch.proxy;
    base.bBinary = m_batch.bBinary;
    base.bPromptReplace = false;
    base.nConnectTimeoutMs = m_batch.nConnectTimeoutMs;
    // bTls12Only is set for uploads only, here and in every file request MoveFile builds.
    base.bTls12Only = !m_batch.bDownload;
    {
        std::lock_guard lock(m_mutex);
        m_pFiles = std::make_unique<CTransferEngine>(base);
        if (m_bCancel.load())
            m_pFiles->Cancel();
    }
    Private run(*this, *m_pFiles);
    run.clock.start();
    // Private is the session's display, so connection steps reach the batch display through its
    // SetStatus.
    run.summary.failure = m_pFiles->OpenSession(base, &run);
    if (!run.summary.failure.Failed() && !m_bCancel.load()) {
        const bool bListed = m_batch.bDownload ? run.ListRemote() : run.ListLocal();
        if (bListed && !m_bCancel.load())
            run.MoveAll();
    }
    // Closed on every path: a failed open, a failed listing, a cancel or the end.
    m_pFiles->CloseSession();
    run.summary.bCancelled = m_bCancel.load();
    if (run.summary.bCancelled)
        run.summary.failure = {};
    m_pDisplay->BatchDone(run.summary);
}

// The remote entries and every folder below them, in the order they will move: each folder
// before what it holds.
bool CBatchEngine::Private::ListRemote()
{
    AddFolder(-1, batch().baRemoteDir, batch().strLocalDir);
    // pending is used as a stack: the next folder to list is always at its back.
    std::vector<std::pair<int, int>> pending; // folder, depth
    const auto addEntry = [&](int nParent, const QByteArray& baName, bool bFolder, qint64 nSize,
                              int nDepth) {
        const Folder& parent = folders[size_t(nParent)];
        const std::optional<QString> localName = EntryName::LocalName(baName);
        if (!localName) {
            Note(true, RemoteShown(RemotePath::Join(parent.baRemote, baName)),
                 TransferError::UnsafeName);
            return;
        }
        if (!bFolder) {
            items.push_back({nParent, false, baName, *localName, nSize});
            ++nFoundFiles;
            return;
        }
        const QByteArray baRemote = RemotePath::Join(parent.baRemote, baName);
        // Top-level entries are depth 1, so a folder found at depth 65 is noted as too deep and
        // never listed.
        if (nDepth > kMaxDepth) {
            Note(true, RemoteShown(baRemote), TransferError::TooDeep);
            return;
        }
        const int nFolder = AddFolder(nParent, baRemote, parent.strLocal + u'/' + *localName);
        // The folder's item is queued when it is found, its contents only when it is listed later,
        // so the folder is always made before its files move.
        items.push_back({nFolder, true, baName, *localName, -1});
        pending.emplace_back(nFolder, nDepth);
    };
    for (const BatchEntry& entry : batch().remoteEntries)
        addEntry(0, entry.baName, entry.bFolder, entry.nSize, 1);
    // Listed in reverse of finding, one level at a time, so the first folder comes first.
    std::reverse(pending.begin(), pending.end());
    std::vector<FtpFileInfo> entries;
    while (!pending.empty() && !Stopped()) {
        const auto [nFolder, nDepth] = pending.back();
        pending.pop_back();
        const QByteArray baRemote = folders[size_t(nFolder)].baRemote;
        ShowListing(RemoteShown(baRemote), false);
        TransferFailure failure;
        if (!files.ListFolder(baRemote, entries, failure)) {
            if (!failure.Failed())
                return false; // cancelled
            // A folder that cannot be listed is noted once and marked failed; its own item stays
            // queued.
            folders[size_t(nFolder)].bFailed = true;
            Note(false, RemoteShown(baRemote), failure);
            continue;
        }
        ++nListedFolders;
        const size_t nBefore = pending.size();
        for (const FtpFileInfo& info : entries) {
            // Hitting the item limit ends the listing, and the batch then moves nothing.
            if (Full())
                return false;
            addEntry(nFolder, info.m_szFullName, info.IsDirectory(), info.m_size, nDepth + 1);
        }
        // Example: top-level folders A, B are reversed to B, A, so A is popped first; A's
        // subfolders A1, A2 land after B and their tail is reversed to A2, A1, so A1 is listed
        // next, then A2, then B.
        std::reverse(pending.begin() + qsizetype(nBefore), pending.end());
    }
    ShowListing({}, true);
    return !Stopped();
}

bool CBatchEngine::Private::ListLocal()
{
    // Folder 0 is the remote target, taken as existing, with an empty local path because the
    // chosen paths may come from many folders.
    AddFolder(-1, batch().baRemoteDir, {});
    folders[0].bExists = true;
    for (const QString& path : batch().localPaths) {
        if (Stopped() || Full())
            break;
        AddLocalEntry(0, QFileInfo(path), 1);
    }
    ShowListing({}, true);
    // A limit hit stops the batch before anything moves, just like a cancel.
    return !Stopped() && strStopDetail.isEmpty();
}

void CBatchEngine::Private::AddLocalEntry(int nFolder, const QFileInfo& info, int nDepth)
{
    const QString path = info.absoluteFilePath();
    const QString name = info.fileName();
    const std::optional<QByteArray> serverName =
        batch().fnEncodeName ? batch().fnEncodeName(name)
                             : EntryName::ServerName(name, batch().bLegacyNames);
    if (!serverName || !EntryName::IsSafe(*serverName)) {
        // NotEncodable only when no server name came and ServerName with legacy off could make
        // one; every other refusal is UnsafeName.
        const bool bUnsafe = serverName.has_value() || !EntryName::ServerName(name, false);
        Note(true, LocalShown(path),
             bUnsafe ? TransferError::UnsafeName : TransferError::NotEncodable);
        return;
    }
    // A link to a folder is not followed: it could lead back up and round for ever.
    if (info.isDir() && !info.isSymLink()) {
        const QByteArray baRemote =
            RemotePath::Join(folders[size_t(nFolder)].baRemote, *serverName);
        if (nDepth > kMaxDepth) {
            Note(true, LocalShown(path), TransferError::TooDeep);
            return;
        }
        const int nSub = AddFolder(nFolder, baRemote, path);
        items.push_back({nSub, true, *serverName, name, -1});
        // The new folder is walked at once, depth first, so its item comes ahead of everything
        // inside it.
        ListLocalFolder(nSub, path, nDepth);
        return;
    }
    if (!info.isFile()) {
        Note(true, LocalShown(path), TransferError::NotAFile);
        return;
    }
    // First-level files keep their whole path, deeper ones only their name, which LocalPath joins
    // to the folder's path.
    items.push_back({nFolder, false, *serverName, nFolder == 0 ? path : name, info.size()});
    ++nFoundFiles;
}

void CBatchEngine::Private::ListLocalFolder(int nFolder, const QString& strPath, int nDepth)
{
    ++nListedFolders;
    ShowListing(LocalShown(strPath), false);
    const QFileInfoList entries = QDir(strPath).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
        QDir::Name | QDir::DirsLast);
    for (const QFileInfo& info : entries) {
        if (Stopped() || Full())
            return;
        AddLocalEntry(nFolder, info, nDepth + 1);
    }
}

void CBatchEngine::Private::MoveAll()
{
    {
        std::lock_guard lock(owner.m_mutex);
        owner.m_bMovingFiles = true;
    }
    progress.nFiles = nFoundFiles;
    progress.nBytesTotal = 0;
    for (const Item& item : items) {
        if (item.bFolder)
            continue;
        // One file of unknown size makes the whole total unknown (-1), and no time left is then
        // estimated.
        if (item.nSize < 0) {
            progress.nBytesTotal = -1;
            break;
        }
        progress.nBytesTotal += item.nSize;
    }
    for (const Item& item : items) {
        // A batch-wide failure, set by MoveFile on a connection or session error, ends the loop at
        // the next item.
        if (Stopped() || summary.failure.Failed())
            return;
        if (item.bFolder)
            MakeFolder(item);
        else
            MoveFile(item);
    }
}

void CBatchEngine::Private::MakeFolder(const Item& item)
{
    Folder& folder = folders[size_t(item.nFolder)];
    Folder& parent = folders[size_t(folder.nParent)];
    if (parent.bFailed) {
        folder.bFailed = true; // said once, for the parent
        return;
    }
    if (batch().bDownload) {
        // mkpath makes any missing parents too and also succeeds when the folder is already there.
        if (!QDir().mkpath(folder.strLocal)) {
            folder.bFailed = true;
            Note(false, LocalShown(folder.strLocal), TransferError::MakeFolder,
                 LocalShown(folder.strLocal));
        }
        return;
    }
    // A failed read of the parent's names leaves bListed false, so the next folder made in it
    // tries again; meanwhile MKD is sent without knowing.
    if (!parent.bListed && parent.bExists) {
        // What the folder holds already decides between making the new one and entering it.
        std::vector<FtpFileInfo> entries;
        TransferFailure failure;
        if (files.ListFolder(parent.baRemote, entries, failure)) {
            for (const FtpFileInfo& info : entries)
                parent.existing.insert(info.m_szFullName);
            parent.bListed = true;
        }
    }
    if (parent.bListed && parent.existing.contains(item.baName)) {
        folder.bExists = true; // its names are read when its first file comes
        return;
    }
    QString strReply;
    const int nCode = files.FolderCommand(parent.baRemote, "MKD " + item.baName, strReply);
    if (nCode >= 200 && nCode < 300) {
        folder.bExists = true;
        folder.bListed = true; // new and empty
        return;
    }
    if (Stopped())
        return;
    // Made meanwhile by someone else, or the server refuses to say: the files will tell.
    std::vector<FtpFileInfo> entries;
    TransferFailure failure;
    // A code of 0 goes straight to failure; any other refusal is accepted if the folder itself can
    // be listed.
    if (nCode != 0 && files.ListFolder(folder.baRemote, entries, failure)) {
        for (const FtpFileInfo& info : entries)
            folder.existing.insert(info.m_szFullName);
        folder.bExists = folder.bListed = true;
        return;
    }
    folder.bFailed = true;
    Note(false, LocalShown(folder.strLocal), TransferError::MakeFolder, u'\n' + strReply);
}

bool CBatchEngine::Private::AskReplace(const QString& strName, bool bLocal)
{
    if (!batch().bPromptReplace)
        return true;
    if (!bAskEachTime)
        return replaceAll == CBatchDisplay::Answer::YesToAll;
    const CBatchDisplay::Answer answer = display().AskReplace(strName, bLocal);
    // Example: NoToAll on the first target returns false now and for every later target, with no
    // more questions.
    if (answer == CBatchDisplay::Answer::YesToAll || answer == CBatchDisplay::Answer::NoToAll) {
        bAskEachTime = false;
        replaceAll = answer;
    }
    return answer == CBatchDisplay::Answer::Yes || answer == CBatchDisplay::Answer::YesToAll;
}

void CBatchEngine::Private::MoveFile(const Item& item)
{
    Folder& folder = folders[size_t(item.nFolder)];
    const QString shown = ItemShown(item);
    // The number advances before any pass-over, so skipped and failed files count in nFile too.
    ++progress.nFile;
    progress.strCurrent = shown;
    nCurrentBytes = 0;
    ShowProgress(true);
    // A file of unknown size adds nothing to the bytes done.
    const auto passOver = [this, &item] { nPassedBytes += std::max<qint64>(0, item.nSize); };
    if (folder.bFailed) {
        passOver();
        Note(false, shown, TransferError::MakeFolder,
             batch().bDownload ? LocalShown(folder.strLocal) : QString());
        return;
    }

    TransferRequest request;
    request.login = batch().login;
    request.proxy = batch().proxy;
    request.bBinary = batch().bBinary;
    request.bDownload = batch().bDownload;
    request.bPromptReplace = false;
    request.nConnectTimeoutMs = batch().nConnectTimeoutMs;
    request.bTls12Only = !batch().bDownload;
    request.baRemotePath = RemotePath::Join(folder.baRemote, item.baName);
    request.strRemoteDisplay = RemoteShown(request.baRemotePath);
    if (batch().bDownload) {
        request.strLocalPath = LocalPath(item);
        request.nKnownSize = item.nSize;
        const QFileInfo target(request.strLocalPath);
        // exists() follows links, so isSymLink also catches a link whose target is gone.
        if ((target.exists() || target.isSymLink()) &&
            !AskReplace(LocalShown(request.strLocalPath), true)) {
            passOver();
            Note(true, shown, TransferError::Declined);
            return;
        }
    } else {
        request.strLocalPath = LocalPath(item);
        // A folder found rather than made has its names read at its first file; if that read
        // fails, eTarget keeps its default.
        if (!folder.bListed && folder.bExists) {
            std::vector<FtpFileInfo> entries;
            TransferFailure failure;
            if (files.ListFolder(folder.baRemote, entries, failure)) {
                for (const FtpFileInfo& info : entries)
                    folder.existing.insert(info.m_szFullName);
                folder.bListed = true;
            }
        }
        if (folder.bListed) {
            const bool bPresent = folder.existing.contains(item.baName);
            request.eTarget =
                bPresent ? TransferRequest::Target::Present : TransferRequest::Target::Absent;
            if (bPresent && !AskReplace(request.strRemoteDisplay, false)) {
                passOver();
                Note(true, shown, TransferError::Declined);
                return;
            }
        }
    }
    // A cancel noticed here leaves the file neither counted nor noted; bCancelled tells the
    // display.
    if (Stopped())
        return;

    {
        std::lock_guard lock(owner.m_mutex);
        // Checked under the same lock that sets m_bFileRunning, so no skip can arrive between the
        // check and the start without being seen.
        if (std::exchange(owner.m_bSkip, false)) {
            passOver();
            Note(true, shown, TransferError::Skipped);
            return;
        }
        owner.m_bFileRunning = true;
    }
    const TransferFailure failure = files.RunRequest(request, this);
    bool bSkipped = false;
    {
        std::lock_guard lock(owner.m_mutex);
        owner.m_bFileRunning = false;
        // Taken and cleared together, so a skip pressed during the transfer applies to this file
        // and not to the next.
        bSkipped = std::exchange(owner.m_bSkip, false);
    }
    if (Stopped())
        return;
    passOver();
    if (bSkipped) {
        // The skip's cancel went to the shared engine, and ResumeAfterCancel is called before the
        // next file uses it.
        files.ResumeAfterCancel();
        Note(true, shown, TransferError::Skipped);
    } else if (failure.Failed()) {
        // Without a connection nothing more can move: the batch ends with the reason.
        if (failure.eError == TransferError::Connect || failure.eError == TransferError::Session)
            summary.failure = failure;
        Note(false, shown, failure);
    } else {
        ++summary.nDone;
        // Bytes moved come from the last ShowBytes count; the listed size already went into
        // nPassedBytes through passOver.
        summary.nBytes += nCurrentBytes;
        nMovedBefore += nCurrentBytes;
        if (!batch().bDownload)
            folder.existing.insert(item.baName);
    }
    // Reset before the last report so the finished file is not counted twice, its size being in
    // nPassedBytes already.
    nCurrentBytes = 0;
    ShowProgress(true);
}
