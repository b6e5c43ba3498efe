/*
 * Builds a trace line in one fixed buffer and passes it to the sink. A line begins with start,
 * takes pieces that all pass through put, and is finished by write or writeCall. The latter
 * compares the text after the milliseconds with the last call sent; a match only raises a count,
 * kept as a ready line that goes out before the next line sent.
 */
#include "trace_line.h"

#include "code_names.h"
#include "trace_sink.h"
#include "wave_reader.h"

TraceLine traceLine;

void TraceLine::put(char c) {
    if (used < lineBytes)
        line[used++] = c;
}

// Digits come lowest first and are put out reversed. `least` pads with zeros: 10 in base 16 with 8
// gives 0000000A, and 1 makes zero print as 0.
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

TraceLine& TraceLine::start() {
    used = 0;
    const DWORD now = traceClock();
    format("%u ", &now);
    textStart = used;
    return *this;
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
    return text(name && fullPathOf(name, resolved) ? resolved : "(no full path)");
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
        // %s and %p take no value, so they continue past the step to the next one.
        case 's':
            text(word);
            continue;
        case 'p':
            path(name);
            continue;
        case 'd':
            if (static_cast<LONG>(value) < 0) {
                put('-');
                // Unsigned negation holds for the lowest LONG too: 0x80000000 gives 2147483648.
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

void TraceLine::end() {
    // put stops at lineBytes, so even a full line has room for CR, LF and NUL.
    line[used++] = '\r';
    line[used++] = '\n';
    line[used] = 0;
}

void TraceLine::send(bool call) {
    endRepeats();
    // A line that is no call forgets the last one, so the same call afterwards is written in full.
    lastCallBytes = call ? used - textStart : 0;
    for (UINT i = 0; i < lastCallBytes; ++i)
        lastCall[i] = line[textStart + i];
    writeTraceLine(line, used);
}

void TraceLine::write() {
    end();
    send(false);
}

void TraceLine::writeCall() {
    end();
    bool same = used - textStart == lastCallBytes;
    for (UINT i = 0; same && i < lastCallBytes; ++i)
        same = line[textStart + i] == lastCall[i];
    if (!same)
        return send(true);
    ++repeats;
    // This overwrites `line`, but lastCall still holds the text to compare. Rebuilding at each
    // repeat gives the count the latest repeat's time.
    start().format("repeats of the last call: %u", &repeats).end();
    for (repeatBytes = 0; repeatBytes < used; ++repeatBytes)
        repeatLine[repeatBytes] = line[repeatBytes];
}

void TraceLine::endRepeats() {
    if (repeats) {
        repeats = 0;
        writeTraceLine(repeatLine, repeatBytes);
    }
}
