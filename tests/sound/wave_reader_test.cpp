// The WAV reader against byte images written by the test, and against files
// made by other programs (sox, espeak-ng) that wave_reader_test.py puts into
// the folder named by MIXDECK_WAVE_SAMPLES.
#include "wave_cases.h"
#include "wave_images.h"
#include "wave_reader.h"
#include "wave_rules.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// Reads everything the reader hands out, in pieces of an awkward size.
Bytes readAll(WaveReader& reader, DWORD piece = 37) {
    Bytes all;
    Bytes buffer(piece);
    for (;;) {
        DWORD got = 0xDEAD;
        EXPECT_EQ(reader.readData(piece, &got, buffer.data()), 1);
        all.insert(all.end(), buffer.begin(), buffer.begin() + got);
        if (got < piece)
            return all;
    }
}

const Bytes samples = pattern(1000);
// The size of the I/O buffer the reader asks WinMM for.
const DWORD ioBytes = static_cast<DWORD>(waveIoBufferBytes);
const Bytes fmt16 = formatData(PcmFormat());

// The reader, and the rules the soak and the fuzz targets hold it to, on every case.
TEST(WaveReader, ImagesTable) {
    TempFolder files;
    int index = 0;
    for (const ReaderCase& c : readerCases()) {
        SCOPED_TRACE(c.name);
        const WaveReading rules = expectedReading(c.image);
        EXPECT_EQ(rules.opens, c.opens != 0) << "the rules";
        EXPECT_EQ(rules.opens && rules.seeks, c.seeks != 0) << "the rules";
        if (rules.opens && rules.seeks && c.seeks) {
            EXPECT_EQ(rules.data(c.image), c.data) << "the rules";
        }
        const std::string path = files.write(std::to_string(index++) + ".wav", c.image);
        WaveReader reader;
        EXPECT_EQ(reader.openWave(path.c_str()), c.opens);
        if (!c.opens) {
            EXPECT_EQ(reader.waveFile, nullptr);
            EXPECT_EQ(reader.waveFormat, nullptr);
            continue;
        }
        ASSERT_NE(reader.waveFormat, nullptr);
        EXPECT_EQ(memcmp(reader.waveFormat, fmt16.data(), 16), 0);
        EXPECT_EQ(reader.waveFormat->cbSize, 0);
        EXPECT_EQ(reader.riffChunk.dwDataOffset, 8u);
        EXPECT_EQ(reader.seekData(), c.seeks);
        if (c.seeks) {
            EXPECT_EQ(reader.dataChunk.cksize, c.data.size());
            EXPECT_EQ(readAll(reader), c.data);
        }
        reader.closeWave();
        EXPECT_EQ(reader.waveFile, nullptr);
        EXPECT_EQ(reader.waveFormat, nullptr);
    }
}

TEST(WaveReader, ReadsAreCutToTheUnreadCountAndSeekDataRewinds) {
    TempFolder files;
    const std::string path = files.write("a.wav", pcmWave(samples));
    WaveReader reader;
    ASSERT_EQ(reader.openWave(path.c_str()), 1);
    ASSERT_EQ(reader.seekData(), 1);
    EXPECT_EQ(reader.dataChunk.dwDataOffset, 44u);
    Bytes buffer(600);
    DWORD got = 0;
    EXPECT_EQ(reader.readData(600, &got, buffer.data()), 1);
    EXPECT_EQ(got, 600u);
    EXPECT_EQ(buffer, Bytes(samples.begin(), samples.begin() + 600));
    EXPECT_EQ(reader.readData(600, &got, buffer.data()), 1);
    EXPECT_EQ(got, 400u);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 400),
              Bytes(samples.begin() + 600, samples.end()));
    EXPECT_EQ(reader.readData(600, &got, buffer.data()), 1);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(reader.readData(0, &got, buffer.data()), 1);
    EXPECT_EQ(got, 0u);
    ASSERT_EQ(reader.seekData(), 1);
    EXPECT_EQ(reader.readData(600, &got, buffer.data()), 1);
    EXPECT_EQ(got, 600u);
    EXPECT_EQ(buffer, Bytes(samples.begin(), samples.begin() + 600));
}

TEST(WaveReader, LargeDataCrossesManyIoBufferRefills) {
    TempFolder files;
    const Bytes large = pattern(12 * ioBytes + 5, 3);
    const std::string path = files.write("large.wav", pcmWave(large));
    WaveReader reader;
    ASSERT_EQ(reader.openWave(path.c_str()), 1);
    ASSERT_EQ(reader.seekData(), 1);
    EXPECT_EQ(readAll(reader, 30001), large);
}

// A file that shrinks under an open reader: the read that runs out of what the
// I/O buffer already holds fails, and after seekData what is left reads again.
// (WinMM may keep the size it saw at open, so the unread count is not checked.)
TEST(WaveReader, FileThatShrinksFailsTheReadThenRewindsToWhatIsLeft) {
    TempFolder files;
    const Bytes large = pattern(ioBytes + 40000);
    const std::string path = files.write("shrink.wav", pcmWave(large));
    WaveReader reader;
    ASSERT_EQ(reader.openWave(path.c_str()), 1);
    ASSERT_EQ(reader.seekData(), 1);
    Bytes buffer(ioBytes + 30000);
    DWORD got = 0;
    ASSERT_EQ(reader.readData(1000, &got, buffer.data()), 1);

    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    SetFilePointer(file, 44 + 20000, nullptr, FILE_BEGIN);
    ASSERT_TRUE(SetEndOfFile(file));
    CloseHandle(file);

    EXPECT_EQ(reader.readData(ioBytes + 30000, &got, buffer.data()), 0);
    EXPECT_EQ(got, 0u);
    ASSERT_EQ(reader.seekData(), 1);
    buffer.resize(20000);
    EXPECT_EQ(reader.readData(20000, &got, buffer.data()), 1);
    EXPECT_EQ(buffer, Bytes(large.begin(), large.begin() + 20000));
}

TEST(WaveReader, ClosedReaderFailsWithoutTouchingWinmm) {
    WaveReader reader;
    reader.closeWave();
    EXPECT_EQ(reader.seekData(), 0);
    BYTE byte = 0;
    DWORD got = 5;
    EXPECT_EQ(reader.readData(1, &got, &byte), 0);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(reader.openWave("Z:\\no\\such\\folder\\x.wav"), 0);
    EXPECT_EQ(reader.waveFile, nullptr);
}

// Files made by other programs: accept-NAME.wav must hand out exactly the
// samples in NAME.raw (written by sox from the same file); refuse-NAME.wav
// must not open.
TEST(WaveReader, FilesMadeByOtherPrograms) {
    const char* folder = getenv("MIXDECK_WAVE_SAMPLES");
    ASSERT_NE(folder, nullptr) << "run through wave_reader_test.py, which makes the files";
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((std::string(folder) + "\\*.wav").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    int accepted = 0, refused = 0;
    do {
        const std::string name = found.cFileName;
        SCOPED_TRACE(name);
        const std::string path = std::string(folder) + "\\" + name;
        WaveReader reader;
        if (name.rfind("refuse-", 0) == 0) {
            EXPECT_EQ(reader.openWave(path.c_str()), 0);
            ++refused;
            continue;
        }
        const std::string raw =
            std::string(folder) + "\\" + name.substr(7, name.size() - 7 - 4) + ".raw";
        HANDLE file = CreateFileA(raw.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << raw;
        Bytes expected(GetFileSize(file, nullptr));
        DWORD got = 0;
        ReadFile(file, expected.data(), static_cast<DWORD>(expected.size()), &got, nullptr);
        CloseHandle(file);
        ASSERT_EQ(reader.openWave(path.c_str()), 1);
        ASSERT_EQ(reader.seekData(), 1);
        EXPECT_EQ(reader.dataChunk.cksize, expected.size());
        EXPECT_TRUE(readAll(reader, 4093) == expected) << "samples differ from sox's";
        ++accepted;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    EXPECT_GE(accepted, 5);
    EXPECT_GE(refused, 3);
}

} // namespace
