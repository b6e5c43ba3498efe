/*
 * Fills a table of function pointers from a loaded library, looking up each export by its text
 * name. One Binder carries the library and the list of misses through the whole run of lookups, so
 * a failed lookup doesn't end the run and the caller can report the complete list at once.
 */
#include "mixdeck_api.h"

namespace {

struct Binder {
    HMODULE library;
    std::string& missing;

    template <typename F> void bind(F& function, const char* name) {
        FARPROC address = GetProcAddress(library, name);
        // Through the generic function type, which converts to any other without complaint.
        function = reinterpret_cast<F>(reinterpret_cast<void (*)()>(address));
        // A missed export leaves its pointer null, so the table may be called through only when
        // bindMixdeck returned true. Two misses read as "dsInit, dsKill".
        if (!address)
            missing += missing.empty() ? name : std::string(", ") + name;
    }
};

} // namespace

bool bindMixdeck(HMODULE library, MixdeckApi& api, std::string& missing) {
    missing.clear();
    Binder b{library, missing};
    b.bind(api.init, "dsInit");
    b.bind(api.kill, "dsKill");
    b.bind(api.overrideSetting, "dsOverride");
    b.bind(api.getVersion, "dsGetVersion");
    b.bind(api.staticLoad, "dsStaticLoad");
    b.bind(api.staticPlay, "dsStaticPlay");
    b.bind(api.staticStop, "dsStaticStop");
    b.bind(api.staticSetFrequency, "dsStaticSetFrequency");
    b.bind(api.staticSetVolume, "dsStaticSetVolume");
    b.bind(api.staticSetPanorama, "dsStaticSetPanorama");
    b.bind(api.staticGetPosition, "dsStaticGetPosition");
    b.bind(api.streamLoad, "dsStreamLoad");
    b.bind(api.streamPlay, "dsStreamPlay");
    b.bind(api.streamStop, "dsStreamStop");
    b.bind(api.streamSetFrequency, "dsStreamSetFrequency");
    b.bind(api.streamSetVolume, "dsStreamSetVolume");
    b.bind(api.streamSetPanorama, "dsStreamSetPanorama");
    b.bind(api.streamIsPlaying, "dsStreamIsPlaying");
    b.bind(api.streamGetPosition, "dsStreamGetPosition");
    return missing.empty();
}
