// CFtpClient: listings and the recursive folder removal.
#include "ftp/DataConnection.h"
#include "ftp/FtpClient.h"
#include "ftp/FtpEventSink.h"
#include "ftp/ListParser.h"
#include "ftp/PasvReply.h"
#include "ftp/RemotePath.h"

#include <QDateTime>

namespace {

// A listed name that could make a recursive removal act outside the folder it walks.
bool IsUnsafeEntryName(const QByteArray& name)
{
    if (name.isEmpty() || name == "." || name == ".." || name.contains('/'))
        return true;
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return true;
    }
    return false;
}

// '/', or '\\' in a path that the server gives in Windows form (which holds no '/').
char Separator(QByteArrayView path)
{
    return path.contains('/') || !path.contains('\\') ? '/' : '\\';
}

QByteArray WithoutTrailingSeparators(QByteArrayView path)
{
    return RemotePath::WithoutTrailingSeparators(path, Separator(path));
}

bool SamePath(QByteArrayView a, QByteArrayView b)
{
    return WithoutTrailingSeparators(a) == WithoutTrailingSeparators(b);
}

// Whether `inside` is the folder `name` right below `parent`.
bool IsChildPath(QByteArrayView inside, QByteArrayView parent, QByteArrayView name)
{
    const QByteArray base = WithoutTrailingSeparators(parent);
    const QByteArray child = WithoutTrailingSeparators(inside);
    const char separator = Separator(parent);
    const bool rooted = base.endsWith(separator);
    const qsizetype between = rooted ? 0 : 1;
    return child.size() == base.size() + between + name.size() && child.startsWith(base) &&
           child.endsWith(name) && (rooted || child.at(base.size()) == separator);
}

} // namespace

bool CFtpClient::ParseListLine(QByteArrayView line, FtpFileInfo& info)
{
    return ListParser::ParseListLine(line, info, QDateTime::currentSecsSinceEpoch());
}

void CFtpClient::CloseDataConnection()
{
    m_pData->Close();
    // Where the server said the passive data waits is forgotten with the connection.
    m_strPasvHost.clear();
    m_nPasvPort = -1;
}

bool CFtpClient::List(const std::optional<QByteArray>& path)
{
    if (RefuseIfBusy() || !CheckLoggedIn())
        return false;
    m_entries.clear();
    m_nNextEntry = 0;
    if (!SetTransferType('A') || !PrepareDataConnection())
        return false;

    const QByteArray verb = m_bMlsd ? "MLSD" : "LIST";
    const int code = Command(path ? verb + ' ' + *path : verb).m_nCode;
    if (code != 125 && code != 150)
        return false;
    if (!m_bPassive && !m_pData->Accept(Timeout())) {
        NotifyEventSink(FTP_EVENT_ERROR, "Failed to create data connection");
        return false;
    }
    const bool bWhole = ReceiveListing();
    if (bWhole && m_entries.empty())
        NotifyEventSink(FTP_EVENT_ERROR, "No files found");
    CloseDataConnection();
    Receive(); // the transfer's closing reply; its code is not judged
    return bWhole && !m_entries.empty();
}

bool CFtpClient::NextEntry(FtpFileInfo& info)
{
    if (m_nNextEntry >= qsizetype(m_entries.size()))
        return false;
    info = m_entries[m_nNextEntry++];
    return m_nNextEntry < qsizetype(m_entries.size());
}

bool CFtpClient::PrepareDataConnection()
{
    CloseDataConnection();
    if (!m_bPassive) {
        if (!m_pData->Listen()) {
            NotifyEventSink(FTP_EVENT_ERROR, "Failed to listen on data connection");
            return false;
        }
        return Command(m_pData->PortCommand()).m_nCode == 200;
    }

    const bool extended = m_pData->UsesExtendedMode();
    if (m_pControl->SendLine(extended ? "EPSV" : "PASV") != CControlConnection::SendResult::Sent)
        return false;
    const FtpReply reply = Receive();
    if (reply.m_nCode != (extended ? 229 : 227))
        return false;
    const PasvReply pasv =
        extended ? PasvReply::ParseEpsv(reply.m_baText) : PasvReply::ParsePasv(reply.m_baText);
    if (!pasv.m_bValid) {
        NotifyEventSink(FTP_EVENT_ERROR, "Invalid PASV response");
        return false;
    }
    m_strPasvHost = pasv.m_baHost;
    m_nPasvPort = pasv.m_nPort;
    if (!m_pData->Connect(quint16(pasv.m_nPort), Timeout())) {
        NotifyEventSink(FTP_EVENT_ERROR, "Failed to create data connection");
        return false;
    }
    return true;
}

bool CFtpClient::ReceiveListing()
{
    QByteArray pending;
    qint64 nameBytes = 0;
    const auto take = [&](QByteArray block) {
        // NUL cannot stand in a file name; dropping it keeps every line whole.
        block.removeIf([](char c) { return c == '\0'; });
        pending += block;
        return TakeListingLines(pending, nameBytes);
    };
    // Text after the last CR LF is not a whole line and is dropped.
    switch (m_pData->Receive(Timeout(), m_pControl->OverallTimeout(), take)) {
    case CDataConnection::ReceiveEnd::Closed:
        return true;
    case CDataConnection::ReceiveEnd::ClosedOnError:
        if (!m_pData->TlsFailure().isEmpty()) {
            // Nothing that came unprotected, or from another peer, counts.
            NotifyEventSink(FTP_EVENT_ERROR, m_pData->TlsFailure());
            break;
        }
        Alert("Error occurred");
        return true;
    case CDataConnection::ReceiveEnd::IdleTimedOut:
        NotifyEventSink(FTP_EVENT_ERROR, "Data connection timed out");
        return true; // what arrived counts
    case CDataConnection::ReceiveEnd::TimedOut:
        NotifyEventSink(FTP_EVENT_ERROR, "Listing timed out");
        break;
    case CDataConnection::ReceiveEnd::Stopped: // the reason is reported
        break;
    }
    m_entries.clear();
    return false;
}

bool CFtpClient::TakeListingLines(QByteArray& pending, qint64& nameBytes)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    qsizetype start = 0;
    bool bWithinBounds = true;
    for (;;) {
        const qsizetype end = pending.indexOf("\r\n", start);
        if (end < 0)
            break;
        const QByteArrayView line(pending.constData() + start, end - start);
        start = end + 2;
        if (line.size() > kMaxListingLine) {
            NotifyEventSink(FTP_EVENT_ERROR, "Listing line too long");
            bWithinBounds = false;
            break;
        }
        if (!m_bMlsd && line.size() >= 5 &&
            line.first(5).compare("total", Qt::CaseInsensitive) == 0)
            continue;
        NotifyEventSink(FTP_EVENT_LISTING, line.toByteArray());
        FtpFileInfo info;
        const bool bEntry = m_bMlsd ? ListParser::ParseMlsdLine(line, info)
                                    : ListParser::ParseListLine(line, info, now);
        if (!bEntry)
            continue;
        nameBytes += info.m_szFullName.size();
        if (qsizetype(m_entries.size()) >= kMaxListingEntries || nameBytes > kMaxListingNameBytes) {
            NotifyEventSink(FTP_EVENT_ERROR, "Listing too long");
            bWithinBounds = false;
            break;
        }
        m_entries.push_back(std::move(info));
        Q_EMIT entryListed(m_entries.back());
    }
    pending.remove(0, start);
    if (bWithinBounds && pending.size() > kMaxListingLine) {
        NotifyEventSink(FTP_EVENT_ERROR, "Listing line too long");
        bWithinBounds = false;
    }
    return bWithinBounds;
}

// The removal walks down with CWD into each folder and back up with CDUP, and checks with PWD
// after each step that it stands where it should. It never changes to a path it has read back,
// and after any failure it removes nothing more.
bool CFtpClient::RemoveDirTree(const QByteArray& name)
{
    if (RefuseIfBusy() || !CheckLoggedIn())
        return false;
    if (IsUnsafeEntryName(name)) {
        NotifyEventSink(FTP_EVENT_ERROR, "Invalid file name");
        return false;
    }
    QByteArray start;
    if (!GetCurrentDir(start))
        return false;
    const TreeStep step = RemoveTreeFolder(name, start);
    // Left inside the tree, the caller's next command would act on a namesake in there. Only
    // a change of folder follows: nothing is removed after it.
    if (step == TreeStep::Lost && IsLoggedIn())
        ChangeDir(start);
    return step == TreeStep::Done;
}

CFtpClient::TreeStep CFtpClient::RemoveTreeFolder(const QByteArray& name, const QByteArray& parent)
{
    if (!ChangeDir(name))
        return TreeStep::Back;
    QByteArray inside;
    if (!GetCurrentDir(inside) || !IsChildPath(inside, parent, name)) {
        NotifyEventSink(FTP_EVENT_ERROR, "Unexpected current folder; removal stopped");
        return TreeStep::Lost;
    }
    const TreeStep emptied = EmptyTreeFolder(inside);
    if (emptied == TreeStep::Lost || !LeaveTreeFolder(parent))
        return TreeStep::Lost;
    if (emptied != TreeStep::Done)
        return TreeStep::Back;
    return RemoveDir(name, false) ? TreeStep::Done : TreeStep::Back;
}

CFtpClient::TreeStep CFtpClient::EmptyTreeFolder(const QByteArray& here)
{
    QByteArrayList folders;
    if (List()) {
        // Copied out: the removals below run listings of their own.
        const std::vector<FtpFileInfo> entries = std::move(m_entries);
        m_entries.clear();
        m_nNextEntry = 0;
        for (const FtpFileInfo& entry : entries) {
            // ".", ".." and names that would lead elsewhere are never acted on; a folder
            // holding one then fails its RMD and the removal stops there.
            if (IsUnsafeEntryName(entry.m_szFullName))
                continue;
            if (entry.IsDirectory())
                folders.append(entry.m_szFullName);
            else if (!DeleteFile(entry.m_szFullName))
                return TreeStep::Back;
        }
    }
    for (const QByteArray& folder : folders) {
        const TreeStep step = RemoveTreeFolder(folder, here);
        if (step != TreeStep::Done)
            return step;
    }
    return TreeStep::Done;
}

bool CFtpClient::LeaveTreeFolder(const QByteArray& parent)
{
    if (!IsLoggedIn())
        return false;
    const int code = Command("CDUP").m_nCode;
    if (code / 100 != 2 && !ChangeDir(".."))
        return false;
    QByteArray here;
    if (!GetCurrentDir(here) || !SamePath(here, parent)) {
        NotifyEventSink(FTP_EVENT_ERROR, "Unexpected current folder; removal stopped");
        return false;
    }
    return true;
}
