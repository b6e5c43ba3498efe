// The bench's own sound: a PCM WAV file synthesised on the spot, so that no sample file is needed.
#pragma once

#include <windows.h>

#include <mmsystem.h>

#include <string>

// 44100 Hz, 16-bit stereo: 176400 bytes a second, behind a canonical 44-byte header.
constexpr DWORD kWaveBytesPerSecond = 44100 * 4;
constexpr DWORD kWaveHeaderBytes = 44;

// The format of the bench's sound, for buffers of the bench's own.
WAVEFORMATEX toneFormat();

// Writes `frames` frames of a tone as a canonical 44-byte-header WAV file. Returns false with
// `error` set when the file cannot be written.
bool writeToneWave(const std::string& path, DWORD frames, std::string& error);

// Opens the file, reads `size` bytes from its start with one ReadFile into `buffer` (already
// committed) and closes it: the whole file when `size` is its size. Returns the bytes read, 0 on
// failure.
DWORD readWholeFile(const std::string& path, void* buffer, DWORD size);

// The size of a file, 0 when it cannot be opened.
DWORD fileSize(const std::string& path);
