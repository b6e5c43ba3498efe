#include "real_call.h"

FARPROC RealProc(const char* module, const char* name) {
    // LoadLibraryA, not GetModuleHandleA: a module whose every import is substituted need not be
    // loaded yet.
    FARPROC proc = GetProcAddress(LoadLibraryA(module), name);
    if (!proc) {
        static const char text[] = "a system function is missing: ";
        DWORD written;
        const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
        WriteFile(error, text, sizeof text - 1, &written, nullptr);
        WriteFile(error, name, lstrlenA(name), &written, nullptr);
        WriteFile(error, "\n", 1, &written, nullptr);
        ExitProcess(1);
    }
    return proc;
}
