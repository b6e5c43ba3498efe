/*
 * Builds one line of trace text in a fixed buffer and hands it to the sink. start() empties the
 * line and puts the clock in front, the other calls append through put(), and write() adds the
 * line end. Each new line needs its own start(), because write() leaves the finished text and its
 * length in place.
 */
#include "trace_line.h"

#include "code_names.h"
#include "trace_sink.h"

TraceLine traceLine;

namespace {

// WinMM's parse of a name is bounded by the 128 characters it takes.
const UINT shortName = 128;

} // namespace

void TraceLine::put(char c) {
    // Stopping at lineBytes keeps room for the CR, LF and null that write() adds unchecked.
    if (used < lineBytes)
        line[used++] = c;
}

void TraceLine::digits(DWORD value, DWORD base, UINT least) {
    char reversed[32];
    UINT count = 0;
    // Digits are found lowest first, and least pads with zeros: 42 in base 16 with least 8 gives
    // 0000002A, 0 with least 1 gives 0.
    while (value || count < least) {
        reversed[count++] = "0123456789ABCDEF"[value % base];
        value /= base;
    }
    while (count)
        put(reversed[--count]);
}

TraceLine& TraceLine::start() {
    used = 0;
    const DWORD now = traceClock();
    return format("%u ", &now);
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

TraceLine& TraceLine::path(const char* name) {
    if (name && lstrlenA(name) < static_cast<int>(shortName)) {
        for (UINT i = 0; (resolved[i] = name[i]) != 0; ++i) {
        }
        // MMIO_PARSE opens no file; it writes the full path over the name, hence the copy in a
        // larger buffer.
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
        // Read for %s and %p too, so values must point to a readable DWORD even there. Those two
        // continue and use up no value; the cases that break move on to the next.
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
                // Unsigned negation also holds for the lowest value: 0x80000000 gives -2147483648.
                digits(0u - value, 10, 1);
                break;
            }
            [[fallthrough]];
        case 'u':
            digits(value, 10, 1);
            break;
        case 'f': {
            char id[chunkIdTextBytes];
            chunkIdText(value, id);
            text(id);
            break;
        }
        case 'r':
            if (const char* known = deviceResultName(value))
                text(known).text(" ");
            goto hexadecimal;
        case 't': {
            const char* known = formatTagName(static_cast<WORD>(value));
            text(known ? known : "unknown").text(" ");
        }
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
}
