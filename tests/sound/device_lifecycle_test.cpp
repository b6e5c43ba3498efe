/*
 * Checks how dsInit sets up the device, primary buffer, slot tables and stream timer, and how
 * dsKill and detachLibrary take them down again. Settings given through dsOverride before
 * initialise() shape the setup, and the slot probes then show which indexes are accepted. The
 * calls run against a fake DirectSound that logs them: a test notes the log's size, acts, and
 * compares what was added since, which also proves order and silence.
 */
#include "library_fixture.h"

#include "exports.h"

namespace {

// The probes find the bounds of the tables from outside, through the load exports. A probe that
// succeeds has emptied its slot, so it must not be aimed at a slot whose sound the test still
// needs.
class DeviceLifecycle : public LibraryTest {
  protected:
    // 1 when the static slot index is valid: loading an empty name empties a
    // valid slot and succeeds, and is refused for any other index.
    int staticValid(DWORD index) { return dsStaticLoad("", index); }
    int streamValid(DWORD index) { return dsStreamLoad("", index); }
};

TEST_F(DeviceLifecycle, DefaultsGiveSixteenStaticAndFourStreamSlotsAndATimer) {
    initialise();
    EXPECT_EQ(sound.cooperativeLevel, DWORD(DSSCL_EXCLUSIVE));
    EXPECT_NE(streamTimerId, 0u);
    EXPECT_EQ(staticValid(0), 1);
    EXPECT_EQ(staticValid(15), 1);
    EXPECT_EQ(staticValid(16), 0);
    EXPECT_EQ(streamValid(3), 1);
    EXPECT_EQ(streamValid(4), 0);
    // 0xFFFF0003 keeps its low half, 3, which is below 16.
    EXPECT_EQ(staticValid(0xFFFF0003), 1) << "only the low 16 bits of an index count";

    const FakeBuffer* primary = sound.primary();
    ASSERT_NE(primary, nullptr);
    // DirectSound wants a primary buffer described without size or format; its format is set
    // afterwards by SetFormat.
    EXPECT_EQ(primary->desc.dwBufferBytes, 0u);
    EXPECT_EQ(primary->desc.lpwfxFormat, nullptr);
    EXPECT_EQ(primary->format.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(primary->format.nChannels, 2);
    EXPECT_EQ(primary->format.nSamplesPerSec, 44100u);
    EXPECT_EQ(primary->format.wBitsPerSample, 16);
    EXPECT_EQ(primary->format.nBlockAlign, 4);
    EXPECT_EQ(primary->format.nAvgBytesPerSec, 4u * 44100);
    EXPECT_EQ(primary->format.cbSize, 0);
}

// 0xFFF8 bits are 8191 bytes, times 9 channels 73719, which a WORD cuts to 73719 - 65536 = 8183.
// The byte rate is worked out from the cut value: 8183 * 11025 = 90217575.
TEST_F(DeviceLifecycle, PrimaryFormatFollowsTheSettingsAndCutsBlockAlignTo16Bits) {
    dsOverride(0, 0, 11025);
    dsOverride(1, 9, 0);
    dsOverride(2, 0xFFF8, 0);
    initialise();
    const WAVEFORMATEX& format = sound.primary()->format;
    const WORD align = static_cast<WORD>(0xFFF8 / 8 * 9);
    EXPECT_EQ(format.nChannels, 9);
    EXPECT_EQ(format.nSamplesPerSec, 11025u);
    EXPECT_EQ(format.nBlockAlign, align);
    EXPECT_EQ(format.nAvgBytesPerSec, DWORD(align) * 11025);
}

// Index 0 is valid under the default counts, so these zeros come from the missing dsInit and not
// from the index.
TEST_F(DeviceLifecycle, ExportsRefuseBeforeDsInitAndDsKillDoesNothing) {
    dsKill();
    EXPECT_TRUE(sound.log.empty());
    EXPECT_EQ(dsStaticLoad("", 0), 0);
    EXPECT_EQ(dsStaticPlay(0, 0), 0);
    EXPECT_EQ(dsStaticStop(0), 0);
    EXPECT_EQ(dsStaticSetFrequency(0, 22050), 0);
    EXPECT_EQ(dsStaticSetVolume(0, 0), 0);
    EXPECT_EQ(dsStaticSetPanorama(0, 0), 0);
    EXPECT_EQ(dsStaticGetPosition(0), 0u);
    EXPECT_EQ(dsStreamLoad("", 0), 0);
    EXPECT_EQ(dsStreamPlay(0, 0), 0);
    EXPECT_EQ(dsStreamStop(0), 0);
    EXPECT_EQ(dsStreamSetFrequency(0, 22050), 0);
    EXPECT_EQ(dsStreamSetVolume(0, 0), 0);
    EXPECT_EQ(dsStreamSetPanorama(0, 0), 0);
    EXPECT_EQ(dsStreamIsPlaying(0), 0);
    EXPECT_EQ(dsStreamGetPosition(0), 0u);
    EXPECT_TRUE(sound.log.empty());
}

TEST_F(DeviceLifecycle, SecondDsInitIsRefusedAndTheFirstSetupKeepsWorking) {
    initialise();
    const UINT_PTR timer = streamTimerId;
    const size_t start = sound.log.size();
    EXPECT_EQ(dsInit(nullptr), 0);
    EXPECT_TRUE(sound.since(start).empty());
    EXPECT_EQ(streamTimerId, timer);
    EXPECT_EQ(staticValid(15), 1);
}

// An index must be below both the present count and the size the table got at dsInit: with 32 set
// over 16 slots the bound is 16, with 4 it is 4. dsOverride answers the value it replaces, here
// 16.
TEST_F(DeviceLifecycle, CountsRaisedOrLoweredWhileInitialisedBoundTheIndexAtOnce) {
    initialise();
    EXPECT_EQ(dsOverride(9, 32, 0), 16u);
    EXPECT_EQ(staticValid(20), 0) << "the table still has 16 slots";
    EXPECT_EQ(staticValid(15), 1);
    dsOverride(9, 4, 0);
    EXPECT_EQ(staticValid(5), 0) << "the slot exists but the count bounds it";
    EXPECT_EQ(staticValid(3), 1);
    dsOverride(10, 1, 0);
    EXPECT_EQ(streamValid(1), 0);
    EXPECT_EQ(streamValid(0), 1);
}

// code and value go to dsOverride before dsInit; the three flags say what must exist afterwards.
struct TableCase {
    const char* name;
    DWORD code;
    DWORD value;
    bool timer;
    bool staticTable;
    bool streamTable;
};

TEST_F(DeviceLifecycle, SettingsDecideTablesAndTimer) {
    const TableCase cases[] = {
        {"defaults", 0xFFFF, 0, true, true, true},
        {"no stream slots", 10, 0, false, true, false},
        {"timer disabled (clears the stream count too)", 7, 0, false, true, false},
        {"no static slots", 9, 0, true, false, true},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Settings outlive dsKill, so without this a row would inherit the one before: no stream
        // slots would carry over into the row without static slots.
        restoreDefaultSettings();
        dsOverride(c.code, c.value, 0);
        initialise();
        EXPECT_EQ(streamTimerId != 0, c.timer);
        EXPECT_EQ(staticValid(0), c.staticTable ? 1 : 0);
        EXPECT_EQ(streamValid(0), c.streamTable ? 1 : 0);
        dsKill();
        EXPECT_EQ(streamTimerId, 0u);
    }
}

// Code 7 with value 0 also clears the stream count, and value 1 does not bring that count back.
TEST_F(DeviceLifecycle, TimerEnabledAgainWithoutStreamSlotsStartsNoTimer) {
    dsOverride(7, 0, 0);
    dsOverride(7, 1, 0);
    initialise();
    EXPECT_EQ(streamTimerId, 0u);
    EXPECT_EQ(streamValid(0), 0);
}

// method names the fake's call that answers result. deviceLeft and primaryMade describe the state
// straight after dsInit; primaryMade holds even where SetFormat then refuses the format.
struct InitFailure {
    const char* name;
    const char* method;
    HRESULT result;
    int expected;
    bool deviceLeft;
    bool primaryMade;
};

// Each step counts as success when its result is not negative; a failure after
// the device exists leaves it set, without timer or tables, until dsKill.
TEST_F(DeviceLifecycle, InitFailsAtEachStep) {
    // S_FALSE is 1, so comparing results with DS_OK instead of testing the sign would break its
    // rows.
    const InitFailure cases[] = {
        {"device refused", "DirectSoundCreate", DSERR_NODRIVER, 0, false, false},
        {"device S_FALSE", "DirectSoundCreate", S_FALSE, 1, true, true},
        {"cooperative level refused", "SetCooperativeLevel", DSERR_INVALIDPARAM, 0, true, false},
        {"cooperative level S_FALSE", "SetCooperativeLevel", S_FALSE, 1, true, true},
        {"primary buffer refused", "CreatePrimary", DSERR_OUTOFMEMORY, 0, true, false},
        {"primary buffer S_FALSE", "CreatePrimary", S_FALSE, 1, true, true},
        {"primary format refused", "SetFormat", DSERR_BADFORMAT, 0, true, true},
        {"primary format S_FALSE", "SetFormat", S_FALSE, 1, true, true},
    };
    for (const InitFailure& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDirectSound fake;
        // SetFormat is called on the primary buffer, which does not exist yet, so its result goes
        // into the script for buffers still to be made. The other calls are scripted on the
        // device.
        const bool onPrimary = !strcmp(c.method, "SetFormat");
        (onPrimary ? fake.newBuffers : fake.script).set(c.method, c.result);
        EXPECT_EQ(dsInit(nullptr), c.expected);
        EXPECT_EQ(dsDevice != nullptr, c.deviceLeft);
        EXPECT_EQ(fake.primary() != nullptr, c.primaryMade);
        if (!c.expected) {
            EXPECT_EQ(streamTimerId, 0u);
            EXPECT_EQ(staticValid(0), 0);
            EXPECT_EQ(streamValid(0), 0);
            EXPECT_EQ(dsInit(nullptr), 0) << "a further dsInit is refused until dsKill";
            // Code 8 reads the capability flags from the device, so it tells whether a device is
            // still held.
            EXPECT_EQ(dsOverride(8, 0, 0), c.deviceLeft ? fake.capsFlags : 0u);
        }
        dsKill();
        EXPECT_EQ(dsDevice, nullptr);
        EXPECT_TRUE(fake.allReleased()) << "the primary buffer and the device are released";
        (onPrimary ? fake.newBuffers : fake.script).set(c.method, DS_OK);
        EXPECT_EQ(dsInit(nullptr), 1) << "after dsKill a dsInit succeeds again";
        dsKill();
        EXPECT_TRUE(fake.allReleased());
    }
}

// Buffers are numbered in the order they are loaded, so the expected log reads static 15, static
// 0, stream 3, stream 0. Stream 3 is playing so that a Stop before its release would show.
TEST_F(DeviceLifecycle, DsKillReleasesSlotsLastToFirstThenPrimaryThenDevice) {
    initialise();
    const std::string file = files.write("a.wav", pcmWave(pattern(100)));
    ASSERT_EQ(dsStaticLoad(file.c_str(), 0), 1);  // buffer1
    ASSERT_EQ(dsStaticLoad(file.c_str(), 15), 1); // buffer2
    ASSERT_EQ(dsStreamLoad(file.c_str(), 0), 1);  // buffer3
    ASSERT_EQ(dsStreamLoad(file.c_str(), 3), 1);  // buffer4
    ASSERT_EQ(dsStreamPlay(3, 1), 1);
    const size_t start = sound.log.size();
    dsKill();
    const CallLog expected = {"buffer2.Release", "buffer1.Release", "buffer4.Release",
                              "buffer3.Release", "primary.Release", "device.Release"};
    EXPECT_EQ(sound.since(start), expected) << "no Stop is issued first";
    EXPECT_EQ(streamTimerId, 0u);
    EXPECT_TRUE(sound.allReleased());

    initialise();
    EXPECT_EQ(dsStaticPlay(0, 0), 0) << "a later dsInit starts from empty slots";
    EXPECT_EQ(dsStreamIsPlaying(3), 0);
}

// Both run under the loader lock (see device_lifecycle.h); the unload hosts
// show the same on the real DirectSound.
TEST_F(DeviceLifecycle, ProcessExitKillsOnlyTheTimerAndFreeLibraryKeepsOnlyTheDevice) {
    initialise();
    const std::string file = files.write("a.wav", pcmWave(pattern(3000)));
    ASSERT_EQ(dsStreamLoad(file.c_str(), 0), 1);
    ASSERT_EQ(dsStreamPlay(0, 1), 1);
    ASSERT_EQ(dsStaticLoad(file.c_str(), 2), 1);
    size_t start = sound.log.size();
    // True stands for process exit, false for FreeLibrary. The first call leaves slots and buffers
    // standing, which gives the second something to release.
    detachLibrary(true);
    EXPECT_EQ(streamTimerId, 0u);
    EXPECT_TRUE(sound.since(start).empty()) << "no DirectSound call at process exit";

    detachLibrary(false);
    // buffer2 is static slot 2 and buffer1 stream slot 0: static slots go first, whatever the load
    // order.
    const CallLog expected = {"buffer2.Release", "buffer1.Release", "primary.Release"};
    EXPECT_EQ(sound.since(start), expected);
    EXPECT_EQ(dsDevice, nullptr);
    EXPECT_EQ(streamSlots, nullptr);
    EXPECT_EQ(staticSlots, nullptr);
    EXPECT_EQ(sound.references, 1) << "the device is left to the process";
    // dsDevice is already null, so dsKill could no longer release this last reference; the test
    // drops it itself.
    sound.Release();
}

// One check after the last round is enough, as a reference left over from an earlier round would
// still be counted.
TEST_F(DeviceLifecycle, RepeatedInitAndKillLeakNothing) {
    for (int round = 0; round < 3; ++round) {
        initialise();
        dsKill();
    }
    EXPECT_TRUE(sound.allReleased());
}

} // namespace
