#include "wave_reader.h"

#include "refusal.h"

#include <string.h>

static_assert(sizeof(WAVEFORMATEX) == 18, "the format block is 18 bytes");

int WaveReader::openWave(const char* fileName) {
    waveFormat = nullptr;
    formatBytesRead = 0;
    search.ended = ChunkWalk::End::notStarted;
    waveFile = mmioOpenA(const_cast<char*>(fileName), nullptr, MMIO_ALLOCBUF | MMIO_READ);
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
    if (fmt.cksize >= pcmFormatBytes)
        formatBytesRead = mmioRead(waveFile, reinterpret_cast<HPSTR>(formatBytes), pcmFormatBytes);
    if (formatBytesRead != static_cast<LONG>(pcmFormatBytes)) {
        refuse(Reason::fmtTooShort, fmt.cksize);
        return 0;
    }
    const WORD tag = static_cast<WORD>(formatBytes[0] | formatBytes[1] << 8);
    if (tag != WAVE_FORMAT_PCM) {
        refuse(Reason::notPcm, tag);
        return 0;
    }
    waveFormat = static_cast<WAVEFORMATEX*>(GlobalAlloc(GMEM_FIXED, sizeof(WAVEFORMATEX)));
    if (!waveFormat) {
        refuse(Reason::outOfMemory);
        return 0;
    }
    memcpy(waveFormat, formatBytes, pcmFormatBytes);
    waveFormat->cbSize = 0;
    const MMRESULT ascent = mmioAscend(waveFile, &fmt, 0);
    if (ascent != MMSYSERR_NOERROR) {
        refuse(Reason::fileReadFailed, 0, ascent);
        return 0;
    }
    return 1;
}

// The first chunk with the ID; it never reaches past the end of the file.
int WaveReader::findChunk(MMCKINFO* chunk, FOURCC id) {
    if (!search.start(waveFile, riffChunk))
        return 0;
    while (search.next(waveFile)) {
        if (search.id == id) {
            const DWORD dataOffset = search.offset + chunkHeaderBytes;
            const DWORD available = static_cast<DWORD>(search.fileBytes) - dataOffset;
            chunk->ckid = id;
            chunk->cksize = search.size < available ? search.size : available;
            chunk->fccType = 0;
            chunk->dwDataOffset = dataOffset;
            chunk->dwFlags = 0;
            return 1;
        }
    }
    return 0;
}

int WaveReader::seekData() {
    if (!waveFile)
        return 0;
    return findChunk(&dataChunk, dataId);
}

DWORD copyThroughBuffer(HMMIO file, MMIOINFO& io, DWORD count, BYTE* destination) {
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

int WaveReader::readData(DWORD byteCount, DWORD* bytesRead, BYTE* destination) {
    *bytesRead = 0;
    MMIOINFO io;
    if (!waveFile || mmioGetInfo(waveFile, &io, 0) != MMSYSERR_NOERROR) {
        refuse(Reason::fileReadFailed, 0);
        return 0;
    }
    if (dataChunk.cksize < byteCount)
        byteCount = dataChunk.cksize;
    dataChunk.cksize -= byteCount;
    // The I/O buffer is given back on failure too, so that a later seekData starts from what
    // the file really holds in it.
    const bool ranOut = copyThroughBuffer(waveFile, io, byteCount, destination) < byteCount;
    if (mmioSetInfo(waveFile, &io, 0) != MMSYSERR_NOERROR || ranOut) {
        refuse(Reason::fileReadFailed, ranOut);
        return 0;
    }
    *bytesRead = byteCount;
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
