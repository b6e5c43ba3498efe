#include "mixdeck_library.h"

namespace {

template <typename Function>
bool bind(HMODULE module, const char* name, Function& function, std::string& missing) {
    FARPROC address = GetProcAddress(module, name);
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(address));
    if (!address)
        missing += std::string(missing.empty() ? "" : ", ") + name;
    return address != nullptr;
}

} // namespace

bool loadMixdeck(MixdeckLibrary& library, std::string& error) {
    library = MixdeckLibrary{};
    library.module = LoadLibraryA("mixdeck.dll");
    if (!library.module) {
        error = "LoadLibraryA(\"mixdeck.dll\") failed, error " + std::to_string(GetLastError());
        return false;
    }
    HMODULE m = library.module;
    std::string missing;
    bind(m, "dsInit", library.init, missing);
    bind(m, "dsKill", library.kill, missing);
    bind(m, "dsOverride", library.overrideSetting, missing);
    bind(m, "dsGetVersion", library.getVersion, missing);
    bind(m, "dsStaticLoad", library.staticLoad, missing);
    bind(m, "dsStreamLoad", library.streamLoad, missing);
    bind(m, "dsStreamPlay", library.streamPlay, missing);
    bind(m, "dsStreamStop", library.streamStop, missing);
    bind(m, "dsStreamIsPlaying", library.streamIsPlaying, missing);
    bind(m, "dsStreamGetPosition", library.streamGetPosition, missing);
    if (missing.empty())
        return true;
    error = "mixdeck.dll lacks " + missing;
    freeMixdeck(library);
    return false;
}

void freeMixdeck(MixdeckLibrary& library) {
    if (library.module)
        FreeLibrary(library.module);
    library = MixdeckLibrary{};
}
