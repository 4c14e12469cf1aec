/*
 * Wraps each accepted descriptor in a listener-owned QSslSocket, dropping descriptors it cannot
 * adopt.
 */
#include "ftp/DataListener.h"

#include <QSslSocket>

void CDataListener::incomingConnection(qintptr descriptor)
{
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        socket->deleteLater();
        return;
    }
    addPendingConnection(socket);
}
