// The upload side of CTransferEngine: the temporary name, the rename over the target once the
// server has confirmed the whole file, and the clean-up after a cancel or a failure.
#include "engine/CurlSession.h"
#include "engine/TransferEngine.h"
#include "ftp/FtpText.h"

#include <QRandomGenerator>

#include <chrono>

namespace {

// A clean-up also runs after a cancel, which must still end soon: this long at most for its
// connection, login and command.
constexpr auto kCleanUpTime = std::chrono::seconds(3);

// The last path segment, and what comes before it (with its "/"), as the server's bytes.
QByteArray NameOf(const QByteArray& baPath)
{
    return baPath.mid(baPath.lastIndexOf('/') + 1);
}

QByteArray FolderOf(const QByteArray& baPath)
{
    return baPath.left(baPath.lastIndexOf('/') + 1);
}

bool IsPositive(int nCode)
{
    return nCode >= 200 && nCode < 300;
}

} // namespace

QByteArray CTransferEngine::TempPath(const QByteArray& baRemotePath, quint64 nRandom)
{
    return baRemotePath + ".coppice-" + QByteArray::number(nRandom, 16).rightJustified(16, '0') +
           ".part";
}

CTransferEngine::Outcome CTransferEngine::Upload(CCurlSession& session, qint64 nSize,
                                                 bool bTargetMayExist)
{
    // A restart continues the part that an earlier upload left under the target's own name;
    // no other file holds it. A path without a name is left to libcurl to refuse.
    if (m_job.nResumeOffset > 0 || NameOf(m_job.baRemotePath).isEmpty())
        return Move(session, nSize, m_job.baRemotePath);
    // The caller's listing says nothing is there to keep: straight to the name, and what was
    // stored goes if it fails.
    if (m_job.eTarget == TransferRequest::Target::Absent) {
        const int nStoresBefore = session.StoresSent();
        Outcome outcome = Move(session, nSize, m_job.baRemotePath);
        if (outcome.eKind == Outcome::Completed && m_bAbort.load())
            outcome = Cancelled();
        if (outcome.eKind != Outcome::Completed && session.StoresSent() > nStoresBefore)
            RemoveTemp(session, NameOf(m_job.baRemotePath));
        return outcome;
    }

    const QByteArray tempPath =
        TempPath(m_job.baRemotePath, QRandomGenerator::system()->generate64());
    const QByteArray tempName = NameOf(tempPath);
    const int nStoresBefore = session.StoresSent();
    Outcome outcome = Move(session, nSize, tempPath);
    if (outcome.eKind == Outcome::Completed && m_bAbort.load())
        outcome = Cancelled();
    if (outcome.eKind != Outcome::Completed) {
        if (session.StoresSent() > nStoresBefore)
            RemoveTemp(session, tempName);
        return outcome;
    }

    switch (RenameOver(session, tempName, bTargetMayExist)) {
    case Rename::Done:
        return outcome;
    case Rename::Cancelled:
        RemoveTemp(session, tempName);
        return Cancelled();
    case Rename::TargetDeleted: {
        // The new file is whole under the temporary name: it stays there.
        Outcome failed = Fail(TransferError::RenameAfterDelete, m_strRenameReply);
        failed.failure.baRemotePath = m_job.baRemotePath;
        failed.failure.baTempPath = tempPath;
        return failed;
    }
    case Rename::Refused:
        break;
    }

    const bool bDirect = m_pDisplay->AskUploadDirectly(tempPath, m_strRenameReply);
    RemoveTemp(session, tempName);
    if (m_bAbort.load())
        return Cancelled();
    if (!bDirect)
        return Declined();
    // The old way, straight onto the target: the user has been told what a cancel leaves.
    if (!m_local.Seek(0))
        return Fail(TransferError::Seek, m_local.ErrorText());
    m_bRemoteOpen = false;
    return Move(session, nSize, m_job.baRemotePath);
}

CTransferEngine::Rename CTransferEngine::RenameOver(CCurlSession& session,
                                                    const QByteArray& baTempName,
                                                    bool bTargetMayExist)
{
    const QByteArray targetName = NameOf(m_job.baRemotePath);
    const auto refused = [this] {
        m_strRenameReply = m_strCommandText;
        return m_bAbort.load() ? Rename::Cancelled : Rename::Refused;
    };
    int nCode = Command(session, "RNFR " + baTempName);
    if (nCode != 350)
        return refused();
    nCode = Command(session, "RNTO " + targetName);
    if (IsPositive(nCode))
        return Rename::Done;
    if (m_bAbort.load() || !bTargetMayExist || nCode == 0)
        return refused();

    // Some servers (Windows ones among them) rename only onto a free name. The user has agreed
    // to replace the old file and the new one is whole, so the old one makes room. From the
    // delete on, a cancel waits for the rename: stopping between would lose both.
    m_strRenameReply = m_strCommandText;
    if (!IsPositive(Command(session, "DELE " + targetName, true)))
        return Rename::Refused;
    if (Command(session, "RNFR " + baTempName, true) == 350 &&
        IsPositive(Command(session, "RNTO " + targetName, true)))
        return Rename::Done;
    m_strRenameReply = m_strCommandText;
    return Rename::TargetDeleted;
}

int CTransferEngine::Command(CCurlSession& session, const QByteArray& baCommand, bool bCleanUp)
{
    return CommandIn(session, FolderOf(m_job.baRemotePath), baCommand, bCleanUp);
}

int CTransferEngine::CommandIn(CCurlSession& session, const QByteArray& baDir,
                               const QByteArray& baCommand, bool bCleanUp)
{
    m_strCommandText.clear();
    // Nothing more goes out for a cancelled transfer but its clean-up.
    if (!bCleanUp && m_bAbort.load())
        return 0;
    // libcurl sends a quote as it is: a line end would start a command of its own.
    if (!FtpText::IsSendableCommand(baCommand))
        return 0;
    // "*": a refusal is an answer for the caller, not a failure that makes libcurl drop the
    // connection. The command runs in the target's folder, after libcurl's own CWDs.
    const std::unique_ptr<curl_slist, void (*)(curl_slist*)> quote(
        curl_slist_append(nullptr, ('*' + baCommand).constData()), curl_slist_free_all);
    if (!quote)
        return 0;
    CURL* pEasy = session.Easy();
    curl_easy_setopt(pEasy, CURLOPT_URL, Url(baDir).constData());
    curl_easy_setopt(pEasy, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(pEasy, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(pEasy, CURLOPT_PREQUOTE, quote.get());
    m_bCleaningUp = bCleanUp;
    const CCurlSession::Result result =
        bCleanUp ? session.Perform(CCurlSession::Clock::now() + kCleanUpTime,
                                   CCurlSession::Abort::Ignore)
                 : session.Perform();
    m_bCleaningUp = false;
    curl_easy_setopt(pEasy, CURLOPT_PREQUOTE, nullptr);
    if (result.eCode != CURLE_OK) {
        m_strCommandText = result.strCurlText;
        return 0;
    }
    m_strCommandText = session.LastReplyText();
    return session.LastReplyCode();
}

void CTransferEngine::RemoveTemp(CCurlSession& session, const QByteArray& baTempName)
{
    // Best effort: the account may not be allowed to delete, or the server may be gone.
    Command(session, "DELE " + baTempName, true);
}
