// mixdeck_load_probe DLL FILE...: the shipped library's own answers. Loads each
// file with DLL's dsStaticLoad into static slot 0 and with dsStreamLoad into
// stream slot 0 on the system's sound device, and prints a line per file:
// "STATIC STREAM FILE", each answer 1 or 0. Exit code 1 when the library or the
// device cannot be had.
#include "mixdeck.h"

#include <stdio.h>

namespace {

// void (*)(void) is the type every function pointer may pass through.
template <typename Call> bool bind(HMODULE library, const char* name, Call& call) {
    call = reinterpret_cast<Call>(reinterpret_cast<void (*)(void)>(GetProcAddress(library, name)));
    return call != nullptr;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fputs("usage: mixdeck_load_probe DLL FILE...\n", stderr);
        return 1;
    }
    HMODULE library = LoadLibraryA(argv[1]);
    decltype(&dsInit) init;
    decltype(&dsKill) kill;
    decltype(&dsStaticLoad) staticLoad;
    decltype(&dsStreamLoad) streamLoad;
    if (!library || !bind(library, "dsInit", init) || !bind(library, "dsKill", kill) ||
        !bind(library, "dsStaticLoad", staticLoad) || !bind(library, "dsStreamLoad", streamLoad)) {
        fprintf(stderr, "mixdeck_load_probe: cannot load %s\n", argv[1]);
        return 1;
    }
    // A host's window, hidden: the library sets its cooperative level with it.
    HWND window = CreateWindowExA(0, "STATIC", "probe", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    if (!init(window)) {
        fputs("mixdeck_load_probe: dsInit failed: no sound device?\n", stderr);
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        const int takenStatic = staticLoad(argv[i], 0);
        const int takenStream = streamLoad(argv[i], 0);
        printf("%d %d %s\n", takenStatic, takenStream, argv[i]);
        staticLoad("", 0);
        streamLoad("", 0);
    }
    kill();
    DestroyWindow(window);
    FreeLibrary(library);
    return 0;
}
