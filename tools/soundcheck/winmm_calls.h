// The WinMM calls the library's WAV reader makes, as the check sees them.
#pragma once

#include "heap_list.h"

#include <windows.h>

#include <mmsystem.h>

enum class WinmmFunction { open, read, seek, ascend, getInfo, advance, setInfo, close };

struct WinmmCall {
    WinmmFunction function;
    // read: the file offset it started at (-1 when not known); seek: the offset asked for.
    LONG position;
    // read: the bytes asked for; seek: the origin; advance: the bytes it made readable.
    LONG count;
    // open: 1 for a handle, 0 for none; read: the bytes read; seek: the new position;
    // the others: their MMRESULT.
    LONG result;
    // read: the first bytes read.
    BYTE bytes[16];
};

using WinmmCalls = List<WinmmCall>;

// While one of these lives, the reader's WinMM calls are appended to `calls`.
class WinmmRecording {
  public:
    explicit WinmmRecording(WinmmCalls& calls);
    ~WinmmRecording();
    WinmmRecording(const WinmmRecording&) = delete;
    WinmmRecording& operator=(const WinmmRecording&) = delete;

  private:
    WinmmCalls* previous;
};
