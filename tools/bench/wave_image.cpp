/*
 * Builds a WAV file from a fixed header and one second of tone, which is written over and over
 * until the wanted length is reached, and has small helpers for reading a file and its size. The
 * header, toneFormat and the tone itself must agree on 44100 frames a second of 4 bytes each. The
 * tone's period divides the second evenly, so the repeats join without a jump.
 */
#include "wave_image.h"

#include <cstring>
#include <vector>

namespace {

// Stores the lowest byte first, as WAV files need: 44100, which is 0xAC44, becomes 44 AC 00 00 in
// four bytes. Higher bytes that do not fit are dropped.
void putLittle(unsigned char* at, DWORD value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::vector<unsigned char> waveHeader(DWORD dataBytes) {
    std::vector<unsigned char> h(kWaveHeaderBytes);
    std::memcpy(&h[0], "RIFF", 4);
    // A RIFF size leaves out its own first 8 bytes, so of the 44 header bytes 36 are counted. One
    // second of sound gives 36 + 176400 = 176436.
    putLittle(&h[4], 36 + dataBytes, 4);
    std::memcpy(&h[8], "WAVEfmt ", 8);
    // The length of the format fields that follow, from offset 20 up to the data tag at 36.
    putLittle(&h[16], 16, 4);
    putLittle(&h[20], 1, 2);                   // PCM
    putLittle(&h[22], 2, 2);                   // channels
    putLittle(&h[24], 44100, 4);               // samples per second
    putLittle(&h[28], kWaveBytesPerSecond, 4); // average bytes per second
    putLittle(&h[32], 4, 2);                   // block align
    putLittle(&h[34], 16, 2);                  // bits per sample
    std::memcpy(&h[36], "data", 4);
    putLittle(&h[40], dataBytes, 4);
    return h;
}

// One second of a quiet triangle wave near 441 Hz, the same on both channels.
std::vector<unsigned char> toneSecond() {
    std::vector<unsigned char> second(kWaveBytesPerSecond);
    for (DWORD frame = 0; frame < 44100; ++frame) {
        int phase = static_cast<int>(frame % 100);
        // Phase 0 gives -4000, 25 gives 0, 50 gives the peak of 4000 and 99 gives -3840, one step
        // short of the start. A second holds exactly 441 such periods.
        int level = (phase < 50 ? phase : 100 - phase) * 160 - 4000;
        // A negative level wraps in the cast, and its low two bytes are the 16-bit two's
        // complement: -4000 is stored as 60 F0.
        for (int channel = 0; channel < 2; ++channel)
            putLittle(&second[frame * 4 + channel * 2], static_cast<DWORD>(level), 2);
    }
    return second;
}

// WriteFile can report success for fewer bytes than asked, so the count is checked too.
bool writeAll(HANDLE file, const unsigned char* bytes, DWORD count) {
    DWORD written = 0;
    return WriteFile(file, bytes, count, &written, nullptr) && written == count;
}

} // namespace

WAVEFORMATEX toneFormat() {
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = 44100;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = kWaveBytesPerSecond;
    return format;
}

bool writeToneWave(const std::string& path, DWORD frames, std::string& error) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = "cannot create " + path + ", error " + std::to_string(GetLastError());
        return false;
    }
    // Sizes are 32-bit here, so frames must stay below about 2^30.
    std::vector<unsigned char> header = waveHeader(frames * 4);
    std::vector<unsigned char> second = toneSecond();
    bool ok = writeAll(file, header.data(), static_cast<DWORD>(header.size()));
    // A last part shorter than a second takes just the beginning of the tone: 100000 frames are
    // written as 44100, 44100 and 11800. With no frames, only the header is written.
    for (DWORD left = frames; ok && left; left -= left < 44100 ? left : 44100)
        ok = writeAll(file, second.data(), (left < 44100 ? left : 44100) * 4);
    // The error code is fetched before CloseHandle, which could replace it.
    if (!ok)
        error = "cannot write " + path + ", error " + std::to_string(GetLastError());
    CloseHandle(file);
    return ok;
}

// An empty file also returns 0, so a caller cannot tell it from a failure by the result alone.
DWORD readWholeFile(const std::string& path, void* buffer, DWORD size) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    DWORD read = 0;
    if (!ReadFile(file, buffer, size, &read, nullptr))
        read = 0;
    CloseHandle(file);
    return read;
}

DWORD fileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    // A file of 4 GB or more does not fit the result and is reported as 0 as well.
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) || data.nFileSizeHigh)
        return 0;
    return data.nFileSizeLow;
}
