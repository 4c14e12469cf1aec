#pragma once

// How a held key repeats on this desktop: the wait before the first repeat and the time
// between repeats, in milliseconds. Buttons that repeat while held use the same timing, so
// they feel like the keyboard.
struct KeyboardRepeat
{
    static constexpr int kFallbackMs = 250; // when the desktop does not say

    int nDelayMs = kFallbackMs;
    int nIntervalMs = kFallbackMs;

    // From the classic desktop settings: delay step d (0 to 3: 250 to 1000 ms) and speed step
    // s (0 to 31: about 2.5 to 30 repeats a second). A step out of range counts as unreadable.
    static KeyboardRepeat FromSteps(int nDelayStep, int nSpeedStep);
    // From a rate in repeats a second; 0 or less is unreadable.
    static KeyboardRepeat FromRate(int nDelayMs, int nRepeatsPerSecond);
    // This desktop's settings, as far as it tells them.
    static KeyboardRepeat Platform();
};
