/*
 * Keeps the start time, the last speed sample and the last percentage between Feed calls; Start
 * must run before the first Feed of each transfer.
 */
#include "engine/ProgressMeter.h"

#include <algorithm>

void CProgressMeter::Start(qint64 nStartMs, qint64 nTotalSize, qint64 nOffset)
{
    m_nStart = nStartMs;
    m_nLastTick = nStartMs;
    m_nLastBytes = 0;
    m_nLastPercent = 0;
    m_nTotal = nTotalSize;
    m_nOffset = nOffset;
}

CProgressMeter::Update CProgressMeter::Feed(qint64 nNowMs, qint64 nBytes)
{
    Update update;
    const bool bSizeKnown = m_nTotal > 0;
    const qint64 nDone = m_nOffset + nBytes;
    if (bSizeKnown) {
        // More bytes than announced (a growing file, ASCII line ends) stay at 100.
        const int nPercent = int(std::min<double>(100.0, double(nDone) * 100.0 / double(m_nTotal)));
        if (nPercent != m_nLastPercent) {
            update.nPercent = nPercent;
            m_nLastPercent = nPercent;
        }
    }
    // Speed is sampled at most once a second, while a changed percentage is still reported between
    // samples.
    if (nNowMs - m_nLastTick <= 1000)
        return update;
    update.bSpeed = true;
    update.dSpeed = double(nBytes - m_nLastBytes) / double(nNowMs - m_nLastTick);
    m_nLastTick = nNowMs;
    m_nLastBytes = nBytes;
    if (bSizeKnown && nBytes != 0) {
        const double dLeft = double(std::max<qint64>(0, m_nTotal - nDone));
        update.bTimeLeft = true;
        // Elapsed time per byte of this run times the bytes left: 10,000 ms for 5,000,000 bytes
        // with 15,000,000 left gives 30 seconds.
        update.nSeconds = qint64(double(nNowMs - m_nStart) / double(nBytes) * dLeft * 0.001);
        update.nBytesDone = nDone;
        update.nTotalSize = m_nTotal;
    }
    return update;
}
