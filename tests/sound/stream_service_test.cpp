// The stream service by listening: a simulated play cursor moves a fixed
// number of bytes per tick, and every byte that passes under it is "heard".
#include "library_fixture.h"
#include "mmio_seek_count.h"

namespace {

struct ServiceCase {
    const char* name;
    DWORD dataBytes;
    DWORD bufferBytes; // bytes per second; streamSeconds is 1
    DWORD step;        // bytes the cursor moves between two ticks
    int loop;
    WORD bits = 8;
    bool sizesLie = false; // written to a pipe: RIFF and data sizes near 2 GiB
};

const ServiceCase serviceCases[] = {
    {"shorter than half a buffer", 300, 1000, 100, 0},
    {"between half and whole", 700, 1000, 90, 0},
    {"exactly one buffer", 1000, 1000, 100, 0},
    {"longer than the buffer", 3456, 1000, 97, 0},
    {"exact multiple of the buffer", 3000, 1000, 100, 0},
    {"exact multiple of half a buffer", 2500, 1000, 125, 0},
    {"odd buffer length", 2345, 1001, 77, 0},
    {"steps just below half a buffer", 5000, 1000, 499, 0},
    {"one byte per tick", 250, 64, 1, 0},
    {"no data at all", 0, 1000, 100, 0},
    {"16-bit silence is 0", 3000, 1000, 100, 0, 16},
    // Even lengths: a writer that cannot know the size writes no pad byte.
    {"sizes that lie end where the file does", 2346, 1000, 100, 0, 16, true},
    {"looping, shorter than half a buffer", 300, 1000, 80, 1},
    {"looping, one frame", 1, 1000, 100, 1},
    {"looping, a few frames", 7, 1000, 90, 1},
    {"looping, a few 16-bit frames", 6, 1000, 90, 1, 16},
    {"looping, just under half a buffer", 499, 1000, 80, 1},
    {"looping, exactly half a buffer", 500, 1000, 100, 1},
    {"looping, odd length in an odd buffer", 333, 1001, 77, 1},
    {"looping, between half and whole", 700, 1000, 60, 1},
    {"looping, exactly one buffer", 1000, 1000, 100, 1},
    {"looping, longer than the buffer", 2600, 1000, 99, 2},
    {"looping, odd buffer length", 2345, 1001, 77, -1},
    {"looping, steps just below half a buffer", 2222, 1000, 499, 1},
    {"looping, no data at all", 0, 1000, 100, 1},
    {"looping, sizes that lie", 2346, 1000, 100, 1, 8, true},
};

class StreamService : public LibraryTest {
  protected:
    // One stream slot holding `data` at 1000 bytes a second (a 1000-byte
    // buffer), played; `buffer` receives its device buffer.
    void playOneSecondStream(const char* name, const Bytes& data, int loop, FakeBuffer** buffer) {
        dsOverride(3, 1, 0);
        initialise();
        PcmFormat format;
        format.rate = format.averageBytes = 1000;
        const std::string file = files.write(name, pcmWave(data, format));
        ASSERT_EQ(dsStreamLoad(file.c_str(), 0), 1);
        *buffer = sound.lastSecondary();
        ASSERT_EQ(dsStreamPlay(0, loop), 1);
    }

    struct Run {
        Bytes heard;
        DWORD stopTick = 0; // 0: still playing at the end
        std::vector<DWORD> positions;
    };

    // Plays slot 0 and moves the cursor until the service stops the stream or
    // the tick limit is reached.
    Run listen(FakeBuffer* buffer, DWORD step, DWORD ticks) {
        Run run;
        DWORD cursor = 0;
        for (DWORD tick = 1; tick <= ticks; ++tick) {
            for (DWORD i = 0; i < step; ++i) {
                run.heard.push_back(buffer->bytes[cursor]);
                cursor = (cursor + 1) % buffer->bytes.size();
            }
            buffer->playCursor = cursor;
            this->tick();
            if (!dsStreamIsPlaying(0)) {
                run.stopTick = tick;
                break;
            }
            run.positions.push_back(dsStreamGetPosition(0));
        }
        return run;
    }
};

// Removes the bytes heard at the last offset of an odd buffer after its first
// pass: no refill writes that byte, so it repeats what Load put there.
Bytes withoutUnrefilledByte(const Bytes& heard, DWORD length, BYTE loaded) {
    if (length % 2 == 0)
        return heard;
    Bytes kept;
    for (size_t p = 0; p < heard.size(); ++p) {
        if (p >= length && p % length == length - 1) {
            EXPECT_EQ(heard[p], loaded) << "unrefilled byte at " << p;
            continue;
        }
        kept.push_back(heard[p]);
    }
    return kept;
}

TEST_F(StreamService, HeardBytesFollowTheRefillPromise) {
    dsOverride(3, 1, 0);
    initialise();
    for (const ServiceCase& c : serviceCases) {
        SCOPED_TRACE(c.name);
        PcmFormat format;
        format.bits = c.bits;
        format.blockAlign = c.bits / 8;
        format.rate = c.bufferBytes / format.blockAlign;
        format.averageBytes = c.bufferBytes;
        const Bytes data = pattern(c.dataBytes, 7);
        // A Loaded stream keeps its file open: each case writes its own.
        Bytes image = pcmWave(data, format);
        if (c.sizesLie) {
            image = riffImage(
                {chunk("fmt ", formatData(format)), lyingChunk("data", data, 0x7FFFF000)});
            setRiffSize(image, 0x7FFFF024);
        }
        const std::string file = files.write(std::to_string(&c - serviceCases) + ".wav", image);
        ASSERT_EQ(dsStreamLoad(file.c_str(), 0), 1);
        FakeBuffer* buffer = sound.lastSecondary();
        ASSERT_EQ(dsStreamPlay(0, c.loop), 1);

        const DWORD length = c.bufferBytes;
        const DWORD half = length / 2;
        const BYTE fill = sound.initialFill;
        const BYTE silence = c.bits == 8 ? 0x80 : 0;
        const BYTE lastLoaded = length - 1 < c.dataBytes ? data[length - 1] : fill;
        const DWORD longest = std::max(c.dataBytes, length) * 3 + 2 * length;
        const Run run = listen(buffer, c.step, longest / c.step + 2);
        const Bytes heard = withoutUnrefilledByte(run.heard, length, lastLoaded);
        const DWORD dataLength = c.dataBytes;

        if (!c.loop) {
            ASSERT_NE(run.stopTick, 0u) << "a stream that does not loop ends by itself";
            ASSERT_GE(heard.size(), dataLength) << "stopped before its last data byte";
            EXPECT_EQ(Bytes(heard.begin(), heard.begin() + dataLength), data);
            for (size_t p = dataLength; p < heard.size(); ++p) {
                const bool firstPass = p < length;
                if (!(heard[p] == silence || (firstPass && heard[p] == fill))) {
                    ADD_FAILURE() << "byte " << p << " after the data is " << int(heard[p]);
                    break;
                }
            }
            const DWORD played = run.stopTick * c.step;
            EXPECT_LE(played, std::max(dataLength, half) + length + c.step)
                << "stopped more than a buffer and a tick after the end";
            for (size_t t = 0; t < run.positions.size(); ++t)
                ASSERT_EQ(run.positions[t], (t + 1) * c.step) << "GetPosition at tick " << t + 1;
            EXPECT_EQ(buffer->playCursor, 0u) << "the service's Stop rewinds";
            EXPECT_EQ(
                Bytes(buffer->bytes.begin(), buffer->bytes.begin() + std::min(dataLength, length)),
                Bytes(data.begin(), data.begin() + std::min(dataLength, length)))
                << "and primes the buffer again";
            continue;
        }

        ASSERT_EQ(run.stopTick, 0u) << "a looping stream plays on";
        if (dataLength == 0) {
            for (size_t p = 0; p < heard.size(); ++p)
                ASSERT_EQ(heard[p], fill) << "nothing is ever written";
        } else {
            // Back to back from the first byte when the data fills the buffer;
            // else the first pass plays what lay beyond the data in the new
            // buffer, and from the first refill on the data repeats back to back.
            for (size_t p = 0; p < heard.size(); ++p) {
                BYTE expected;
                if (dataLength >= length || p < dataLength)
                    expected = data[p % dataLength];
                else if (p < length)
                    expected = fill;
                else
                    expected = data[(p - length) % dataLength];
                ASSERT_EQ(heard[p], expected) << "byte " << p;
            }
        }
        ASSERT_EQ(dsStreamStop(0), 1);
    }
}

TEST_F(StreamService, PositionFallsBackWhenALoopSeamIsWritten) {
    FakeBuffer* buffer = nullptr;
    ASSERT_NO_FATAL_FAILURE(playOneSecondStream("loop.wav", pattern(1200), 1, &buffer));
    buffer->playCursor = 600; // refills the first half with data 1000..1199, then the seam
    tick();
    EXPECT_EQ(dsStreamGetPosition(0), 600u) << "the seam is written ahead of the cursor";
    buffer->playCursor = 100; // wrapped: 1100 played, counted from the pass of the seam
    tick();
    EXPECT_EQ(dsStreamGetPosition(0), 1100u);
}

TEST_F(StreamService, TicksOfOtherTimersAndIdleSlotsDoNothing) {
    initialise();
    const std::string file = files.write("a.wav", pcmWave(pattern(100)));
    ASSERT_EQ(dsStreamLoad(file.c_str(), 1), 1);
    FakeBuffer* buffer = sound.lastSecondary();
    ASSERT_EQ(dsStreamPlay(1, 1), 1);
    buffer->playCursor = 50;
    size_t start = sound.log.size();
    streamTimerProc(nullptr, WM_TIMER, streamTimerId + 1, 0);
    EXPECT_TRUE(sound.since(start).empty());
    tick();
    EXPECT_EQ(sound.since(start), (CallLog{"buffer1.GetStatus", "buffer1.GetCurrentPosition"}))
        << "slots that are empty or do not play make no device call";
    dsOverride(10, 1, 0);
    start = sound.log.size();
    tick();
    EXPECT_TRUE(sound.since(start).empty()) << "slots beyond the count are not serviced";
}

TEST_F(StreamService, FailedPositionOrLockEndsTheTickAndTheNextRetries) {
    const Bytes data = pattern(3000);
    FakeBuffer* buffer = nullptr;
    ASSERT_NO_FATAL_FAILURE(playOneSecondStream("b.wav", data, 0, &buffer));
    buffer->playCursor = 600;
    buffer->script.set("GetCurrentPosition", DSERR_GENERIC);
    tick();
    EXPECT_EQ(dsStreamGetPosition(0), 0u);
    buffer->script.set("GetCurrentPosition", DS_OK);
    // A lock that answers the buffer was lost brings the buffer back instead (buffer_loss_test).
    buffer->script.set("Lock", DSERR_GENERIC);
    tick();
    EXPECT_EQ(dsStreamGetPosition(0), 0u) << "the cursor is not recorded";
    buffer->script.set("Lock", DS_OK);
    tick();
    EXPECT_EQ(dsStreamGetPosition(0), 600u);
    EXPECT_EQ(Bytes(buffer->bytes.begin(), buffer->bytes.begin() + 500),
              Bytes(data.begin() + 1000, data.begin() + 1500));
}

// A file that can no longer be read at a loop seam cannot be rewound either:
// the stream stops and the slot keeps its buffer without a file.
TEST_F(StreamService, LoopingStreamWhoseFileIsGoneBecomesIncomplete) {
    FakeBuffer* buffer = nullptr;
    ASSERT_NO_FATAL_FAILURE(playOneSecondStream("c.wav", pattern(1200), 1, &buffer));
    // Take the file away as a failed rewind would.
    streamSlots[0].closeWave();
    buffer->playCursor = 600;
    tick();
    EXPECT_EQ(dsStreamIsPlaying(0), 0);
    EXPECT_FALSE(buffer->playing);
    EXPECT_EQ(buffer->outstandingLocks, 0);
    EXPECT_NE(streamSlots[0].soundBuffer, nullptr);
    EXPECT_EQ(dsStreamPlay(0, 1), 1) << "an Incomplete slot plays what its buffer holds";
}

// A few bytes looping through a half of megabytes (a format that claims a huge
// byte rate): the half repeats the pass it read, rather than rewinding the file
// for each of its hundreds of thousands of passes, and the next half goes on
// where the last copy ended.
TEST_F(StreamService, AFewLoopingBytesFillAHugeHalfFromOnePass) {
    dsOverride(3, 1, 0);
    initialise();
    PcmFormat format;
    format.rate = 300;
    format.averageBytes = 8000000;
    const Bytes data = pattern(6);
    const std::string file = files.write("tiny.wav", pcmWave(data, format));
    ASSERT_EQ(dsStreamLoad(file.c_str(), 0), 1);
    FakeBuffer* buffer = sound.lastSecondary();
    ASSERT_EQ(dsStreamPlay(0, 1), 1);
    const DWORD half = 4000000;

    const LONG seeksBefore = mmioSeekCalls;
    buffer->playCursor = half; // refills the first half: a seam, then passes
    tick();
    EXPECT_LT(mmioSeekCalls - seeksBefore, 16) << "file seeks for one half";
    buffer->playCursor = 0; // wrapped: refills the second half
    tick();
    EXPECT_LT(mmioSeekCalls - seeksBefore, 32) << "file seeks for two halves";

    DWORD wrong = 0;
    for (DWORD i = 0; i < 2 * half; ++i)
        wrong += buffer->bytes[i] != data[i % data.size()];
    EXPECT_EQ(wrong, 0u) << "both halves repeat the data back to back";
    EXPECT_EQ(dsStreamStop(0), 1);
}

} // namespace
