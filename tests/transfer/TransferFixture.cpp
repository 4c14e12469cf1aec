/*
 * Helpers for transfer tests: random file contents, folder listings, the fixed part of a
 * string-table message, a loopback request with the test account, and a run that waits for a
 * transfer's end.
 */
#include "TransferFixture.h"

#include "res/StringTable.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

namespace TransferFixture {

QByteArray RandomBytes(qint64 nSize)
{
    QByteArray data(nSize, Qt::Uninitialized);
    auto* p = reinterpret_cast<quint32*>(data.data());
    // Fills whole 32-bit words first; for nSize 10 that is 2 words, bytes 0 to 7, and the loop
    // below fills bytes 8 and 9.
    QRandomGenerator::global()->fillRange(p, nSize / 4);
    for (qint64 i = nSize / 4 * 4; i < nSize; ++i)
        data[i] = char(QRandomGenerator::global()->bounded(256));
    return data;
}

QStringList names(const QString& strDir)
{
    return QDir(strDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

QString Prefix(int nStringId)
{
    // Keeps the text before the first %1, or all of it when there is none.
    return StringTable::Text(nStringId).section(QStringLiteral("%1"), 0, 0);
}

TransferRequest LoopbackRequest(quint16 nPort, bool bDownload, const QByteArray& remotePath,
                                const QString& localPath, bool bPassive)
{
    TransferRequest request;
    request.bDownload = bDownload;
    request.login.strHost = QStringLiteral("127.0.0.1");
    request.login.nPort = nPort;
    request.login.strUserName = kUser;
    request.login.strPassword = kPassword;
    request.login.bPassive = bPassive;
    request.baRemotePath = remotePath;
    request.strLocalPath = localPath;
    request.nConnectTimeoutMs = 10000;
    return request;
}

bool RunToEnd(CTransferEngine& engine, RecordingDisplay& display, int ms)
{
    // Returns false at once when the engine does not start, without waiting.
    if (!engine.Start(&display))
        return false;
    const bool bDone = display.WaitDone(ms);
    // Cancelling on timeout lets Wait return; Wait runs in both cases, so the worker is done
    // before the display can go away.
    if (!bDone)
        engine.Cancel();
    engine.Wait();
    return bDone;
}

} // namespace TransferFixture
