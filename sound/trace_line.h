// The trace line being built: the milliseconds since the trace began, then the
// pieces added. Text that does not fit is cut, and the line still ends in CR
// LF. The library's one thread builds one line at a time, so the one
// `traceLine` serves them all and keeps its buffers off the stack.
#pragma once

#include <windows.h>

class TraceLine {
  public:
    // Empties the line and begins it with the milliseconds.
    TraceLine& start();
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
    // Hands the line to the sink.
    void write();
    // Hands the line of an export call to the sink, unless it repeats the call line before it
    // but for its milliseconds, as a polling host's calls do: a repeat is counted instead, and
    // the count goes out as a line of its own before the next line, or by endRepeats.
    void writeCall();
    // The count of repeats, if any, to the sink: at dsKill and when the trace ends.
    void endRepeats();

  private:
    void end();
    void send(bool call);
    void put(char c);
    void digits(DWORD value, DWORD base, UINT least);

    static const UINT lineBytes = 1024;
    static const UINT ending = 2; // CR LF
    char line[lineBytes + ending + 1];
    UINT used;
    // Where the line's text begins, after its milliseconds.
    UINT textStart;
    // The text of the call line sent last (none: 0 bytes), and the line that counts its repeats.
    char lastCall[lineBytes + ending];
    UINT lastCallBytes;
    DWORD repeats;
    char repeatLine[64];
    UINT repeatBytes;
    // A name to resolve is copied here, and its full path comes back in place.
    char resolved[2 * MAX_PATH];
};

extern TraceLine traceLine;
