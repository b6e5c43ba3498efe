/*
 * Takes a stream slot through load, play, stop and unload on a fake device that logs its calls and
 * keeps the buffer's bytes. Tests set the play cursor by hand and call tick() to run the service
 * once; scripted results make single device calls fail. Besides the answers of the public calls,
 * they read the library's own slot to see the file, the buffer and the data still unread. The last
 * test runs static and stream slots through the same range checks.
 */
#include "library_fixture.h"

namespace {

class StreamSlot : public LibraryTest {
  protected:
    // One second at 1000 bytes a second makes a 1000-byte buffer with halves of 500. The 2500 data
    // bytes are two and a half buffers, so a load leaves 1500 in the file for refills. The byte
    // counts in the tests below follow from these numbers.
    void SetUp() override {
        LibraryTest::SetUp();
        dsOverride(3, 1, 0);
        initialise();
        samples = pattern(2500);
        file = files.write("stream.wav", pcmWave(samples, pcmFormat(1, 8, 1000)));
    }
    // Loads over whatever the slot holds, unless that is playing. It uses EXPECT because an ASSERT
    // cannot stand in a function that returns a value, so after a failed load the pointer may not
    // be this slot's buffer.
    FakeBuffer* loaded() {
        EXPECT_EQ(dsStreamLoad(file.c_str(), 0), 1);
        return sound.lastSecondary();
    }
    DS_STREAM& slot() { return streamSlots[0]; }

    Bytes samples;
    std::string file;
};

TEST_F(StreamSlot, LoadFillsOneBufferAndKeepsTheFileOpen) {
    // Marked after SetUp, so that the calls made by initialise() stay out of the comparison.
    const size_t start = sound.log.size();
    FakeBuffer* buffer = loaded();
    const CallLog expected = {"device.CreateSoundBuffer(98304,1000)", "buffer1.Lock(0,0,2)",
                              "buffer1.Unlock(0,1000)", "buffer1.SetCurrentPosition(0)"};
    EXPECT_EQ(sound.since(start), expected);
    EXPECT_EQ(buffer->bytes, Bytes(samples.begin(), samples.begin() + 1000));
    EXPECT_NE(slot().waveFile, nullptr);
    EXPECT_EQ(buffer->desc.lpwfxFormat, slot().waveFormat) << "the format stays valid";
    EXPECT_EQ(slot().halfBytes, 500u);
    // The chunk size counts down as data is read: 2500 - 1000 = 1500.
    EXPECT_EQ(slot().dataChunk.cksize, 1500u) << "the file stands behind the buffered data";
    EXPECT_EQ(dsStreamIsPlaying(0), 0);
    EXPECT_EQ(dsStreamGetPosition(0), 0u);
}

TEST_F(StreamSlot, ShortDataLeavesTheRestAsTheDeviceMadeIt) {
    const std::string shortFile =
        files.write("short.wav", pcmWave(pattern(300), pcmFormat(1, 8, 1000)));
    ASSERT_EQ(dsStreamLoad(shortFile.c_str(), 0), 1);
    const Bytes& bytes = sound.lastSecondary()->bytes;
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 300), pattern(300));
    // Load writes no silence after short data: bytes 300 to 999 keep the device's fill.
    EXPECT_EQ(Bytes(bytes.begin() + 300, bytes.end()), Bytes(700, sound.initialFill));
}

TEST_F(StreamSlot, OddBufferLengthHalvesRoundedDown) {
    const std::string odd = files.write("odd.wav", pcmWave(pattern(5000), pcmFormat(1, 8, 8001)));
    ASSERT_EQ(dsStreamLoad(odd.c_str(), 0), 1);
    EXPECT_EQ(sound.lastSecondary()->bytes.size(), 8001u);
    // 8001 / 2 rounds down to 4000, so the byte at offset 8000 belongs to neither half.
    EXPECT_EQ(slot().halfBytes, 4000u);
}

// The buffer length is seconds times bytes per second, and a half must hold at least one block: 6
// bytes give halves of 3, too short for a block of 4, while 8 give halves of 4 and load. 0xFFFF *
// 0x10002 would wrap to 65534 and pass for a usable length, so it has to be refused before the
// device is asked. 0xFFFF * 0x10000 is 0xFFFF0000 and still fits.
TEST_F(StreamSlot, BufferTooSmallToRefillOrWrappedIsRefused) {
    struct Case {
        const char* name;
        WORD seconds;
        DWORD averageBytes;
        WORD blockAlign;
        bool reachesDevice;
        int expected;
    };
    const Case cases[] = {
        {"no bytes per second", 1, 0, 1, false, 0},
        {"one byte: halves of 0", 1, 1, 1, false, 0},
        {"halves shorter than a block", 1, 6, 4, false, 0},
        {"halves of one block", 1, 8, 4, true, 1},
        {"product wraps 32 bits", 0xFFFF, 0x10002, 1, false, 0},
        {"largest product that fits: the device judges it", 0xFFFF, 0x10000, 1, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dsOverride(3, c.seconds, 0);
        PcmFormat format = pcmFormat(1, 8, c.averageBytes);
        format.blockAlign = c.blockAlign;
        const std::string name = files.write("tiny.wav", pcmWave(pattern(64), format));
        const size_t start = sound.log.size();
        EXPECT_EQ(dsStreamLoad(name.c_str(), 0), c.expected);
        // Tells a refusal by the library's own checks from one by the device, as both answer 0.
        EXPECT_EQ(sound.since(start).size() > 0, c.reachesDevice);
        if (c.expected) {
            EXPECT_EQ(sound.lastSecondary()->bytes.size(), DWORD(c.seconds) * c.averageBytes);
        } else {
            EXPECT_EQ(slot().waveFile, nullptr);
            EXPECT_EQ(slot().soundBuffer, nullptr);
        }
        // Unloading closes the file, which the next row writes again under the same name. It
        // answers 1 for a slot that is already empty too, as after the refused rows.
        EXPECT_EQ(dsStreamLoad("", 0), 1);
    }
}

TEST_F(StreamSlot, PlayAlwaysLoopsTheDeviceBufferAndKeepsTheFlag) {
    FakeBuffer* buffer = loaded();
    EXPECT_EQ(dsStreamPlay(0, -1), 1);
    EXPECT_EQ(buffer->playFlags, DWORD(DSBPLAY_LOOPING));
    // The caller's value is kept as given, not turned into 1, and the refused call below must not
    // overwrite it.
    EXPECT_EQ(slot().looping, -1);
    EXPECT_EQ(dsStreamIsPlaying(0), 1);
    EXPECT_EQ(dsStreamGetPosition(0), 0u) << "no tick yet";
    EXPECT_EQ(dsStreamPlay(0, 0), 0) << "refused while playing";
    EXPECT_EQ(slot().looping, -1);
    EXPECT_EQ(dsStreamLoad("", 0), 0) << "a playing stream is not unloaded";
    // The refused unload has not released the buffer.
    EXPECT_EQ(buffer->references, 1);
}

// S_FALSE is a success code, yet Play counts it as a failure; the steps of Stop accept it. A
// refused Play leaves the slot loaded, so the next try can succeed.
TEST_F(StreamSlot, PlayCountsOnlyDsOk) {
    FakeBuffer* buffer = loaded();
    for (HRESULT result : {HRESULT(S_FALSE), DSERR_BUFFERLOST}) {
        SCOPED_TRACE(result);
        buffer->script.set("Play", result);
        EXPECT_EQ(dsStreamPlay(0, 1), 0);
        EXPECT_EQ(dsStreamIsPlaying(0), 0);
    }
    buffer->script.set("Play", DS_OK);
    EXPECT_EQ(dsStreamPlay(0, 0), 1);
    EXPECT_EQ(slot().looping, 0);
}

TEST_F(StreamSlot, StopOnlyWhilePlayingAndPrimesTheBufferAgain) {
    FakeBuffer* buffer = loaded();
    EXPECT_EQ(dsStreamStop(0), 0) << "a loaded stream that does not play";
    ASSERT_EQ(dsStreamPlay(0, 0), 1);
    // Past the first half, so the tick refills bytes 0 to 499 with data 1000 to 1499 and leaves
    // 1000 in the file. Stop then has something to undo: the buffer's first bytes and the 1500
    // still unread.
    buffer->playCursor = 600;
    tick();
    EXPECT_EQ(dsStreamGetPosition(0), 600u);
    const size_t start = sound.log.size();
    EXPECT_EQ(dsStreamStop(0), 1);
    // Stop rewinds the cursor before it fills the buffer, whereas a load fills first and rewinds
    // last.
    const CallLog expected = {"buffer1.Stop", "buffer1.SetCurrentPosition(0)",
                              "buffer1.Lock(0,0,2)", "buffer1.Unlock(0,1000)"};
    EXPECT_EQ(sound.since(start), expected);
    EXPECT_EQ(buffer->bytes, Bytes(samples.begin(), samples.begin() + 1000));
    EXPECT_EQ(slot().dataChunk.cksize, 1500u);
    EXPECT_EQ(slot().lastCursor, 0u);
    EXPECT_EQ(slot().wrapBytes, 0u);
    EXPECT_EQ(dsStreamIsPlaying(0), 0);
    EXPECT_EQ(dsStreamGetPosition(0), 0u);
}

// Each row spoils one device call of the stop. A negative result at any of the four steps makes
// dsStreamStop answer 0 and leaves the slot counted as playing, even when the device's own Stop
// had already succeeded, as in the Unlock row. The caller can then simply stop again.
TEST_F(StreamSlot, StopStepsCountWhenNotNegative) {
    struct Case {
        const char* name;
        const char* method;
        HRESULT result;
        int expected;
    };
    const Case cases[] = {
        {"Stop S_FALSE", "Stop", S_FALSE, 1},
        {"Stop failed", "Stop", DSERR_GENERIC, 0},
        {"rewind S_FALSE", "SetCurrentPosition", S_FALSE, 1},
        {"rewind failed", "SetCurrentPosition", DSERR_GENERIC, 0},
        {"Lock S_FALSE", "Lock", S_FALSE, 1},
        {"Lock failed", "Lock", DSERR_GENERIC, 0},
        {"Unlock S_FALSE", "Unlock", S_FALSE, 1},
        {"Unlock failed", "Unlock", DSERR_GENERIC, 0},
    };
    FakeBuffer* buffer = loaded();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the result left by the row before, so that Play starts from a device that works.
        buffer->script = Script();
        ASSERT_EQ(dsStreamPlay(0, 1), 1);
        buffer->script.set(c.method, c.result);
        EXPECT_EQ(dsStreamStop(0), c.expected);
        EXPECT_EQ(dsStreamIsPlaying(0), 1 - c.expected) << "a failed Stop leaves it playing";
        buffer->script = Script();
        if (!c.expected) {
            // Ends the stream after a failed row; otherwise the next row's Play would be refused
            // because the slot still plays.
            ASSERT_EQ(dsStreamStop(0), 1);
        }
    }
}

TEST_F(StreamSlot, StopAfterPlayStartsFromTheFirstByte) {
    FakeBuffer* buffer = loaded();
    ASSERT_EQ(dsStreamPlay(0, 0), 1);
    buffer->playCursor = 700;
    tick(); // refills the first half with bytes 1000..1499
    // Proves that the refill replaced the first bytes. Without it the last check would also pass
    // if Stop never filled the buffer again.
    ASSERT_EQ(Bytes(buffer->bytes.begin(), buffer->bytes.begin() + 3),
              Bytes(samples.begin() + 1000, samples.begin() + 1003));
    ASSERT_EQ(dsStreamStop(0), 1);
    ASSERT_EQ(dsStreamPlay(0, 0), 1);
    EXPECT_EQ(buffer->playCursor, 0u);
    EXPECT_EQ(buffer->bytes, Bytes(samples.begin(), samples.begin() + 1000));
}

TEST_F(StreamSlot, SettingsChangedAfterLoadApplyToTheNextLoad) {
    FakeBuffer* first = loaded();
    dsOverride(3, 2, 0);
    dsOverride(5, 0, 0x18080);
    // Checked before the second load, which replaces the slot's buffer; `first` is not used after
    // that.
    EXPECT_EQ(first->bytes.size(), 1000u);
    FakeBuffer* second = loaded();
    EXPECT_EQ(second->bytes.size(), 2000u);
    EXPECT_EQ(second->desc.dwFlags, 0x18080u);
}

TEST_F(StreamSlot, FailedLoadsLeaveEmptyOrIncomplete) {
    // bufferKept also picks the script to spoil: Lock belongs to a buffer that does not exist
    // until the load makes it, so its failure is set for new buffers, while CreateSoundBuffer is
    // the device's own call.
    struct Case {
        const char* name;
        const char* method;
        int bufferKept;
    };
    const Case cases[] = {
        {"buffer refused", "CreateSoundBuffer", 0},
        {"lock refused", "Lock", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each row with a working stream, so the row also shows that a failed load does not
        // bring the old one back.
        loaded();
        (c.bufferKept ? sound.newBuffers : sound.script).set(c.method, DSERR_GENERIC);
        EXPECT_EQ(dsStreamLoad(file.c_str(), 0), 0);
        // Both scripts are cleared, or loaded() would fail in the next row.
        sound.newBuffers = Script();
        sound.script = Script();
        EXPECT_EQ(slot().soundBuffer != nullptr, c.bufferKept != 0);
        EXPECT_EQ(slot().waveFile, nullptr);
        EXPECT_EQ(slot().waveFormat, nullptr);
    }
}

// An Incomplete slot has no file: its Stop stops the device and lets go of
// the stream, so that the slot can be loaded again, and no reader call
// reaches WinMM without a file.
TEST_F(StreamSlot, IncompleteSlotPlaysAndStopsWithoutAFile) {
    sound.newBuffers.set("Lock", DSERR_GENERIC);
    ASSERT_EQ(dsStreamLoad(file.c_str(), 0), 0);
    sound.newBuffers = Script();
    FakeBuffer* buffer = sound.lastSecondary();
    // The failing Lock was also given to this buffer when it was made, so clearing newBuffers
    // alone would not mend it.
    buffer->script = Script();
    ASSERT_EQ(dsStreamPlay(0, 0), 1);
    // Beyond the first half of 500 bytes, so the tick tries a refill and finds no file to read.
    buffer->playCursor = 600;
    tick();
    EXPECT_EQ(slot().endReached, 1) << "no file reads as the end of the data";
    EXPECT_EQ(dsStreamStop(0), 1);
    EXPECT_FALSE(buffer->playing);
    EXPECT_EQ(dsStreamIsPlaying(0), 0);
    EXPECT_EQ(dsStreamLoad(file.c_str(), 0), 1);
}

// A frequency given as a negative number arrives as a large unsigned value.
int staticFrequency(DWORD slot, LONG value) {
    return dsStaticSetFrequency(slot, static_cast<DWORD>(value));
}
int streamFrequency(DWORD slot, LONG value) {
    return dsStreamSetFrequency(slot, static_cast<DWORD>(value));
}

TEST_F(StreamSlot, FrequencyVolumeAndPanRangesForBothKinds) {
    // The static buffer's pointer is taken before the stream is loaded, since lastSecondary() then
    // answers the stream's buffer.
    ASSERT_EQ(dsStaticLoad(file.c_str(), 0), 1);
    FakeBuffer* staticBuffer = sound.lastSecondary();
    FakeBuffer* streamBuffer = loaded();
    // The frequency wrappers take a LONG like the volume and pan calls, so one table of values can
    // drive all three.
    struct Kind {
        const char* name;
        FakeBuffer* buffer;
        int (*frequency)(DWORD, LONG);
        int(WINAPI* volume)(DWORD, LONG);
        int(WINAPI* pan)(DWORD, LONG);
    };
    const Kind kinds[] = {
        {"static", staticBuffer, staticFrequency, dsStaticSetVolume, dsStaticSetPanorama},
        {"stream", streamBuffer, streamFrequency, dsStreamSetVolume, dsStreamSetPanorama},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        struct Case {
            int which; // 0 frequency, 1 volume, 2 pan
            LONG value;
            bool passed;
        };
        // The limits themselves pass and one step beyond them is refused. As a frequency, -1
        // arrives as 4294967295 and so fails the upper limit.
        const Case cases[] = {
            {0, 100, true},     {0, 100000, true}, {0, 99, false},    {0, 100001, false},
            {0, -1, false},     {0, 22050, true},  {1, -10000, true}, {1, 0, true},
            {1, -10001, false}, {1, 1, false},     {2, -10000, true}, {2, 10000, true},
            {2, -10001, false}, {2, 10001, false}, {2, 0, true},
        };
        const char* methods[] = {"SetFrequency", "SetVolume", "SetPan"};
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(methods[c.which]) + " " + std::to_string(c.value));
            auto call = [&] {
                return c.which == 0   ? kind.frequency(0, c.value)
                       : c.which == 1 ? kind.volume(0, c.value)
                                      : kind.pan(0, c.value);
            };
            // A value in range makes exactly one device call, and only DS_OK turns into 1: S_FALSE
            // gives 0 here. A value out of range answers 0 without reaching the device, whatever
            // the script says.
            for (HRESULT result : {HRESULT(DS_OK), S_FALSE, DSERR_CONTROLUNAVAIL}) {
                kind.buffer->script.set(methods[c.which], result);
                const size_t start = sound.log.size();
                EXPECT_EQ(call(), c.passed && result == DS_OK ? 1 : 0);
                EXPECT_EQ(sound.since(start).size(), c.passed ? 1u : 0u);
            }
        }
    }
    ASSERT_EQ(dsStaticLoad("", 0), 1);
    ASSERT_EQ(dsStreamLoad("", 0), 1);
    const size_t start = sound.log.size();
    // These values are all in range, so only the empty slot can be the reason for the 0.
    EXPECT_EQ(dsStaticSetFrequency(0, 22050), 0) << "an empty slot";
    EXPECT_EQ(dsStreamSetVolume(0, 0), 0);
    EXPECT_EQ(dsStreamSetPanorama(0, 0), 0);
    EXPECT_TRUE(sound.since(start).empty());
}

} // namespace
