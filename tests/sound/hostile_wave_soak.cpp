// WAV mutation soak: valid images of every shape the reader meets, damaged in
// the ways files are damaged, each loaded into a static and a stream slot and
// played through the service. Every result is checked against the reader's
// rules, worked out apart from it (wave_rules.h), and every input must leave no
// buffer, file, format block or handle behind.
#include "damaged_waves.h"
#include "hostile_support.h"
#include "library_fixture.h"
#include "wave_rules.h"

#include <algorithm>
#include <random>
#include <stdio.h>

namespace {

// Both limits are inclusive. Outside them a load is expected to be refused, however sound the file
// itself is.
const DWORD bufferSizeMin = DSBSIZE_MIN;
const DWORD bufferSizeMax = DSBSIZE_MAX;
const DWORD minimumInputs = 10000;

// What a load of the image must give, by the reader's rules and the device's limits.
struct Expected {
    WaveReading reading;

    // A static buffer takes the whole data chunk at once, so the size of the data itself has to
    // lie within the device's limits.
    bool staticLoads() const {
        return reading.opens && reading.seeks && reading.dataBytes >= bufferSizeMin &&
               reading.dataBytes <= bufferSizeMax;
    }
    // 0 when the stream slot refuses the file.
    DWORD streamBytes() const {
        // The buffer's size follows from a length in seconds, so this holds only while the library
        // runs on the default settings that SetUp restores.
        const DWORD bytes = expectedStreamBytes(reading, defaultSettings.streamSeconds);
        return bytes >= bufferSizeMin && bytes <= bufferSizeMax ? bytes : 0;
    }
};

using Input = DamagedWave;

// Mismatches count failed comparisons, so one input can add up to four: result and contents for
// each of the two slots. Leaks rise by at most one for each input.
struct Tally {
    DWORD inputs = 0;
    DWORD staticLoads = 0;
    DWORD streamLoads = 0;
    DWORD streamsPlayed = 0;
    DWORD streamsEnded = 0;
    DWORD mismatches = 0;
    DWORD leaks = 0;
};

class WaveSoak : public ::testing::Test {
  protected:
    void SetUp() override { restoreDefaultSettings(); }
    void TearDown() override { restoreDefaultSettings(); }

    void tryInput(const Input& input, bool unloadFirst, std::mt19937& random);
    void checkStatic(const Input& input, const Expected& expected, FakeDirectSound& sound);
    void checkStream(const Input& input, const Expected& expected, FakeDirectSound& sound);
    void play(FakeDirectSound& sound, std::mt19937& random);
    void writeFile(const Bytes& image);

    TempFolder folder;
    // Members are initialised in the order they are declared, so folder must stay above this line.
    std::string file = folder.path("soak.wav");
    Tally tally;
};

void WaveSoak::writeFile(const Bytes& image) {
    // Share mode 0 makes the open fail while another handle to the file exists, so a handle left
    // behind shows up here at the latest.
    HANDLE handle = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE) << "the previous input's file is still open";
    DWORD written = 0;
    WriteFile(handle, image.data(), static_cast<DWORD>(image.size()), &written, nullptr);
    CloseHandle(handle);
    ASSERT_EQ(written, image.size());
}

void WaveSoak::checkStatic(const Input& input, const Expected& expected, FakeDirectSound& sound) {
    const size_t before = sound.secondaries().size();
    const int loaded = dsStaticLoad(file.c_str(), 0);
    const bool ok = loaded == (expected.staticLoads() ? 1 : 0);
    EXPECT_TRUE(ok) << input.description << ": static load gave " << loaded;
    tally.mismatches += !ok;
    // Checked before the early return, because a static slot must have let go of the file whether
    // the load succeeded or not.
    EXPECT_EQ(staticSlots[0].waveFile, nullptr) << input.description;
    EXPECT_EQ(staticSlots[0].waveFormat, nullptr) << input.description;
    if (!loaded)
        return;
    ++tally.staticLoads;
    ASSERT_EQ(sound.secondaries().size(), before + 1);
    const Bytes& held = sound.lastSecondary()->bytes;
    // Compares length as well as contents, so a buffer with the right start but a wrong size fails
    // too.
    const bool same = held == expected.reading.data(input.image);
    EXPECT_TRUE(same) << input.description << ": the buffer is not the file's data";
    tally.mismatches += !same;
}

void WaveSoak::checkStream(const Input& input, const Expected& expected, FakeDirectSound& sound) {
    const int loaded = dsStreamLoad(file.c_str(), 0);
    const DWORD bytes = expected.streamBytes();
    const bool ok = loaded == (bytes ? 1 : 0);
    EXPECT_TRUE(ok) << input.description << ": stream load gave " << loaded;
    tally.mismatches += !ok;
    if (!loaded) {
        EXPECT_EQ(streamSlots[0].waveFile, nullptr) << input.description;
        EXPECT_EQ(streamSlots[0].waveFormat, nullptr) << input.description;
        return;
    }
    ++tally.streamLoads;
    const Bytes& held = sound.lastSecondary()->bytes;
    ASSERT_EQ(held.size(), bytes) << input.description;
    // Only the part that both sides have is compared: a 4000-byte buffer over 1000 bytes of data
    // is checked for 1000 bytes, and over 10000 bytes of data for 4000. What follows short data in
    // the buffer is not judged here.
    const DWORD primed = std::min(bytes, expected.reading.dataBytes);
    const bool same = std::equal(held.begin(), held.begin() + primed,
                                 input.image.begin() + expected.reading.dataOffset);
    EXPECT_TRUE(same) << input.description << ": the buffer does not start with the data";
    tally.mismatches += !same;
}

// A bounded run of the service with the cursor moving by uneven steps.
void WaveSoak::play(FakeDirectSound& sound, std::mt19937& random) {
    // This draw is used up even when play is refused, and each tick takes another. An input run
    // alone therefore gets other steps than it gets in the full run.
    if (!dsStreamPlay(0, random() & 1))
        return;
    ++tally.streamsPlayed;
    FakeBuffer* buffer = sound.lastSecondary();
    const DWORD length = static_cast<DWORD>(buffer->bytes.size());
    for (int tick = 0; tick < 24; ++tick) {
        // For a 1200-byte buffer the step is 400 to 700 bytes. It stays below a full turn, so the
        // wrapped cursor never hides a whole lap from the service.
        const DWORD step = length / 3 + random() % (length / 4 + 1);
        buffer->playCursor = static_cast<DWORD>((buffer->playCursor + step) % length);
        // The timer procedure is called directly, so the run needs neither a message loop nor real
        // time to pass.
        streamTimerProc(nullptr, WM_TIMER, streamTimerId, 0);
        if (!dsStreamIsPlaying(0)) {
            ++tally.streamsEnded;
            return;
        }
        ASSERT_NE(streamSlots[0].soundBuffer, nullptr);
    }
}

void WaveSoak::tryInput(const Input& input, bool unloadFirst, std::mt19937& random) {
    ASSERT_NO_FATAL_FAILURE(writeFile(input.image));
    const Expected expected = {expectedReading(input.image)};
    // A fresh fake for each input lets allReleased judge that input alone. It must outlive the
    // dsKill below, which still releases objects in it.
    FakeDirectSound sound;
    ASSERT_EQ(dsInit(nullptr), 1);
    checkStatic(input, expected, sound);
    checkStream(input, expected, sound);
    // Has to follow the stream load: play moves the cursor of the newest secondary buffer, which
    // must be the stream's and not the static slot's.
    play(sound, random);

    bool leaked = false;
    if (unloadFirst) {
        if (dsStreamIsPlaying(0)) {
            EXPECT_EQ(dsStreamStop(0), 1) << input.description;
        }
        // Both unloads must give 1 even when the load was refused and the slot is already empty.
        EXPECT_EQ(dsStreamLoad(nullptr, 0), 1);
        EXPECT_EQ(dsStaticLoad("", 0), 1);
        leaked = streamSlots[0].waveFile || streamSlots[0].waveFormat ||
                 streamSlots[0].soundBuffer || staticSlots[0].soundBuffer;
        EXPECT_FALSE(leaked) << input.description << ": unloading left something in a slot";
        // Windows refuses to delete a file that is open without delete sharing, so the deletion
        // doubles as the check. Done before dsKill, it shows that unloading alone closed the file.
        const bool closed = DeleteFileA(file.c_str());
        EXPECT_TRUE(closed) << input.description << ": the file is still open after unloading";
        leaked = leaked || !closed;
    }
    dsKill();
    const bool released = sound.allReleased();
    EXPECT_TRUE(released) << input.description;
    // With unloadFirst the deletion was already tried above and its result is in leaked, so it is
    // not repeated.
    const bool closed = unloadFirst || DeleteFileA(file.c_str());
    EXPECT_TRUE(closed) << input.description << ": the file is still open after dsKill";
    tally.leaks += leaked || !released || !closed;
}

TEST_F(WaveSoak, MutatedFilesLoadByTheRulesAndLeaveNothingBehind) {
    const std::vector<Input> all = damagedWaves(minimumInputs);
    std::mt19937 random(7);
    // Started before the first counts and alive past the last ones, so its thread and event
    // handles appear equally on both sides.
    InputWatch watch;
    // One input first, so that WinMM and the heap have made what they keep.
    ASSERT_NO_FATAL_FAILURE(tryInput(all[0], false, random));
    const DWORD handlesBefore = handleCount();
    const HeapUse heapBefore = processHeapUse();
    const DWORD started = GetTickCount();

    // A failed ASSERT in a helper only returns from that helper, so the loop has to look for it
    // here. Input 0 runs a second time, now with unloading first.
    for (size_t i = 0; i < all.size() && !HasFatalFailure(); ++i) {
        // Calls to trying and done must alternate, since the watch takes an odd serial to mean
        // that an input is in progress.
        watch.trying(("#" + std::to_string(i) + " " + all[i].description).c_str());
        // Even inputs are unloaded by hand and odd ones are left to dsKill, so both ways of
        // cleaning up are exercised.
        tryInput(all[i], i % 2 == 0, random);
        watch.done();
        ++tally.inputs;
        if (tally.mismatches + tally.leaks > 20)
            FAIL() << "too many failures; stopping";
    }

    const DWORD handlesAfter = handleCount();
    const HeapUse heapAfter = processHeapUse();
    // The zeros for crashes and hangs can be fixed text, because either one ends the process
    // before this line is reached.
    printf("[ figures  ] WAV soak: %lu inputs tried, %lu static loads, %lu stream loads, "
           "%lu streams played (%lu ended), %lu mismatches, %lu leaking inputs, 0 crashes, "
           "0 hangs\n"
           "[ figures  ] handles %lu -> %lu; process heap %lu blocks / %lu bytes -> "
           "%lu / %lu; %lu ms\n",
           (unsigned long)tally.inputs, (unsigned long)tally.staticLoads,
           (unsigned long)tally.streamLoads, (unsigned long)tally.streamsPlayed,
           (unsigned long)tally.streamsEnded, (unsigned long)tally.mismatches,
           (unsigned long)tally.leaks, (unsigned long)handlesBefore, (unsigned long)handlesAfter,
           (unsigned long)heapBefore.blocks, (unsigned long)heapBefore.bytes,
           (unsigned long)heapAfter.blocks, (unsigned long)heapAfter.bytes,
           (unsigned long)(GetTickCount() - started));
    EXPECT_GE(tally.inputs, minimumInputs);
    EXPECT_EQ(tally.mismatches, 0u);
    EXPECT_EQ(tally.leaks, 0u);
    EXPECT_EQ(handlesAfter, handlesBefore);
    // Exact equality is possible because the warm-up input has already caused the lasting
    // allocations. The byte count also catches a block that grew while the number of blocks stayed
    // the same.
    EXPECT_EQ(heapAfter.blocks, heapBefore.blocks);
    EXPECT_EQ(heapAfter.bytes, heapBefore.bytes);
}

} // namespace
