/*
 * Walks the chunks of a RIFF image in memory to find its format and sample bytes. expectedReading
 * searches twice, each time from the first chunk, so format and data may come in either order. Its
 * result feeds the buffer length and WaveReading::data, which needs the same image again.
 */
#include "wave_rules.h"

#include <algorithm>
#include <string.h>

namespace {

bool findChunk(const Bytes& image, const char* id, size_t* dataOffset, DWORD* size) {
    const unsigned long long fileBytes = image.size();
    const unsigned long long riffEnd = 8ull + dwordAt(image, 4);
    const unsigned long long end = std::min(fileBytes, riffEnd);
    for (unsigned long long offset = 12; offset + 8 <= end;) {
        const DWORD declared = dwordAt(image, offset + 4);
        // The size is clamped to the file, not to the RIFF end: 100 declared bytes with 40 left in
        // the file give 40.
        if (memcmp(&image[offset], id, 4) == 0) {
            *dataOffset = offset + 8;
            *size =
                static_cast<DWORD>(std::min<unsigned long long>(declared, fileBytes - offset - 8));
            return true;
        }
        // An odd chunk is followed by a pad byte: 5 bytes at offset 12 lead to 12 + 8 + 5 + 1 =
        // 26. In 64 bits a huge size cannot wrap back.
        offset += 8ull + declared + (declared & 1);
    }
    return false;
}

} // namespace

Bytes WaveReading::data(const Bytes& image) const {
    return Bytes(image.begin() + dataOffset, image.begin() + dataOffset + dataBytes);
}

WaveReading expectedReading(const Bytes& image) {
    WaveReading reading;
    if (image.size() < 12 || memcmp(&image[0], "RIFF", 4) || memcmp(&image[8], "WAVE", 4))
        return reading;
    DWORD formatBytes;
    if (!findChunk(image, "fmt ", &reading.formatOffset, &formatBytes) || formatBytes < 16 ||
        (image[reading.formatOffset] | image[reading.formatOffset + 1] << 8) != WAVE_FORMAT_PCM)
        return reading;
    reading.opens = true;
    reading.averageBytes = dwordAt(image, reading.formatOffset + 8);
    reading.blockAlign =
        static_cast<WORD>(image[reading.formatOffset + 12] | image[reading.formatOffset + 13] << 8);
    reading.seeks = findChunk(image, "data", &reading.dataOffset, &reading.dataBytes);
    return reading;
}

DWORD expectedStreamBytes(const WaveReading& reading, WORD seconds) {
    if (!reading.opens || !reading.seeks)
        return 0;
    const unsigned long long bytes =
        static_cast<unsigned long long>(seconds) * reading.averageBytes;
    // With a blockAlign of 0 the last test refuses nothing, so a half of zero bytes needs its own.
    if (bytes > 0xFFFFFFFFull || bytes / 2 == 0 || bytes / 2 < reading.blockAlign)
        return 0;
    return static_cast<DWORD>(bytes);
}
