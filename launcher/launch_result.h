// Launch results in the platform's WinExec convention: below 32 a failure number, 32 and above a
// started program.
#pragma once

#include <windows.h>

constexpr UINT kLaunchNoMemory = 0;
// Not a WinExec number: the runtime's command line would pass the platform's limit.
constexpr UINT kLaunchCommandTooLong = 1;
constexpr UINT kLaunchFileNotFound = 2;
constexpr UINT kLaunchPathNotFound = 3;
constexpr UINT kLaunchAccessDenied = 5;
constexpr UINT kLaunchOutOfMemory = 8;
constexpr UINT kLaunchBadFormat = 11;
constexpr UINT kLaunchStarted = 65535;

// The rest of WinExec's failure numbers: the launch sequence never gives them, but each has a
// message of its own.
constexpr UINT kLaunchWinExec6 = 6;
constexpr UINT kLaunchWindowsVersion = 10;
constexpr UINT kLaunchOperatingSystem = 12;
constexpr UINT kLaunchWinExec13 = 13;
constexpr UINT kLaunchWinExec14 = 14;
constexpr UINT kLaunchWinExec15 = 15;
constexpr UINT kLaunchWinExec16 = 16;
constexpr UINT kLaunchWinExec19 = 19;
constexpr UINT kLaunchWinExec20 = 20;
constexpr UINT kLaunchWinExec21 = 21;

inline bool LaunchSucceeded(UINT result) {
    return result >= 32;
}

// File not found, path not found and a refused self-start let the next candidate run.
inline bool TryNextCandidate(UINT result) {
    return result == kLaunchFileNotFound || result == kLaunchPathNotFound;
}
