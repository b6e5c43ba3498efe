// Loads mixdeck.dll from the path given, calls its dsGetVersion twice and
// reports what it saw, one "key value" line each, for version_probe_e2e.py.

#include "mixdeck_bind.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::printf("usage: version_probe_e2e MIXDECK_DLL\n");
        return 2;
    }
    HMODULE library = LoadLibraryA(argv[1]);
    if (library == NULL) {
        std::printf("load_error %lu\n", GetLastError());
        return 1;
    }
    MixdeckExports mixdeck;
    mixdeckBind(library, &mixdeck, nullptr, 0);
    if (mixdeck.getVersion == NULL) {
        std::printf("no_export dsGetVersion\n");
        return 1;
    }
    OSVERSIONINFOA os = {};
    // GetVersionExA fails unless the size is set before the call.
    os.dwOSVersionInfoSize = sizeof os;
    if (!GetVersionExA(&os)) {
        std::printf("os_error %lu\n", GetLastError());
        return 1;
    }
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    // Only this first call sits between the two counter readings, so one-time work inside it is
    // counted. The second runs untimed and shows whether the answer stays the same.
    const DWORD first = mixdeck.getVersion();
    QueryPerformanceCounter(&end);
    const DWORD second = mixdeck.getVersion();

    std::printf("os %lu %lu.%lu\n", os.dwPlatformId, os.dwMajorVersion, os.dwMinorVersion);
    std::printf("answers 0x%lX 0x%lX\n", first, second);
    // Multiplying before dividing keeps intervals under a second from becoming zero: 25 ticks at
    // 10000000 per second give 2, the fraction dropped.
    std::printf("microseconds %lld\n",
                (end.QuadPart - start.QuadPart) * 1000000 / frequency.QuadPart);
    // Looks the module up without loading it, and before FreeLibrary, which could unload it along
    // with the library.
    std::printf("dinput_loaded %d\n", GetModuleHandleA("DINPUT.DLL") != NULL);
    FreeLibrary(library);
    return 0;
}
