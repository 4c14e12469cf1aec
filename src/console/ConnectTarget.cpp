/*
 * Parses a command-line address strictly into a ConnectTarget, and returns nothing when it is
 * invalid, not ftp, or has no host.
 */
#include "console/ConnectTarget.h"

#include "console/HostPort.h"

#include <QUrl>

std::optional<ConnectTarget> ConnectTarget::FromUrl(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(QLatin1String("ftp"), Qt::CaseInsensitive) != 0 ||
        url.host().isEmpty())
        return std::nullopt;
    ConnectTarget target;
    const QString host = url.host(QUrl::FullyDecoded);
    const bool bV6 = host.contains(QLatin1Char(':'));
    const int port = url.port(HostPort::kDefaultPort);
    if (port == HostPort::kDefaultPort)
        target.strHost = bV6 ? QStringLiteral("[%1]").arg(host) : host;
    else
        target.strHost =
            (bV6 ? QStringLiteral("[%1]:%2") : QStringLiteral("%1:%2")).arg(host).arg(port);
    target.strUserName = url.userName(QUrl::FullyDecoded);
    target.bPasswordIgnored = !url.password().isEmpty();
    // The path's bytes as they were escaped: a name need not be UTF-8 on the server.
    const QByteArray path =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    // A bare root path counts as no folder, so the server's start folder is kept.
    if (path != "/")
        target.baFolder = path;
    return target;
}
