#include "wave_reader.h"

#include "refusal.h"

#include <string.h>

static_assert(sizeof(WAVEFORMATEX) == 18, "the format block is 18 bytes");

ReaderNotes readerNotes;

int WaveReader::openWave(const char* fileName) {
    waveFormat = nullptr;
    // Every field but the buffer's size must be zero for mmioOpen.
    MMIOINFO io;
    memset(&io, 0, sizeof io);
    io.cchBuffer = waveIoBufferBytes;
    waveFile = mmioOpenA(const_cast<char*>(fileName), &io, MMIO_ALLOCBUF | MMIO_READ);
    if (!waveFile) {
        refuse(Reason::fileNotReadable);
        return 0;
    }
    if (!readFormat()) {
        closeWave();
        return 0;
    }
    return 1;
}

// Checks the RIFF header and the "fmt " chunk and keeps the format block.
int WaveReader::readFormat() {
    riffChunk = {};
    const LONG headerBytes =
        mmioRead(waveFile, reinterpret_cast<HPSTR>(&riffChunk), riffHeaderBytes);
    riffChunk.dwDataOffset = riffFormOffset;
    if (headerBytes != static_cast<LONG>(riffHeaderBytes) || riffChunk.ckid != FOURCC_RIFF ||
        riffChunk.fccType != waveForm) {
        refuse(Reason::notRiffWave, riffChunk.ckid, riffChunk.fccType,
               static_cast<DWORD>(headerBytes));
        return 0;
    }

    MMCKINFO fmt;
    if (!findChunk(&fmt, fmtId)) {
        refuse(Reason::noFmtChunk);
        return 0;
    }
    BYTE* const format = readerNotes.formatBytes;
    LONG& formatRead = readerNotes.formatBytesRead;
    if (fmt.cksize >= pcmFormatBytes)
        formatRead = mmioRead(waveFile, reinterpret_cast<HPSTR>(format), pcmFormatBytes);
    if (fmt.cksize < pcmFormatBytes || formatRead != static_cast<LONG>(pcmFormatBytes)) {
        refuse(Reason::fmtTooShort, fmt.cksize);
        return 0;
    }
    const WORD tag = static_cast<WORD>(format[0] | format[1] << 8);
    if (tag != WAVE_FORMAT_PCM) {
        refuse(Reason::notPcm, tag);
        return 0;
    }
    waveFormat = static_cast<WAVEFORMATEX*>(GlobalAlloc(GMEM_FIXED, sizeof(WAVEFORMATEX)));
    if (!waveFormat) {
        refuse(Reason::outOfMemory);
        return 0;
    }
    memcpy(waveFormat, format, pcmFormatBytes);
    waveFormat->cbSize = 0;
    const MMRESULT ascent = mmioAscend(waveFile, &fmt, 0);
    if (ascent != MMSYSERR_NOERROR) {
        refuse(Reason::fileReadFailed, 0, ascent);
        return 0;
    }
    return 1;
}

// The first chunk with the ID. The chunk found never reaches past the end of the file: writers
// that stream to a pipe cannot go back to fix their sizes and declare nearly 2 GiB. The walk is
// noted once it is done.
int WaveReader::findChunk(MMCKINFO* chunk, FOURCC id) {
    ChunkWalk search;
    int found = 0;
    if (search.start(waveFile, riffChunk)) {
        while (!found && search.next(waveFile))
            found = search.id == id;
    }
    if (found) {
        const DWORD dataOffset = search.offset + chunkHeaderBytes;
        const DWORD available = static_cast<DWORD>(search.fileBytes) - dataOffset;
        chunk->ckid = id;
        chunk->cksize = search.size < available ? search.size : available;
        chunk->fccType = 0;
        chunk->dwDataOffset = dataOffset;
        chunk->dwFlags = 0;
    }
    readerNotes.search = search;
    return found;
}

int WaveReader::seekData() {
    if (!waveFile)
        return 0;
    return findChunk(&dataChunk, dataId);
}

int WaveReader::readData(DWORD byteCount, DWORD* bytesRead, BYTE* destination) {
    *bytesRead = 0;
    bool ranOut = false;
    MMIOINFO io;
    if (waveFile && mmioGetInfo(waveFile, &io, 0) == MMSYSERR_NOERROR) {
        if (dataChunk.cksize < byteCount)
            byteCount = dataChunk.cksize;
        dataChunk.cksize -= byteCount;
        ranOut = copyThroughBuffer(waveFile, io, byteCount, destination) < byteCount;
        // The I/O buffer is given back on failure too, so that a later seekData starts from
        // what the file really holds in it.
        if (mmioSetInfo(waveFile, &io, 0) == MMSYSERR_NOERROR && !ranOut) {
            *bytesRead = byteCount;
            return 1;
        }
    }
    refuse(Reason::fileReadFailed, ranOut);
    return 0;
}

int WaveReader::skipData(DWORD count) {
    if (mmioSeek(waveFile, static_cast<LONG>(dataChunk.dwDataOffset + count), SEEK_SET) == -1)
        return 0;
    dataChunk.cksize -= count;
    return 1;
}

void WaveReader::closeWave() {
    if (waveFormat) {
        GlobalFree(waveFormat);
        waveFormat = nullptr;
    }
    if (waveFile) {
        mmioClose(waveFile, 0);
        waveFile = nullptr;
    }
}

bool fullPathOf(const char* name, char* path) {
    const UINT parsed = 128;
    if (lstrlenA(name) >= static_cast<int>(parsed))
        return false;
    for (UINT i = 0; (path[i] = name[i]) != 0; ++i) {
    }
    return mmioOpenA(path, nullptr, MMIO_PARSE) != nullptr;
}
