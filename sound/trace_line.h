// One trace line, built in a fixed buffer: the milliseconds since the trace
// began, then the pieces added. Text that does not fit is cut, and the line
// still ends in CR LF.
#pragma once

#include <windows.h>

// Texts kept as one run of NUL-separated names: the one at a position.
const char* nth(const char* names, UINT index);

class TraceLine {
  public:
    TraceLine();
    TraceLine& text(const char* piece);
    // A file name as the script gave it, in double quotes; null is shown as null.
    TraceLine& quoted(const char* name);
    // The full path a name resolves to against the current folder.
    TraceLine& path(const char* name);
    // The pattern's text with each placeholder replaced, taking the values in
    // order: %u unsigned, %d signed, %x hexadecimal, %f a chunk ID, %t a
    // format tag, %r a DirectSound result; %s is `word`, %p the path of `name`.
    TraceLine& format(const char* pattern, const DWORD* values, const char* word = nullptr,
                      const char* name = nullptr);
    // Hands the line to the sink; the line is empty afterwards.
    void write();

  private:
    void put(char c);
    void digits(DWORD value, DWORD base, UINT least);
};
