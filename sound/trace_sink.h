// Where the trace goes. MIXDECK_TRACE names a file that lines are appended to,
// or "debug" for the debugger output; unset or empty, there is no trace and
// nothing is touched. A sink that cannot be written ends the trace quietly.
#pragma once

#include <windows.h>

// True while a sink takes lines; every trace call tests this first.
extern bool traceOn;

// Reads MIXDECK_TRACE. Returns true when a new sink was opened (its header is
// then due); a sink already open on the same name is kept.
bool openTraceSink();
void closeTraceSink();
// One line, already ending in CR LF, in one write.
void writeTraceLine(const char* text, DWORD length);
// Milliseconds since the sink was opened.
DWORD traceClock();
// The name MIXDECK_TRACE held when the sink was opened.
const char* traceSinkName();
