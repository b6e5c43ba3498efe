#include "trace_sink.h"

bool traceOn;

namespace {

const char variable[] = "MIXDECK_TRACE";
const char debugSink[] = "debug";

// A name that does not fit is not cut to another file's name: no trace.
char sinkName[MAX_PATH];
// Null while the sink is the debugger output, or there is none.
HANDLE sinkFile;
DWORD startTicks;

char folded(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c;
}

// File names and "debug" compare without regard to case, as Windows does.
bool sameName(const char* a, const char* b) {
    while (*a && folded(*a) == folded(*b))
        ++a, ++b;
    return folded(*a) == folded(*b);
}

} // namespace

bool openTraceSink() {
    char wanted[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA(variable, wanted, sizeof wanted);
    if (length != 0 && length < sizeof wanted && traceOn && sameName(wanted, sinkName))
        return false;
    closeTraceSink();
    if (length == 0 || length >= sizeof wanted)
        return false;
    if (!sameName(wanted, debugSink)) {
        // Shared both ways: the file can be watched, and another process of
        // the same book may append to it too. No delete sharing: Windows 95
        // refuses the flag.
        sinkFile = CreateFileA(wanted, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (sinkFile == INVALID_HANDLE_VALUE) {
            sinkFile = nullptr;
            return false;
        }
    }
    for (UINT i = 0; i <= length; ++i)
        sinkName[i] = wanted[i];
    startTicks = GetTickCount();
    traceOn = true;
    return true;
}

void closeTraceSink() {
    traceOn = false;
    sinkName[0] = 0;
    if (sinkFile) {
        CloseHandle(sinkFile);
        sinkFile = nullptr;
    }
}

void writeTraceLine(const char* text, DWORD length) {
    if (!traceOn)
        return;
    if (!sinkFile) {
        OutputDebugStringA(text);
        return;
    }
    // Always at the end, whoever else appended meanwhile; one write per line,
    // so a host that crashes leaves every earlier line in the file.
    DWORD written;
    if (SetFilePointer(sinkFile, 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER ||
        !WriteFile(sinkFile, text, length, &written, nullptr) || written != length)
        closeTraceSink();
}

DWORD traceClock() {
    return GetTickCount() - startTicks;
}

const char* traceSinkName() {
    return sinkName;
}
