#include "sound_run.h"

#include "library_state.h"
#include "mixdeck.h"
#include "static_slot.h"
#include "stream_slot.h"
#include "trace_sink.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The library's settings as a freshly loaded library holds them.
const Settings loadedSettings = settings;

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
    const UINT refills = slot.bufferDesc.dwBufferBytes / MMIO_DEFAULTBUFFER + 2;
    const UINT chunks = static_cast<UINT>(image->size() / 8 + 2);
    return 8 + 4 * refills + 4 * chunks;
}

} // namespace

SoundRun::SoundRun() {
    resetHost();
    settings = loadedSettings;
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
    settings = loadedSettings;
}

void SoundRun::addFile(const std::string& name, const std::vector<BYTE>& image) {
    winmm.addFile(name, image);
}

void SoundRun::checkHeld() {
    std::vector<const IDirectSoundBuffer*> held;
    if (primaryBuffer)
        held.push_back(primaryBuffer);
    for (UINT i = 0; i < staticSlotsLength; ++i) {
        EXPECT_EQ(staticSlots[i].waveFile, nullptr) << "static slot " << i << " kept its file";
        EXPECT_EQ(staticSlots[i].waveFormat, nullptr) << "static slot " << i;
        if (staticSlots[i].soundBuffer)
            held.push_back(staticSlots[i].soundBuffer);
    }
    for (UINT i = 0; i < streamSlotsLength; ++i) {
        const DS_STREAM& slot = streamSlots[i];
        if (slot.playing) {
            EXPECT_NE(slot.soundBuffer, nullptr) << "stream " << i << " plays without a buffer";
        }
        EXPECT_EQ(slot.waveFile != nullptr, slot.waveFormat != nullptr) << "stream " << i;
        if (slot.soundBuffer)
            held.push_back(slot.soundBuffer);
        if (slot.waveFile)
            checkDataOnly(winmm, i, slot);
    }
    for (const auto& buffer : sound.buffers) {
        const LONG holders = static_cast<LONG>(std::count(held.begin(), held.end(), buffer.get()));
        EXPECT_EQ(buffer->references, holders) << buffer->name;
        EXPECT_EQ(buffer->outstandingLocks, 0) << buffer->name << " left locked";
    }
}

void SoundRun::tick(UINT_PTR timerId) {
    UINT allowed = 0;
    for (UINT i = 0; i < settings.streamSlotCount && i < streamSlotsLength; ++i)
        allowed += tickCallsAllowed(winmm, streamSlots[i]);
    const UINT before = winmm.totalCalls;
    host.now += host.timerPeriod ? host.timerPeriod : 99;
    streamTimerProc(nullptr, WM_TIMER, timerId, host.now);
    EXPECT_LE(winmm.totalCalls - before, allowed) << "a tick made too many WinMM calls";
}

SoundRun::Snapshot SoundRun::snapshot() const {
    Snapshot s;
    s.reserve(20 + 4 * staticSlotsLength + 10 * streamSlotsLength + 3 * sound.buffers.size());
    for (const ULONG_PTR value : {ULONG_PTR(settings.primaryRate),
                                  ULONG_PTR(settings.primaryChannels),
                                  ULONG_PTR(settings.primaryBits),
                                  ULONG_PTR(settings.streamSeconds),
                                  ULONG_PTR(settings.staticBufferFlags),
                                  ULONG_PTR(settings.streamBufferFlags),
                                  ULONG_PTR(settings.timerInterval),
                                  ULONG_PTR(settings.timerEnabled),
                                  ULONG_PTR(settings.staticSlotCount),
                                  ULONG_PTR(settings.streamSlotCount),
                                  reinterpret_cast<ULONG_PTR>(dsDevice),
                                  reinterpret_cast<ULONG_PTR>(primaryBuffer),
                                  reinterpret_cast<ULONG_PTR>(staticSlots),
                                  reinterpret_cast<ULONG_PTR>(streamSlots),
                                  ULONG_PTR(staticSlotsLength),
                                  ULONG_PTR(streamSlotsLength),
                                  streamTimerId,
                                  ULONG_PTR(sound.log.size()),
                                  ULONG_PTR(sound.buffers.size()),
                                  ULONG_PTR(winmm.totalCalls)})
        s.push_back(value);
    const auto addSlot = [&s](const DS_STATIC& slot) {
        s.push_back(reinterpret_cast<ULONG_PTR>(slot.soundBuffer));
        s.push_back(reinterpret_cast<ULONG_PTR>(slot.waveFile));
        s.push_back(reinterpret_cast<ULONG_PTR>(slot.waveFormat));
        s.push_back(slot.dataChunk.cksize);
    };
    for (UINT i = 0; i < staticSlotsLength; ++i)
        addSlot(staticSlots[i]);
    for (UINT i = 0; i < streamSlotsLength; ++i) {
        const DS_STREAM& slot = streamSlots[i];
        addSlot(slot);
        s.push_back(static_cast<ULONG_PTR>(slot.playing));
        s.push_back(static_cast<ULONG_PTR>(slot.looping));
        s.push_back(slot.lastCursor);
        s.push_back(slot.wrapBytes);
        s.push_back(static_cast<ULONG_PTR>(slot.endReached));
        s.push_back(slot.endOffset);
    }
    for (const auto& buffer : sound.buffers) {
        s.push_back(static_cast<ULONG_PTR>(buffer->references));
        s.push_back(buffer->playCursor);
        s.push_back(buffer->playing);
    }
    return s;
}
