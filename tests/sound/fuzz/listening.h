// Listening to a stream slot's buffer while the service runs, and what one should hear.
#pragma once

#include "sound_run.h"

#include <functional>

using Bytes = std::vector<BYTE>;

// What the cursor passes over: `step` bytes a tick, at most half a buffer, so that no byte is
// heard before its refill. The cursor starts at 0, so the i-th byte heard lies at offset i of
// the buffer's length.
struct Listener {
    FakeBuffer* buffer;
    DWORD step;
    Bytes heard;

    // The cursor moves, then the service ticks.
    void tick(SoundRun& run);
};

// What a buffer primed with `primed` plays over `length` bytes: its first pass as primed, then
// pass after pass of the bytes the refills bring (the n-th from `source(n)`), except for the
// last byte of an odd-length buffer, which belongs to neither half: it keeps what the prime
// left there.
Bytes expectedHearing(const Bytes& primed, size_t length,
                      const std::function<BYTE(size_t)>& source);

// Where heard and expected differ first; -1 when they agree.
long firstDifference(const Bytes& heard, const Bytes& expected);
