// WAV byte images for the tests, and temporary files to hold them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

using Bytes = std::vector<BYTE>;

struct PcmFormat {
    WORD tag = 1;
    WORD channels = 1;
    DWORD rate = 8000;
    DWORD averageBytes = 8000;
    WORD blockAlign = 1;
    WORD bits = 8;
};

// A PCM format with the block alignment and byte rate its channels, bits and rate imply.
PcmFormat pcmFormat(WORD channels, WORD bits, DWORD rate);

void appendDword(Bytes& bytes, DWORD value);
// The little-endian 32-bit value at offset, which must lie within the image.
inline DWORD dwordAt(const Bytes& image, size_t offset) {
    return image[offset] | image[offset + 1] << 8 | image[offset + 2] << 16 |
           static_cast<DWORD>(image[offset + 3]) << 24;
}
void appendWord(Bytes& bytes, WORD value);
Bytes textBytes(const char* text);

// "fmt " chunk data: the 16 PCM bytes, then any extra bytes.
Bytes formatData(const PcmFormat& format, const Bytes& extra = {});

struct Chunk {
    std::string id;
    Bytes data;
    // Size written into the header; the data's length when not given.
    bool declares = false;
    DWORD declaredSize = 0;
};

Chunk chunk(std::string id, Bytes data);
Chunk lyingChunk(std::string id, Bytes data, DWORD declaredSize);

// A RIFF image of the chunks, each padded to an even length.
Bytes riffImage(const std::vector<Chunk>& chunks, const char* form = "WAVE",
                const char* outerId = "RIFF");
void setRiffSize(Bytes& image, DWORD size);
// Copies with the image cut to a length, or with another RIFF size.
Bytes truncated(Bytes image, size_t length);
Bytes withRiffSize(Bytes image, DWORD size);

// The minimal file: "fmt " then "data".
Bytes pcmWave(const Bytes& samples, const PcmFormat& format = PcmFormat());

// Counting bytes 0, 1, 2, ... (mod 251, so that no period matches a buffer half).
Bytes pattern(size_t count, BYTE first = 0);

// A folder that is removed with everything in it.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string write(const std::string& name, const Bytes& bytes);
    std::string path(const std::string& name) const { return folder + "\\" + name; }

  private:
    std::string folder;
    std::vector<std::string> files;
};
