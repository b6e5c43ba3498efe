#include "sound_run.h"

#include "library_holdings.h"
#include "library_state.h"
#include "mixdeck.h"
#include "settings.h"
#include "static_slot.h"
#include "stream_service.h"
#include "stream_slot.h"
#include "trace_sink.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The fake keeps every buffer's bytes for the whole run: a run's buffers stay small.
const DWORD largestBuffer = 1 << 20;

DWORD dwordAt(const std::vector<BYTE>& image, DWORD offset) {
    return image[offset] | image[offset + 1] << 8 | image[offset + 2] << 16 |
           static_cast<DWORD>(image[offset + 3]) << 24;
}

// The bytes a playing stream may hand out: the data chunk whose first byte the reader stands
// on. A stream whose Stop failed once the device had stopped is still serviced, from wherever
// its file was left; nothing of that is heard, since its buffer stands still until a Stop that
// succeeds primes it afresh from the start of the data.
void checkDataOnly(MemoryWinmm& winmm, UINT index, const DS_STREAM& slot) {
    const MemoryWinmm::ByteRange reads = winmm.bufferReads(slot.waveFile);
    if (!reads.any)
        return;
    if (!slot.soundBuffer || !static_cast<const FakeBuffer*>(slot.soundBuffer)->playing)
        return winmm.clearBufferReads(slot.waveFile);
    const std::vector<BYTE>& image = *winmm.imageOf(slot.waveFile);
    const DWORD start = slot.dataChunk.dwDataOffset;
    ASSERT_TRUE(start >= 8 && start <= image.size()) << "stream " << index;
    EXPECT_EQ(dwordAt(image, start - 8), mmioFOURCC('d', 'a', 't', 'a'))
        << "stream " << index << " reads a chunk other than its data";
    const unsigned long long end = std::min<unsigned long long>(
        start + static_cast<unsigned long long>(dwordAt(image, start - 4)), image.size());
    EXPECT_GE(reads.first, start) << "stream " << index << " handed out bytes before its data";
    EXPECT_LE(reads.end, end) << "stream " << index << " handed out bytes beyond its data";
}

// What a tick may cost in WinMM calls for one stream slot: reads of a whole buffer through the
// I/O buffer, two rewinds that walk every chunk of the file, and a few calls more.
UINT tickCallsAllowed(const MemoryWinmm& winmm, const DS_STREAM& slot) {
    const std::vector<BYTE>* image = winmm.imageOf(slot.waveFile);
    if (!image)
        return 0;
    const UINT refills =
        slot.bufferDesc.dwBufferBytes / static_cast<DWORD>(winmm.ioBufferBytes(slot.waveFile)) + 2;
    const UINT chunks = static_cast<UINT>(image->size() / 8 + 2);
    return 8 + 4 * refills + 4 * chunks;
}

} // namespace

SoundRun::SoundRun() {
    resetHost();
    settings = defaultSettings;
    sound.largestBuffer = largestBuffer;
}

SoundRun::~SoundRun() {
    dsKill();
    closeTraceSink();
    EXPECT_TRUE(sound.allReleased());
    EXPECT_EQ(dsDevice, nullptr);
    EXPECT_EQ(winmm.openFiles(), 0u) << "a file left open";
    EXPECT_EQ(host.heapBlocks, 0u) << "slot tables left allocated";
    EXPECT_EQ(host.globalBlocks, 0u) << "format blocks left allocated";
    EXPECT_EQ(host.timerId, 0u) << "the service timer left running";
    EXPECT_FALSE(host.traceFileOpen);
    resetHost();
    settings = defaultSettings;
}

void SoundRun::addFile(const std::string& name, const std::vector<BYTE>& image) {
    winmm.addFile(name, image);
}

void SoundRun::checkHeld() {
    expectHoldingsWhole(sound);
    for (UINT i = 0; i < streamSlotsLength; ++i) {
        if (streamSlots[i].waveFile)
            checkDataOnly(winmm, i, streamSlots[i]);
    }
}

void SoundRun::tick(UINT_PTR timerId) {
    UINT allowed = 0;
    for (UINT i = 0; i < settings.streamSlotCount && i < streamSlotsLength; ++i)
        allowed += tickCallsAllowed(winmm, streamSlots[i]);
    const UINT before = winmm.totalCalls;
    const size_t calls = sound.log.size();
    host.now += host.timerPeriod ? host.timerPeriod : 99;
    streamTimerProc(nullptr, WM_TIMER, timerId, host.now);
    // A tick that brings lost buffers back writes them whole, static sounds from their files:
    // the bound is a refill's.
    const bool broughtBack = std::any_of(sound.log.begin() + static_cast<long>(calls),
                                         sound.log.end(), [](const std::string& call) {
                                             return call.find(".Restore") != std::string::npos ||
                                                    call.rfind("DirectSoundCreate", 0) == 0;
                                         });
    if (!broughtBack) {
        EXPECT_LE(winmm.totalCalls - before, allowed) << "a tick made too many WinMM calls";
    }
}

SoundRun::Snapshot SoundRun::snapshot() const {
    Snapshot s = librarySnapshot(sound);
    s.push_back(winmm.totalCalls);
    return s;
}
