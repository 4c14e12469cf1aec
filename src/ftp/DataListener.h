#pragma once

#include <QTcpServer>

// The active-mode listener: hands out every connection as a QSslSocket, so that a protected
// data connection can start its TLS on it (the client is the TLS client there too).
class CDataListener : public QTcpServer
{
    Q_OBJECT

public:
    using QTcpServer::QTcpServer;

protected:
    void incomingConnection(qintptr descriptor) override;
};
