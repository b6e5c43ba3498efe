// The WAV reader twice over every file of a corpus: once on WinMM itself, once on the WinMM over
// file images in memory that the fuzz targets run on (memory_winmm.cpp). Whether the reader takes
// each file, and every value it reads from it, must come out the same: where they differ, the
// memory version answers otherwise than WinMM does.
//
// The corpus: the reader's own cases, the soak's made and damaged files, and every file the
// reader's fuzz target has saved (the folder MIXDECK_WAVE_CORPUS names).
#include "damaged_waves.h"
#include "import_slot.h"
#include "memory_winmm.h"
#include "real_call.h"
#include "wave_cases.h"
#include "wave_reader.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

bool inMemory;

// Each of the reader's WinMM calls, answered by WinMM itself or by the memory version.
HMMIO WINAPI either_mmioOpenA(LPSTR name, LPMMIOINFO info, DWORD flags) {
    static const auto real = RealCall("winmm.dll", mmioOpenA);
    return inMemory ? currentMemoryWinmm->open(name, info, flags) : real(name, info, flags);
}

LONG WINAPI either_mmioRead(HMMIO file, HPSTR to, LONG count) {
    static const auto real = RealCall("winmm.dll", mmioRead);
    return inMemory ? currentMemoryWinmm->read(file, to, count) : real(file, to, count);
}

LONG WINAPI either_mmioSeek(HMMIO file, LONG offset, int origin) {
    static const auto real = RealCall("winmm.dll", mmioSeek);
    return inMemory ? currentMemoryWinmm->seek(file, offset, origin) : real(file, offset, origin);
}

MMRESULT WINAPI either_mmioAscend(HMMIO file, LPMMCKINFO chunk, UINT flags) {
    static const auto real = RealCall("winmm.dll", mmioAscend);
    return inMemory ? currentMemoryWinmm->ascend(file, chunk, flags) : real(file, chunk, flags);
}

MMRESULT WINAPI either_mmioGetInfo(HMMIO file, LPMMIOINFO info, UINT flags) {
    static const auto real = RealCall("winmm.dll", mmioGetInfo);
    return inMemory ? currentMemoryWinmm->getInfo(file, info, flags) : real(file, info, flags);
}

MMRESULT WINAPI either_mmioAdvance(HMMIO file, LPMMIOINFO info, UINT flags) {
    static const auto real = RealCall("winmm.dll", mmioAdvance);
    return inMemory ? currentMemoryWinmm->advance(file, info, flags) : real(file, info, flags);
}

MMRESULT WINAPI either_mmioSetInfo(HMMIO file, const MMIOINFO* info, UINT flags) {
    static const auto real = RealCall("winmm.dll", mmioSetInfo);
    return inMemory ? currentMemoryWinmm->setInfo(file, info, flags) : real(file, info, flags);
}

MMRESULT WINAPI either_mmioClose(HMMIO file, UINT flags) {
    static const auto real = RealCall("winmm.dll", mmioClose);
    return inMemory ? currentMemoryWinmm->close(file, flags) : real(file, flags);
}

} // namespace

// The reader's list names the calls taken over: a call it leaves out would reach WinMM in the
// memory run too, and its substitute here would stand unused, which the build refuses.
#define MIXDECK_EITHER(name, stackBytes) IMPORT_SLOT(name, stackBytes, either_##name)
MIXDECK_READER_WINMM(MIXDECK_EITHER)
#undef MIXDECK_EITHER

namespace {

// Pieces of awkward sizes: one byte, a prime, WinMM's default buffer, exactly and just past the
// buffer the reader asks for, and more than any file of the corpus holds.
const DWORD ioBytes = static_cast<DWORD>(waveIoBufferBytes);
const DWORD pieces[] = {1, 37, MMIO_DEFAULTBUFFER, ioBytes, ioBytes + 1, 1 << 20};
static_assert(ioBytes + 1 < (1 << 20), "the last piece reads every file whole");

// FNV-1a of the bytes a read handed out: a difference in any byte shows, and a failure stays short.
unsigned long long digest(const BYTE* bytes, DWORD count) {
    unsigned long long hash = 14695981039346656037ull;
    for (DWORD i = 0; i < count; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

void chunkText(std::ostringstream& text, const char* what, const MMCKINFO& chunk) {
    text << what << " " << std::hex << chunk.ckid << " " << std::dec << chunk.cksize << " "
         << std::hex << chunk.fccType << " " << std::dec << chunk.dwDataOffset << " "
         << chunk.dwFlags << "\n";
}

// The file's I/O buffer as WinMM reports it: its size, where it stands in the file, how far the
// file has been read into it and the read pointer. All of it follows the size the reader asks
// for, so a model that took another size differs here.
void bufferText(std::ostringstream& text, HMMIO file) {
    MMIOINFO io;
    if (mmioGetInfo(file, &io, 0) != MMSYSERR_NOERROR) {
        text << "buffer unknown\n";
        return;
    }
    text << "buffer " << io.cchBuffer << " at " << io.lBufOffset << " read to " << io.lDiskOffset
         << " holds " << (io.pchEndRead - io.pchBuffer) << " next " << (io.pchNext - io.pchBuffer)
         << "\n";
    mmioSetInfo(file, &io, 0);
}

// Everything the reader answers and reads for the file, as text.
std::string reading(const char* name) {
    std::ostringstream text;
    WaveReader reader;
    const int opens = reader.openWave(name);
    text << "openWave " << opens << " " << (reader.waveFile != nullptr) << " "
         << (reader.waveFormat != nullptr) << "\n";
    if (!opens)
        return text.str();
    chunkText(text, "riff", reader.riffChunk);
    bufferText(text, reader.waveFile);
    const BYTE* format = reinterpret_cast<const BYTE*>(reader.waveFormat);
    text << "format";
    for (size_t i = 0; i < sizeof(WAVEFORMATEX); ++i)
        text << " " << static_cast<int>(format[i]);
    text << "\n";
    for (int pass = 0; pass < 2; ++pass) {
        const int seeks = reader.seekData();
        text << "seekData " << seeks << "\n";
        if (!seeks)
            break;
        chunkText(text, "data", reader.dataChunk);
        Bytes buffer(pieces[sizeof pieces / sizeof *pieces - 1]);
        // The first pass goes through every piece size, the second reads all at once.
        for (size_t p = pass ? sizeof pieces / sizeof *pieces - 1 : 0;
             p < sizeof pieces / sizeof *pieces; ++p) {
            DWORD got = 0xDEAD;
            const int read = reader.readData(pieces[p], &got, buffer.data());
            text << "readData " << pieces[p] << " " << read << " " << got << " left "
                 << reader.dataChunk.cksize << " bytes "
                 << digest(buffer.data(), std::min(got, pieces[p])) << "\n";
            bufferText(text, reader.waveFile);
            if (!read)
                break;
        }
    }
    reader.closeWave();
    text << "closed " << (reader.waveFile == nullptr) << " " << (reader.waveFormat == nullptr)
         << "\n";
    return text.str();
}

std::vector<DamagedWave> corpus() {
    std::vector<DamagedWave> files;
    for (const ReaderCase& c : readerCases())
        files.push_back({c.name, c.image});
    for (DamagedWave& wave : damagedWaves(1200))
        files.push_back(std::move(wave));
    // Files longer than WinMM's default buffer and than the reader's: reads across refills, and
    // chunks found beyond a buffer.
    const Chunk fmt = chunk("fmt ", formatData(PcmFormat()));
    for (const DWORD size : {DWORD(MMIO_DEFAULTBUFFER), ioBytes}) {
        const std::string of = " (" + std::to_string(size) + "-byte buffer)";
        files.push_back({"data of several buffers" + of, pcmWave(pattern(3 * size + 5))});
        files.push_back({"data behind a chunk longer than the buffer" + of,
                         riffImage({fmt, chunk("LIST", Bytes(size + 11, 7)),
                                    chunk("data", pattern(2 * size - 3))})});
        files.push_back(
            {"fmt behind the data, both past the buffer" + of,
             riffImage({chunk("JUNK", Bytes(size - 20)), chunk("data", pattern(size + 40)), fmt})});
        files.push_back(
            {"long data cut short" + of, truncated(pcmWave(pattern(3 * size)), 2 * size + 7)});
    }
    const char* saved = getenv("MIXDECK_WAVE_CORPUS");
    if (!saved)
        return files;
    WIN32_FIND_DATAA found;
    const std::string folder = saved;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    EXPECT_NE(search, INVALID_HANDLE_VALUE) << "no corpus in " << folder;
    if (search == INVALID_HANDLE_VALUE)
        return files;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        HANDLE file = CreateFileA((folder + "\\" + found.cFileName).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        Bytes image(found.nFileSizeLow);
        DWORD read = 0;
        ReadFile(file, image.data(), found.nFileSizeLow, &read, nullptr);
        CloseHandle(file);
        EXPECT_EQ(read, found.nFileSizeLow) << found.cFileName;
        files.push_back({std::string("saved ") + found.cFileName, image});
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return files;
}

TEST(WaveReaderInMemory, ReadsEveryFileAsWinmmDoes) {
    const std::vector<DamagedWave> files = corpus();
    EXPECT_GE(files.size(), 1000u);
    TempFolder folder;
    size_t taken = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].description);
        const std::string name = folder.write(std::to_string(i) + ".wav", files[i].image);
        inMemory = false;
        const std::string onWinmm = reading(name.c_str());
        MemoryWinmm memory;
        memory.addFile(name, files[i].image);
        inMemory = true;
        const std::string inMemoryReading = reading(name.c_str());
        inMemory = false;
        EXPECT_GT(memory.calls[static_cast<UINT>(MmioCall::mmioOpenA)], 0u)
            << "WinMM itself answered";
        EXPECT_EQ(memory.openFiles(), 0u);
        ASSERT_EQ(inMemoryReading, onWinmm);
        taken += onWinmm.find("seekData 1") != std::string::npos;
    }
    // The corpus must exercise the reader, not only its refusals.
    EXPECT_GE(taken, files.size() / 4);
}

} // namespace
