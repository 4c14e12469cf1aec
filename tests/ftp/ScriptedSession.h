#pragma once

#include "RecordingSink.h"
#include "ScriptedFtpServer.h"
#include "ftp/FtpClient.h"

// A client logged in to a scripted server: the script's login part is written for the test,
// which appends what it wants to happen next.
struct ScriptedSession
{
    ScriptedFtpServer server; // declared first: outlives the client
    CFtpClient client;
    RecordingSink sink;

    explicit ScriptedSession(int timeoutMs = 3000)
    {
        client.SetEventSink(&sink);
        client.SetTimeout(timeoutMs);
    }

    // Greeting, USER bob / PASS pw, SYST answered as UNIX, FEAT without features.
    void ScriptLogin()
    {
        server.reply("220 Ready")
            .expect("USER bob")
            .reply("331 Password required")
            .expect("PASS pw")
            .reply("230 Logged in")
            .expect("SYST")
            .reply("215 UNIX Type: L8")
            .expect("FEAT")
            .reply("211 No features");
    }

    bool Login(bool passive = true)
    {
        if (!server.start())
            return false;
        const bool ok = client.Login(server.address().toString(), QByteArray("bob"),
                                     QByteArray("pw"), server.port(), passive);
        sink.Take();
        return ok;
    }

    // Lines the server received after the login dialogue.
    QList<QByteArray> AfterLogin() const { return server.transcript().mid(4); }
};
