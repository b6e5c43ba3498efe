#include "real_call.h"

FARPROC RealProc(const char* module, const char* name) {
    // LoadLibraryA, not GetModuleHandleA: a module whose every import is substituted need not be
    // loaded yet.
    FARPROC proc = GetProcAddress(LoadLibraryA(module), name);
    if (!proc) {
        static const char text[] = "bookexplain: a system function is missing\n";
        DWORD written;
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, sizeof text - 1, &written, nullptr);
        ExitProcess(1);
    }
    return proc;
}
