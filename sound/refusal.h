// Why the latest export answered 0. The library reports only its results; the
// failure points note their cause here, and the trace reads it after the call.
#pragma once

#include <windows.h>

// Each reason with the trace's text for it. A text's placeholders take the
// record's values in order (see TraceLine::format); %s is `call`. Two reasons
// note more than their texts show: notRiffWave, as its third value, how many
// bytes of the RIFF header the file held (-1 for a failed read); fileReadFailed
// whether the file ended inside the data (1), then, when stepping over the
// "fmt " chunk failed, WinMM's error.
#define MIXDECK_REASONS(X)                                                                         \
    X(none, "")                                                                                    \
    X(notInitialised, "not initialised")                                                           \
    X(alreadyInitialised, "already initialised")                                                   \
    X(slotOutOfRange, "slot index out of range: %s slot %u, count %u, made %u")                    \
    X(emptySlot, "empty slot")                                                                     \
    X(fileNotReadable, "file not found or not readable: %p")                                       \
    X(notRiffWave, "not RIFF/WAVE: %f, form %f")                                                   \
    X(noFmtChunk, "no 'fmt ' chunk")                                                               \
    X(fmtTooShort, "'fmt ' chunk of %u bytes")                                                     \
    X(notPcm, "format tag %t, not PCM")                                                            \
    X(noDataChunk, "no 'data' chunk")                                                              \
    X(outOfMemory, "out of memory")                                                                \
    X(streamBufferUnusable, "no stream buffer from streamSeconds %u x %u bytes/s, block %u")       \
    X(deviceRefused, "device refusal: %s answered %r")                                             \
    X(fileReadFailed, "file read failed")                                                          \
    X(fileNotRewound, "file cannot be rewound")                                                    \
    X(alreadyPlaying, "already playing")                                                           \
    X(notPlaying, "not playing")                                                                   \
    X(valueOutOfRange, "value out of range: %d, not %d to %d")                                     \
    X(unknownSetting, "no setting has code %u")                                                    \
    X(deviceLost, "the device went away: %s answered %r")                                          \
    X(noDevice, "no device: it went away and no new one came yet")                                 \
    X(fileChanged, "file changed since its load: %u bytes of data, was %u; %s format")             \
    X(nothingKept, "nothing kept to write again")

enum class Reason : BYTE {
#define MIXDECK_REASON_NAME(name, text) name,
    MIXDECK_REASONS(MIXDECK_REASON_NAME)
#undef MIXDECK_REASON_NAME
};

#define MIXDECK_REASON_ONE(name, text) +1
const UINT reasonCount = 0 MIXDECK_REASONS(MIXDECK_REASON_ONE);
#undef MIXDECK_REASON_ONE

struct Refusal {
    Reason reason;
    const char* call; // a device call's name, the kind of a slot out of range, or a word
    DWORD values[3];
    // Set when a lost buffer did not come back: why explains the call's 0 better than the
    // failures that follow from it, which are then not noted.
    bool kept;
};

extern Refusal refusal;

// Each export starts with a clean record, so a 0 without a noted cause is an
// answer rather than a refusal (a position of 0, a setting that was 0).
inline void beginCall() {
    refusal.reason = Reason::none;
    refusal.kept = false;
}

// Out of line: failure points are many, and the library is small. Nothing is noted once the
// record is kept.
void refuse(Reason reason, DWORD first, DWORD second = 0, DWORD third = 0);
void refuse(Reason reason);
// Keeps the reason noted last for the rest of the call.
inline void keepRefusal() {
    refusal.kept = true;
}
// A device call that answered what the caller does not take as success.
void refuseDevice(const char* call, HRESULT result);
// True when a device call answered exactly DS_OK; else notes what it answered.
bool answeredOk(const char* call, HRESULT result);
// True when a device call answered a success code; else notes what it answered.
bool succeeded(const char* call, HRESULT result);
