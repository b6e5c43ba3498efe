// The WAV reader: a PCM WAVE file through WinMM's buffered file I/O, its format kept for the
// sound device and its sample bytes handed out in pieces of any size, straight from the file's
// I/O buffer. Every sound slot reads its file with it. Besides what it answers, the reader notes
// what it found out on the way, for whoever explains a refused file.
#pragma once

#include <windows.h>

#include <mmsystem.h>
#include <stddef.h>
#include <string.h>

// The WinMM calls the reader makes, each with the bytes its arguments take on the i386 stack:
// for the programs that answer them in its place and the checks of what imports them.
#define MIXDECK_READER_WINMM(X)                                                                    \
    X(mmioOpenA, 12)                                                                               \
    X(mmioRead, 12)                                                                                \
    X(mmioSeek, 12)                                                                                \
    X(mmioAscend, 12)                                                                              \
    X(mmioGetInfo, 12)                                                                             \
    X(mmioAdvance, 12)                                                                             \
    X(mmioSetInfo, 12)                                                                             \
    X(mmioClose, 8)

// What a file's bytes are read in: its RIFF header (ID, size, form), each chunk's header (ID,
// size), and the part of the format chunk that a PCM format is.
const DWORD riffHeaderBytes = 12;
const DWORD chunkHeaderBytes = 8;
const DWORD pcmFormatBytes = 16;
// The I/O buffer WinMM reads a wave file through, in bytes (WinMM's default is 8 KB). A stream
// refill reads half a buffer, a second of sound with the defaults: in pieces of this size that
// is six reads from the file rather than twenty-two. Every open stream keeps one; a larger one
// made short static Loads slower.
const LONG waveIoBufferBytes = 32 * 1024;
// Where the RIFF size starts counting: the form type after the RIFF header's ID and size.
const DWORD riffFormOffset = 8;
const FOURCC waveForm = mmioFOURCC('W', 'A', 'V', 'E');
const FOURCC fmtId = mmioFOURCC('f', 'm', 't', ' ');
const FOURCC dataId = mmioFOURCC('d', 'a', 't', 'a');

// The end of a search for a chunk: the end of the RIFF chunk, or the end of the file when the
// RIFF size claims more than the file holds or wraps (mmioDescend would walk past both).
inline DWORD chunkSearchEnd(const MMCKINFO& riff, DWORD fileBytes) {
    const DWORD riffEnd = riff.dwDataOffset + riff.cksize;
    return riffEnd >= riff.dwDataOffset && riffEnd < fileBytes ? riffEnd : fileBytes;
}

// A walk through the RIFF chunk's subchunks, one header at a time, in file order from the first:
// what a search for a chunk does. Each subchunk is skipped by its size and its pad byte. Once the
// walk is done its fields tell how it went.
struct ChunkWalk {
    // How the walk ended, if it has.
    enum class End : BYTE {
        notStarted,
        running,    // it goes on, or its walker stopped it (a search that found its chunk)
        noLength,   // the file's length could not be measured
        unreadable, // the header at `offset` could not be read
        pastEnd,    // the chunk read last reaches past the end: nothing can follow it
        atEnd,      // no room for another header before the end
    };

    // Measures the file and stands before the first subchunk. False when the walk ends at once.
    bool start(HMMIO file, const MMCKINFO& riff) {
        // As though an empty chunk ended where the first subchunk begins.
        offset = riff.dwDataOffset + 4 - chunkHeaderBytes;
        size = 0;
        fileBytes = mmioSeek(file, 0, SEEK_END);
        end = chunkSearchEnd(riff, static_cast<DWORD>(fileBytes));
        ended = fileBytes == -1 ? End::noLength : End::running;
        return ended == End::running;
    }

    // Reads the next header into `offset`, `id` and `size`. False when the walk ends instead;
    // then it is not to be called again.
    bool next(HMMIO file) {
        const DWORD dataOffset = offset + chunkHeaderBytes;
        if (size > end - dataOffset) {
            ended = End::pastEnd;
            return false;
        }
        const DWORD at = dataOffset + size + (size & 1);
        if (at > end || end - at < chunkHeaderBytes) {
            ended = End::atEnd;
            return false;
        }
        offset = at;
        if (mmioSeek(file, static_cast<LONG>(at), SEEK_SET) == -1 ||
            mmioRead(file, reinterpret_cast<HPSTR>(&id), chunkHeaderBytes) !=
                static_cast<LONG>(chunkHeaderBytes)) {
            ended = End::unreadable;
            return false;
        }
        return true;
    }

    LONG fileBytes; // as measured; -1 when that failed
    DWORD end;      // chunkSearchEnd
    DWORD offset;   // of the header read last, or of the one that could not be read
    // That header as it stands in the file: the ID, then the size as declared.
    FOURCC id;
    DWORD size;
    End ended;
};
static_assert(offsetof(ChunkWalk, size) == offsetof(ChunkWalk, id) + 4, "a header's two fields");

class WaveReader {
  public:
    WaveReader() : waveFile(nullptr), waveFormat(nullptr) {}
    // Not virtual: a slot is destroyed through its own class.
    ~WaveReader() { closeWave(); }
    WaveReader(const WaveReader&) = delete;
    WaveReader& operator=(const WaveReader&) = delete;

    // Opens the file and keeps its format. Expects the reader closed; on failure it leaves it
    // closed. 1 on success, 0 on failure with the reason noted (refusal.h).
    int openWave(const char* fileName);
    // Positions the file at the first sample byte and resets the unread count.
    int seekData();
    // Copies up to byteCount unread sample bytes to destination; fewer than asked (with result
    // 1) means the data has ended. 0 and 0 bytes on failure.
    int readData(DWORD byteCount, DWORD* bytesRead, BYTE* destination);
    // Right after seekData: moves on `count` sample bytes, as reading them would.
    int skipData(DWORD count);
    void closeWave();

    HMMIO waveFile;
    // The data chunk as seekData found it, its size cut to what the file holds; cksize then
    // counts the sample bytes not yet read.
    MMCKINFO dataChunk;
    // The RIFF chunk as openWave read it; it stays after a refusal.
    MMCKINFO riffChunk;
    // The format for the device: the format chunk's first 16 bytes and a cbSize of 0.
    WAVEFORMATEX* waveFormat;

  private:
    int readFormat();
    int findChunk(MMCKINFO* chunk, FOURCC id);
};

// What the reader found out on the way, noted as it works: its latest search for a chunk
// (openWave's for "fmt ", seekData's for "data"), and the format chunk's first bytes as openWave
// read them, taken or not, with their count. As with the refusal record, the reader writes the
// notes and never clears them: whoever reads them clears them before the calls it asks about.
struct ReaderNotes {
    ChunkWalk search;
    BYTE formatBytes[pcmFormatBytes];
    LONG formatBytesRead;
};

extern ReaderNotes readerNotes;

// The full path WinMM resolves a name to against the current folder, written to `path` (room for
// MAX_PATH characters). False for a name of 128 characters or more, which WinMM's parse does not
// take, or one it cannot resolve.
bool fullPathOf(const char* name, char* path);

// Copies `count` bytes from the file's position into `destination` straight out of its I/O
// buffer, which `io` describes as mmioGetInfo gave it, refilling the buffer in place as it runs
// dry: how the reader reads sample data. Returns the bytes copied, fewer when the file ends or a
// refill fails first. The caller gives the buffer back with mmioSetInfo.
inline DWORD copyThroughBuffer(HMMIO file, MMIOINFO& io, DWORD count, BYTE* destination) {
    DWORD copied = 0;
    while (copied < count) {
        if (io.pchNext == io.pchEndRead &&
            (mmioAdvance(file, &io, MMIO_READ) != MMSYSERR_NOERROR || io.pchNext == io.pchEndRead))
            break;
        DWORD run = static_cast<DWORD>(io.pchEndRead - io.pchNext);
        if (run > count - copied)
            run = count - copied;
        memcpy(destination + copied, io.pchNext, run);
        io.pchNext += run;
        copied += run;
    }
    return copied;
}
