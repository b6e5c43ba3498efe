// Where a Load's or a refill's time goes: the two halves of the library's work done by the bench
// itself, the same way, so that a figure can be set against the platform's own costs.
#pragma once

#include <windows.h>

#include <string>

// Reads `bytes` of `path` from `offset` on into `target` the way the library reads sample data:
// mmioGetInfo and mmioAdvance over the file's own I/O buffer of `ioBufferBytes` (0 for WinMM's
// default of 8 KB). Returns the seconds the reading took (opening and seeking not counted), or a
// negative number on failure.
double timeMmioRead(const std::string& path, LONG offset, DWORD bytes, DWORD ioBufferBytes,
                    unsigned char* target);

// Creates a DirectSound buffer of `bytes` (44100 Hz 16-bit stereo, `flags`) on a device of its
// own, locks it whole, fills it from `source`, unlocks and releases it. Returns the seconds from
// creation to unlock, or a negative number on failure.
double timeDeviceBuffer(HWND window, DWORD bytes, DWORD flags, const unsigned char* source);
