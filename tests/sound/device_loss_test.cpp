// A device that goes away (a headset unplugged, a driver that drops out): Restore fails, so the
// library lets the device and every buffer go and keeps the slots' sounds; the ticks, and the
// calls that need a device, try a new one at a bounded rate, and on it every sound comes back,
// streams from where they were.
#include "library_holdings.h"
#include "loss_listening.h"
#include "refusal.h"

#include <functional>

namespace {

const HWND window = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x4242));
const DWORD controlFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY;

class DeviceLoss : public LossTest {
  protected:
    void SetUp() override {
        LossTest::SetUp();
        dsOverride(3, 1, 0);
        dsOverride(4, 0, settings.staticBufferFlags | controlFlags);
        dsOverride(5, 0, settings.streamBufferFlags | controlFlags);
        ASSERT_EQ(dsInit(window), 1);
        music = pattern(3456, 3);
        other = pattern(2600, 9);
        samples = pattern(700, 5);
        musicFile = files.write("music.wav", pcmWave(music, pcmFormat(1, 8, 1000)));
        otherFile = files.write("other.wav", pcmWave(other, pcmFormat(1, 8, 1000)));
        soundFile = files.write("sound.wav", pcmWave(samples));
    }

    // Stream 0 plays once, stream 1 is loaded; static 0 loops with its volume set, static 1 was
    // played once, static 2 is Incomplete (its new buffer would not lock).
    void fillTheSlots() {
        ASSERT_EQ(dsStreamLoad(musicFile.c_str(), 0), 1);
        ASSERT_EQ(dsStreamPlay(0, 0), 1);
        ASSERT_EQ(dsStreamLoad(otherFile.c_str(), 1), 1);
        ASSERT_EQ(dsStaticLoad(soundFile.c_str(), 0), 1);
        ASSERT_EQ(dsStaticSetVolume(0, -300), 1);
        ASSERT_EQ(dsStaticPlay(0, 1), 1);
        ASSERT_EQ(dsStaticLoad(soundFile.c_str(), 1), 1);
        ASSERT_EQ(dsStaticPlay(1, 0), 1);
        sound.newBuffers.once("Lock", DSERR_GENERIC);
        ASSERT_EQ(dsStaticLoad(soundFile.c_str(), 2), 0);
        sound.newBuffers = Script();
        ASSERT_NE(staticBuffer(2), nullptr) << "Incomplete";
    }

    // Whether the latest tick or call tried a new device.
    bool triedSince(size_t start) const {
        const CallLog calls = sound.since(start);
        return std::count(calls.begin(), calls.end(), "DirectSoundCreate(null,null)") != 0;
    }

    Bytes music, other, samples;
    std::string musicFile, otherFile, soundFile;
};

TEST_F(DeviceLoss, ADeviceThatGoesAwayIsLetGoAndANewOneBringsEverySoundBack) {
    ASSERT_NO_FATAL_FAILURE(fillTheSlots());
    for (int tick = 0; tick < 3; ++tick)
        hear(100);
    sound.goAway(2);
    tick(); // the stream's status tells of the loss; Restore fails
    EXPECT_TRUE(deviceOutage);
    EXPECT_EQ(dsDevice, nullptr);
    EXPECT_TRUE(sound.allReleased()) << "the old device and every buffer let go";
    EXPECT_EQ(dsStreamIsPlaying(0), 1) << "paused, not ended";
    EXPECT_EQ(dsStreamGetPosition(0), 300u) << "its position holds";
    EXPECT_EQ(dsStreamIsPlaying(1), 0);
    EXPECT_EQ(dsInit(window), 0);
    EXPECT_EQ(refusal.reason, Reason::alreadyInitialised) << "still initialised";

    // The first try comes at once, the next not before the interval has passed.
    size_t start = sound.log.size();
    hear(100);
    EXPECT_TRUE(triedSince(start));
    deviceTriedAt = GetTickCount();
    start = sound.log.size();
    hear(100);
    EXPECT_FALSE(triedSince(start)) << "tried again within the interval";
    letTimePass();
    hear(100);
    EXPECT_TRUE(deviceOutage) << "the device comes back at the third try";

    // The new device is set up as dsInit set up the old one, whatever the settings say now.
    dsOverride(0, 0, 22050);
    letTimePass();
    hear(100);
    ASSERT_FALSE(deviceOutage);
    ASSERT_NE(dsDevice, nullptr);
    EXPECT_EQ(sound.cooperativeWindow, window);
    EXPECT_EQ(sound.cooperativeLevel, DWORD(DSSCL_EXCLUSIVE));
    EXPECT_EQ(sound.primary()->references, 0) << "the old primary buffer";
    EXPECT_EQ(sound.buffers.back()->desc.dwFlags & DSBCAPS_PRIMARYBUFFER, 0u);
    const FakeBuffer* primary = nullptr;
    for (const auto& buffer : sound.buffers) {
        if ((buffer->desc.dwFlags & DSBCAPS_PRIMARYBUFFER) && buffer->references)
            primary = buffer.get();
    }
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(primary->format.nSamplesPerSec, 44100u);

    FakeBuffer* stream = streamBuffer(0);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->generation, sound.generation);
    EXPECT_TRUE(stream->playing);
    EXPECT_EQ(Bytes(stream->bytes.begin(), stream->bytes.end()),
              Bytes(music.begin() + 300, music.begin() + 1300))
        << "written from where its listener was";
    const FakeBuffer* loaded = streamBuffer(1);
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(loaded->playing);
    EXPECT_EQ(Bytes(loaded->bytes.begin(), loaded->bytes.end()),
              Bytes(other.begin(), other.begin() + 1000));
    const FakeBuffer* looped = staticBuffer(0);
    ASSERT_NE(looped, nullptr);
    EXPECT_TRUE(looped->playing);
    EXPECT_EQ(looped->playFlags, DWORD(DSBPLAY_LOOPING));
    EXPECT_EQ(looped->bytes, samples);
    const CallLog calls = sound.log;
    EXPECT_NE(std::find(calls.begin(), calls.end(), looped->name + ".SetVolume(-300)"), calls.end())
        << "its volume as it was set";
    const FakeBuffer* once = staticBuffer(1);
    ASSERT_NE(once, nullptr);
    EXPECT_FALSE(once->playing) << "a sound played once is not played again";
    EXPECT_EQ(once->bytes, samples);
    EXPECT_EQ(staticBuffer(2), nullptr) << "an Incomplete slot has nothing to bring back";

    // The stream plays on from where it was and ends as it would have.
    const DWORD stopped = hearUntilStopped(100, 80);
    ASSERT_NE(stopped, 0u);
    ASSERT_GE(heard.size(), music.size());
    EXPECT_EQ(Bytes(heard.begin(), heard.begin() + static_cast<long>(music.size())), music);
    for (size_t p = music.size(); p < heard.size(); ++p)
        ASSERT_EQ(heard[p], 0x80) << "silence after the data, at " << p;
}

struct OutageCall {
    const char* name;
    std::function<DWORD()> call;
};

// During an outage a call that needs the device answers 0 and changes nothing; what the slots
// recorded stays readable.
TEST_F(DeviceLoss, DuringAnOutageCallsThatNeedTheDeviceAnswer0AndChangeNothing) {
    ASSERT_NO_FATAL_FAILURE(fillTheSlots());
    for (int tick = 0; tick < 4; ++tick)
        hear(100);
    sound.goAway(-1);
    tick();
    ASSERT_TRUE(deviceOutage);
    const OutageCall cases[] = {
        {"static load", [this] { return DWORD(dsStaticLoad(soundFile.c_str(), 3)); }},
        {"static unload", [] { return DWORD(dsStaticLoad("", 0)); }},
        {"static play", [] { return DWORD(dsStaticPlay(1, 0)); }},
        {"static stop", [] { return DWORD(dsStaticStop(0)); }},
        {"static position", [] { return dsStaticGetPosition(0); }},
        {"static volume", [] { return DWORD(dsStaticSetVolume(0, -100)); }},
        {"static pan", [] { return DWORD(dsStaticSetPanorama(0, 100)); }},
        {"static frequency", [] { return DWORD(dsStaticSetFrequency(0, 8000)); }},
        {"stream load", [this] { return DWORD(dsStreamLoad(otherFile.c_str(), 2)); }},
        {"stream play", [] { return DWORD(dsStreamPlay(1, 1)); }},
        {"stream stop", [] { return DWORD(dsStreamStop(0)); }},
        {"stream volume", [] { return DWORD(dsStreamSetVolume(0, -100)); }},
        {"capability flags", [] { return dsOverride(8, 0, 0); }},
    };
    for (const OutageCall& c : cases) {
        SCOPED_TRACE(c.name);
        deviceTriedAt = GetTickCount(); // no try of a new device in between
        const LibrarySnapshot before = librarySnapshot(sound);
        EXPECT_EQ(c.call(), 0u);
        EXPECT_EQ(refusal.reason, Reason::noDevice);
        EXPECT_TRUE(librarySnapshot(sound) == before) << "a refused call changed something";
    }
    EXPECT_EQ(dsStreamIsPlaying(0), 1);
    EXPECT_EQ(dsStreamGetPosition(0), 400u);
    EXPECT_EQ(refusal.reason, Reason::none);
    EXPECT_EQ(dsStaticStop(7), 0);
    EXPECT_EQ(refusal.reason, Reason::noDevice) << "an empty slot needs the device too";
    EXPECT_EQ(dsStaticStop(16), 0);
    EXPECT_EQ(refusal.reason, Reason::slotOutOfRange) << "the index is judged first";
}

TEST_F(DeviceLoss, DsKillDuringAnOutageFreesEverything) {
    ASSERT_NO_FATAL_FAILURE(fillTheSlots());
    sound.goAway(-1);
    tick();
    ASSERT_TRUE(deviceOutage);
    dsKill();
    EXPECT_FALSE(deviceOutage);
    EXPECT_EQ(streamSlots, nullptr);
    EXPECT_EQ(staticSlots, nullptr);
    EXPECT_EQ(streamTimerId, 0u);
    EXPECT_TRUE(sound.allReleased());
    sound.comeBack();
    ASSERT_EQ(dsInit(window), 1) << "a later dsInit starts afresh";
    EXPECT_EQ(dsStreamIsPlaying(0), 0);
    EXPECT_EQ(dsStaticPlay(0, 0), 0);
    EXPECT_EQ(refusal.reason, Reason::emptySlot);
}

// Without a service timer nothing asks after the buffers: the next call that meets the loss lets
// the device go, and the next call that needs a device tries a new one.
TEST_F(DeviceLoss, WithoutATimerTheCallsFindTheLossAndTryANewDevice) {
    dsKill();
    dsOverride(7, 0, 0);
    ASSERT_EQ(dsInit(window), 1);
    ASSERT_EQ(streamTimerId, 0u);
    ASSERT_EQ(dsStaticLoad(soundFile.c_str(), 0), 1);
    ASSERT_EQ(dsStaticPlay(0, 1), 1);
    sound.goAway(0);
    EXPECT_EQ(dsStaticPlay(0, 1), 0) << "Play meets the loss; Restore fails";
    EXPECT_EQ(refusal.reason, Reason::deviceLost);
    EXPECT_TRUE(deviceOutage);
    EXPECT_EQ(dsStaticGetPosition(0), 0u) << "a new device, at once";
    EXPECT_FALSE(deviceOutage);
    ASSERT_NE(staticBuffer(), nullptr);
    EXPECT_TRUE(staticBuffer()->playing) << "looped, it plays on";
    EXPECT_EQ(staticBuffer()->bytes, samples);
}

// A device that answers it has no driver is gone: no Restore is tried.
TEST_F(DeviceLoss, ADeviceWithoutADriverIsLetGoWithoutRestore) {
    ASSERT_EQ(dsStaticLoad(soundFile.c_str(), 0), 1);
    FakeBuffer* buffer = staticBuffer();
    buffer->script.once("Play", DSERR_NODRIVER);
    const size_t start = sound.log.size();
    EXPECT_EQ(dsStaticPlay(0, 0), 0);
    EXPECT_EQ(refusal.reason, Reason::deviceLost);
    EXPECT_STREQ(refusal.call, "Play");
    const CallLog calls = sound.since(start);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), buffer->name + ".Restore"), 0);
    EXPECT_TRUE(deviceOutage);
    EXPECT_EQ(dsStaticPlay(0, 0), 1) << "the device that makes a new one is the same fake";
}

// A slot whose file changed during the outage does not come back; the others do.
TEST_F(DeviceLoss, ASlotWhoseFileChangedStaysEmptyOnTheNewDevice) {
    ASSERT_EQ(dsStaticLoad(soundFile.c_str(), 0), 1);
    const std::string second = files.write("second.wav", pcmWave(samples));
    ASSERT_EQ(dsStaticLoad(second.c_str(), 1), 1);
    sound.goAway(-1);
    EXPECT_EQ(dsStaticPlay(1, 0), 0);
    ASSERT_TRUE(deviceOutage);
    files.write("sound.wav", pcmWave(pattern(300)));
    sound.comeBack();
    letTimePass();
    tick();
    ASSERT_FALSE(deviceOutage);
    EXPECT_EQ(staticBuffer(0), nullptr);
    ASSERT_NE(staticBuffer(1), nullptr);
    EXPECT_EQ(staticBuffer(1)->bytes, samples);
}

// A new device that goes away while the sounds are brought back onto it: let go again, and the
// next try brings them back.
TEST_F(DeviceLoss, ANewDeviceThatFailsAtOnceIsLetGoAgain) {
    ASSERT_NO_FATAL_FAILURE(fillTheSlots());
    sound.goAway(0);
    tick();
    ASSERT_TRUE(deviceOutage);
    sound.script.once("CreateSoundBuffer", DSERR_NODRIVER);
    tick();
    EXPECT_TRUE(deviceOutage);
    EXPECT_TRUE(sound.allReleased());
    letTimePass();
    tick();
    ASSERT_FALSE(deviceOutage);
    EXPECT_NE(streamBuffer(0), nullptr);
    EXPECT_EQ(dsStreamIsPlaying(0), 1);
    EXPECT_NE(staticBuffer(0), nullptr);
}

// A call that needs the device during an outage tries a new one first, and goes on with it.
TEST_F(DeviceLoss, ACallDuringTheOutageGoesOnOnTheNewDevice) {
    ASSERT_EQ(dsStaticLoad(soundFile.c_str(), 0), 1);
    sound.goAway(0);
    ASSERT_EQ(dsStaticPlay(0, 0), 0);
    ASSERT_TRUE(deviceOutage);
    EXPECT_EQ(dsStaticLoad(musicFile.c_str(), 3), 1);
    EXPECT_FALSE(deviceOutage);
    EXPECT_EQ(refusal.reason, Reason::none);
    EXPECT_EQ(staticBuffer(3)->generation, sound.generation);
}

} // namespace
