/*
 * Runs a blocking getaddrinfo lookup on a detached thread and lets the owner wait for it with a
 * deadline. The owner and the thread share one State through a shared_ptr, so whichever lets go
 * last frees it and a dropped lookup writes only into memory that is still alive. Every field of
 * State is read and written under its mutex; the thread sets bDone and notifies cv, and Cancel
 * sets bCancelled and notifies it too.
 */
#include "engine/HostResolver.h"

#include <QUrl>

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#ifdef Q_OS_WIN
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <sys/socket.h>
#endif

struct CHostResolver::State
{
    std::mutex mutex;
    std::condition_variable cv;
    bool bDone = false;
    bool bCancelled = false;
    QList<QHostAddress> addresses;
    QString strError;
};

CHostResolver::CHostResolver() : m_pState(std::make_shared<State>()) {}

CHostResolver::~CHostResolver() = default;

bool CHostResolver::Start(const QString& strHost)
{
    std::shared_ptr<State> pState = m_pState;
    // The ASCII form is taken here, on the caller's thread, and the thread receives it as plain
    // bytes.
    const QByteArray name = QUrl::toAce(strHost);
    try {
        // Plain getaddrinfo: the thread may outlive everything else, so it touches no Qt state.
        std::thread([pState, name] {
            addrinfo hints = {};
            hints.ai_family = AF_UNSPEC;
            hints.ai_socktype = SOCK_STREAM;
            // AI_ADDRCONFIG skips address families with no configured local address; SOCK_STREAM
            // keeps getaddrinfo from listing each address once per socket type.
            hints.ai_flags = AI_ADDRCONFIG;
            addrinfo* pList = nullptr;
            const int nError = getaddrinfo(name.constData(), nullptr, &hints, &pList);
            QList<QHostAddress> addresses;
            for (const addrinfo* p = pList; p; p = p->ai_next) {
                const QHostAddress address(p->ai_addr);
                if (!address.isNull() && !addresses.contains(address))
                    addresses.append(address);
            }
            if (pList)
                freeaddrinfo(pList);
            std::lock_guard lock(pState->mutex);
            // Addresses are stored even alongside an error; a failure is any getaddrinfo error or
            // an empty list.
            pState->addresses = addresses;
            if (nError != 0)
                pState->strError = QString::fromLocal8Bit(gai_strerror(nError));
            else if (addresses.isEmpty())
                pState->strError = QStringLiteral("no address");
            pState->bDone = true;
            pState->cv.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

CHostResolver::Wait CHostResolver::WaitUntil(Clock::time_point deadline)
{
    std::unique_lock lock(m_pState->mutex);
    m_pState->cv.wait_until(lock, deadline,
                            [this] { return m_pState->bDone || m_pState->bCancelled; });
    // Cancelled wins over a lookup that finished at the same moment, and the flag is never
    // cleared.
    if (m_pState->bCancelled)
        return Wait::Cancelled;
    if (!m_pState->bDone)
        return Wait::TimedOut;
    return m_pState->strError.isEmpty() ? Wait::Resolved : Wait::Failed;
}

void CHostResolver::Cancel()
{
    std::lock_guard lock(m_pState->mutex);
    m_pState->bCancelled = true;
    m_pState->cv.notify_all();
}

QList<QHostAddress> CHostResolver::Addresses() const
{
    std::lock_guard lock(m_pState->mutex);
    return m_pState->addresses;
}

QString CHostResolver::ErrorText() const
{
    std::lock_guard lock(m_pState->mutex);
    return m_pState->strError;
}
