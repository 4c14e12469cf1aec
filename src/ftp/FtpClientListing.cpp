// CFtpClient: the data connection, listings and the recursive folder removal.
#include "ftp/FtpClient.h"
#include "ftp/FtpEventSink.h"
#include "ftp/FtpText.h"
#include "ftp/ListParser.h"
#include "ftp/PasvReply.h"

#include <QDateTime>
#include <QEventLoop>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

bool SamePeer(const QHostAddress& a, const QHostAddress& b)
{
    return a.isEqual(b, QHostAddress::ConvertV4MappedToIPv4);
}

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

QByteArrayView WithoutTrailingSeparators(QByteArrayView path)
{
    const char separator = Separator(path);
    while (path.size() > 1 && path.back() == separator)
        path.chop(1);
    return path;
}

bool SamePath(QByteArrayView a, QByteArrayView b)
{
    return WithoutTrailingSeparators(a) == WithoutTrailingSeparators(b);
}

// Whether `inside` is the folder `name` right below `parent`.
bool IsChildPath(QByteArrayView inside, QByteArrayView parent, QByteArrayView name)
{
    const QByteArrayView base = WithoutTrailingSeparators(parent);
    const QByteArrayView child = WithoutTrailingSeparators(inside);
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
    if (m_pListenSocket) {
        m_pListenSocket->close();
        m_pListenSocket->deleteLater();
        m_pListenSocket = nullptr;
    }
    if (!m_pDataSocket)
        return;
    m_pDataSocket->disconnect(this);
    m_pDataSocket->abort();
    // Deferred: the socket may be the sender of the signal that got us here.
    m_pDataSocket->deleteLater();
    m_pDataSocket = nullptr;
    m_strPasvHost.clear();
    m_nPasvPort = -1;
}

bool CFtpClient::UsesExtendedPassive() const
{
    bool isV4 = false;
    m_pControl->PeerAddress().toIPv4Address(&isV4);
    return !isV4;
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
    if (!m_bPassive && !AcceptDataConnection()) {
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
    const bool extended = UsesExtendedPassive();

    if (!m_bPassive) {
        m_pListenSocket = new QTcpServer(this);
        const QHostAddress local = m_pControl->LocalAddress();
        connect(m_pListenSocket, &QTcpServer::newConnection, this,
                &CFtpClient::OnDataConnectionArrived);
        if (!m_pListenSocket->listen(local, 0)) {
            NotifyEventSink(FTP_EVENT_ERROR, "Failed to listen on data connection");
            return false;
        }
        const quint16 port = m_pListenSocket->serverPort();
        QByteArray command;
        if (extended) {
            command =
                "EPRT |2|" + local.toString().toLatin1() + '|' + QByteArray::number(port) + '|';
        } else {
            command = "PORT " + local.toString().toLatin1().replace('.', ',') + ',' +
                      QByteArray::number(port / 256) + ',' + QByteArray::number(port % 256);
        }
        return Command(command).m_nCode == 200;
    }

    if (m_pControl->SendLine(extended ? "EPSV" : "PASV") != CControlConnection::SendResult::Sent)
        return false;
    const FtpReply reply = Receive();
    if (reply.m_nCode != (extended ? 229 : 227))
        return false;
    const PasvReply pasv =
        extended ? PasvReply::ParseEpsv(reply.m_strText) : PasvReply::ParsePasv(reply.m_strText);
    if (!pasv.m_bValid) {
        NotifyEventSink(FTP_EVENT_ERROR, "Invalid PASV response");
        return false;
    }
    m_strPasvHost = pasv.m_strHost;
    m_nPasvPort = pasv.m_nPort;

    // The data connection goes to the server we are talking to, whatever address the reply
    // names: a reply must not be able to aim us at another host.
    m_pDataSocket = new QTcpSocket(this);
    const QPointer<QTcpSocket> data = m_pDataSocket;
    const QDeadlineTimer deadline(Timeout());
    data->connectToHost(m_pControl->PeerAddress(), quint16(pasv.m_nPort));
    while (data && data == m_pDataSocket && data->state() != QAbstractSocket::ConnectedState &&
           data->state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired()) {
        m_pControl->Wait(deadline, [&data](QEventLoop& loop) {
            connect(data, &QTcpSocket::connected, &loop, &QEventLoop::quit);
            connect(data, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
        });
    }
    if (!data || data != m_pDataSocket || data->state() != QAbstractSocket::ConnectedState) {
        NotifyEventSink(FTP_EVENT_ERROR, "Failed to create data connection");
        return false;
    }
    return true;
}

// Taken the moment it arrives: a server that has already sent and closed by the time we look
// would otherwise leave a socket whose peer can no longer be checked.
void CFtpClient::OnDataConnectionArrived()
{
    while (m_pListenSocket && m_pListenSocket->hasPendingConnections()) {
        QTcpSocket* socket = m_pListenSocket->nextPendingConnection();
        // Only the server may hand us listing data.
        if (!m_pDataSocket && SamePeer(socket->peerAddress(), m_pControl->PeerAddress())) {
            socket->setParent(this);
            m_pDataSocket = socket;
            m_pListenSocket->close();
            continue;
        }
        socket->abort();
        socket->deleteLater();
    }
}

bool CFtpClient::AcceptDataConnection()
{
    const QDeadlineTimer deadline(Timeout());
    while (!m_pDataSocket && m_pListenSocket && m_bLoggedIn && !deadline.hasExpired()) {
        QTcpServer* listener = m_pListenSocket;
        m_pControl->Wait(deadline, [listener](QEventLoop& loop) {
            connect(listener, &QTcpServer::newConnection, &loop, &QEventLoop::quit);
        });
    }
    if (m_pListenSocket) {
        m_pListenSocket->deleteLater();
        m_pListenSocket = nullptr;
    }
    return m_pDataSocket != nullptr;
}

bool CFtpClient::ReceiveListing()
{
    QByteArray pending;
    qint64 nameBytes = 0;
    QDeadlineTimer idle(Timeout());
    // A minute, and more for a listing that keeps coming at 64 KB/s or faster: a big folder
    // on a slow line still arrives, a server that drips it does not hold the session.
    constexpr qint64 kBytesPerMs = 64;
    QDeadlineTimer overall(m_pControl->OverallTimeout());
    const QPointer<QTcpSocket> data = m_pDataSocket;
    while (data && data == m_pDataSocket) {
        if (data->bytesAvailable() > 0) {
            QByteArray block = data->readAll();
            overall = QDeadlineTimer(overall.remainingTime() + block.size() / kBytesPerMs);
            // NUL cannot stand in a file name; dropping it keeps every line whole.
            block.removeIf([](char c) { return c == '\0'; });
            pending += block;
            if (!TakeListingLines(pending, nameBytes)) {
                m_entries.clear();
                return false;
            }
            idle = QDeadlineTimer(Timeout());
            continue;
        }
        if (data->state() != QAbstractSocket::ConnectedState) {
            if (data->error() != QAbstractSocket::RemoteHostClosedError &&
                data->error() != QAbstractSocket::UnknownSocketError && m_alert)
                m_alert(QStringLiteral("Error occurred"));
            break;
        }
        if (idle.hasExpired()) {
            NotifyEventSink(FTP_EVENT_ERROR, "Data connection timed out");
            break;
        }
        if (overall.hasExpired()) {
            NotifyEventSink(FTP_EVENT_ERROR, "Listing timed out");
            m_entries.clear();
            return false;
        }
        m_pControl->Wait(qMin(idle, overall), [&data](QEventLoop& loop) {
            connect(data, &QTcpSocket::readyRead, &loop, &QEventLoop::quit);
            connect(data, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
            connect(data, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
        });
    }
    // Text after the last CR LF is not a whole line and is dropped.
    return true;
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
