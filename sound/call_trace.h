// The trace's lines: a header when a sink opens, one line per export call with
// its arguments, its result and, for a refusal, the reason noted in `refusal`,
// and the stream service's events. Each helper formats nothing unless the
// trace is on.
#pragma once

#include "exports.h"
#include "settings.h"
#include "trace_sink.h"

void writeOverrideLine(DWORD code, DWORD value16, DWORD value32, DWORD result,
                       const Settings& before);
void writeInitLine(DWORD result, HWND window);
void writeKillLine();

// A slot export's line; the argument is a Load's file name or the value the
// call passes on, if any. Returns the result it was given.
DWORD traced(SlotKind kind, SlotOperation operation, DWORD result, DWORD slot, UINT_PTR argument);

// Opens the sink MIXDECK_TRACE names and writes the header: when the library
// is loaded, and again at each dsInit (a sink that stays open only gets the
// settings again).
void startTrace();

// Stream service events, one line each; `stream` is the slot's index.
void writeStreamEvent(UINT stream, const char* event);
// A tick that came so late that the cursor passed a refill point unserviced.
void writeLateTick(UINT stream, DWORD movedBytes, DWORD halfBytes, DWORD sinceTick, DWORD interval);
