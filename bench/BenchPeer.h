#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The peer every figure is measured against: curl's command line tool, logging in to the same
// local server with the same account. The credentials go to a netrc file in a folder of the
// caller's, never into curl's arguments.
class BenchPeer
{
public:
    // Writes the netrc file into `folder`; Ok() tells whether it could.
    BenchPeer(const QString& folder, const QString& user, const QString& password);

    bool Ok() const { return m_bOk; }

    // Runs curl with the arguments after the credentials; milliseconds, or -1 when it failed
    // (the reason printed to stderr with `what` in front).
    double Run(const QStringList& arguments, const char* what) const;

    // Password that no earlier run could have seen.
    static QString FreshPassword();
    // The median of the runs that worked (not negative); NaN when none did, so that a ratio
    // made of it reads as no figure rather than a wrong one.
    static double Median(std::vector<double> values);
    // A memory line of /proc/self/status ("VmRSS", "VmHWM") in MiB; 0 where there is none.
    static double ProcessMiB(const char* field);

private:
    QString m_strNetrc;
    bool m_bOk = false;
};
