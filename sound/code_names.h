// Names a script writer can read for the codes the library meets: DirectSound
// results, WAV format tags and RIFF chunk IDs. The trace and soundcheck both
// print them, so they live here once.
#pragma once

#include <windows.h>

#include <mmsystem.h>

// "DSERR_BADFORMAT" for a DirectSound result that has a name; null for any other.
const char* deviceResultName(DWORD result);
// "IEEE float" for 3, "PCM" for 1 and so on; null for a tag without a common name.
const char* formatTagName(WORD tag);

// The longest chunk ID text and its NUL.
const UINT chunkIdTextBytes = 11;
// 'fmt ' when all four bytes are printable, else 0x and the ID's eight
// hexadecimal digits: a byte shown as '?' could be any of 160. Returns the length.
UINT chunkIdText(FOURCC id, char* text);
