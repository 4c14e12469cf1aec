#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Ends the soak run as failed when a round outlives its limit: a hang cannot be waited out
// on the thread that hangs. Each round calls RoundStarts().
class SoakWatchdog
{
public:
    explicit SoakWatchdog(std::chrono::milliseconds limit);
    ~SoakWatchdog();
    SoakWatchdog(const SoakWatchdog&) = delete;
    SoakWatchdog& operator=(const SoakWatchdog&) = delete;

    void RoundStarts(int nRound);

private:
    void Watch();

    const std::chrono::milliseconds m_limit;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bStop = false;
    int m_nRound = 0;
    std::chrono::steady_clock::time_point m_deadline;
    std::thread m_thread;
};
