// WAV reader of DS_STATIC: PCM WAVE files through WinMM's buffered file I/O.
#include "static_slot.h"

#include "refusal.h"

#include <string.h>

static_assert(sizeof(WAVEFORMATEX) == 18, "the format block is 18 bytes");

namespace {

const FOURCC waveForm = mmioFOURCC('W', 'A', 'V', 'E');
const FOURCC fmtId = mmioFOURCC('f', 'm', 't', ' ');
const FOURCC dataId = mmioFOURCC('d', 'a', 't', 'a');
const DWORD pcmFormatBytes = 16;

} // namespace

int DS_STATIC::openWave(const char* fileName) {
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
int DS_STATIC::readFormat() {
    DWORD header[3] = {};
    if (mmioRead(waveFile, reinterpret_cast<HPSTR>(header), sizeof header) != sizeof header ||
        header[0] != FOURCC_RIFF || header[2] != waveForm) {
        refuse(Reason::notRiffWave, header[0], header[2]);
        return 0;
    }
    riffChunk.ckid = header[0];
    riffChunk.cksize = header[1];
    riffChunk.fccType = header[2];
    riffChunk.dwDataOffset = 8;
    riffChunk.dwFlags = 0;

    MMCKINFO fmt;
    BYTE format[pcmFormatBytes];
    if (!findChunk(&fmt, fmtId)) {
        refuse(Reason::noFmtChunk);
        return 0;
    }
    if (fmt.cksize < pcmFormatBytes ||
        mmioRead(waveFile, reinterpret_cast<HPSTR>(format), pcmFormatBytes) != pcmFormatBytes) {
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
    if (mmioAscend(waveFile, &fmt, 0) != MMSYSERR_NOERROR) {
        refuse(Reason::fileReadFailed);
        return 0;
    }
    return 1;
}

// Searches from the first subchunk for the first chunk with the given ID and
// leaves the file at its first data byte. The search ends at the end of the
// RIFF chunk, or at the end of the file when the RIFF size claims more than
// the file holds or wraps (mmioDescend would walk past both). A chunk found
// never reaches past the end of the file: writers that stream to a pipe
// cannot go back to fix their sizes and declare nearly 2 GiB.
int DS_STATIC::findChunk(MMCKINFO* chunk, FOURCC id) {
    const LONG fileBytes = mmioSeek(waveFile, 0, SEEK_END);
    if (fileBytes == -1)
        return 0;
    DWORD end = static_cast<DWORD>(fileBytes);
    const DWORD riffEnd = riffChunk.dwDataOffset + riffChunk.cksize;
    if (riffEnd >= riffChunk.dwDataOffset && riffEnd < end)
        end = riffEnd;

    DWORD offset = riffChunk.dwDataOffset + 4;
    while (offset <= end && end - offset >= 8) {
        DWORD header[2];
        if (mmioSeek(waveFile, static_cast<LONG>(offset), SEEK_SET) == -1 ||
            mmioRead(waveFile, reinterpret_cast<HPSTR>(header), sizeof header) != sizeof header)
            return 0;
        const DWORD dataOffset = offset + 8;
        const DWORD size = header[1];
        if (header[0] == id) {
            const DWORD available = static_cast<DWORD>(fileBytes) - dataOffset;
            chunk->ckid = id;
            chunk->cksize = size < available ? size : available;
            chunk->fccType = 0;
            chunk->dwDataOffset = dataOffset;
            chunk->dwFlags = 0;
            return 1;
        }
        if (size >= end - dataOffset)
            return 0;
        offset = dataOffset + size + (size & 1);
    }
    return 0;
}

int DS_STATIC::seekData() {
    if (!waveFile)
        return 0;
    return findChunk(&dataChunk, dataId);
}

int DS_STATIC::readData(DWORD byteCount, DWORD* bytesRead, BYTE* destination) {
    *bytesRead = 0;
    if (!waveFile)
        return 0;
    MMIOINFO io;
    if (mmioGetInfo(waveFile, &io, 0) != MMSYSERR_NOERROR)
        return 0;
    if (dataChunk.cksize < byteCount)
        byteCount = dataChunk.cksize;
    dataChunk.cksize -= byteCount;

    // Each run the I/O buffer holds goes straight to the destination.
    DWORD copied = 0;
    while (copied < byteCount) {
        if (io.pchNext == io.pchEndRead &&
            (mmioAdvance(waveFile, &io, MMIO_READ) != MMSYSERR_NOERROR ||
             io.pchNext == io.pchEndRead))
            break;
        DWORD run = static_cast<DWORD>(io.pchEndRead - io.pchNext);
        if (run > byteCount - copied)
            run = byteCount - copied;
        memcpy(destination + copied, io.pchNext, run);
        io.pchNext += run;
        copied += run;
    }
    // Given back on failure too, so that a later seekData starts from what the
    // file really holds in its buffer.
    if (mmioSetInfo(waveFile, &io, 0) != MMSYSERR_NOERROR || copied < byteCount)
        return 0;
    *bytesRead = byteCount;
    return 1;
}

void DS_STATIC::closeWave() {
    if (waveFormat) {
        GlobalFree(waveFormat);
        waveFormat = nullptr;
    }
    if (waveFile) {
        mmioClose(waveFile, 0);
        waveFile = nullptr;
    }
}
