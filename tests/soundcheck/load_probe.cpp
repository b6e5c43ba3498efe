// mixdeck_load_probe DLL FILE...: the shipped library's own answers. Loads each
// file with DLL's dsStaticLoad into static slot 0 and with dsStreamLoad into
// stream slot 0 on the system's sound device, and prints a line per file:
// "STATIC STREAM FILE", each answer 1 or 0. Exit code 1 when the library or the
// device cannot be had.
#include "mixdeck_bind.h"

#include <stdio.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        fputs("usage: mixdeck_load_probe DLL FILE...\n", stderr);
        return 1;
    }
    HMODULE library = LoadLibraryA(argv[1]);
    MixdeckExports mixdeck;
    if (!library || mixdeckBind(library, &mixdeck, nullptr, 0)) {
        fprintf(stderr, "mixdeck_load_probe: cannot load %s\n", argv[1]);
        return 1;
    }
    // A host's window, hidden: the library sets its cooperative level with it.
    HWND window = CreateWindowExA(0, "STATIC", "probe", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    if (!mixdeck.init(window)) {
        fputs("mixdeck_load_probe: dsInit failed: no sound device?\n", stderr);
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        const int takenStatic = mixdeck.staticLoad(argv[i], 0);
        const int takenStream = mixdeck.streamLoad(argv[i], 0);
        printf("%d %d %s\n", takenStatic, takenStream, argv[i]);
        mixdeck.staticLoad("", 0);
        mixdeck.streamLoad("", 0);
    }
    mixdeck.kill();
    DestroyWindow(window);
    FreeLibrary(library);
    return 0;
}
