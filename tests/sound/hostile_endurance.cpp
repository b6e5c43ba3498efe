// Endurance: thousands of dsInit/dsKill and Load/unload cycles on the fake
// device must not grow the process's handles or its process-heap blocks (where
// the format blocks, slot tables and WinMM's file records live).
#include "hostile_support.h"
#include "library_fixture.h"

#include <stdio.h>

namespace {

// Takes its baseline when constructed and compares with it in check(). Construct it after a first
// warm-up cycle, or what is allocated once and kept would count as growth.
struct Growth {
    DWORD handlesBefore;
    HeapUse heapBefore;
    // Declared last and so initialised last: the time taken to walk the heap for the baseline is
    // not part of the figure.
    DWORD started = GetTickCount();

    Growth() : handlesBefore(handleCount()), heapBefore(processHeapUse()) {}

    void check(const char* what, DWORD cycles) {
        // Both measures are read before printf, so that nothing the output itself allocates is
        // counted.
        const DWORD handles = handleCount();
        const HeapUse heap = processHeapUse();
        printf("[ figures  ] %s: %lu cycles; handles %lu -> %lu; process heap %lu blocks / %lu "
               "bytes -> %lu / %lu; %lu ms\n",
               what, (unsigned long)cycles, (unsigned long)handlesBefore, (unsigned long)handles,
               (unsigned long)heapBefore.blocks, (unsigned long)heapBefore.bytes,
               (unsigned long)heap.blocks, (unsigned long)heap.bytes,
               (unsigned long)(GetTickCount() - started));
        // Exact equality, with no tolerance: a single block lost in thousands of cycles fails the
        // test.
        EXPECT_EQ(handles, handlesBefore) << what;
        EXPECT_EQ(heap.blocks, heapBefore.blocks) << what;
        EXPECT_EQ(heap.bytes, heapBefore.bytes) << what;
    }
};

class Endurance : public LibraryTest {
  protected:
    void SetUp() override {
        LibraryTest::SetUp();
        PcmFormat slow;
        // At 100 bytes a second, the 450 bytes of valid.wav last 4.5 seconds.
        slow.rate = slow.averageBytes = 100;
        valid = files.write("valid.wav", pcmWave(pattern(450), slow));
        // Has a format chunk but no data chunk, so loading it has to fail.
        broken = files.write("broken.wav", riffImage({chunk("fmt ", formatData(slow))}));
    }

    // Load, then empty the slot one of three ways: a null name, an empty one,
    // or a file that fails to load (which empties it too).
    void staticCycle(DWORD cycle) {
        // 16, 5 and 3 share no factor, so 240 cycles in a row combine each of the 16 slots with
        // playing or not and with each way of emptying.
        ASSERT_EQ(dsStaticLoad(valid.c_str(), cycle % 16), 1);
        if (cycle % 5 == 0) {
            ASSERT_EQ(dsStaticPlay(cycle % 16, 1), 1);
        }
        switch (cycle % 3) {
        case 0:
            ASSERT_EQ(dsStaticLoad(nullptr, cycle % 16), 1);
            break;
        case 1:
            ASSERT_EQ(dsStaticLoad("", cycle % 16), 1);
            break;
        default:
            ASSERT_EQ(dsStaticLoad(broken.c_str(), cycle % 16), 0);
        }
        ASSERT_EQ(staticSlots[cycle % 16].soundBuffer, nullptr);
    }

    // The slot decides what happens: slot 0 plays looping, slot 2 plays once, and slots 1 and 3
    // are loaded and emptied without playing. The way of emptying changes with cycle % 3, so 12
    // cycles cover every pairing.
    void streamCycle(DWORD cycle) {
        const DWORD slot = cycle % 4;
        ASSERT_EQ(dsStreamLoad(valid.c_str(), slot), 1);
        if (cycle % 2 == 0) {
            ASSERT_EQ(dsStreamPlay(slot, cycle % 4 == 0), 1);
            FakeBuffer* buffer = sound.lastSecondary();
            for (DWORD step = 1; step <= 3; ++step) {
                // Wraps at the buffer's end: in a buffer of 200 bytes the three steps reach 70,
                // 140 and 10. Each move is followed by a tick, so the stream is serviced with a
                // new cursor.
                buffer->playCursor = (buffer->playCursor + 70) % buffer->bytes.size();
                tick();
            }
            // The stream may have ended by itself during the ticks. One that still plays must be
            // stopped first, because a load into a playing slot is refused.
            if (dsStreamIsPlaying(slot)) {
                ASSERT_EQ(dsStreamStop(slot), 1);
            }
        }
        switch (cycle % 3) {
        case 0:
            ASSERT_EQ(dsStreamLoad(nullptr, slot), 1);
            break;
        case 1:
            ASSERT_EQ(dsStreamLoad("", slot), 1);
            break;
        default:
            ASSERT_EQ(dsStreamLoad(broken.c_str(), slot), 0);
        }
        ASSERT_EQ(streamSlots[slot].soundBuffer, nullptr);
        ASSERT_EQ(streamSlots[slot].waveFile, nullptr);
    }

    std::string valid;
    std::string broken;
};

// The measures themselves: a handle, a memory block or a file left open shows.
TEST(LeakMeasures, SeeWhatIsLeftBehind) {
    const DWORD handles = handleCount();
    ASSERT_GT(handles, 0u);
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    EXPECT_EQ(handleCount(), handles + 1);
    CloseHandle(event);
    EXPECT_EQ(handleCount(), handles);

    const HeapUse heap = processHeapUse();
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, sizeof(WAVEFORMATEX));
    EXPECT_EQ(processHeapUse().blocks, heap.blocks + 1);
    GlobalFree(block);
    EXPECT_EQ(processHeapUse().blocks, heap.blocks);
}

TEST_F(Endurance, InitAndKillCyclesGrowNothing) {
    const DWORD cycles = 1000;
    // One full round before the baseline, with a file opened, so that one-time allocations are
    // already made.
    initialise();
    ASSERT_EQ(dsStreamLoad(valid.c_str(), 0), 1);
    dsKill();
    Growth growth;
    for (DWORD cycle = 0; cycle < cycles; ++cycle) {
        ASSERT_EQ(dsInit(nullptr), 1);
        // Half the cycles end with a sound in each kind of slot.
        if (cycle % 2) {
            ASSERT_EQ(dsStaticLoad(valid.c_str(), 15), 1);
            ASSERT_EQ(dsStreamLoad(valid.c_str(), 3), 1);
            // The stream is left playing, so dsKill also has to clean up after a running one.
            ASSERT_EQ(dsStreamPlay(3, 1), 1);
        }
        dsKill();
        ASSERT_TRUE(sound.allReleased());
    }
    growth.check("dsInit/dsKill", cycles);
}

TEST_F(Endurance, LoadAndUnloadCyclesGrowNothing) {
    const DWORD cycles = 10000;
    initialise();
    // Cycle 0 takes the playing branch of both helpers, which warms up more than a bare load
    // would.
    staticCycle(0);
    streamCycle(0);
    Growth statics;
    // A failed ASSERT leaves just the helper it stands in; this check is what ends the loop.
    for (DWORD cycle = 0; cycle < cycles && !HasFatalFailure(); ++cycle)
        staticCycle(cycle);
    statics.check("static Load/unload", cycles);
    // A baseline of its own, so that growth is reported for the kind of slot that caused it.
    Growth streams;
    for (DWORD cycle = 0; cycle < cycles && !HasFatalFailure(); ++cycle)
        streamCycle(cycle);
    streams.check("stream Load/unload", cycles);
}

} // namespace
