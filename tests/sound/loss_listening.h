// Listening to slots whose buffers get lost, for the tests of lost buffers and of a device that
// goes away: the fixture knows a slot's current buffer, which a new device replaces, and hears
// only what a playing buffer passes under its cursor. A lost buffer stops, and is heard no more
// until it plays again.
#pragma once

#include "device_recovery.h"
#include "library_fixture.h"

class LossTest : public LibraryTest {
  protected:
    static FakeBuffer* bufferOf(const DS_STATIC& slot) {
        return static_cast<FakeBuffer*>(slot.soundBuffer);
    }
    FakeBuffer* streamBuffer(UINT slot = 0) { return bufferOf(streamSlots[slot]); }
    FakeBuffer* staticBuffer(UINT slot = 0) { return bufferOf(staticSlots[slot]); }

    // The cursor of the stream's buffer moves `step` bytes while it plays, and what it passes
    // is heard; then the service ticks.
    void hear(DWORD step, UINT slot = 0) {
        FakeBuffer* buffer = streamBuffer(slot);
        if (buffer && buffer->playing && !buffer->bytes.empty())
            move(*buffer, step);
        tick();
    }
    // Plays on between two ticks: the cursor moves and is heard, with no tick.
    void move(FakeBuffer& buffer, DWORD step) { buffer.playOn(step, heard); }
    // Ticks until the stream stops or `ticks` have passed; the number of ticks it played.
    DWORD hearUntilStopped(DWORD step, DWORD ticks, UINT slot = 0) {
        for (DWORD tick = 1; tick <= ticks; ++tick) {
            hear(step, slot);
            if (!streamSlots[slot].playing)
                return tick;
        }
        return 0;
    }

    // Lets the outage's bounded rate allow the next try of a new device at once.
    static void letTimePass() { deviceTriedAt = GetTickCount() - newDeviceInterval; }

    Bytes heard;
};
