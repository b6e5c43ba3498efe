// Apart from the own-path decision, which then needs no system beyond the code page's calls.
#include "system_call.h"

FARPROC SystemCall(const char* name) {
    HMODULE kernel = GetModuleHandleA("KERNEL32.DLL");
    return kernel ? GetProcAddress(kernel, name) : nullptr;
}
