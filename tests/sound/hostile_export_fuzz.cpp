// Export-sequence fuzz: long seeded runs of every export with random and
// boundary arguments, service ticks in between, against the fake device. After
// every call the library's state must hang together; a call its rules refuse
// (export_rules.h) must change nothing at all; dsKill must leave no reference and
// no open file behind. The second run also makes the device fail at random.
#include "export_rules.h"
#include "hostile_support.h"
#include "library_fixture.h"
#include "library_holdings.h"

#include <algorithm>
#include <climits>
#include <random>
#include <stdio.h>

namespace {

using Snapshot = LibrarySnapshot;

// Both kinds of slot come back as a DS_STATIC pointer, so the frequency, volume and panorama cases
// can put either one to staticRefuses.
const DS_STATIC* slotReached(bool stream, DWORD index) {
    return stream ? streamSlotReached(index) : staticSlotReached(index);
}

Snapshot snapshot(const FakeDirectSound& sound) {
    return librarySnapshot(sound);
}

// Values such as 0x10001 and 0x10003 carry a small index in the low word with high bits set; the
// others sit at or near edges such as 16 and 0xFFFF.
const DWORD slotIndexes[] = {0,  1,      2,       3,       4,       15,         16,
                             17, 0xFFFF, 0x10000, 0x10001, 0x10003, 0x8000000F, 0xFFFFFFFF};
// Both sides of 100 and of 100000 are here, so an accepted range that is off by one shows up
// against the rules' verdict.
const DWORD frequencies[] = {0,     1,      99,     100,        101,       22050,
                             99999, 100000, 100001, 0x80000000, 0xFFFFFFFF};
const LONG volumes[] = {LONG_MIN, -10001, -10000, -9999, -1, 0, 1, 10000, LONG_MAX};
const LONG pans[] = {LONG_MIN, -10001, -10000, -1, 0, 1, 10000, 10001, LONG_MAX};
const int loops[] = {0, 1, -1, 2, INT_MIN};
// The setting is the low word: 0x10003 names setting 3 and 0x1000A setting 10, each with a high
// bit set.
const DWORD codes[] = {0, 1,  2,  3,  4,      5,       6,       7,         8,
                       9, 10, 11, 12, 0xFFFF, 0x10003, 0x1000A, 0xFFFFFFFF};
const DWORD smallValues[] = {0, 1, 2, 3, 4, 8, 16, 17, 99, 0xFFFF, 0x10000, 0x10002, 0xFFFFFFFF};
const DWORD largeValues[] = {0, 1, 8000, 44100, 0x8002, 0x18000, 0x7FFFFFFF, 0xFFFFFFFF};
// step counts each action as a call first; ticks and injected faults then take that count back, so
// they appear only under their own figures.
struct Figures {
    DWORD calls = 0;
    DWORD refusals = 0;
    DWORD ticks = 0;
    DWORD kills = 0;
    DWORD faults = 0;
    DWORD failures = 0;
};

class ExportFuzz : public ::testing::Test {
  protected:
    void SetUp() override {
        restoreDefaultSettings();
        const PcmFormat slow = pcmFormat(1, 8, 100);
        const PcmFormat quad = pcmFormat(2, 16, 25);
        // The order matters: anyName knows the null name by its place at index 0, and realFiles
        // takes indexes 2 to 6, the files that are really written.
        names = {std::string(), // stands for a null name
                 "",
                 files.write("short.wav", pcmWave(pattern(150), slow)),
                 files.write("long.wav", pcmWave(pattern(1000), quad)),
                 files.write("tiny.wav", pcmWave(pattern(2), slow)),
                 files.write("garbage.wav", pattern(77, 3)),
                 files.write("empty.wav", {}),
                 files.path("missing.wav"),
                 files.path(""),
                 std::string(1000, 'a') + ".wav"};
        for (size_t i = 2; i < 7; ++i)
            realFiles.push_back(names[i]);
    }
    void TearDown() override {
        dsKill();
        restoreDefaultSettings();
    }

    void run(unsigned seed, DWORD steps, bool faults);
    // Wine keeps a few handles open for good the first time DirectX's DLLs
    // load and a file is opened: a short run first, then the baseline.
    void warmUp() {
        run(0, 200, false);
        // The warm-up's counts are dropped, so the printed figures cover the test's own seeds.
        figures = Figures();
    }
    void step(FakeDirectSound& sound, bool faults);
    void checkState(FakeDirectSound& sound, bool faults);
    void checkKilled(FakeDirectSound& sound);
    void tick();
    void injectFault(FakeDirectSound& sound);

    // One draw in four is raw generator output cast to T, the other three come from the table, so
    // values nobody listed are tried too.
    template <typename T, size_t N> T any(const T (&values)[N]) {
        return pick(4) == 0 ? static_cast<T>(random()) : values[pick(N)];
    }
    // Uniform over 0 to count - 1. The count must be at least 1, since 0 would wrap to 0xFFFFFFFF.
    // Adding or removing a draw anywhere shifts every later choice of a seed.
    DWORD pick(DWORD count) { return std::uniform_int_distribution<DWORD>(0, count - 1)(random); }
    const char* anyName() {
        const std::string& name = names[pick(names.size())];
        // The address is compared and not the text, because names[1] is empty as well and has to
        // reach the library as "" and not as null.
        return &name == &names[0] ? nullptr : name.c_str();
    }

    // Refused by its arguments or the slot's state: result 0 and nothing changed.
    void expectRefused(const FakeDirectSound& sound, const Snapshot& before, DWORD result,
                       const std::string& call) {
        ++figures.refusals;
        EXPECT_EQ(result, 0u) << call;
        // `before` must date from ahead of the call. The whole snapshot is compared, so a change
        // to another slot counts as well.
        EXPECT_TRUE(snapshot(sound) == before) << call << " was refused but changed the state";
    }

    TempFolder files;
    std::vector<std::string> names;
    std::vector<std::string> realFiles;
    // run seeds it afresh for each sequence, so the seed and step in a failure's trace are enough
    // to draw the same choices again.
    std::mt19937 random;
    Figures figures;
    std::string lastCall;
};

// Moves the cursor of every stream buffer, playing or not, by less than one length, then calls the
// timer procedure directly. A cursor at 900 of 1000 moved by 300 wraps to 200. A jump may pass
// more than half a buffer, so these runs check the library's state and not the bytes heard.
void ExportFuzz::tick() {
    ++figures.ticks;
    for (UINT i = 0; i < streamSlotsLength; ++i) {
        auto* buffer = static_cast<FakeBuffer*>(streamSlots[i].soundBuffer);
        // An empty buffer would make both the draw and the remainder work with a size of 0.
        if (buffer && !buffer->bytes.empty())
            buffer->playCursor =
                (buffer->playCursor + pick(static_cast<DWORD>(buffer->bytes.size()))) %
                static_cast<DWORD>(buffer->bytes.size());
    }
    // Now and then a tick of a timer that is gone.
    const UINT_PTR id = pick(8) == 0 ? streamTimerId + 1 + pick(3) : streamTimerId;
    // A stale id is 1 to 3 above the current one. With no timer alive the current id is 0, so the
    // procedure is then called with 0 or with 1 to 3.
    lastCall = "tick(" + std::to_string(id) + ")";
    streamTimerProc(nullptr, WM_TIMER, id, 0);
}

// Sets one scripted method's result on one target: half the time on the buffers still to be
// created, otherwise evenly on an existing buffer or on the device. While there are no buffers the
// device gets that whole half. One draw in three sets DS_OK instead of an error.
void ExportFuzz::injectFault(FakeDirectSound& sound) {
    ++figures.faults;
    const char* method = scriptedCalls[pick(scriptedCallCount)];
    const HRESULT result = pick(3) == 0 ? DS_OK : DSERR_GENERIC;
    Script* script = &sound.script;
    if (pick(2))
        script = &sound.newBuffers;
    else if (!sound.buffers.empty() && pick(2))
        script = &sound.buffers[pick(sound.buffers.size())]->script;
    script->set(method, result);
    lastCall = std::string("fault ") + method;
}

// Makes one random move: an export call, a service tick or a fault. The snapshot is taken before
// anything else, and each export case asks the rules for their verdict before calling, so a
// refusal can be held against the untouched state.
void ExportFuzz::step(FakeDirectSound& sound, bool faults) {
    const Snapshot before = snapshot(sound);
    // Mostly slots that exist, now and then with high bits set; else the edges.
    const DWORD high = pick(4) == 0 ? static_cast<DWORD>(random()) & 0xFFFF0000 : 0;
    // Two draws in three give slots 0 to 3; a low part of 2 with high bits 0x00050000 makes index
    // 0x00050002. The third comes from the table or, through any, from the raw generator.
    const DWORD index = pick(3) ? pick(4) | high : any(slotIndexes);
    // Actions 0 to 19 are exports; the paired labels 3 and 4, 5 and 6, and 9 and 10 give loads and
    // stream plays double weight. 20, 22 and 23 tick, and 21 injects a fault when faults are on
    // and ticks otherwise.
    const DWORD action = pick(24);
    const std::string at = "(" + std::to_string(index) + ")";
    ++figures.calls;
    switch (action) {
    case 0: {
        lastCall = "dsInit";
        // Read before the call, since dsInit may itself create the device. Without one the result
        // goes unchecked, because an injected fault can make it fail.
        const bool had = dsDevice != nullptr;
        const int result = dsInit(reinterpret_cast<HWND>(static_cast<ULONG_PTR>(pick(3))));
        if (had)
            expectRefused(sound, before, result, lastCall);
        return;
    }
    // With case 0, dsInit is drawn in 3 steps of 48 and dsKill in 1, so a killed library is soon
    // started again and the sequence goes on with live slots.
    case 1:
        if (pick(2)) {
            lastCall = "dsInit";
            dsInit(nullptr);
            return;
        }
        lastCall = "dsKill";
        dsKill();
        ++figures.kills;
        // Checked at once, before a later step can start the library again.
        checkKilled(sound);
        return;
    case 2: {
        const DWORD code = any(codes);
        const DWORD value16 = any(smallValues);
        DWORD value32 = any(largeValues);
        // The limits below go by the low word, as the setting does: code 0x10003 with 0xFFFF is
        // skipped, while with 0x10002 it counts as 2 and goes through.
        const WORD setting = LOWORD(code);
        // Keep the fake's buffers to a few megabytes and the slot tables small
        // enough to compare after every call; the endurance test makes big tables.
        if ((setting == 3 && LOWORD(value16) > 1000) ||
            ((setting == 9 || setting == 10) && LOWORD(value16) > 64))
            return;
        lastCall = "dsOverride(" + std::to_string(code) + "," + std::to_string(value16) + "," +
                   std::to_string(value32) + ")";
        const DWORD result = dsOverride(code, value16, value32);
        // value32 has no part in the verdict: only the code and the 16-bit value can get an
        // override refused.
        if (SettingsModel::refuses(code, value16))
            expectRefused(sound, before, result, lastCall);
        return;
    }
    case 3:
    case 4: {
        const char* name = anyName();
        lastCall = std::string("dsStaticLoad(") + (name ? name : "null") + ")" + at;
        // Asked before the load, which may change the very slot state the verdict rests on.
        const bool refused = staticRefuses(SlotExport::load, staticSlotReached(index));
        const int result = dsStaticLoad(name, index);
        if (refused) {
            expectRefused(sound, before, result, lastCall);
        } else if (!name || !*name) {
            // An accepted call with no name has to succeed even while the device fails at random.
            // With a name the result depends on the file and the device, so it is left open.
            EXPECT_EQ(result, 1) << lastCall;
        }
        return;
    }
    case 5:
    case 6: {
        const char* name = anyName();
        lastCall = std::string("dsStreamLoad(") + (name ? name : "null") + ")" + at;
        const bool refused = streamRefuses(SlotExport::load, streamSlotReached(index));
        const int result = dsStreamLoad(name, index);
        if (refused) {
            expectRefused(sound, before, result, lastCall);
        } else if (!name || !*name) {
            EXPECT_EQ(result, 1) << lastCall;
        }
        return;
    }
    case 7: {
        lastCall = "dsStaticPlay" + at;
        const bool refused = staticRefuses(SlotExport::play, staticSlotReached(index));
        // The loop value is not part of lastCall; replaying the seed up to the step brings it
        // back.
        const int result = dsStaticPlay(index, any(loops));
        if (refused)
            expectRefused(sound, before, result, lastCall);
        return;
    }
    case 8: {
        lastCall = "dsStaticStop" + at;
        const bool refused = staticRefuses(SlotExport::stop, staticSlotReached(index));
        const int result = dsStaticStop(index);
        if (refused)
            expectRefused(sound, before, result, lastCall);
        return;
    }
    case 9:
    case 10: {
        lastCall = "dsStreamPlay" + at;
        const bool refused = streamRefuses(SlotExport::play, streamSlotReached(index));
        const int result = dsStreamPlay(index, any(loops));
        if (refused)
            expectRefused(sound, before, result, lastCall);
        return;
    }
    case 11: {
        lastCall = "dsStreamStop" + at;
        const bool refused = streamRefuses(SlotExport::stop, streamSlotReached(index));
        const int result = dsStreamStop(index);
        if (refused)
            expectRefused(sound, before, result, lastCall);
        return;
    }
    case 12:
    case 13: {
        const bool stream = action == 13;
        const DWORD frequency = any(frequencies);
        lastCall = (stream ? "dsStreamSetFrequency" : "dsStaticSetFrequency") + at +
                   std::to_string(frequency);
        // The static rules judge both kinds here, so a stream slot must refuse a frequency exactly
        // where a static slot in the same state would.
        const bool refused =
            staticRefuses(SlotExport::setFrequency, slotReached(stream, index), frequency);
        const int result = stream ? dsStreamSetFrequency(index, frequency)
                                  : dsStaticSetFrequency(index, frequency);
        if (refused)
            expectRefused(sound, before, result, lastCall);
        return;
    }
    case 14:
    case 15: {
        const bool stream = action == 15;
        const LONG volume = any(volumes);
        lastCall =
            (stream ? "dsStreamSetVolume" : "dsStaticSetVolume") + at + std::to_string(volume);
        // The rules take their value as a DWORD, so a negative volume arrives as its bit pattern:
        // -10000 becomes 0xFFFFD8F0.
        const bool refused = staticRefuses(SlotExport::setVolume, slotReached(stream, index),
                                           static_cast<DWORD>(volume));
        const int result =
            stream ? dsStreamSetVolume(index, volume) : dsStaticSetVolume(index, volume);
        if (refused)
            expectRefused(sound, before, result, lastCall);
        return;
    }
    case 16:
    case 17: {
        const bool stream = action == 17;
        const LONG pan = any(pans);
        lastCall =
            (stream ? "dsStreamSetPanorama" : "dsStaticSetPanorama") + at + std::to_string(pan);
        const bool refused = staticRefuses(SlotExport::setPanorama, slotReached(stream, index),
                                           static_cast<DWORD>(pan));
        const int result =
            stream ? dsStreamSetPanorama(index, pan) : dsStaticSetPanorama(index, pan);
        if (refused)
            expectRefused(sound, before, result, lastCall);
        return;
    }
    case 18: {
        lastCall = "dsStaticGetPosition" + at;
        const bool refused = staticRefuses(SlotExport::getPosition, staticSlotReached(index));
        const DWORD result = dsStaticGetPosition(index);
        if (refused)
            expectRefused(sound, before, result, lastCall);
        return;
    }
    // Two queries counted as one call. Neither may change anything, whatever the index, so the
    // state is compared even when nothing is refused. A playing stream may stand anywhere, 0
    // included; one that is not playing must report 0.
    case 19: {
        lastCall = "dsStreamIsPlaying/GetPosition" + at;
        const int expected = static_cast<int>(streamIsPlaying(streamSlotReached(index)));
        EXPECT_EQ(dsStreamIsPlaying(index), expected) << lastCall;
        const DWORD position = dsStreamGetPosition(index);
        if (!expected) {
            EXPECT_EQ(position, 0u) << lastCall;
        }
        EXPECT_TRUE(snapshot(sound) == before) << lastCall << " changed the state";
        return;
    }
    case 20:
        --figures.calls;
        tick();
        return;
    case 21:
        --figures.calls;
        if (faults)
            injectFault(sound);
        else
            tick();
        return;
    default:
        --figures.calls;
        tick();
        return;
    }
}

// What must hold after every call; without faults a stream and its buffer agree on playing.
void ExportFuzz::checkState(FakeDirectSound& sound, bool faults) {
    expectHoldingsWhole(sound);
    // With faults the loop does not run at all: a Stop that the device fails can leave the slot's
    // flag and the fake buffer apart.
    for (UINT i = 0; i < streamSlotsLength && !faults; ++i) {
        const DS_STREAM& s = streamSlots[i];
        if (s.soundBuffer) {
            EXPECT_EQ(static_cast<FakeBuffer*>(s.soundBuffer)->playing, s.playing != 0)
                << "stream " << i << " and its buffer disagree on playing";
        }
    }
}

// After dsKill the device, both slot tables and the timer must be gone, every reference to the
// fake released, and every file the test wrote closed.
void ExportFuzz::checkKilled(FakeDirectSound& sound) {
    EXPECT_EQ(dsDevice, nullptr);
    EXPECT_EQ(staticSlots, nullptr);
    EXPECT_EQ(streamSlots, nullptr);
    EXPECT_EQ(streamTimerId, 0u);
    EXPECT_TRUE(sound.allReleased());
    for (const std::string& file : realFiles) {
        // A share mode of 0 makes the open fail while any other handle to the file is open, so
        // getting one shows that the library has let go of it.
        HANDLE alone = CreateFileA(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(alone, INVALID_HANDLE_VALUE) << file << " is still open after dsKill";
        // Closed before the next step, as this exclusive handle would keep the library from
        // opening the file.
        CloseHandle(alone);
    }
}

// Plays one sequence on a fake device of its own, so results scripted for one seed do not reach
// the next. The state is checked after every step, and the sequence ends with a dsKill that must
// leave nothing behind.
void ExportFuzz::run(unsigned seed, DWORD steps, bool faults) {
    random.seed(seed);
    FakeDirectSound sound;
    restoreDefaultSettings();
    // No fault has been injected yet, so a failure here is the library's own and ends the
    // sequence.
    ASSERT_EQ(dsInit(nullptr), 1);
    // dsGetVersion loads DirectX's DLLs: asked once a sequence, it too must change nothing.
    const DWORD versionStep = pick(steps);
    for (DWORD i = 0; i < steps; ++i) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(i));
        // The step is drawn from 0 to steps - 1, so it comes up once in each sequence that runs to
        // its end.
        if (i == versionStep) {
            const Snapshot before = snapshot(sound);
            dsGetVersion();
            EXPECT_TRUE(snapshot(sound) == before) << "dsGetVersion changed the state";
        }
        step(sound, faults);
        SCOPED_TRACE("after " + lastCall);
        checkState(sound, faults);
        // HasFailure also sees the non-fatal EXPECT checks. FAIL turns them into a fatal failure
        // and leaves run, which stops the seed loop in the test through HasFatalFailure.
        if (HasFailure()) {
            ++figures.failures;
            FAIL() << "stopping this sequence";
        }
    }
    // The last steps may have killed the library already; a second dsKill must leave the same
    // empty state. In the faulty runs it has to manage this with injected results possibly still
    // in force.
    dsKill();
    ++figures.kills;
    checkKilled(sound);
}

void printFigures(const char* what, const Figures& f, DWORD sequences, DWORD ms) {
    // The crash and hang counts are fixed text, since a run that crashed or hung would not get
    // here to print them.
    printf("[ figures  ] %s: %lu sequences, %lu export calls (%lu refusals checked unchanged), "
           "%lu service ticks, %lu dsKill checks, %lu faults injected, %lu failing sequences, "
           "0 crashes, 0 hangs, %lu ms\n",
           what, (unsigned long)sequences, (unsigned long)f.calls, (unsigned long)f.refusals,
           (unsigned long)f.ticks, (unsigned long)f.kills, (unsigned long)f.faults,
           (unsigned long)f.failures, (unsigned long)ms);
}

// 24 sequences of 2000 steps make 48000 steps a test, besides the warm-up.
const DWORD sequences = 24;
const DWORD stepsPerSequence = 2000;

TEST_F(ExportFuzz, RandomSequencesKeepTheStateWholeAndRefusalsChangeNothing) {
    warmUp();
    const DWORD started = GetTickCount();
    // Taken after the warm-up, so handles that stay open from the first load are already in the
    // baseline and the comparison at the end sees only what the sequences leaked.
    const DWORD handlesBefore = handleCount();
    for (DWORD seed = 1; seed <= sequences && !HasFatalFailure(); ++seed)
        run(seed, stepsPerSequence, false);
    printFigures("export fuzz", figures, sequences, GetTickCount() - started);
    EXPECT_EQ(handleCount(), handlesBefore);
}

TEST_F(ExportFuzz, RandomDeviceFailuresLeaveNothingBehind) {
    warmUp();
    const DWORD started = GetTickCount();
    const DWORD handlesBefore = handleCount();
    // Seeds 1001 to 1024 keep these sequences apart from the fault-free test's 1 to 24 and from
    // the warm-up's 0.
    for (DWORD seed = 1001; seed <= 1000 + sequences && !HasFatalFailure(); ++seed)
        run(seed, stepsPerSequence, true);
    printFigures("export fuzz with device failures", figures, sequences, GetTickCount() - started);
    EXPECT_EQ(handleCount(), handlesBefore);
}

} // namespace
