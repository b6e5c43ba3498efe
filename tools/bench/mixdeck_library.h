// mixdeck.dll as a host sees it: loaded by name and bound by GetProcAddress.
#pragma once

#include "mixdeck_bind.h"

#include <string>

struct MixdeckLibrary : MixdeckExports {
    HMODULE module = nullptr;
};

// Loads "mixdeck.dll" and binds its exports. On failure returns false and says what is missing
// in `error`; whatever was loaded is freed again.
bool loadMixdeck(MixdeckLibrary& library, std::string& error);
void freeMixdeck(MixdeckLibrary& library);
