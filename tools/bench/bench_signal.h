// How the bench's helper programs say that they have started: each sets the event that the
// bench names in its environment (VELLORA_BENCH_EVENT). Written for programs without a runtime.
#pragma once

#include <windows.h>

inline bool signalBench() {
    char name[128];
    DWORD length = GetEnvironmentVariableA("VELLORA_BENCH_EVENT", name, sizeof name);
    if (!length || length >= sizeof name)
        return false;
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, name);
    return ready && SetEvent(ready);
}
