// VL60.EXE for the launcher benchmark: tells the bench that it has started, then ends.
#include <windows.h>

#if defined(__i386__)
// The loader leaves the stack 4-byte aligned; compiled code assumes 16.
#define ENTRY_ALIGN __attribute__((force_align_arg_pointer))
#else
#define ENTRY_ALIGN
#endif

extern "C" ENTRY_ALIGN void WINAPI StandInEntry() {
    char name[128];
    DWORD length = GetEnvironmentVariableA("VELLORA_BENCH_EVENT", name, sizeof name);
    UINT exitCode = 1;
    if (length && length < sizeof name) {
        HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, name);
        if (ready && SetEvent(ready))
            exitCode = 0;
    }
    ExitProcess(exitCode);
}
