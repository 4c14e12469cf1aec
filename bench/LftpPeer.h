#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// lftp's command line as the peer of the batch figures, logging in to the same local server
// as the engine. It runs with a home folder of its own (so the user's ~/.lftp, ~/.netrc and
// bookmarks play no part) and reads its settings from an rc file there; the password goes to a
// netrc file in that folder, never into lftp's arguments or environment.
class LftpPeer
{
public:
    // Writes the rc file (and, for a named account, the netrc file) into `folder`; Ok() tells
    // whether it could. An empty `user` logs in anonymously. `settings` are lftp `set` lines.
    LftpPeer(const QString& folder, const QString& user, const QString& password,
             const QStringList& settings);

    bool Ok() const { return m_bOk; }

    // Opens ftp://127.0.0.1:port, runs `commands` (e.g. "mirror /a /b") and quits; milliseconds,
    // or -1 when it failed (the reason printed to stderr with `what` in front).
    double Run(quint16 nPort, const QString& commands, const char* what) const;

private:
    QString m_strHome;
    QString m_strRc;
    QString m_strUser;
    QProcessEnvironment m_env;
    bool m_bOk = false;
};
