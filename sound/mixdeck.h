/*
 * mixdeck.h - the call surface of mixdeck.dll for hosts.
 *
 * Every export uses the standard Windows calling convention under its
 * undecorated name, every argument in a 32-bit slot; slot indexes count by
 * their low 16 bits only. Load the library by name and bind the exports with
 * GetProcAddress (the MIXDECK_*_FN types; mixdeck_bind.h binds them all), or
 * declare them from here.
 *
 * Call every export from the thread that called dsInit and keep that thread
 * dispatching messages: the stream service runs from its message loop.
 * Results are 1 for success and 0 for failure or refusal unless noted.
 */
#ifndef MIXDECK_H
#define MIXDECK_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Setting codes of dsOverride(code, value16, value32): which value each takes. The defaults
 * are listed in docs/mixdeck.md. */
enum MixdeckSetting {
    MIXDECK_PRIMARY_RATE = 0,        /* value32, Hz */
    MIXDECK_PRIMARY_CHANNELS = 1,    /* value16 */
    MIXDECK_PRIMARY_BITS = 2,        /* value16 */
    MIXDECK_STREAM_SECONDS = 3,      /* value16, never 0 */
    MIXDECK_STATIC_BUFFER_FLAGS = 4, /* value32, DSBCAPS_* */
    MIXDECK_STREAM_BUFFER_FLAGS = 5, /* value32, DSBCAPS_* */
    MIXDECK_TIMER_INTERVAL = 6,      /* value16, milliseconds */
    MIXDECK_TIMER_ENABLED = 7,       /* value16; 0 also clears the stream count */
    MIXDECK_DEVICE_CAPS_FLAGS = 8,   /* read only: the device's DSCAPS dwFlags */
    MIXDECK_STATIC_SLOT_COUNT = 9,   /* value16 */
    MIXDECK_STREAM_SLOT_COUNT = 10   /* value16; 0 also disables the timer */
};

/* Lifecycle and settings; the previous value of a setting comes back. */
int WINAPI dsInit(HWND window);
void WINAPI dsKill(void);
DWORD WINAPI dsOverride(DWORD code, DWORD value16, DWORD value32);
/* DirectX version times 256: 0, 0x100, 0x200, 0x300, 0x500 or 0x600. */
DWORD WINAPI dsGetVersion(void);

/* Static slots: a whole WAV file in one buffer. Positions are in bytes. */
int WINAPI dsStaticLoad(const char* fileName, DWORD slot);
int WINAPI dsStaticPlay(DWORD slot, int loop);
int WINAPI dsStaticStop(DWORD slot);
int WINAPI dsStaticSetFrequency(DWORD slot, DWORD frequency);
int WINAPI dsStaticSetVolume(DWORD slot, LONG volume);
int WINAPI dsStaticSetPanorama(DWORD slot, LONG pan);
DWORD WINAPI dsStaticGetPosition(DWORD slot);

/* Stream slots: a WAV file of any length through a short looping buffer. */
int WINAPI dsStreamLoad(const char* fileName, DWORD slot);
int WINAPI dsStreamPlay(DWORD slot, int loop);
int WINAPI dsStreamStop(DWORD slot);
int WINAPI dsStreamSetFrequency(DWORD slot, DWORD frequency);
int WINAPI dsStreamSetVolume(DWORD slot, LONG volume);
int WINAPI dsStreamSetPanorama(DWORD slot, LONG pan);
int WINAPI dsStreamIsPlaying(DWORD slot);
DWORD WINAPI dsStreamGetPosition(DWORD slot);

/* Pointer types for binding with GetProcAddress. */
typedef int(WINAPI* MIXDECK_INIT_FN)(HWND);
typedef void(WINAPI* MIXDECK_KILL_FN)(void);
typedef DWORD(WINAPI* MIXDECK_OVERRIDE_FN)(DWORD, DWORD, DWORD);
typedef DWORD(WINAPI* MIXDECK_VERSION_FN)(void);
typedef int(WINAPI* MIXDECK_LOAD_FN)(const char*, DWORD);
typedef int(WINAPI* MIXDECK_PLAY_FN)(DWORD, int);
typedef int(WINAPI* MIXDECK_SLOT_FN)(DWORD);
typedef DWORD(WINAPI* MIXDECK_POSITION_FN)(DWORD);
typedef int(WINAPI* MIXDECK_FREQUENCY_FN)(DWORD, DWORD);
typedef int(WINAPI* MIXDECK_LEVEL_FN)(DWORD, LONG);

/* Every export with the name a binder gives it and its pointer type: X(export, member, type). */
#define MIXDECK_EXPORTS(X)                                                                         \
    X(dsInit, init, MIXDECK_INIT_FN)                                                               \
    X(dsKill, kill, MIXDECK_KILL_FN)                                                               \
    X(dsOverride, overrideSetting, MIXDECK_OVERRIDE_FN)                                            \
    X(dsGetVersion, getVersion, MIXDECK_VERSION_FN)                                                \
    X(dsStaticLoad, staticLoad, MIXDECK_LOAD_FN)                                                   \
    X(dsStaticPlay, staticPlay, MIXDECK_PLAY_FN)                                                   \
    X(dsStaticStop, staticStop, MIXDECK_SLOT_FN)                                                   \
    X(dsStaticSetFrequency, staticSetFrequency, MIXDECK_FREQUENCY_FN)                              \
    X(dsStaticSetVolume, staticSetVolume, MIXDECK_LEVEL_FN)                                        \
    X(dsStaticSetPanorama, staticSetPanorama, MIXDECK_LEVEL_FN)                                    \
    X(dsStaticGetPosition, staticGetPosition, MIXDECK_POSITION_FN)                                 \
    X(dsStreamLoad, streamLoad, MIXDECK_LOAD_FN)                                                   \
    X(dsStreamPlay, streamPlay, MIXDECK_PLAY_FN)                                                   \
    X(dsStreamStop, streamStop, MIXDECK_SLOT_FN)                                                   \
    X(dsStreamSetFrequency, streamSetFrequency, MIXDECK_FREQUENCY_FN)                              \
    X(dsStreamSetVolume, streamSetVolume, MIXDECK_LEVEL_FN)                                        \
    X(dsStreamSetPanorama, streamSetPanorama, MIXDECK_LEVEL_FN)                                    \
    X(dsStreamIsPlaying, streamIsPlaying, MIXDECK_SLOT_FN)                                         \
    X(dsStreamGetPosition, streamGetPosition, MIXDECK_POSITION_FN)

#ifdef __cplusplus
}
#endif

#endif
