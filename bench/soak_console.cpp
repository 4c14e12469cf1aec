// Soak: sessions of connect, list, administer and change folders against the demo server, for a
// while, with the server stopped and started again at random moments. Nothing may hang past
// its deadline and memory must not grow. Prints soak_rounds, soak_failures and
// soak_rss_growth_mib.
#include "DemoServer.h"
#include "ftp/FtpClient.h"
#include "ftp/FtpFileInfo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

constexpr int kTimeoutMs = 2000;
// The longest a round may take: a handful of operations, each bounded by the client's deadline.
constexpr qint64 kRoundLimitMs = 20 * kTimeoutMs;

double RssMib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int seconds = argc > 1 ? QByteArray(argv[1]).toInt() : 180;
    const QString source =
        qEnvironmentVariable("COPPICE_SOURCE_DIR", QStringLiteral(COPPICE_SOURCE));
    const QString password =
        QString::number(QRandomGenerator::system()->generate64(), 36) + QStringLiteral("-Soak");
    QRandomGenerator rng(12345);

    std::unique_ptr<CDemoServer> server;
    auto startServer = [&] {
        server = std::make_unique<CDemoServer>(source);
        QString error;
        if (!server->Start(password, &error)) {
            std::fprintf(stderr, "soak: the demo server did not start: %s\n", qPrintable(error));
            server.reset();
        }
    };

    CFtpClient client;
    client.SetTimeout(kTimeoutMs);
    int rounds = 0;
    int failures = 0;
    double rssAtWarmUp = 0;
    QElapsedTimer total;
    total.start();
    while (total.elapsed() < seconds * 1000LL) {
        if (!server)
            startServer();
        if (!server)
            return 1;
        // Now and then the server goes away in the middle of whatever the client is doing.
        QTimer killer;
        killer.setSingleShot(true);
        QObject::connect(&killer, &QTimer::timeout, [&] { server.reset(); });
        if (rng.bounded(4) == 0)
            killer.start(rng.bounded(0, 400));

        QElapsedTimer round;
        round.start();
        const quint16 port = server ? server->Port() : 1;
        if (client.Login(QStringLiteral("127.0.0.1"), QByteArray("admin"), password.toUtf8(), port,
                         rng.bounded(2) == 0)) {
            const QByteArray folder = "soak-" + QByteArray::number(rounds);
            client.List();
            FtpFileInfo info;
            while (client.NextEntry(info)) {
            }
            client.SendRaw("SITE WHO");
            client.SendRaw("SITE LISTUSER");
            client.SendRaw("SITE ADDIP 10.9.8.7");
            client.SendRaw("SITE DELIP 10.9.8.7");
            if (client.MakeDir(folder) && client.ChangeDir(folder)) {
                client.ChangeDir("/");
                client.RemoveDir(folder, true);
            }
            client.Logout();
        }
        killer.stop();
        // Let a close that arrived after the last reply be handled before the next round.
        QCoreApplication::processEvents();
        if (round.elapsed() > kRoundLimitMs) {
            ++failures;
            std::fprintf(stderr, "soak: round %d took %lld ms\n", rounds,
                         static_cast<long long>(round.elapsed()));
        }
        ++rounds;
        if (rounds == 20)
            rssAtWarmUp = RssMib();
    }
    const double growth = rssAtWarmUp > 0 ? RssMib() - rssAtWarmUp : 0;
    std::printf("soak_rounds %d\n", rounds);
    std::printf("soak_failures %d\n", failures);
    std::printf("soak_rss_growth_mib %.1f\n", growth);
    return failures == 0 ? 0 : 1;
}
