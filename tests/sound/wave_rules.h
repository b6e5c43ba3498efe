// The WAV rules, worked out apart from the reader on a file's bytes and in 64-bit arithmetic:
// whether the reader takes a file, which of its chunks it reads and what it hands out, and how
// long a stream buffer the file asks for. The reader's unit tests hold the rules to their cases;
// the seeded soak and the fuzz targets judge the reader and the slots by them.
#pragma once

#include "wave_images.h"

struct WaveReading {
    // openWave takes the file: RIFF of form WAVE, with a "fmt " chunk of 16 bytes or more whose
    // format tag is 1. Only then do the rest mean anything.
    bool opens = false;
    size_t formatOffset = 0; // of the "fmt " chunk's data, whose first 16 bytes are the format
    DWORD averageBytes = 0;
    WORD blockAlign = 0;
    // seekData finds a "data" chunk; the reader hands out the bytes of it that the file holds.
    bool seeks = false;
    size_t dataOffset = 0;
    DWORD dataBytes = 0;

    Bytes data(const Bytes& image) const;
};

// Each search takes the first chunk with its ID, from the first subchunk on, within the RIFF
// chunk (or the file, when the RIFF size claims more); a chunk reaching past that end ends it.
WaveReading expectedReading(const Bytes& image);

// The length of a stream slot's buffer of `seconds` of the file's format; 0 when the slot
// refuses the file before it asks the device: no data, a length beyond 32 bits, or halves of
// less than one block (or of no byte at all).
DWORD expectedStreamBytes(const WaveReading& reading, WORD seconds);
