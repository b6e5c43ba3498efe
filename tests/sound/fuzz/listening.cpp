/*
 * Moves a fake buffer's cursor just ahead of each service tick, builds the bytes that should then
 * have been heard, and finds the first index where the two part.
 */
#include "listening.h"

#include <algorithm>
#include <string.h>

void Listener::tick(SoundRun& run) {
    buffer->playOn(step, heard);
    run.tick();
}

Bytes expectedHearing(const Bytes& primed, size_t length,
                      const std::function<BYTE(size_t)>& source) {
    Bytes expected(primed.begin(), primed.begin() + std::min(length, primed.size()));
    expected.reserve(length);
    const size_t halves = primed.size() & ~size_t(1);
    for (size_t brought = 0; expected.size() < length;) {
        // With 5 primed bytes and a length of 12, the first pass gives all 5, the next gives
        // source(0) to source(3) and primed[4], and the last source(4) and source(5).
        for (size_t offset = 0; offset < primed.size() && expected.size() < length; ++offset)
            expected.push_back(offset < halves ? source(brought++) : primed[offset]);
    }
    return expected;
}

long firstDifference(const Bytes& heard, const Bytes& expected) {
    if (heard.size() == expected.size() && memcmp(heard.data(), expected.data(), heard.size()) == 0)
        return -1;
    size_t i = 0;
    while (i < heard.size() && i < expected.size() && heard[i] == expected[i])
        ++i;
    // When one is a prefix of the other, this is the shorter length.
    return static_cast<long>(i);
}
