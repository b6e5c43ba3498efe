// The input is a WAV file. The reader opens it, positions at its data and hands the data out in
// pieces; then the library loads it into a static slot and a stream slot, and the stream is
// played to its end and looped while the test listens to what passes under the play cursor.
// Besides crashes, a run fails when the reader takes or refuses the file otherwise than the WAV
// rules say (wave_rules.h), keeps another format or hands out other bytes than its data chunk's,
// or leaves anything open; when a slot's buffer does not hold the data, or a load the device
// would take is refused; when a stream plays anything but its data in order, then silence,
// or does not stop within about two buffers after its data; when a static buffer lost and played
// again holds other bytes than its data, or a stream lost while it plays does not go on from
// where its listener was.
#include "library_state.h"
#include "listening.h"
#include "mixdeck.h"
#include "settings.h"
#include "sound_run.h"
#include "static_slot.h"
#include "stream_slot.h"
#include "wave_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

namespace {

const char fileName[] = "C:\\BOOK\\INPUT.WAV";

// What the reader took from the file, read back through its own operations.
struct Reading {
    WaveReading rules; // what the rules say of the file
    bool opens = false;
    bool seeks = false;
    WAVEFORMATEX format{};
    Bytes data;
};

Bytes readAll(WaveReader& reader, DWORD piece) {
    Bytes all;
    Bytes buffer(piece);
    for (;;) {
        DWORD got = 0xDEAD;
        EXPECT_EQ(reader.readData(piece, &got, buffer.data()), 1);
        EXPECT_LE(got, piece);
        all.insert(all.end(), buffer.begin(), buffer.begin() + std::min(got, piece));
        if (got < piece)
            return all;
    }
}

// The reader takes the file exactly when the rules do, keeps the first 16 bytes of the "fmt "
// chunk they name with a cbSize of 0, and positions at the "data" chunk they name, its size cut
// to what the file holds; every piece comes from there, and a rewind hands out the same bytes.
Reading readWithTheReader(SoundRun& run, const Bytes& image) {
    Reading reading;
    reading.rules = expectedReading(image);
    const WaveReading& expected = reading.rules;
    WaveReader reader;
    reading.opens = reader.openWave(fileName);
    EXPECT_EQ(reading.opens, expected.opens) << "the reader's verdict on the file";
    if (!reading.opens) {
        EXPECT_EQ(reader.waveFile, nullptr);
        EXPECT_EQ(reader.waveFormat, nullptr);
        EXPECT_EQ(run.winmm.openFiles(), 0u);
        EXPECT_EQ(host.globalBlocks, 0u);
        return reading;
    }
    EXPECT_NE(reader.waveFile, nullptr);
    EXPECT_NE(reader.waveFormat, nullptr);
    memcpy(&reading.format, reader.waveFormat, sizeof reading.format);
    EXPECT_EQ(reading.format.cbSize, 0);
    EXPECT_TRUE(expected.opens &&
                memcmp(image.data() + expected.formatOffset, reader.waveFormat, 16) == 0)
        << "a format block other than the first 16 bytes of the file's 'fmt ' chunk";
    EXPECT_EQ(reader.riffChunk.ckid, FOURCC_RIFF);
    EXPECT_EQ(reader.riffChunk.fccType, waveForm);
    EXPECT_EQ(reader.riffChunk.cksize, dwordAt(image, 4));
    EXPECT_EQ(reader.riffChunk.dwDataOffset, 8u);

    reading.seeks = reader.seekData();
    EXPECT_EQ(reading.seeks, expected.seeks) << "whether the reader finds the data";
    if (reading.seeks && expected.seeks) {
        const DWORD start = reader.dataChunk.dwDataOffset;
        EXPECT_EQ(reader.dataChunk.ckid, dataId);
        EXPECT_EQ(start, expected.dataOffset) << "the data chunk the reader stands on";
        EXPECT_EQ(reader.dataChunk.cksize, expected.dataBytes) << "the unread count after a seek";
        const Bytes data = expected.data(image);
        run.winmm.clearBufferReads(reader.waveFile);
        reading.data = readAll(reader, 37);
        EXPECT_TRUE(reading.data == data) << "the data read in pieces";
        const MemoryWinmm::ByteRange reads = run.winmm.bufferReads(reader.waveFile);
        if (reads.any) {
            EXPECT_GE(reads.first, start);
            EXPECT_LE(reads.end, start + expected.dataBytes);
        }
        EXPECT_EQ(reader.seekData(), 1) << "a rewind";
        EXPECT_TRUE(readAll(reader, MMIO_DEFAULTBUFFER + 3) == data) << "after a rewind";
    }
    reader.closeWave();
    EXPECT_EQ(reader.waveFile, nullptr);
    EXPECT_EQ(reader.waveFormat, nullptr);
    EXPECT_EQ(run.winmm.openFiles(), 0u);
    EXPECT_EQ(host.globalBlocks, 0u);
    return reading;
}

bool deviceTakes(DWORD bytes) {
    return bytes >= DSBSIZE_MIN && bytes <= currentFakeDirectSound->largestBuffer;
}

void loadStatic(const Reading& reading) {
    const bool takes = reading.seeks && deviceTakes(static_cast<DWORD>(reading.data.size()));
    EXPECT_EQ(dsStaticLoad(fileName, 0), takes ? 1 : 0);
    if (!takes)
        return;
    const FakeBuffer* buffer = currentFakeDirectSound->lastSecondary();
    EXPECT_TRUE(buffer->bytes == reading.data) << "the static buffer holds other bytes";
    EXPECT_EQ(dsStaticPlay(0, 1), 1);
    EXPECT_EQ(dsStaticStop(0), 1);
    EXPECT_EQ(dsStaticGetPosition(0), 0u);
    EXPECT_EQ(dsStaticLoad("", 0), 1);
}

// Non-looping: the data, then (for data shorter than the buffer) what the buffer held beyond
// it, then silence, stopped within about two buffers after the data.
void playToTheEnd(SoundRun& run, Listener& listener, const Bytes& data, BYTE silence) {
    const Bytes primed = listener.buffer->bytes;
    const size_t bufferBytes = primed.size();
    const size_t most = std::max(data.size(), bufferBytes) + 2 * bufferBytes + listener.step;
    ASSERT_EQ(dsStreamPlay(0, 0), 1);
    while (dsStreamIsPlaying(0) && listener.heard.size() <= most)
        listener.tick(run);
    const Bytes& heard = listener.heard;
    ASSERT_FALSE(dsStreamIsPlaying(0))
        << "still playing " << heard.size() << " bytes after " << data.size() << " bytes of data";
    // The first pass holds a buffer length of data, each pass after it as much as the two halves
    // hold; the stream must not stop before its last data byte is heard.
    size_t needed = data.size();
    if (data.size() > bufferBytes) {
        const size_t perPass = bufferBytes & ~size_t(1);
        const size_t passes = (data.size() - bufferBytes - 1) / perPass;
        needed =
            bufferBytes + passes * bufferBytes + (data.size() - bufferBytes - passes * perPass);
    }
    ASSERT_GE(heard.size(), needed) << "stopped before its data was played";
    // Load primed the buffer with the data's first buffer length; the refills bring the rest.
    const Bytes expected = expectedHearing(primed, heard.size(), [&](size_t brought) {
        const size_t at = bufferBytes + brought;
        return at < data.size() ? data[at] : silence;
    });
    const long differs = firstDifference(heard, expected);
    EXPECT_EQ(differs, -1) << "heard byte " << differs << " wrong, with " << data.size()
                           << " bytes of data in a buffer of " << bufferBytes;
}

// Looping: the data again and again without a gap, after what the buffer held beyond data
// shorter than the buffer.
void playLooped(SoundRun& run, Listener& listener, const Bytes& data) {
    const Bytes primed = listener.buffer->bytes;
    const size_t bufferBytes = primed.size();
    ASSERT_EQ(dsStreamPlay(0, 1), 1);
    while (listener.heard.size() < bufferBytes + 3 * std::max(data.size(), bufferBytes))
        listener.tick(run);
    EXPECT_EQ(dsStreamIsPlaying(0), 1);
    // Data shorter than the buffer was all primed: the refills start it again.
    const size_t first = data.size() < bufferBytes ? 0 : bufferBytes;
    const Bytes expected = expectedHearing(primed, listener.heard.size(), [&](size_t brought) {
        return data[(first + brought) % data.size()];
    });
    const long differs = firstDifference(listener.heard, expected);
    EXPECT_EQ(differs, -1) << "heard byte " << differs << " wrong, looping " << data.size()
                           << " bytes of data in a buffer of " << bufferBytes;
    EXPECT_EQ(dsStreamStop(0), 1);
}

// streamSeconds for a buffer of about an eighth of the data, so that a run takes a few dozen
// ticks; odd for data of odd length, so that an odd byte rate gives a buffer of odd length.
WORD secondsFor(const Reading& reading) {
    const DWORD averageBytes = reading.format.nAvgBytesPerSec; // packed: not bound to a reference
    const DWORD rate = std::max<DWORD>(averageBytes, 1);
    const DWORD seconds =
        std::min<DWORD>(static_cast<DWORD>(reading.data.size() / 8 / rate) + 2, 0xFFFE);
    return static_cast<WORD>(reading.data.size() & 1 ? seconds | 1 : seconds & ~1u);
}

void stream(SoundRun& run, const Reading& reading) {
    dsOverride(MIXDECK_STREAM_SECONDS, secondsFor(reading), 0);
    const DWORD bufferBytes = expectedStreamBytes(reading.rules, settings.streamSeconds);
    const bool takes = bufferBytes && deviceTakes(bufferBytes);
    ASSERT_EQ(dsStreamLoad(fileName, 0), takes ? 1 : 0);
    if (!takes)
        return;
    FakeBuffer* buffer = currentFakeDirectSound->lastSecondary();
    const size_t firstBytes = std::min(reading.data.size(), buffer->bytes.size());
    const Bytes fill(buffer->bytes.size() - firstBytes, currentFakeDirectSound->initialFill);
    EXPECT_TRUE(std::equal(reading.data.begin(), reading.data.begin() + firstBytes,
                           buffer->bytes.begin()) &&
                std::equal(fill.begin(), fill.end(), buffer->bytes.begin() + firstBytes))
        << "the stream's first buffer: its data, and the new buffer's bytes beyond";
    const DWORD half = static_cast<DWORD>(buffer->bytes.size() / 2);
    const BYTE silence = reading.format.wBitsPerSample == 8 ? 0x80 : 0;
    Listener toTheEnd{buffer, std::max<DWORD>(1, (half * 3 + 3) / 4), {}};
    playToTheEnd(run, toTheEnd, reading.data, silence);
    run.checkHeld();
    // Stopped, the buffer holds the first buffer of data again, the rest left as it was.
    EXPECT_TRUE(
        std::equal(reading.data.begin(), reading.data.begin() + firstBytes, buffer->bytes.begin()))
        << "primed again";
    if (!reading.data.empty()) {
        Listener looped{buffer, std::max<DWORD>(1, half), {}};
        playLooped(run, looped, reading.data);
    }
    run.checkHeld();
    EXPECT_EQ(dsStreamLoad(nullptr, 0), 1);
}

// Lost and back: a static sound lost while idle is written again from its file when played; a
// stream lost after a few ticks is written again from its listener's place at the latest tick,
// its data then silence, and plays on to its end.
void lostAndBack(SoundRun& run, const Reading& reading) {
    if (dsStaticLoad(fileName, 0) == 1) {
        FakeBuffer* buffer = currentFakeDirectSound->lastSecondary();
        buffer->lose();
        EXPECT_EQ(dsStaticPlay(0, 0), 1);
        EXPECT_TRUE(buffer->bytes == reading.data) << "a static sound written again";
        EXPECT_EQ(dsStaticLoad("", 0), 1);
    }
    if (reading.data.empty() || dsStreamLoad(fileName, 0) != 1)
        return;
    FakeBuffer* buffer = currentFakeDirectSound->lastSecondary();
    const size_t length = buffer->bytes.size();
    const DWORD half = static_cast<DWORD>(length / 2);
    const BYTE silence = reading.format.wBitsPerSample == 8 ? 0x80 : 0;
    Listener listener{buffer, std::max<DWORD>(1, (half * 3 + 3) / 4), {}};
    ASSERT_EQ(dsStreamPlay(0, 0), 1);
    const size_t ticks = reading.data.size() / listener.step / 2 % 5;
    for (size_t tick = 0; tick < ticks && dsStreamIsPlaying(0); ++tick)
        listener.tick(run);
    if (!dsStreamIsPlaying(0))
        return;
    const DWORD at = dsStreamGetPosition(0);
    buffer->lose();
    run.tick();
    ASSERT_EQ(dsStreamIsPlaying(0), 1) << "a lost stream plays on";
    EXPECT_EQ(dsStreamGetPosition(0), at) << "its position holds";
    const auto data = [&](size_t offset) {
        return offset < reading.data.size() ? reading.data[offset] : silence;
    };
    const Bytes primed = buffer->bytes;
    for (size_t p = 0; p < length; ++p)
        ASSERT_EQ(primed[p], data(at + p)) << "written again from byte " << at << ", at " << p;
    listener.heard.clear();
    const size_t most = reading.data.size() - std::min<size_t>(at, reading.data.size()) +
                        2 * length + listener.step;
    while (dsStreamIsPlaying(0) && listener.heard.size() <= most)
        listener.tick(run);
    EXPECT_FALSE(dsStreamIsPlaying(0)) << "a stream written again still ends";
    const Bytes expected = expectedHearing(
        primed, listener.heard.size(), [&](size_t brought) { return data(at + length + brought); });
    const long differs = firstDifference(listener.heard, expected);
    EXPECT_EQ(differs, -1) << "heard byte " << differs << " wrong after the loss, from byte " << at;
    run.checkHeld();
    EXPECT_EQ(dsStreamLoad(nullptr, 0), 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Bytes image(data, data + size);
    SoundRun run;
    run.addFile(fileName, image);
    const Reading reading = readWithTheReader(run, image);
    if (!reading.opens)
        return 0;
    if (dsInit(nullptr) != 1) {
        ADD_FAILURE() << "dsInit on the fake device";
        return 0;
    }
    loadStatic(reading);
    run.checkHeld();
    stream(run, reading);
    run.checkHeld();
    lostAndBack(run, reading);
    run.checkHeld();
    return 0;
}
