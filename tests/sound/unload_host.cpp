// A host that loads mixdeck.dll, plays a looping stream and a looping static
// sound from it with the service timer running, and then lets go of the
// library without dsKill:
//   unload_host DLL free   FreeLibrary; the timer must be gone and the device
//                          released (a second load and dsInit works again)
//   unload_host DLL exit   ExitProcess while everything plays
// Exit code 0 when all went as it should; a hang is caught by the test's timeout.
#include "mixdeck_bind.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string windowsPath(std::string path) {
    if (!path.empty() && path[0] == '/') {
        for (char& c : path)
            if (c == '/')
                c = '\\';
        path = "Z:" + path;
    }
    return path;
}

std::string writeTone(const char* name, DWORD seconds) {
    char folder[MAX_PATH];
    GetTempPathA(sizeof folder, folder);
    const std::string path = std::string(folder) + name;
    const DWORD rate = 22050, frames = rate * seconds;
    std::vector<short> samples(frames * 2);
    for (DWORD i = 0; i < frames; ++i)
        samples[2 * i] = samples[2 * i + 1] =
            static_cast<short>(8000 * std::sin(i * 2 * 3.14159265 * 440 / rate));
    const DWORD dataBytes = frames * 4;
    const DWORD header[] = {0x46464952, 36 + dataBytes, 0x45564157, 0x20746D66,
                            16,         0x00020001,     rate,       rate * 4,
                            0x00100004, 0x61746164,     dataBytes};
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written;
    WriteFile(file, header, sizeof header, &written, nullptr);
    WriteFile(file, samples.data(), dataBytes, &written, nullptr);
    CloseHandle(file);
    return path;
}

// Dispatches messages for a while; answers how many timer messages came.
int pump(DWORD milliseconds) {
    int timerMessages = 0;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_TIMER)
                ++timerMessages;
            DispatchMessageA(&message);
        }
        Sleep(10);
    }
    return timerMessages;
}

int fail(const char* what) {
    fprintf(stderr, "unload_host: %s\n", what);
    return 1;
}

// Loads the library and starts a stream and a static sound; null on failure.
HMODULE startPlaying(const std::string& dll, const std::string& tone) {
    HMODULE library = LoadLibraryA(dll.c_str());
    if (!library)
        return nullptr;
    MixdeckExports mixdeck;
    if (mixdeckBind(library, &mixdeck, nullptr, 0) || mixdeck.init(nullptr) != 1 ||
        mixdeck.streamLoad(tone.c_str(), 0) != 1 || mixdeck.streamPlay(0, 1) != 1 ||
        mixdeck.staticLoad(tone.c_str(), 0) != 1 || mixdeck.staticPlay(0, 1) != 1) {
        FreeLibrary(library);
        return nullptr;
    }
    // Long enough for several service ticks at the 99 ms default.
    if (pump(600) == 0 || mixdeck.streamIsPlaying(0) != 1) {
        FreeLibrary(library);
        return nullptr;
    }
    return library;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3)
        return fail("usage: unload_host DLL free|exit");
    const std::string dll = windowsPath(argv[1]);
    const std::string mode = argv[2];
    const std::string tone = writeTone("mixdeck-unload-tone.wav", 3);

    HMODULE library = startPlaying(dll, tone);
    if (!library)
        return fail("could not start playing");
    if (mode == "exit") {
        fprintf(stderr, "unload_host: exiting while playing\n");
        ExitProcess(0);
    }
    if (mode != "free")
        return fail("unknown mode");
    if (!FreeLibrary(library))
        return fail("FreeLibrary failed");
    if (GetModuleHandleA(dll.c_str()))
        return fail("the library is still loaded");
    if (pump(400) != 0)
        return fail("the service timer outlived the library");

    // The device was released: the library can be loaded and set up again.
    library = startPlaying(dll, tone);
    if (!library)
        return fail("a second load could not play");
    if (!FreeLibrary(library))
        return fail("second FreeLibrary failed");
    DeleteFileA(tone.c_str());
    fprintf(stderr, "unload_host: freed twice while playing\n");
    return 0;
}
