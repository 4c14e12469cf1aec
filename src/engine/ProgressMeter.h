#pragma once

#include <QtGlobal>

// Turns the byte count of a running transfer into what the progress display shows: the whole
// percentage when it changes, and speed and time left at most once a second. Times are
// milliseconds from any steady clock, so the rules can be checked without waiting.
class CProgressMeter
{
public:
    struct Update
    {
        int nPercent = -1; // -1: unchanged
        bool bSpeed = false;
        double dSpeed = 0.0; // bytes per millisecond
        bool bTimeLeft = false;
        qint64 nSeconds = 0;
        qint64 nBytesDone = 0; // counting the part present before a restart
        qint64 nTotalSize = 0;
    };

    // nTotalSize < 0: unknown. nOffset: bytes already present before this run (a restart);
    // they count toward the percentage and the size part but not toward the speed.
    void Start(qint64 nStartMs, qint64 nTotalSize, qint64 nOffset = 0);

    // nBytes: bytes moved by this run so far.
    Update Feed(qint64 nNowMs, qint64 nBytes);

private:
    qint64 m_nStart = 0;
    qint64 m_nLastTick = 0;
    qint64 m_nLastBytes = 0;
    int m_nLastPercent = 0;
    qint64 m_nTotal = -1;
    qint64 m_nOffset = 0;
};
