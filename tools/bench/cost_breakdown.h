// Where a Load's or a refill's time goes: the library's reading done by the bench itself, the
// same way, so that it can be set apart from the rest of a figure.
#pragma once

#include <windows.h>

#include <string>

// Reads `bytes` of `path` from `offset` on into `target` the way the library reads sample data:
// mmioGetInfo and mmioAdvance over the file's own I/O buffer of `ioBufferBytes` (0 for WinMM's
// default of 8 KB). Returns the seconds the reading took (opening and seeking not counted), or a
// negative number on failure.
double timeMmioRead(const std::string& path, LONG offset, DWORD bytes, DWORD ioBufferBytes,
                    unsigned char* target);
