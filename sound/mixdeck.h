// The exported call surface of mixdeck.dll: undecorated stdcall names, every
// argument in a 32-bit slot. Slot indexes count by their low 16 bits only.
#pragma once

#include <windows.h>

extern "C" {
int WINAPI dsInit(HWND window);
void WINAPI dsKill(void);
DWORD WINAPI dsOverride(DWORD code, DWORD value16, DWORD value32);
DWORD WINAPI dsGetVersion(void);

int WINAPI dsStaticLoad(const char* fileName, DWORD slot);
int WINAPI dsStaticPlay(DWORD slot, int loop);
int WINAPI dsStaticStop(DWORD slot);
int WINAPI dsStaticSetFrequency(DWORD slot, DWORD frequency);
int WINAPI dsStaticSetVolume(DWORD slot, LONG volume);
int WINAPI dsStaticSetPanorama(DWORD slot, LONG pan);
DWORD WINAPI dsStaticGetPosition(DWORD slot);

int WINAPI dsStreamLoad(const char* fileName, DWORD slot);
int WINAPI dsStreamPlay(DWORD slot, int loop);
int WINAPI dsStreamStop(DWORD slot);
int WINAPI dsStreamSetFrequency(DWORD slot, DWORD frequency);
int WINAPI dsStreamSetVolume(DWORD slot, LONG volume);
int WINAPI dsStreamSetPanorama(DWORD slot, LONG pan);
int WINAPI dsStreamIsPlaying(DWORD slot);
DWORD WINAPI dsStreamGetPosition(DWORD slot);
}
