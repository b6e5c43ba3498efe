/*
 * Tests the static sound calls on slot 0: what a load asks of the device and leaves in the slot,
 * and how each HRESULT becomes an answer. Every test starts with an initialised device and a wave
 * file of 1000 data bytes; loaded() puts that file in the slot and hands back the fake buffer,
 * which the test then scripts, moves or inspects. Play and Stop accept DS_OK alone, while
 * GetPosition accepts any result that is not negative.
 */
#include "library_fixture.h"

#include "static_slot.h"

namespace {

class StaticSlot : public LibraryTest {
  protected:
    void SetUp() override {
        // The base class restores the default settings, so it must run before dsInit and before
        // any load that reads them.
        LibraryTest::SetUp();
        initialise();
        samples = pattern(1000);
        file = files.write("sound.wav", pcmWave(samples));
    }
    // Loads the file into slot 0 and answers its buffer.
    FakeBuffer* loaded() {
        // EXPECT, because gtest's ASSERT macros need a function returning void. After a failed
        // load the caller still gets whatever buffer was created last.
        EXPECT_EQ(dsStaticLoad(file.c_str(), 0), 1);
        return sound.lastSecondary();
    }

    Bytes samples;
    std::string file;
};

TEST_F(StaticSlot, LoadMovesTheWholeDataIntoABufferOfExactlyItsSize) {
    const size_t start = sound.log.size();
    FakeBuffer* buffer = loaded();
    ASSERT_NE(buffer, nullptr);
    // 32770 is 0x8002, the default static buffer flags, and 1000 is the data size. Lock's 2 is
    // DSBLOCK_ENTIREBUFFER, which makes its byte count of 0 irrelevant. The log is compared before
    // dsStaticGetPosition below adds a call of its own.
    const CallLog expected = {"device.CreateSoundBuffer(32770,1000)", "buffer1.Lock(0,0,2)",
                              "buffer1.Unlock(0,1000)", "buffer1.SetCurrentPosition(0)"};
    EXPECT_EQ(sound.since(start), expected);
    EXPECT_EQ(buffer->bytes, samples);
    EXPECT_EQ(buffer->format.nSamplesPerSec, 8000u);
    EXPECT_EQ(buffer->format.cbSize, 0);
    EXPECT_FALSE(buffer->playing);
    EXPECT_EQ(dsStaticGetPosition(0), 0u);
    EXPECT_EQ(staticSlots[0].waveFile, nullptr) << "a static slot keeps no file";
    EXPECT_EQ(staticSlots[0].waveFormat, nullptr);
}

TEST_F(StaticSlot, EmptyNameUnloads) {
    FakeBuffer* buffer = loaded();
    EXPECT_EQ(dsStaticLoad("", 0), 1);
    // Reads the fake after its last reference is gone, so the fake must outlive its own release.
    EXPECT_EQ(buffer->references, 0);
    // A null name unloads as well, and unloading a slot that is already empty still answers 1.
    EXPECT_EQ(dsStaticLoad(nullptr, 0), 1);
    const size_t start = sound.log.size();
    EXPECT_EQ(dsStaticPlay(0, 0), 0);
    EXPECT_EQ(dsStaticStop(0), 0);
    EXPECT_EQ(dsStaticGetPosition(0), 0u);
    EXPECT_EQ(dsStaticSetVolume(0, 0), 0);
    EXPECT_TRUE(sound.since(start).empty());
}

TEST_F(StaticSlot, NewLoadDropsTheOldSoundFirstWhateverFollows) {
    struct Case {
        const char* name;
        const char* method; // scripted to fail on the device or the new buffer
        bool fileMissing;
        int expected;
        bool bufferKept;
    };
    const Case cases[] = {
        {"valid file", "", false, 1, true},
        {"missing file", "", true, 0, false},
        {"buffer refused", "CreateSoundBuffer", false, 0, false},
        {"lock refused (Incomplete)", "Lock", false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeBuffer* old = loaded();
        // Looping, so the old sound is dropped while it is still playing.
        ASSERT_EQ(dsStaticPlay(0, 1), 1);
        sound.script = Script();
        sound.newBuffers = Script();
        // CreateSoundBuffer is a call on the device, so its failure is scripted there. Lock is
        // called on a buffer that does not exist yet, so its failure goes into the script for new
        // buffers.
        if (!strcmp(c.method, "CreateSoundBuffer"))
            sound.script.set(c.method, DSERR_OUTOFMEMORY);
        else if (*c.method)
            sound.newBuffers.set(c.method, DSERR_INVALIDPARAM);
        const std::string name = c.fileMissing ? files.path("missing.wav") : file;
        EXPECT_EQ(dsStaticLoad(name.c_str(), 0), c.expected);
        EXPECT_EQ(old->references, 0) << "the old sound ends when Load begins";
        EXPECT_EQ(staticSlots[0].soundBuffer != nullptr, c.bufferKept);
        EXPECT_EQ(staticSlots[0].waveFile, nullptr);
        EXPECT_EQ(staticSlots[0].waveFormat, nullptr);
        // Play follows the buffer, not Load's answer: after a refused lock Load answers 0, yet the
        // slot keeps its buffer and Play answers 1.
        EXPECT_EQ(dsStaticPlay(0, 0), c.bufferKept ? 1 : 0);
        // The next round begins with loaded(), which needs creation and Lock to work again.
        sound.newBuffers = Script();
        sound.script = Script();
    }
}

TEST_F(StaticSlot, InvalidFilesLeaveTheSlotEmpty) {
    // Fills the slot so that the first bad file has a sound to drop; the second meets a slot that
    // is already empty.
    loaded();
    const std::string noData =
        files.write("nodata.wav", riffImage({chunk("fmt ", formatData({}))}));
    const std::string adpcm = files.write("adpcm.wav", pcmWave(pattern(10), PcmFormat{2}));
    for (const std::string& name : {noData, adpcm}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(dsStaticLoad(name.c_str(), 0), 0);
        EXPECT_EQ(staticSlots[0].soundBuffer, nullptr);
    }
}

// A scripted HRESULT and the answer it should lead to. The position test uses expected only as a
// yes or no: 1 means the cursor's 777 comes through, 0 means the answer is 0.
struct JudgedCall {
    const char* name;
    HRESULT result;
    int expected;
};

// S_FALSE is 1, a success code, so a check with SUCCEEDED would accept it and break the middle
// row.
TEST_F(StaticSlot, PlayCountsOnlyDsOk) {
    const JudgedCall cases[] = {
        {"DS_OK", DS_OK, 1}, {"S_FALSE", S_FALSE, 0}, {"failure", DSERR_BUFFERLOST, 0}};
    FakeBuffer* buffer = loaded();
    for (const JudgedCall& c : cases) {
        SCOPED_TRACE(c.name);
        buffer->script.set("Play", c.result);
        EXPECT_EQ(dsStaticPlay(0, 1), c.expected);
    }
}

TEST_F(StaticSlot, LoopFlagAnyNonZeroLoops) {
    FakeBuffer* buffer = loaded();
    // DSBPLAY_LOOPING is 1, so passing the flag straight through would look right for 0 and 1; the
    // rows with 2 and -1 show that it is converted.
    const struct {
        int flag;
        DWORD playFlags;
    } cases[] = {{0, 0}, {1, DSBPLAY_LOOPING}, {2, DSBPLAY_LOOPING}, {-1, DSBPLAY_LOOPING}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        EXPECT_EQ(dsStaticPlay(0, c.flag), 1);
        EXPECT_EQ(buffer->playFlags, c.playFlags);
    }
}

TEST_F(StaticSlot, PlayDoesNotRewindStopDoes) {
    FakeBuffer* buffer = loaded();
    const size_t start = sound.log.size();
    EXPECT_EQ(dsStaticPlay(0, 0), 1);
    // The test moves the cursor by hand. 300 surviving the second Play shows that Play does not
    // rewind, and the 0 after Stop shows that Stop does.
    buffer->playCursor = 300;
    EXPECT_EQ(dsStaticPlay(0, 0), 1);
    EXPECT_EQ(dsStaticGetPosition(0), 300u);
    EXPECT_EQ(dsStaticStop(0), 1);
    EXPECT_EQ(dsStaticGetPosition(0), 0u);
    const CallLog expected = {"buffer1.Play(0,0,0)",           "buffer1.Play(0,0,0)",
                              "buffer1.GetCurrentPosition",    "buffer1.Stop",
                              "buffer1.SetCurrentPosition(0)", "buffer1.GetCurrentPosition"};
    EXPECT_EQ(sound.since(start), expected);
}

// Stop rewinds only after DS_OK from the buffer's Stop, so in the second and third rows the cursor
// stays at 123. A rewind answering S_FALSE does move the fake's cursor, but the call still answers
// 0.
TEST_F(StaticSlot, StopWantsDsOkFromStopAndRewind) {
    struct Case {
        const char* name;
        HRESULT stop;
        HRESULT rewind;
        int expected;
        bool rewound;
    };
    const Case cases[] = {
        {"both DS_OK", DS_OK, DS_OK, 1, true},
        {"stop S_FALSE does not rewind", S_FALSE, DS_OK, 0, false},
        {"stop failed does not rewind", DSERR_GENERIC, DS_OK, 0, false},
        {"rewind S_FALSE", DS_OK, S_FALSE, 0, true},
        {"rewind failed", DS_OK, DSERR_GENERIC, 0, false},
    };
    FakeBuffer* buffer = loaded();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew each round, since an earlier row may have left the cursor at 0, where a rewind
        // would not show.
        buffer->playCursor = 123;
        buffer->script.set("Stop", c.stop);
        buffer->script.set("SetCurrentPosition", c.rewind);
        EXPECT_EQ(dsStaticStop(0), c.expected);
        EXPECT_EQ(buffer->playCursor, c.rewound ? 0u : 123u);
    }
}

TEST_F(StaticSlot, GetPositionCountsWhenNotNegative) {
    const JudgedCall cases[] = {
        {"DS_OK", DS_OK, 1}, {"S_FALSE", S_FALSE, 1}, {"failure", DSERR_GENERIC, 0}};
    FakeBuffer* buffer = loaded();
    buffer->playCursor = 777;
    for (const JudgedCall& c : cases) {
        SCOPED_TRACE(c.name);
        buffer->script.set("GetCurrentPosition", c.result);
        EXPECT_EQ(dsStaticGetPosition(0), c.expected ? 777u : 0u);
    }
}

TEST_F(StaticSlot, BufferFlagsAreReadAtEveryLoad) {
    FakeBuffer* first = loaded();
    dsOverride(4, 0, 0xE0);
    // The override touches only buffers created later; the one already loaded keeps the flags it
    // was made with.
    EXPECT_EQ(first->desc.dwFlags, 0x8002u);
    FakeBuffer* second = loaded();
    EXPECT_EQ(second->desc.dwFlags, 0xE0u);
}

// The data chunk claims 0x7FFFF000 bytes, nearly 2 GiB, but holds 600. The comparison covers the
// whole buffer, so it must be exactly 600 bytes long, without padding.
TEST_F(StaticSlot, DataSizeBeyondTheFileLoadsWhatTheFileHolds) {
    const Bytes data = pattern(600);
    const std::string lying = files.write(
        "lying.wav",
        riffImage({chunk("fmt ", formatData({})), lyingChunk("data", data, 0x7FFFF000)}));
    EXPECT_EQ(dsStaticLoad(lying.c_str(), 0), 1);
    EXPECT_EQ(sound.lastSecondary()->bytes, data);
}

} // namespace
