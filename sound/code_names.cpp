/*
 * Finds names by position: a linear search gives a code's index in its array, and nth walks the
 * matching run of names to the same index. The names returned point into constant data, so callers
 * neither free nor change them. Chunk IDs have no table and are spelled out into the caller's
 * buffer instead.
 */
#include "code_names.h"

#include "name_run.h"

#include <dsound.h>

namespace {

// Each table is a run of codes and a run of names in the same order.
const DWORD deviceResults[] = {
    static_cast<DWORD>(DSERR_ALLOCATED),     static_cast<DWORD>(DSERR_BADFORMAT),
    static_cast<DWORD>(DSERR_BUFFERLOST),    static_cast<DWORD>(DSERR_CONTROLUNAVAIL),
    static_cast<DWORD>(DSERR_GENERIC),       static_cast<DWORD>(DSERR_INVALIDCALL),
    static_cast<DWORD>(DSERR_INVALIDPARAM),  static_cast<DWORD>(DSERR_NOAGGREGATION),
    static_cast<DWORD>(DSERR_NODRIVER),      static_cast<DWORD>(DSERR_OTHERAPPHASPRIO),
    static_cast<DWORD>(DSERR_OUTOFMEMORY),   static_cast<DWORD>(DSERR_PRIOLEVELNEEDED),
    static_cast<DWORD>(DSERR_UNINITIALIZED), static_cast<DWORD>(DSERR_UNSUPPORTED),
};
constexpr char deviceResultNames[] =
    "DSERR_ALLOCATED\0DSERR_BADFORMAT\0DSERR_BUFFERLOST\0DSERR_CONTROLUNAVAIL\0DSERR_GENERIC\0"
    "DSERR_INVALIDCALL\0DSERR_INVALIDPARAM\0DSERR_NOAGGREGATION\0DSERR_NODRIVER\0"
    "DSERR_OTHERAPPHASPRIO\0DSERR_OUTOFMEMORY\0DSERR_PRIOLEVELNEEDED\0DSERR_UNINITIALIZED\0"
    "DSERR_UNSUPPORTED\0";

const DWORD formatTags[] = {1, 2, 3, 6, 7, 0x11, 0x31, 0x50, 0x55, 0xFFFE};
constexpr char formatTagNames[] = "PCM\0Microsoft ADPCM\0IEEE float\0A-law\0mu-law\0IMA ADPCM\0"
                                  "GSM 6.10\0MPEG\0MPEG layer 3\0extensible\0";

// Catches a missing or extra name, but not two in the wrong order.
static_assert(namesIn(deviceResultNames) == sizeof deviceResults / sizeof *deviceResults,
              "a name for every DirectSound result");
static_assert(namesIn(formatTagNames) == sizeof formatTags / sizeof *formatTags,
              "a name for every format tag");

// Tag 0x55 is at index 8 of formatTags, so nth skips eight names and returns MPEG layer 3. A code
// that is not in the array gives null, which callers must expect.
template <UINT count>
const char* nameOf(const DWORD (&codes)[count], const char* names, DWORD code) {
    for (UINT i = 0; i < count; ++i) {
        if (codes[i] == code)
            return nth(names, i);
    }
    return nullptr;
}

char hexDigit(DWORD value) {
    return "0123456789ABCDEF"[value & 15];
}

} // namespace

const char* deviceResultName(DWORD result) {
    return nameOf(deviceResults, deviceResultNames, result);
}

const char* formatTagName(WORD tag) {
    return nameOf(formatTags, formatTagNames, tag);
}

// The buffer needs chunkIdTextBytes of room: the hexadecimal form takes 2 + 8 characters and a
// NUL, the quoted form 6 and a NUL.
UINT chunkIdText(FOURCC id, char* text) {
    bool printable = true;
    // The ID's first character is its lowest byte, so shifting upwards reads it in file order:
    // 0x20746D66 gives 'fmt '.
    for (int shift = 0; shift < 32; shift += 8) {
        const BYTE c = static_cast<BYTE>(id >> shift);
        printable = printable && c >= 0x20 && c < 0x7F;
    }
    UINT length = 0;
    if (printable) {
        text[length++] = '\'';
        for (int shift = 0; shift < 32; shift += 8)
            text[length++] = static_cast<char>(id >> shift);
        text[length++] = '\'';
    } else {
        text[length++] = '0';
        text[length++] = 'x';
        // Highest digit first, so that the ID reads as a number; hexDigit masks off the bits above
        // each digit.
        for (int shift = 28; shift >= 0; shift -= 4)
            text[length++] = hexDigit(id >> shift);
    }
    text[length] = 0;
    return length;
}
