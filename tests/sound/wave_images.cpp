/*
 * Builds WAV files in memory, byte by byte, and keeps them on disk for as long as a test needs
 * them. Small helpers append little-endian numbers and text, riffImage joins chunks into a
 * complete image, and other helpers then cut that image or change its size field to make damaged
 * files. TempFolder writes the images out and remembers each one, so that its destructor can
 * delete them before it removes the folder.
 */
#include "wave_images.h"

#include <gtest/gtest.h>

// For 2 channels of 16 bits at 22050, blockAlign is 2 * 16 / 8 = 4 and averageBytes 88200. The tag
// keeps its default of 1.
PcmFormat pcmFormat(WORD channels, WORD bits, DWORD rate) {
    PcmFormat format;
    format.channels = channels;
    format.bits = bits;
    format.rate = rate;
    format.blockAlign = static_cast<WORD>(channels * bits / 8);
    format.averageBytes = rate * format.blockAlign;
    return format;
}

// Lowest byte first, as RIFF stores numbers: 0x11223344 becomes 44 33 22 11.
void appendDword(Bytes& bytes, DWORD value) {
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<BYTE>(value >> shift));
}

void appendWord(Bytes& bytes, WORD value) {
    bytes.push_back(static_cast<BYTE>(value));
    bytes.push_back(static_cast<BYTE>(value >> 8));
}

// The terminating NUL is left out, so a four-letter id gives exactly four bytes.
Bytes textBytes(const char* text) {
    return Bytes(text, text + strlen(text));
}

Bytes formatData(const PcmFormat& format, const Bytes& extra) {
    Bytes data;
    appendWord(data, format.tag);
    appendWord(data, format.channels);
    appendDword(data, format.rate);
    appendDword(data, format.averageBytes);
    appendWord(data, format.blockAlign);
    appendWord(data, format.bits);
    data.insert(data.end(), extra.begin(), extra.end());
    return data;
}

Chunk chunk(std::string id, Bytes data) {
    return Chunk{std::move(id), std::move(data)};
}

Chunk lyingChunk(std::string id, Bytes data, DWORD declaredSize) {
    return Chunk{std::move(id), std::move(data), true, declaredSize};
}

Bytes riffImage(const std::vector<Chunk>& chunks, const char* form, const char* outerId) {
    Bytes image = textBytes(outerId);
    // Holds the place of the RIFF size, which is known only once the chunks are in.
    appendDword(image, 0);
    const Bytes formBytes = textBytes(form);
    image.insert(image.end(), formBytes.begin(), formBytes.end());
    for (const Chunk& c : chunks) {
        const Bytes id = textBytes(c.id.c_str());
        image.insert(image.end(), id.begin(), id.end());
        // The header gets the size without the pad byte: 999 data bytes are declared as 999 but
        // take up 1000.
        appendDword(image, c.declares ? c.declaredSize : static_cast<DWORD>(c.data.size()));
        image.insert(image.end(), c.data.begin(), c.data.end());
        // Padding follows the real length, not the declared one, so the next chunk starts at an
        // even offset even after a chunk with a false size.
        if (c.data.size() % 2)
            image.push_back(0);
    }
    setRiffSize(image, static_cast<DWORD>(image.size() - 8));
    return image;
}

// Overwrites bytes 4 to 7, so the image must already hold at least 8 bytes.
void setRiffSize(Bytes& image, DWORD size) {
    for (int i = 0; i < 4; ++i)
        image[4 + i] = static_cast<BYTE>(size >> (8 * i));
}

Bytes truncated(Bytes image, size_t length) {
    image.resize(length);
    return image;
}

Bytes withRiffSize(Bytes image, DWORD size) {
    setRiffSize(image, size);
    return image;
}

Bytes pcmWave(const Bytes& samples, const PcmFormat& format) {
    return riffImage({chunk("fmt ", formatData(format)), chunk("data", samples)});
}

// Values run up to 250 and then start again at 0; with first = 3 the bytes are 3, 4, ... 250, 0,
// 1.
Bytes pattern(size_t count, BYTE first) {
    Bytes bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<BYTE>((first + i) % 251);
    return bytes;
}

TempFolder::TempFolder() {
    char base[MAX_PATH];
    GetTempPathA(sizeof base, base);
    // The process id keeps test programs that run at the same time apart, and the counter does so
    // for folders within one process.
    static unsigned serial;
    folder = std::string(base) + "mixdeck-test-" + std::to_string(GetCurrentProcessId()) + "-" +
             std::to_string(++serial);
    CreateDirectoryA(folder.c_str(), nullptr);
}

TempFolder::~TempFolder() {
    for (const std::string& file : files)
        DeleteFileA(file.c_str());
    // RemoveDirectoryA removes only an empty folder, so the files have to go first.
    RemoveDirectoryA(folder.c_str());
}

std::string TempFolder::write(const std::string& name, const Bytes& bytes) {
    const std::string file = path(name);
    HANDLE handle = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
    // return the path.
    EXPECT_NE(handle, INVALID_HANDLE_VALUE) << file;
    DWORD written = 0;
    WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(handle);
    EXPECT_EQ(written, bytes.size());
    files.push_back(file);
    return file;
}
