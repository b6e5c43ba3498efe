#ifndef MIXDECK_VERSION_PROBE_H
#define MIXDECK_VERSION_PROBE_H

#include <windows.h>

// The system calls the DirectX probe makes. dsGetVersion passes the real ones;
// DirectDrawCreate is reached through the address getProcAddress returns.
struct ProbeCalls {
    BOOL(WINAPI* getVersionEx)(OSVERSIONINFOA* info);
    // Length of the system folder's path without its NUL, or the size needed
    // when the buffer is too small, or 0 on failure.
    UINT(WINAPI* getSystemDirectory)(LPSTR buffer, UINT size);
    HMODULE(WINAPI* loadLibrary)(LPCSTR path);
    FARPROC(WINAPI* getProcAddress)(HMODULE module, LPCSTR name);
    BOOL(WINAPI* freeLibrary)(HMODULE module);
    void(WINAPI* outputDebugString)(LPCSTR text);
};

// The DirectX major version times 256 (0, 0x100, 0x200, 0x300, 0x500 or 0x600),
// probed afresh; everything obtained on the way is released or freed again.
DWORD ProbeDirectXVersion(const ProbeCalls& calls);
// The same with the system's own calls: dsGetVersion's work.
DWORD ProbeInstalledDirectX();

#endif
