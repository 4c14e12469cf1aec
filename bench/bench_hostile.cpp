// The memory the client reaches against servers that flood it: a reply of 200 MB in short
// lines that never ends, and a listing of 400 MB without a line end. Both are cut at the
// client's bounds, so the peak stays flat whatever the server sends. The client's events go
// through the console's decoding and column layout into a log capped as the window's is.
#include "BenchPeer.h"
#include "ServerProcess.h"
#include "console/DisplayText.h"
#include "console/SessionCodec.h"
#include "ftp/FtpClient.h"
#include "ftp/FtpEventSink.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <deque>

namespace {

constexpr qint64 kReplyBytes = 200'000'000;
constexpr qint64 kListingBytes = 400'000'000;

// The process's peak resident memory so far.
double PeakResidentMiB()
{
    return BenchPeer::ProcessMiB("VmHWM");
}

// Keeps the last lines, decoded and laid out as the window's log does.
class LogSink : public CFtpEventSink
{
public:
    void OnCommand(const QByteArray& text) override { Add(m_codec.Decode(text)); }
    void OnReply(const QByteArray& text) override
    {
        Add(DisplayText::AlignColumns(m_codec.Decode(text)));
    }
    void OnListing(const QByteArray& text) override { Add(m_codec.Decode(text)); }
    void OnError(const QByteArray& text) override
    {
        m_errors.append(text);
        Add(m_codec.Decode(text));
    }
    QByteArrayList TakeErrors() { return std::exchange(m_errors, {}); }

private:
    void Add(const QString& line)
    {
        m_lines.push_back(line);
        if (m_lines.size() > 501)
            m_lines.pop_front();
    }

    CSessionCodec m_codec;
    std::deque<QString> m_lines;
    QByteArrayList m_errors;
};

// Runs a login, and a listing when the login goes through, against a hostile server.
bool Face(CFtpClient& client, LogSink& sink, const QTemporaryDir& logs, const char* mode,
          qint64 bytes)
{
    CServerProcess server;
    const QString script =
        CServerProcess::SourceDir() + QStringLiteral("/tools/servers/hostile_ftpd.py");
    if (!server.Start(script, {QString::fromLatin1(mode), QString::number(bytes)}, {},
                      logs.filePath(QString::fromLatin1(mode) + QStringLiteral(".log")))) {
        std::fprintf(stderr, "hostile: %s\n", qPrintable(server.Error()));
        return false;
    }
    if (client.Login(QStringLiteral("127.0.0.1"), QByteArray("bench"), QByteArray("bench"),
                     server.Port(), true))
        client.List();
    client.Logout();
    std::fprintf(stderr, "hostile: %s of %lld bytes ended with \"%s\", peak %.1f MiB\n", mode,
                 static_cast<long long>(bytes), sink.TakeErrors().join("; ").constData(),
                 PeakResidentMiB());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    QTemporaryDir logs;
    CFtpClient client;
    LogSink sink;
    client.SetEventSink(&sink);
    std::fprintf(stderr, "hostile: before, peak %.1f MiB\n", PeakResidentMiB());
    if (!Face(client, sink, logs, "reply", kReplyBytes) ||
        !Face(client, sink, logs, "listing", kListingBytes))
        return 1;
    std::printf("hostile_reply_peak_mib %.1f\n", PeakResidentMiB());
    return 0;
}
