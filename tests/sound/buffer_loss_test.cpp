// Buffers that real Windows takes back while a book plays: the library restores them, writes
// their sound again and carries on with what the call was doing, and the tick notices on its own
// the loss of a playing stream or a looped static. Heard by listening to what passes under the
// cursor.
#include "loss_listening.h"
#include "refusal.h"

#include <functional>

namespace {

class StaticLoss : public LossTest {
  protected:
    void SetUp() override {
        LossTest::SetUp();
        // The controls, so that every setter reaches the buffer.
        dsOverride(4, 0,
                   DSBCAPS_STATIC | DSBCAPS_GLOBALFOCUS | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN |
                       DSBCAPS_CTRLVOLUME);
        initialise();
        samples = pattern(1000);
        file = files.write("sound.wav", pcmWave(samples));
    }
    FakeBuffer* loaded(UINT slot = 0) {
        EXPECT_EQ(dsStaticLoad(file.c_str(), slot), 1);
        return staticBuffer(slot);
    }

    Bytes samples;
    std::string file;
};

TEST_F(StaticLoss, AStaticPlayedAfterItsLossIsWrittenAgainFromItsFile) {
    FakeBuffer* buffer = loaded();
    buffer->playCursor = 400;
    buffer->lose();
    const size_t start = sound.log.size();
    EXPECT_EQ(dsStaticPlay(0, 0), 1);
    const CallLog expected = {"buffer1.Play(0,0,0)",           "buffer1.Restore",
                              "buffer1.Lock(0,0,2)",           "buffer1.Unlock(0,1000)",
                              "buffer1.SetCurrentPosition(0)", "buffer1.Play(0,0,0)"};
    EXPECT_EQ(sound.since(start), expected);
    EXPECT_EQ(buffer->bytes, samples) << "the file's bytes again";
    EXPECT_TRUE(buffer->playing);
    EXPECT_EQ(buffer->playFlags, 0u) << "played once, as asked";
    EXPECT_EQ(buffer->references, 1) << "the same buffer, restored";
}

struct RetriedCall {
    const char* name;
    const char* method; // answers DSERR_BUFFERLOST once
    std::function<DWORD()> call;
    DWORD expected;
};

// Each call that meets a loss answers as its retry does, once the buffer is back.
TEST_F(StaticLoss, EveryCallThatMeetsALossAnswersByItsRetry) {
    const RetriedCall cases[] = {
        {"play", "Play", [] { return DWORD(dsStaticPlay(0, 1)); }, 1},
        {"stop", "Stop", [] { return DWORD(dsStaticStop(0)); }, 1},
        {"stop's rewind", "SetCurrentPosition", [] { return DWORD(dsStaticStop(0)); }, 1},
        {"position", "GetCurrentPosition", [] { return dsStaticGetPosition(0); }, 0},
        {"frequency", "SetFrequency", [] { return DWORD(dsStaticSetFrequency(0, 22050)); }, 1},
        {"volume", "SetVolume", [] { return DWORD(dsStaticSetVolume(0, -300)); }, 1},
        {"pan", "SetPan", [] { return DWORD(dsStaticSetPanorama(0, 500)); }, 1},
    };
    for (const RetriedCall& c : cases) {
        SCOPED_TRACE(c.name);
        FakeBuffer* buffer = loaded();
        std::fill(buffer->bytes.begin(), buffer->bytes.end(), FakeBuffer::lostFill);
        buffer->script.once(c.method, DSERR_BUFFERLOST);
        const size_t start = sound.log.size();
        EXPECT_EQ(c.call(), c.expected);
        const CallLog calls = sound.since(start);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), buffer->name + ".Restore"), 1);
        EXPECT_EQ(buffer->bytes, samples) << "written again before the call was made again";
    }
}

// A sound that loops until stopped comes back by itself: the tick asks its status.
TEST_F(StaticLoss, ALoopedStaticIsBroughtBackByTheTickAndOnePlayedOnceIsNot) {
    FakeBuffer* looped = loaded(0);
    FakeBuffer* once = loaded(1);
    ASSERT_EQ(dsStaticPlay(0, 1), 1);
    ASSERT_EQ(dsStaticPlay(1, 0), 1);
    looped->lose();
    once->lose();
    const size_t start = sound.log.size();
    tick();
    const CallLog expected = {"buffer1.GetStatus",
                              "buffer1.Restore",
                              "buffer1.Lock(0,0,2)",
                              "buffer1.Unlock(0,1000)",
                              "buffer1.SetCurrentPosition(0)",
                              "buffer1.Play(0,0,1)"};
    EXPECT_EQ(sound.since(start), expected) << "the sound played once is not asked";
    EXPECT_EQ(looped->bytes, samples);
    EXPECT_TRUE(looped->playing);
    EXPECT_FALSE(once->playing) << "not restarted";
    EXPECT_TRUE(once->lost);

    // Stopped, a looped sound is no longer asked after.
    ASSERT_EQ(dsStaticStop(0), 1);
    const size_t stopped = sound.log.size();
    tick();
    EXPECT_TRUE(sound.since(stopped).empty());
    EXPECT_EQ(dsStaticPlay(1, 0), 1) << "the sound played once comes back when played";
    EXPECT_EQ(once->bytes, samples);
}

struct ChangedFile {
    const char* name;
    std::function<void(const std::string& name)> change; // the file's name in the folder
    Reason reason;
};

// The sound is written from its file as it was at Load, or not at all: a slot whose file changed
// is emptied, with the reason.
TEST_F(StaticLoss, AFileThatChangedIsRefusedNotPlayedWrongly) {
    const ChangedFile cases[] = {
        {"longer", [this](const std::string& f) { files.write(f, pcmWave(pattern(1200))); },
         Reason::fileChanged},
        {"another format, the same length",
         [this](const std::string& f) {
             files.write(f, pcmWave(pattern(1000), pcmFormat(1, 8, 11025)));
         },
         Reason::fileChanged},
        {"gone", [this](const std::string& f) { DeleteFileA(files.path(f).c_str()); },
         Reason::fileNotReadable},
        {"no longer a WAV file", [this](const std::string& f) { files.write(f, pattern(60)); },
         Reason::notRiffWave},
    };
    for (const ChangedFile& c : cases) {
        SCOPED_TRACE(c.name);
        file = files.write("changing.wav", pcmWave(samples));
        FakeBuffer* buffer = loaded();
        c.change("changing.wav");
        buffer->lose();
        EXPECT_EQ(dsStaticPlay(0, 1), 0);
        EXPECT_EQ(refusal.reason, c.reason);
        EXPECT_EQ(staticBuffer(), nullptr) << "the slot is empty";
        EXPECT_EQ(buffer->references, 0);
        EXPECT_FALSE(buffer->playing);
        EXPECT_EQ(dsStaticPlay(0, 1), 0);
        EXPECT_EQ(refusal.reason, Reason::emptySlot);
    }
}

// The name resolved at Load: a host that changes its current folder afterwards still gets its
// sound back.
TEST_F(StaticLoss, TheFullPathIsKeptAtLoad) {
    char before[MAX_PATH];
    GetCurrentDirectoryA(sizeof before, before);
    SetCurrentDirectoryA(files.path("").c_str());
    ASSERT_EQ(dsStaticLoad("sound.wav", 0), 1);
    SetCurrentDirectoryA(before);
    staticBuffer()->lose();
    EXPECT_EQ(dsStaticPlay(0, 0), 1);
    EXPECT_EQ(staticBuffer()->bytes, samples);
}

// WinMM parses names of up to 127 characters; a longer one that opened is kept as it was given.
TEST_F(StaticLoss, ANameTooLongToParseIsKeptAsGiven) {
    std::string folder = files.path(std::string(140, 'd'));
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    const std::string name = folder + "\\sound.wav";
    ASSERT_TRUE(CopyFileA(file.c_str(), name.c_str(), FALSE));
    ASSERT_EQ(dsStaticLoad(name.c_str(), 0), 1);
    staticBuffer()->lose();
    EXPECT_EQ(dsStaticPlay(0, 0), 1);
    EXPECT_EQ(staticBuffer()->bytes, samples);
    dsStaticLoad("", 0);
    DeleteFileA(name.c_str());
    RemoveDirectoryA(folder.c_str());
}

// A buffer lost before Load has written it needs only Restore.
TEST_F(StaticLoss, ALoadWhoseNewBufferIsLostIsRestoredAndFilled) {
    sound.newBuffers.once("Lock", DSERR_BUFFERLOST);
    const size_t start = sound.log.size();
    FakeBuffer* buffer = loaded();
    const CallLog expected = {"device.CreateSoundBuffer(32994,1000)",
                              "buffer1.Lock(0,0,2)",
                              "buffer1.Restore",
                              "buffer1.Lock(0,0,2)",
                              "buffer1.Unlock(0,1000)",
                              "buffer1.SetCurrentPosition(0)"};
    EXPECT_EQ(sound.since(start), expected);
    EXPECT_EQ(buffer->bytes, samples);
}

// Once per call: a buffer lost again right after it came back is not chased.
TEST_F(StaticLoss, ALossIsChasedOncePerCall) {
    FakeBuffer* buffer = loaded();
    buffer->script.set("Play", DSERR_BUFFERLOST);
    const size_t start = sound.log.size();
    EXPECT_EQ(dsStaticPlay(0, 0), 0);
    const CallLog calls = sound.since(start);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "buffer1.Restore"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "buffer1.Play(0,0,0)"), 2);
    EXPECT_EQ(refusal.reason, Reason::deviceRefused);
}

class StreamLoss : public LossTest {
  protected:
    void SetUp() override {
        LossTest::SetUp();
        dsOverride(3, 1, 0);
        initialise();
    }
    FakeBuffer* played(const Bytes& data, int loop, UINT slot = 0) {
        const std::string file =
            files.write("s" + std::to_string(slot) + ".wav", pcmWave(data, pcmFormat(1, 8, 1000)));
        EXPECT_EQ(dsStreamLoad(file.c_str(), slot), 1);
        EXPECT_EQ(dsStreamPlay(slot, loop), 1);
        return streamBuffer(slot);
    }
};

const BYTE silence = 0x80;

struct StreamLossCase {
    const char* name;
    DWORD dataBytes;
    int loop;
    DWORD step;     // bytes the cursor moves a tick
    DWORD lostTick; // the buffer is lost after this tick
    DWORD playedOn; // and after the cursor moved on so many bytes more
};

const StreamLossCase streamLossCases[] = {
    {"once, early", 3456, 0, 97, 3, 0},
    {"once, between two ticks", 3456, 0, 97, 4, 60},
    {"once, where a refill is due", 3000, 0, 100, 4, 100},
    {"once, after its end was read", 2100, 0, 100, 16, 0},
    {"once, in the silence after its data", 2100, 0, 100, 23, 30},
    {"looping, in the first pass", 2600, 1, 99, 4, 0},
    {"looping, after a seam", 2600, 1, 99, 30, 50},
    {"looping, an exact multiple of the buffer", 2000, 1, 125, 19, 0},
};

// A stream lost while it plays comes back at the next tick from where its listener was at the
// tick before the loss: what played after that tick is heard again, and nothing is skipped.
TEST_F(StreamLoss, AStreamLostWhilePlayingGoesOnFromItsListener) {
    for (const StreamLossCase& c : streamLossCases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        const Bytes data = pattern(c.dataBytes, 3);
        FakeBuffer* buffer = played(data, c.loop);
        const auto ideal = [&](DWORD at) {
            if (c.loop)
                return data[at % data.size()];
            return at < data.size() ? data[at] : silence;
        };
        for (DWORD tick = 0; tick < c.lostTick; ++tick)
            hear(c.step);
        const DWORD listener = c.lostTick * c.step;
        if (!c.loop) {
            ASSERT_EQ(dsStreamGetPosition(0), listener);
        }
        move(*buffer, c.playedOn);
        buffer->lose();
        const size_t lostAt = heard.size();
        hear(c.step); // nothing is heard: the lost buffer stands; the tick brings it back
        ASSERT_EQ(heard.size(), lostAt);
        EXPECT_TRUE(buffer->playing) << "playing again";
        EXPECT_EQ(dsStreamIsPlaying(0), 1);
        if (!c.loop) {
            EXPECT_EQ(dsStreamGetPosition(0), listener) << "the position holds";
        }
        const DWORD stopped = hearUntilStopped(c.step, 60);
        for (size_t p = 0; p < heard.size(); ++p) {
            const DWORD at =
                p < lostAt ? static_cast<DWORD>(p) : listener + static_cast<DWORD>(p - lostAt);
            ASSERT_EQ(heard[p], ideal(at)) << "heard byte " << p;
        }
        if (c.loop) {
            EXPECT_EQ(stopped, 0u) << "a looping stream plays on";
            ASSERT_EQ(dsStreamStop(0), 1);
        } else {
            ASSERT_NE(stopped, 0u) << "a stream that does not loop still ends";
            const size_t afterLoss = heard.size() - lostAt;
            const DWORD left = listener < c.dataBytes ? c.dataBytes - listener : 0;
            EXPECT_GE(afterLoss, left) << "stopped before its data was played";
            EXPECT_LE(afterLoss, left + 1500 + c.step) << "stopped late";
        }
        ASSERT_EQ(dsStreamLoad("", 0), 1);
    }
}

// A loss that a refill's lock meets at the tick that crossed a half: the tick's progress had not
// been recorded, so the buffer is written again from the tick before.
TEST_F(StreamLoss, ARefillThatMeetsALossWritesTheBufferAgain) {
    const Bytes data = pattern(3456, 3);
    FakeBuffer* buffer = played(data, 0);
    for (int tick = 0; tick < 4; ++tick)
        hear(100);
    buffer->script.once("Lock", DSERR_BUFFERLOST);
    hear(100); // the cursor reaches 500: the refill's lock meets the loss
    EXPECT_EQ(dsStreamGetPosition(0), 400u);
    EXPECT_EQ(buffer->playCursor, 0u) << "written again from the listener at 400";
    hearUntilStopped(100, 60);
    for (size_t p = 0; p < heard.size(); ++p) {
        const size_t at = p < 500 ? p : p - 100;
        ASSERT_EQ(heard[p], at < data.size() ? data[at] : silence) << "heard byte " << p;
    }
}

// Play and Stop that meet a lost buffer: a stream that does not play is primed from the start of
// its data again, whatever its buffer held.
TEST_F(StreamLoss, PlayAndStopThatMeetALossStillWork) {
    const Bytes data = pattern(2500, 3);
    const std::string file = files.write("s.wav", pcmWave(data, pcmFormat(1, 8, 1000)));
    ASSERT_EQ(dsStreamLoad(file.c_str(), 0), 1);
    FakeBuffer* buffer = streamBuffer();
    buffer->lose();
    EXPECT_EQ(dsStreamPlay(0, 0), 1);
    EXPECT_EQ(Bytes(buffer->bytes.begin(), buffer->bytes.end()),
              Bytes(data.begin(), data.begin() + 1000));
    for (int tick = 0; tick < 7; ++tick)
        hear(100);
    buffer->lose();
    EXPECT_EQ(dsStreamStop(0), 1);
    EXPECT_EQ(dsStreamIsPlaying(0), 0);
    EXPECT_EQ(buffer->playCursor, 0u);
    EXPECT_EQ(Bytes(buffer->bytes.begin(), buffer->bytes.end()),
              Bytes(data.begin(), data.begin() + 1000))
        << "primed again from the start";
    heard.clear();
    ASSERT_EQ(dsStreamPlay(0, 0), 1);
    hear(300);
    EXPECT_EQ(heard, Bytes(data.begin(), data.begin() + 300));
}

// A setter that meets the loss of a playing stream brings it back playing, from its listener.
TEST_F(StreamLoss, ASetterThatMeetsALossLetsTheStreamPlayOn) {
    dsOverride(5, 0, DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_CTRLVOLUME);
    const Bytes data = pattern(3456, 3);
    FakeBuffer* buffer = played(data, 1);
    for (int tick = 0; tick < 3; ++tick)
        hear(100);
    buffer->lose();
    buffer->script.once("SetVolume", DSERR_BUFFERLOST);
    EXPECT_EQ(dsStreamSetVolume(0, -600), 1);
    EXPECT_TRUE(buffer->playing);
    hear(200);
    EXPECT_EQ(heard, Bytes(data.begin(), data.begin() + 500));
}

// A stream whose file was lost earlier (Incomplete) has nothing to write again: it is emptied.
TEST_F(StreamLoss, AStreamWithoutItsFileIsEmptied) {
    FakeBuffer* buffer = played(pattern(2500), 1);
    streamSlots[0].closeWave();
    buffer->lose();
    tick();
    EXPECT_EQ(dsStreamIsPlaying(0), 0);
    EXPECT_EQ(streamBuffer(), nullptr);
    EXPECT_EQ(buffer->references, 0);
    EXPECT_EQ(dsStreamPlay(0, 1), 0);
}

} // namespace
