/*
 * A thread of its own waits on a condition variable until the current deadline. RoundStarts moves
 * the deadline and wakes the thread, and the destructor sets the stop flag, wakes it and joins it.
 */
#include "SoakWatchdog.h"

#include <cstdio>
#include <cstdlib>

SoakWatchdog::SoakWatchdog(std::chrono::milliseconds limit)
    : m_limit(limit), m_deadline(std::chrono::steady_clock::now() + limit),
      m_thread([this] { Watch(); })
{
}

SoakWatchdog::~SoakWatchdog()
{
    {
        const std::lock_guard lock(m_mutex);
        m_bStop = true;
    }
    m_cv.notify_one();
    m_thread.join();
}

void SoakWatchdog::RoundStarts(int nRound)
{
    {
        const std::lock_guard lock(m_mutex);
        m_nRound = nRound;
        m_deadline = std::chrono::steady_clock::now() + m_limit;
    }
    m_cv.notify_one();
}

void SoakWatchdog::Watch()
{
    std::unique_lock lock(m_mutex);
    while (!m_bStop) {
        const auto deadline = m_deadline;
        // Woken early when a round starts (a new deadline) or the run ends.
        if (m_cv.wait_until(lock, deadline, [&] { return m_bStop || m_deadline != deadline; }))
            continue;
        std::fprintf(stderr, "soak: round %d hangs\n", m_nRound);
        std::printf("soak_rounds %d\nsoak_failures 1\nsoak_rss_growth_mib 0\n", m_nRound);
        std::fflush(nullptr);
        // _Exit runs no destructors and does not wait for the hung thread, so the output is
        // flushed just before it.
        std::_Exit(1);
    }
}
