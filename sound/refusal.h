// Why the latest export answered 0. The library reports only its results; the
// failure points note their cause here, and the trace reads it after the call.
#pragma once

#include <windows.h>

enum class Reason : BYTE {
    none,
    notInitialised,
    alreadyInitialised,
    slotOutOfRange,  // slot kind in `call`; index, count setting, table length
    emptySlot,       // nothing loaded
    fileNotReadable, // the file could not be opened
    notRiffWave,     // first chunk, form type
    noFmtChunk,
    fmtTooShort, // fmt chunk size
    notPcm,      // format tag
    noDataChunk,
    outOfMemory,
    streamBufferUnusable, // streamSeconds, average bytes per second, block alignment
    deviceRefused,        // the call's name in `call`; HRESULT
    fileReadFailed,
    fileNotRewound,
    alreadyPlaying,
    notPlaying,
    valueOutOfRange, // value, lowest, highest
    unknownSetting,  // code
};

struct Refusal {
    Reason reason;
    const char* call;
    DWORD values[3];
};

extern Refusal refusal;

// Each export starts with a clean record, so a 0 without a noted cause is an
// answer rather than a refusal (a position of 0, a setting that was 0).
inline void beginCall() {
    refusal.reason = Reason::none;
}

// Out of line: failure points are many, and the library is small.
void refuse(Reason reason, DWORD first, DWORD second = 0, DWORD third = 0);
void refuse(Reason reason);
// A device call that answered what the caller does not take as success.
void refuseDevice(const char* call, HRESULT result);
// True when a device call answered exactly DS_OK; else notes what it answered.
bool answeredOk(const char* call, HRESULT result);
// True when a device call answered a success code; else notes what it answered.
bool succeeded(const char* call, HRESULT result);
