// The trace's lines: a header when a sink opens, one line per export call with its arguments,
// its result and, for a refusal, the reason noted in `refusal`, the stream service's events, and
// what became of lost buffers and devices. Every helper formats and writes nothing unless the
// trace is on; each helper of an export's line returns the result it was given. A call's line
// that repeats the one before is counted rather than written (trace_sink.h).
#pragma once

#include "library_state.h"
#include "settings.h"
#include "trace_sink.h"

// Opens the sink MIXDECK_TRACE names and writes the header: when the library is loaded, and
// again at each dsInit (a sink that stays open only gets the settings again).
void startTrace();
// The trace ends: a count of repeats goes out, and the sink closes.
void endTrace();

DWORD traceInit(DWORD result, HWND window);
void traceKill();
// `before` holds the settings as they were before the call.
DWORD traceOverride(DWORD code, DWORD value16, DWORD value32, DWORD result, const Settings& before);
DWORD traceVersion(DWORD result);

// The slot exports by what they pass on, as the trace names them.
enum class SlotCall : BYTE {
    load,
    play,
    stop,
    setFrequency,
    setVolume,
    setPanorama,
    getPosition,
    isPlaying,
};

// A slot export's line; `value` is what the call passes on, if anything, `fileName` a Load's.
DWORD traceSlotCall(SlotKind kind, SlotCall call, DWORD result, DWORD slot, DWORD value = 0,
                    const char* fileName = nullptr);
inline DWORD traceLoad(SlotKind kind, DWORD result, DWORD slot, const char* fileName) {
    return traceSlotCall(kind, SlotCall::load, result, slot, 0, fileName);
}

// A slot's event, one line: "stream 0: " or "static 3: ", then the text.
void traceSlotEvent(SlotKind kind, UINT slot, const char* event);
// A tick that came so late that the cursor passed a refill point unserviced.
void traceLateTick(UINT stream, DWORD movedBytes, DWORD halfBytes, DWORD sinceTick, DWORD interval);

// What bufferLoss tells of the slot's buffer; `file` names the file a reason may speak of.
void traceLoss(SlotKind kind, UINT slot, const char* file);
// The device went away; a new one is tried every `interval` milliseconds.
void traceDeviceGone(DWORD interval);
// The try of a new device that the refusal record tells of failed, the `tries`-th of the outage.
void traceNoNewDevice(DWORD tries);
void traceNewDevice(DWORD tries);
// A slot's sound on the new device (`back`), or why not.
void traceSlotBack(SlotKind kind, UINT slot, int back, const char* file);
