#include "cost_breakdown.h"

#include "bench_clock.h"
#include "wave_reader.h"

#include <dsound.h>
#include <mmsystem.h>

#include <cstring>

double timeMmioRead(const std::string& path, LONG offset, DWORD bytes, DWORD ioBufferBytes,
                    unsigned char* target) {
    HMMIO file = mmioOpenA(const_cast<char*>(path.c_str()), nullptr, MMIO_ALLOCBUF | MMIO_READ);
    if (!file)
        return -1;
    bool ok = (!ioBufferBytes || mmioSetBuffer(file, nullptr, ioBufferBytes, 0) == 0) &&
              mmioSeek(file, offset, SEEK_SET) == offset;
    long long start = clockTicks();
    MMIOINFO io;
    ok = ok && mmioGetInfo(file, &io, 0) == MMSYSERR_NOERROR;
    const DWORD copied = ok ? copyThroughBuffer(file, io, bytes, target) : 0;
    ok = ok && mmioSetInfo(file, &io, 0) == MMSYSERR_NOERROR && copied == bytes;
    double seconds = secondsSince(start);
    mmioClose(file, 0);
    return ok ? seconds : -1;
}

double timeDeviceBuffer(HWND window, DWORD bytes, DWORD flags, const unsigned char* source) {
    IDirectSound* device = nullptr;
    if (FAILED(DirectSoundCreate(nullptr, &device, nullptr)))
        return -1;
    double seconds = -1;
    if (SUCCEEDED(device->SetCooperativeLevel(window, DSSCL_NORMAL))) {
        WAVEFORMATEX format = {};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = 2;
        format.nSamplesPerSec = 44100;
        format.wBitsPerSample = 16;
        format.nBlockAlign = 4;
        format.nAvgBytesPerSec = 44100 * 4;
        DSBUFFERDESC description = {};
        description.dwSize = sizeof description;
        description.dwFlags = flags;
        description.dwBufferBytes = bytes;
        description.lpwfxFormat = &format;
        long long start = clockTicks();
        IDirectSoundBuffer* buffer = nullptr;
        if (SUCCEEDED(device->CreateSoundBuffer(&description, &buffer, nullptr))) {
            void* data = nullptr;
            DWORD locked = 0;
            if (SUCCEEDED(
                    buffer->Lock(0, 0, &data, &locked, nullptr, nullptr, DSBLOCK_ENTIREBUFFER))) {
                std::memcpy(data, source, locked);
                buffer->Unlock(data, locked, nullptr, 0);
                seconds = secondsSince(start);
            }
            buffer->Release();
        }
    }
    device->Release();
    return seconds;
}
