#include "trace_line.h"

#include "trace_sink.h"

#include <dsound.h>

namespace {

// Lines are built one at a time on the library's one thread, so one buffer
// at file scope serves them all (and keeps them off the stack).
const UINT lineBytes = 1024;
const UINT ending = 2; // CR LF
char line[lineBytes + ending + 1];
UINT used;

// A name to resolve is copied here, and its full path comes back in place.
const UINT shortName = 128;
char resolved[2 * MAX_PATH];

const DWORD formatTags[] = {2, 3, 6, 7, 0x11, 0x31, 0x50, 0x55, 0xFFFE};
const char formatTagNames[] = "Microsoft ADPCM\0IEEE float\0A-law\0mu-law\0IMA ADPCM\0GSM 6.10\0"
                              "MPEG\0MPEG layer 3\0extensible\0unknown";

const DWORD deviceResults[] = {
    static_cast<DWORD>(DSERR_ALLOCATED),     static_cast<DWORD>(DSERR_BADFORMAT),
    static_cast<DWORD>(DSERR_BUFFERLOST),    static_cast<DWORD>(DSERR_CONTROLUNAVAIL),
    static_cast<DWORD>(DSERR_GENERIC),       static_cast<DWORD>(DSERR_INVALIDCALL),
    static_cast<DWORD>(DSERR_INVALIDPARAM),  static_cast<DWORD>(DSERR_NOAGGREGATION),
    static_cast<DWORD>(DSERR_NODRIVER),      static_cast<DWORD>(DSERR_OTHERAPPHASPRIO),
    static_cast<DWORD>(DSERR_OUTOFMEMORY),   static_cast<DWORD>(DSERR_PRIOLEVELNEEDED),
    static_cast<DWORD>(DSERR_UNINITIALIZED), static_cast<DWORD>(DSERR_UNSUPPORTED),
};
// Each after "DSERR_"; the last for a code without a name.
const char deviceResultNames[] = "ALLOCATED\0BADFORMAT\0BUFFERLOST\0CONTROLUNAVAIL\0GENERIC\0"
                                 "INVALIDCALL\0INVALIDPARAM\0NOAGGREGATION\0NODRIVER\0"
                                 "OTHERAPPHASPRIO\0OUTOFMEMORY\0PRIOLEVELNEEDED\0UNINITIALIZED\0"
                                 "UNSUPPORTED\0";

// The name of a code in a table, or the last name when it is not there.
template <UINT count>
const char* nameOf(const DWORD (&codes)[count], const char* names, DWORD code) {
    UINT i = 0;
    while (i < count && codes[i] != code)
        ++i;
    return nth(names, i);
}

} // namespace

const char* nth(const char* names, UINT index) {
    while (index--)
        names += lstrlenA(names) + 1;
    return names;
}

void TraceLine::put(char c) {
    if (used < lineBytes)
        line[used++] = c;
}

void TraceLine::digits(DWORD value, DWORD base, UINT least) {
    char reversed[32];
    UINT count = 0;
    while (value || count < least) {
        reversed[count++] = "0123456789ABCDEF"[value % base];
        value /= base;
    }
    while (count)
        put(reversed[--count]);
}

TraceLine::TraceLine() {
    used = 0;
    const DWORD now = traceClock();
    format("%u ", &now);
}

TraceLine& TraceLine::text(const char* piece) {
    while (*piece)
        put(*piece++);
    return *this;
}

TraceLine& TraceLine::quoted(const char* name) {
    if (!name)
        return text("null");
    put('"');
    text(name);
    put('"');
    return *this;
}

// WinMM's parse of a name is bounded by the 128 characters it takes.
TraceLine& TraceLine::path(const char* name) {
    if (name && lstrlenA(name) < static_cast<int>(shortName)) {
        for (UINT i = 0; (resolved[i] = name[i]) != 0; ++i) {
        }
        if (mmioOpenA(resolved, nullptr, MMIO_PARSE))
            return text(resolved);
    }
    return text("(no full path)");
}

TraceLine& TraceLine::format(const char* pattern, const DWORD* values, const char* word,
                             const char* name) {
    for (; *pattern; ++pattern) {
        if (*pattern != '%') {
            put(*pattern);
            continue;
        }
        const DWORD value = *values;
        switch (*++pattern) {
        case 's':
            text(word);
            continue;
        case 'p':
            path(name);
            continue;
        case 'd':
            if (static_cast<LONG>(value) < 0) {
                put('-');
                digits(0u - value, 10, 1);
                break;
            }
            [[fallthrough]];
        case 'u':
            digits(value, 10, 1);
            break;
        case 'f':
            put('\'');
            for (int shift = 0; shift < 32; shift += 8) {
                const char c = static_cast<char>(value >> shift);
                put(c >= 0x20 && c < 0x7F ? c : '?');
            }
            put('\'');
            break;
        case 'r': {
            const char* known = nameOf(deviceResults, deviceResultNames, value);
            if (*known)
                text("DSERR_").text(known).text(" ");
            goto hexadecimal;
        }
        case 't':
            text(nameOf(formatTags, formatTagNames, value)).text(" ");
            [[fallthrough]];
        case 'x':
        hexadecimal:
            text("0x");
            digits(value, 16, 8);
            break;
        }
        ++values;
    }
    return *this;
}

void TraceLine::write() {
    line[used++] = '\r';
    line[used++] = '\n';
    line[used] = 0;
    writeTraceLine(line, used);
    used = 0;
}
