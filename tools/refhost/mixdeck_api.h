// The exports of mixdeck.dll as the runtime binds them: stdcall, every argument and result in a
// 32-bit slot.
#pragma once

#include <windows.h>

#include <string>

using MixdeckInit = DWORD(WINAPI*)(HWND window);
using MixdeckKill = void(WINAPI*)();
using MixdeckOverride = DWORD(WINAPI*)(DWORD code, DWORD value16, DWORD value32);
using MixdeckVersion = DWORD(WINAPI*)();
using MixdeckLoad = DWORD(WINAPI*)(const char* fileName, DWORD slot);
using MixdeckPlay = DWORD(WINAPI*)(DWORD slot, DWORD loop);
using MixdeckSlot = DWORD(WINAPI*)(DWORD slot);
using MixdeckFrequency = DWORD(WINAPI*)(DWORD slot, DWORD hertz);
using MixdeckLevel = DWORD(WINAPI*)(DWORD slot, LONG hundredthsOfDecibel);

struct MixdeckApi {
    MixdeckInit init;
    MixdeckKill kill;
    MixdeckOverride overrideSetting;
    MixdeckVersion getVersion;
    MixdeckLoad staticLoad;
    MixdeckPlay staticPlay;
    MixdeckSlot staticStop;
    MixdeckFrequency staticSetFrequency;
    MixdeckLevel staticSetVolume;
    MixdeckLevel staticSetPanorama;
    MixdeckSlot staticGetPosition;
    MixdeckLoad streamLoad;
    MixdeckPlay streamPlay;
    MixdeckSlot streamStop;
    MixdeckFrequency streamSetFrequency;
    MixdeckLevel streamSetVolume;
    MixdeckLevel streamSetPanorama;
    MixdeckSlot streamIsPlaying;
    MixdeckSlot streamGetPosition;
};

// Binds every export by name. When any is missing, returns false and lists the missing names.
bool bindMixdeck(HMODULE library, MixdeckApi& api, std::string& missing);
