// The DLL's own entry point: there is no runtime to initialise.
#include "exports.h"

#include <windows.h>

// Loaders may enter with the stack aligned to 4 bytes only.
extern "C" __attribute__((force_align_arg_pointer)) BOOL WINAPI DllEntry(HINSTANCE, DWORD reason,
                                                                         LPVOID reserved) {
    // A null reserved pointer means FreeLibrary; anything else, process exit.
    if (reason == DLL_PROCESS_ATTACH)
        attachLibrary();
    if (reason == DLL_PROCESS_DETACH)
        detachLibrary(reserved != nullptr);
    return TRUE;
}
