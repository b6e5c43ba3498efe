// The Windows calls the library makes, answered in memory for a fuzz run on this machine:
// WinMM through MemoryWinmm, DirectSound through the unit tests' fake, the version probe's
// libraries through its scripted machine, and here the rest: memory, the service timer, the
// tick count, the trace's variable, file and debugger output. The run sets what the calls
// answer and reads what they saw.
#pragma once

#include <windows.h>

#include <string>

struct HostSystem {
    // Blocks alive from HeapAlloc and GlobalAlloc.
    UINT heapBlocks = 0;
    UINT globalBlocks = 0;
    // Allocations that succeed before one fails; -1 for none. Beyond largestBlock every
    // allocation fails, as on a machine without that much memory.
    int allocationsBeforeFailure = -1;
    SIZE_T largestBlock = 1 << 20;

    // The service timer: SetTimer answers 0 while refused.
    bool timerRefused = false;
    UINT_PTR timerId = 0; // 0: none alive
    UINT_PTR nextTimerId = 0x51;
    TIMERPROC timerProcedure = nullptr;
    UINT timerPeriod = 0;

    DWORD now = 1000; // GetTickCount

    // MIXDECK_TRACE's value; unset when empty.
    std::string traceVariable;
    // What was written to the trace file, and the writes that succeed before one fails (-1:
    // none fails).
    std::string traceFile;
    bool traceFileOpen = false;
    int writesBeforeFailure = -1;
    std::string debugOutput;
    bool echoDebugOutput = false; // to standard error as well
};

extern HostSystem host;

// Everything back as a fresh process finds it.
void resetHost();
