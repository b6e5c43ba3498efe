// mixdeck.dll as a host sees it: loaded by name and bound by GetProcAddress.
#pragma once

#include "mixdeck.h"

#include <string>

struct MixdeckLibrary {
    HMODULE module = nullptr;
    decltype(&dsInit) init = nullptr;
    decltype(&dsKill) kill = nullptr;
    decltype(&dsOverride) overrideSetting = nullptr;
    decltype(&dsGetVersion) getVersion = nullptr;
    decltype(&dsStaticLoad) staticLoad = nullptr;
    decltype(&dsStreamLoad) streamLoad = nullptr;
    decltype(&dsStreamPlay) streamPlay = nullptr;
    decltype(&dsStreamStop) streamStop = nullptr;
    decltype(&dsStreamIsPlaying) streamIsPlaying = nullptr;
    decltype(&dsStreamGetPosition) streamGetPosition = nullptr;
};

// Loads "mixdeck.dll" and binds the exports the figures use. On failure returns false and says
// what is missing in `error`; whatever was loaded is freed again.
bool loadMixdeck(MixdeckLibrary& library, std::string& error);
void freeMixdeck(MixdeckLibrary& library);
