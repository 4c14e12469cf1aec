/*
 * Builds repeat timing from raw desktop values. Each reader starts from the 250 ms fallback and
 * replaces only the values it can read, so anything unreadable stays at 250 ms.
 */
#include "controls/KeyboardRepeat.h"

#include <QGuiApplication>
#include <QStyleHints>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

KeyboardRepeat KeyboardRepeat::FromSteps(int nDelayStep, int nSpeedStep)
{
    KeyboardRepeat repeat;
    if (nDelayStep >= 0 && nDelayStep <= 3)
        repeat.nDelayMs = (nDelayStep + 1) * 250;
    if (nSpeedStep >= 0 && nSpeedStep <= 31)
        repeat.nIntervalMs = 10000 / (10 * nSpeedStep + 25);
    return repeat;
}

KeyboardRepeat KeyboardRepeat::FromRate(int nDelayMs, int nRepeatsPerSecond)
{
    KeyboardRepeat repeat;
    if (nDelayMs > 0)
        repeat.nDelayMs = nDelayMs;
    if (nRepeatsPerSecond > 0)
        repeat.nIntervalMs = qMax(1, 1000 / nRepeatsPerSecond);
    return repeat;
}

KeyboardRepeat KeyboardRepeat::Platform()
{
#ifdef Q_OS_WIN
    int nDelay = -1;
    DWORD dwSpeed = 0;
    if (!SystemParametersInfoW(SPI_GETKEYBOARDDELAY, 0, &nDelay, 0))
        nDelay = -1;
    const int nSpeed =
        SystemParametersInfoW(SPI_GETKEYBOARDSPEED, 0, &dwSpeed, 0) ? int(dwSpeed) : -1;
    return FromSteps(nDelay, nSpeed);
#else
    // Qt tells the rate but not the delay.
    const int nRate = qGuiApp ? QGuiApplication::styleHints()->keyboardAutoRepeatRate() : 0;
    return FromRate(0, nRate);
#endif
}
