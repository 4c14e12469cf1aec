/*
 * Plays a list of FTP script steps against the first control connection, driven only by socket and
 * timer signals on the runner's thread. takeLines splits incoming control bytes into lines and
 * queues them in m_listPending. advance walks the steps with beginStep; a step that must wait
 * leaves m_eWait set until a later signal makes tryFinishWait return true. A failure never stops
 * the script: fail logs the 1-based step number and name, and the step counts as done. The data
 * channel is either a socket accepted by the listener that openPassive opens, or an outgoing
 * socket to the target of the last PORT/EPRT, and setDataSocket wires either one back into
 * advance.
 */
#include "ScriptRunner.h"

#include "ScriptLog.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

QString quoted(const QByteArray& bytes)
{
    // Shows at most 200 bytes with CR, LF and NUL escaped, and adds ... before the closing quote
    // when it cuts. For example, a 300000-byte line shows its first 200 bytes followed by ...".
    QByteArray shown = bytes.left(200);
    shown.replace('\r', "\\r").replace('\n', "\\n").replace('\0', "\\0");
    return QLatin1Char('"') + QString::fromLatin1(shown) +
           (bytes.size() > 200 ? QStringLiteral("...\"") : QStringLiteral("\""));
}

bool isAny(const QHostAddress& a)
{
    // A wildcard listen address does not say which interface the client reached, so localAddress
    // falls back to the control socket's own address for these three.
    return a == QHostAddress::Any || a == QHostAddress::AnyIPv4 || a == QHostAddress::AnyIPv6;
}

} // namespace

ScriptRunner::ScriptRunner(ScriptLog* pLog, QObject* parent)
    : QObject(parent), m_pLog(pLog), m_pTimer(new QTimer(this))
{
    // Single shot, restarted by each startWait. m_bTimerFired stays set until the next wait
    // begins, which is how tryFinishWait tells a time-out or the end of a delay.
    m_pTimer->setSingleShot(true);
    connect(m_pTimer, &QTimer::timeout, this, [this] {
        m_bTimerFired = true;
        advance();
    });
}

ScriptRunner::~ScriptRunner()
{
    // Children die after this body; sockets closing then must not call back into us.
    const auto children = findChildren<QObject*>();
    for (QObject* pChild : children)
        disconnect(pChild, nullptr, this, nullptr);
}

bool ScriptRunner::listen(const QHostAddress& address)
{
    // Kept so the passive listener binds the same address and localAddress can resolve wildcards.
    m_addrListen = address;
    m_pServer = new QTcpServer(this);
    connect(m_pServer, &QTcpServer::newConnection, this, &ScriptRunner::onNewConnection);
    // Port 0 lets the system choose a free port, which serverPort reads back.
    return m_pServer->listen(address, 0);
}

quint16 ScriptRunner::serverPort() const
{
    // Returns 0 before listen has created the server.
    return m_pServer ? m_pServer->serverPort() : 0;
}

void ScriptRunner::appendStep(const ScriptStep& step)
{
    m_listSteps.append(step);
    // Calling advance here lets a step appended after the script ran out start at once; before a
    // client connects, advance returns immediately.
    advance();
}

void ScriptRunner::onNewConnection()
{
    // Drains every pending connection, since one newConnection signal can stand for several.
    while (QTcpSocket* pSocket = m_pServer->nextPendingConnection()) {
        m_pLog->addConnection();
        if (m_pControl) {
            // Later connections get no script: they stay open, silent and unread.
            connect(pSocket, &QTcpSocket::disconnected, pSocket, &QObject::deleteLater);
            continue;
        }
        // The first connection stays the control connection for the runner's whole lifetime:
        // m_pControl is never reassigned, so a client that reconnects is treated like any later
        // connection.
        m_pControl = pSocket;
        connect(pSocket, &QTcpSocket::readyRead, this, &ScriptRunner::onControlReadyRead);
        connect(pSocket, &QTcpSocket::disconnected, this, &ScriptRunner::onControlDisconnected);
        connect(pSocket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
            // A normal close by the client reaches onControlDisconnected instead, so it is not
            // reported twice.
            if (e != QAbstractSocket::RemoteHostClosedError)
                fail(QStringLiteral("control connection error: ") + m_pControl->errorString());
        });
        // Nothing runs before this point, so even the greeting reply waits for a client to
        // connect.
        advance();
    }
}

void ScriptRunner::onControlReadyRead()
{
    takeLines(m_pControl->readAll());
    advance();
}

void ScriptRunner::onControlDisconnected()
{
    // Bytes still buffered when the close arrives are split first, so a final complete line is not
    // lost.
    takeLines(m_pControl->readAll());
    // A trailing fragment without LF is still logged and queued as a line after its failure, so a
    // waiting expect compares it like any other command.
    if (!m_baPartial.isEmpty()) {
        fail(QStringLiteral("connection closed after an unterminated line ") + quoted(m_baPartial));
        m_pLog->addLine(m_baPartial);
        m_listPending.append(m_baPartial);
        m_baPartial.clear();
    }
    // Set only after the last lines are queued, so tryFinishWait uses them up before it reports
    // the close.
    m_bControlClosed = true;
    advance();
}

void ScriptRunner::takeLines(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    // The raw log gets every byte exactly as received, before any splitting.
    m_pLog->addRaw(bytes);
    m_baPartial += bytes;
    qsizetype nEnd;
    // Only LF ends a line, and a single CR before it is dropped. For example, "USER ann\r\r\n"
    // yields the line "USER ann\r".
    while ((nEnd = m_baPartial.indexOf('\n')) >= 0) {
        QByteArray line = m_baPartial.left(nEnd);
        m_baPartial.remove(0, nEnd + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        m_pLog->addLine(line);
        // PORT/EPRT is parsed as the line arrives, before any step takes it, so connectData sees
        // the latest target even after an expectAny consumed the line.
        notePortCommand(line);
        m_listPending.append(line);
    }
}

// Steps run until one has to wait; the signal that ends the wait calls back in here.
void ScriptRunner::advance()
{
    // Re-entry is refused: a call made while the loop runs, for example from a signal a step
    // emits, returns at once and the outer loop checks the new state itself.
    if (m_bAdvancing || !m_pControl)
        return;
    m_bAdvancing = true;
    bool bProgress = false;
    for (;;) {
        // A pending wait is checked first; once it is met, the timer is stopped so no time-out
        // from it arrives later, and the step counts as done.
        if (m_eWait != Wait::None) {
            if (!tryFinishWait())
                break;
            m_pTimer->stop();
            m_eWait = Wait::None;
            ++m_nStep;
            m_pLog->stepDone();
            bProgress = true;
        }
        // When the steps run out, m_nStep equals the list size, so steps appended later start from
        // here.
        if (m_nStep >= m_listSteps.size())
            break;
        beginStep(m_listSteps.at(m_nStep));
        // Steps that do not wait finish at once, and so do steps that failed before they could
        // wait, because m_eWait stays None.
        if (m_eWait == Wait::None) {
            ++m_nStep;
            m_pLog->stepDone();
            bProgress = true;
        }
    }
    m_bAdvancing = false;
    // Emitted only when this call finished a step and nothing is left, so a call with no work to
    // do never signals a second end.
    if (bProgress && m_eWait == Wait::None && m_nStep >= m_listSteps.size())
        emit scriptEnded();
}

void ScriptRunner::startWait(Wait eWait, int ms)
{
    // Every wait is bounded by the timer: Delay uses the step's own milliseconds, all others use
    // m_nTimeoutMs.
    m_eWait = eWait;
    m_bTimerFired = false;
    m_pTimer->start(ms);
}

void ScriptRunner::beginStep(const ScriptStep& step)
{
    switch (step.eKind) {
    case ScriptStep::Reply:
        // Reply appends CRLF. Send writes its bytes unchanged, so tests can send bare LF, partial
        // lines or NUL bytes.
        writeControl(step.baArg + "\r\n");
        break;
    case ScriptStep::Send:
        writeControl(step.baArg);
        break;
    case ScriptStep::Expect:
    case ScriptStep::ExpectAny:
        // ExpectAny also waits for one line; tryFinishWait compares the line only for Expect.
        startWait(Wait::Line, m_nTimeoutMs);
        break;
    case ScriptStep::Delay:
        startWait(Wait::Delay, step.nMs);
        break;
    case ScriptStep::CloseControl:
        // Does not wait; the resulting disconnect later reaches onControlDisconnected.
        m_pControl->disconnectFromHost();
        break;
    case ScriptStep::ReplyPasv:
        // Plain PASV answers in the extended 229 form when the client reached an IPv6 address,
        // because the 227 form carries only an IPv4 address.
        openPassive(step.baArg, localAddress().protocol() == QAbstractSocket::IPv6Protocol);
        break;
    case ScriptStep::ReplyEpsv:
        openPassive(step.baArg, true);
        break;
    case ScriptStep::AcceptData:
        // Recorded as a failure, and the step ends because no wait was started.
        if (!m_pPassive)
            fail(QStringLiteral("no passive listener is open"));
        else
            startWait(Wait::DataAccept, m_nTimeoutMs);
        break;
    case ScriptStep::ConnectData:
        connectData();
        break;
    case ScriptStep::SendData:
        // With no data socket, requireData records the failure and the else branch is skipped too,
        // so bytes are written only on a connected socket.
        if (requireData() && m_pData->state() != QAbstractSocket::ConnectedState)
            fail(QStringLiteral("data connection is closed"));
        else if (m_pData)
            m_pData->write(step.baArg);
        break;
    case ScriptStep::CloseData:
        if (requireData()) {
            // disconnectFromHost closes only after pending bytes are written, so waiting for the
            // unconnected state keeps the next step, such as a 226 reply, from going out before
            // the data has ended.
            startWait(Wait::DataFlush, m_nTimeoutMs);
            m_pData->disconnectFromHost();
        }
        break;
    case ScriptStep::ReadDataUntilClosed:
        // Collection happens in tryFinishWait, which reads every buffered byte on each check,
        // including bytes that arrived before this step began.
        if (requireData())
            startWait(Wait::DataEof, m_nTimeoutMs);
        break;
    }
}

bool ScriptRunner::tryFinishWait()
{
    switch (m_eWait) {
    case Wait::None:
        return true;
    case Wait::Line:
        // One queued line is taken per line-waiting step, in arrival order, so a command the
        // client sent early is matched by a later step.
        if (!m_listPending.isEmpty()) {
            const QByteArray line = m_listPending.takeFirst();
            const ScriptStep& step = m_listSteps.at(m_nStep);
            // A mismatch is recorded, but the line is still consumed and the step still finishes.
            if (step.eKind == ScriptStep::Expect && line != step.baArg)
                fail(QStringLiteral("got ") + quoted(line));
            return true;
        }
        // The close is reported only after the queued lines are used up; every later line wait
        // then also ends at once with this failure.
        if (m_bControlClosed) {
            fail(QStringLiteral("control connection closed by the client"));
            return true;
        }
        break;
    case Wait::Delay:
        // A delay never fails; only the timer ends it.
        return m_bTimerFired;
    case Wait::DataAccept:
        // The first pending connection becomes the data socket, and the passive listener stays
        // open.
        if (m_pPassive->hasPendingConnections()) {
            QTcpSocket* pSocket = m_pPassive->nextPendingConnection();
            m_pLog->setLastDataPeer(pSocket->peerAddress());
            setDataSocket(pSocket);
            return true;
        }
        break;
    case Wait::DataConnect:
        if (m_pData->state() == QAbstractSocket::ConnectedState)
            return true;
        // Unconnected after connectToHost means the attempt failed. The error handler skips its
        // own failure during DataConnect, so this is the only message.
        if (m_pData->state() == QAbstractSocket::UnconnectedState) {
            fail(QStringLiteral("could not connect: ") + m_pData->errorString());
            return true;
        }
        break;
    case Wait::DataFlush:
        if (m_pData->state() == QAbstractSocket::UnconnectedState)
            return true;
        break;
    case Wait::DataEof:
        // Reads on every check, so data is appended in order while the peer is still sending.
        m_pLog->addReceivedData(m_pData->readAll());
        if (m_pData->state() == QAbstractSocket::UnconnectedState)
            return true;
        break;
    }
    // A wait that is still unmet when the timer has fired ends as a failure, and the script moves
    // on.
    if (m_bTimerFired) {
        fail(QStringLiteral("timed out after %1 ms").arg(m_nTimeoutMs));
        return true;
    }
    return false;
}

void ScriptRunner::fail(const QString& text)
{
    // m_nStep counts from 0 and is shown from 1, so a failure in the second step reads "step 2
    // (expect ...): ...". After the last step, for example on a data socket error, no step is
    // named.
    if (m_nStep < m_listSteps.size())
        m_pLog->addFailure(
            QStringLiteral("step %1 (%2): %3").arg(m_nStep + 1).arg(stepName(m_nStep), text));
    else
        m_pLog->addFailure(QStringLiteral("after the script: ") + text);
}

QString ScriptRunner::stepName(int nIndex) const
{
    const ScriptStep& step = m_listSteps.at(nIndex);
    switch (step.eKind) {
    case ScriptStep::Reply:
        return QStringLiteral("reply ") + quoted(step.baArg);
    case ScriptStep::Send:
        return QStringLiteral("send ") + quoted(step.baArg);
    case ScriptStep::Expect:
        return QStringLiteral("expect ") + quoted(step.baArg);
    case ScriptStep::ExpectAny:
        return QStringLiteral("expectAny");
    case ScriptStep::Delay:
        return QStringLiteral("delay %1").arg(step.nMs);
    case ScriptStep::CloseControl:
        return QStringLiteral("closeControl");
    case ScriptStep::ReplyPasv:
        return QStringLiteral("replyPasv");
    case ScriptStep::ReplyEpsv:
        return QStringLiteral("replyEpsv");
    case ScriptStep::AcceptData:
        return QStringLiteral("acceptData");
    case ScriptStep::ConnectData:
        return QStringLiteral("connectData");
    case ScriptStep::SendData:
        return QStringLiteral("sendData %1 bytes").arg(step.baArg.size());
    case ScriptStep::CloseData:
        return QStringLiteral("closeData");
    case ScriptStep::ReadDataUntilClosed:
        return QStringLiteral("readDataUntilClosed");
    }
    return {};
}

void ScriptRunner::writeControl(const QByteArray& bytes)
{
    // Nothing is written on a socket that is not connected; the failure is recorded and the step
    // still counts as done.
    if (m_pControl->state() != QAbstractSocket::ConnectedState)
        fail(QStringLiteral("control connection is closed"));
    else
        m_pControl->write(bytes);
}

// PORT h1,h2,h3,h4,p1,p2 and EPRT |1|a.b.c.d|port| or |2|ipv6|port| (any delimiter).
void ScriptRunner::notePortCommand(const QByteArray& line)
{
    // The verb is matched without regard to case and includes its trailing space, so "port
    // 127,..." is accepted and "PORTX" is not.
    const QByteArray verb = line.left(5).toUpper();
    if (verb != "PORT " && verb != "EPRT ")
        return;
    const QByteArray arg = line.mid(5).trimmed();
    // The old target is cleared and the error text set before parsing, so every early return
    // leaves an unusable target with an error that quotes the argument.
    m_addrActive.clear();
    m_nActivePort = 0;
    m_strPortError = QStringLiteral("last %1 was not understood: %2")
                         .arg(QString::fromLatin1(verb.trimmed()), quoted(arg));
    bool bOk = true;
    if (verb == "PORT ") {
        const QList<QByteArray> parts = arg.split(',');
        if (parts.size() != 6)
            return;
        int n[6];
        for (int i = 0; i < 6 && bOk; ++i) {
            n[i] = parts.at(i).trimmed().toInt(&bOk);
            bOk = bOk && n[i] >= 0 && n[i] <= 255;
        }
        if (!bOk)
            return;
        m_addrActive.setAddress(quint32(n[0]) << 24 | quint32(n[1]) << 16 | quint32(n[2]) << 8 |
                                quint32(n[3]));
        m_nActivePort = quint16(n[4] * 256 + n[5]);
    } else {
        if (arg.isEmpty())
            return;
        const QList<QByteArray> parts = arg.split(arg.at(0));
        if (parts.size() != 5 || !parts.at(0).isEmpty() || !parts.at(4).isEmpty())
            return;
        const QHostAddress address(QString::fromLatin1(parts.at(2)));
        const int nPort = parts.at(3).toInt(&bOk);
        const bool bV4 = parts.at(1) == "1" && address.protocol() == QAbstractSocket::IPv4Protocol;
        const bool bV6 = parts.at(1) == "2" && address.protocol() == QAbstractSocket::IPv6Protocol;
        if (!bOk || nPort < 1 || nPort > 65535 || !(bV4 || bV6))
            return;
        m_addrActive = address;
        m_nActivePort = quint16(nPort);
    }
    // Catches a PORT whose last two fields are both 0; EPRT has already excluded port 0 by its
    // range check.
    if (m_nActivePort == 0) {
        m_addrActive.clear();
        return;
    }
    // An empty error marks the target as usable for connectData.
    m_strPortError.clear();
}

void ScriptRunner::connectData()
{
    if (!m_strPortError.isEmpty()) {
        fail(m_strPortError);
        return;
    }
    // Only ever connect back to the client itself, never to a third host a PORT names.
    const QHostAddress peer = m_pControl->peerAddress();
    if (!m_addrActive.isEqual(peer, QHostAddress::ConvertV4MappedToIPv4)) {
        fail(QStringLiteral("refusing to connect to %1, which is not the client's address %2")
                 .arg(m_addrActive.toString(), peer.toString()));
        return;
    }
    // The handlers and the DataConnect wait are in place before connectToHost, so a connect that
    // ends quickly still finds them.
    setDataSocket(new QTcpSocket(this));
    startWait(Wait::DataConnect, m_nTimeoutMs);
    m_pData->connectToHost(m_addrActive, m_nActivePort);
}

void ScriptRunner::setDataSocket(QTcpSocket* pSocket)
{
    // The old data socket is cut off from this runner before abort, so its closing signals can
    // neither call advance nor log errors against the new socket.
    if (m_pData) {
        disconnect(m_pData, nullptr, this, nullptr);
        m_pData->abort();
        m_pData->deleteLater();
    }
    m_pData = pSocket;
    // Reparented so a socket taken from the passive listener is owned by the runner and outlives a
    // later replacement of that listener.
    pSocket->setParent(this);
    connect(pSocket, &QTcpSocket::connected, this, &ScriptRunner::advance);
    connect(pSocket, &QTcpSocket::disconnected, this, &ScriptRunner::advance);
    // Incoming data matters only while draining to EOF; at other times it stays buffered until
    // such a step collects it.
    connect(pSocket, &QTcpSocket::readyRead, this, [this] {
        if (m_eWait == Wait::DataEof)
            advance();
    });
    connect(pSocket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        // A refused connect is reported by tryFinishWait during DataConnect, and a normal close by
        // the peer is no error; any other error is logged here.
        if (e != QAbstractSocket::RemoteHostClosedError && m_eWait != Wait::DataConnect)
            fail(QStringLiteral("data connection error: ") + m_pData->errorString());
        advance();
    });
}

bool ScriptRunner::requireData()
{
    if (m_pData)
        return true;
    fail(QStringLiteral("no data connection"));
    return false;
}

QHostAddress ScriptRunner::localAddress() const
{
    // For a wildcard listen address, the control socket's local address gives the address the
    // client actually reached.
    return isAny(m_addrListen) ? m_pControl->localAddress() : m_addrListen;
}

// 227 Entering Passive Mode (h1,h2,h3,h4,p1,p2).
// 229 Entering Extended Passive Mode (|||port|)
// A custom format gets the text between the brackets for %1, the bare port for %2 and the port
// as "p1,p2" for %3.
void ScriptRunner::openPassive(const QByteArray& format, bool bExtended)
{
    // A later PASV replaces the earlier listener; a data socket already taken from it was
    // reparented and survives.
    delete m_pPassive;
    m_pPassive = new QTcpServer(this);
    // Binds the listen address of the control server, on a port the system chooses.
    if (!m_pPassive->listen(m_addrListen, 0)) {
        fail(QStringLiteral("passive listener: ") + m_pPassive->errorString());
        delete m_pPassive;
        m_pPassive = nullptr;
        return;
    }
    // A client that connects before AcceptData begins is held by the listener and taken when that
    // step's wait is checked.
    connect(m_pPassive, &QTcpServer::newConnection, this, &ScriptRunner::advance);
    const quint16 nPort = m_pPassive->serverPort();
    QByteArray inner;
    if (bExtended) {
        inner = "|||" + QByteArray::number(nPort) + '|';
    } else {
        const quint32 nIp = localAddress().toIPv4Address();
        for (int nShift = 24; nShift >= 0; nShift -= 8)
            inner += QByteArray::number((nIp >> nShift) & 0xff) + ',';
        inner += QByteArray::number(nPort / 256) + ',' + QByteArray::number(nPort % 256);
    }
    QByteArray line = format;
    if (line.isEmpty())
        line = bExtended ? "229 Entering Extended Passive Mode (%1)"
                         : "227 Entering Passive Mode (%1).";
    // Placeholders the format leaves out are simply unused. For example, "229 (!!!%2!) %1" puts
    // the bare port first and "|||port|" after it.
    line.replace("%1", inner)
        .replace("%2", QByteArray::number(nPort))
        .replace("%3", QByteArray::number(nPort / 256) + ',' + QByteArray::number(nPort % 256));
    writeControl(line + "\r\n");
}
