/*
 * Loads mixdeck.dll and fills a MixdeckLibrary with its exports, leaving the struct empty after a
 * failed load just as after a free.
 */
#include "mixdeck_library.h"

bool loadMixdeck(MixdeckLibrary& library, std::string& error) {
    library = MixdeckLibrary{};
    library.module = LoadLibraryA("mixdeck.dll");
    if (!library.module) {
        error = "LoadLibraryA(\"mixdeck.dll\") failed, error " + std::to_string(GetLastError());
        return false;
    }
    char missing[512];
    // Zero means that every export was bound; otherwise `missing` holds the text for the error.
    if (!mixdeckBind(library.module, &library, missing, sizeof missing))
        return true;
    error = std::string("mixdeck.dll lacks ") + missing;
    freeMixdeck(library);
    return false;
}

void freeMixdeck(MixdeckLibrary& library) {
    if (library.module)
        FreeLibrary(library.module);
    library = MixdeckLibrary{};
}
