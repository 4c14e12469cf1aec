#pragma once

#include "RecordingDisplay.h"
#include "TestFiles.h"
#include "engine/TransferEngine.h"
#include "engine/TransferRequest.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace TransferFixture {

inline const QString kUser = QStringLiteral("tester");
inline const QString kPassword = QStringLiteral("pw-for-tests");

QByteArray RandomBytes(qint64 nSize);
using TestFiles::readFile;
using TestFiles::writeFile;
// The names in a folder, sorted, dot files included.
QStringList names(const QString& strDir);

// A string-table message's fixed text before its %1.
QString Prefix(int nStringId);

// A transfer with a server on loopback and the test account.
TransferRequest LoopbackRequest(quint16 nPort, bool bDownload, const QByteArray& remotePath,
                                const QString& localPath, bool bPassive = true);

// Starts the engine and waits for its end and its worker; false when it did not end in time.
bool RunToEnd(CTransferEngine& engine, RecordingDisplay& display, int ms = 30000);

} // namespace TransferFixture
