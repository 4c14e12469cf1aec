#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>

// Looks a host name up on a thread of its own, so that the caller can stop waiting when the
// user cancels or time runs out. A lookup that is given up finishes on its own and is dropped.
class CHostResolver
{
public:
    using Clock = std::chrono::steady_clock;
    enum class Wait
    {
        Resolved,
        Failed,
        Cancelled,
        TimedOut
    };

    CHostResolver();
    ~CHostResolver();
    CHostResolver(const CHostResolver&) = delete;
    CHostResolver& operator=(const CHostResolver&) = delete;

    // False when the lookup thread cannot be started.
    bool Start(const QString& strHost);
    Wait WaitUntil(Clock::time_point deadline);
    // Ends a WaitUntil() at once; from any thread.
    void Cancel();

    QList<QHostAddress> Addresses() const;
    QString ErrorText() const;

private:
    struct State;
    std::shared_ptr<State> m_pState;
};
