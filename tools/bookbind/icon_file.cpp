/*
 * Splits an icon file into one entry and one block of bitmap data per image. readIconImages checks
 * the header and the length of the whole entry list before iconImage looks at an entry, because
 * iconImage does not check that its 16 bytes are there. The first unusable image ends the reading
 * with a BindError, so a caller never gets a partial list.
 */
#include "icon_file.hpp"

#include "bind_error.hpp"
#include "file_io.hpp"

#include <algorithm>

namespace bookbind {

namespace {

constexpr std::size_t kIconDirectoryEntrySize = 16;
constexpr std::uint32_t kBitmapInfoHeaderSize = 40;
const std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The image at `number` (counted from 1) of an icon file, checked to be a
// bitmap that lies inside the file.
IconImage iconImage(const Bytes& file, std::size_t number, const std::string& name) {
    // Image 1 has its entry at 6, image 3 at 6 + 16 * 2 = 38.
    const std::size_t at = 6 + kIconDirectoryEntrySize * (number - 1);
    const std::uint32_t size = readU32(file, at + 8);
    const std::uint32_t offset = readU32(file, at + 12);
    const std::string image = "image " + std::to_string(number) + " of the icon " + name;
    // Comparing with the bytes left after `offset` avoids a 32-bit sum that could wrap. In a
    // 1000-byte file, offset 900 with size 200 fails because 200 > 100.
    if (offset > file.size() || size > file.size() - offset)
        throw BindError(image + " lies outside the file: bytes " + std::to_string(offset) + " to " +
                        std::to_string(std::uint64_t{offset} + size) + " of a " +
                        std::to_string(file.size()) + "-byte file");
    const auto begin = file.begin() + offset;
    if (size >= sizeof kPngSignature && std::equal(begin, begin + 8, kPngSignature))
        throw BindError(image +
                        " is PNG-compressed, which Windows before Vista cannot draw; save it "
                        "as a bitmap (BMP) image");
    Bytes data(begin, begin + size);
    // The size test must come first: it keeps this read, and those at offsets 12 and 14 below,
    // inside `data`.
    if (size < kBitmapInfoHeaderSize || readU32(data, 0) != kBitmapInfoHeaderSize)
        throw BindError(image + " is not a Windows bitmap");
    // The bitmap's own header says how many colour planes and bits it has;
    // some writers leave those fields of the file's entry at 0.
    return {{file[at], file[at + 1], file[at + 2], readU16(data, 12), readU16(data, 14), size, 0},
            std::move(data)};
}

} // namespace

std::vector<IconImage> readIconFile(const std::string& path) {
    return readIconImages(readWholeFile(path), path);
}

std::vector<IconImage> readIconImages(const Bytes& file, const std::string& path) {
    if (file.size() < 6)
        throw BindError("the icon " + path + " is truncated: " + std::to_string(file.size()) +
                        " bytes, too short for its header");
    if (readU16(file, 0) != 0 || readU16(file, 2) != 1)
        throw BindError(path + " is not an icon file");
    const std::size_t count = readU16(file, 4);
    if (count == 0)
        throw BindError("the icon " + path + " holds no images");
    // For 3 images the list ends at 6 + 16 * 3 = 54, so a shorter file is refused before an entry
    // is read.
    const std::size_t directoryEnd = 6 + kIconDirectoryEntrySize * count;
    if (file.size() < directoryEnd)
        throw BindError("the icon " + path + " is truncated: its list of " + std::to_string(count) +
                        " images needs " + std::to_string(directoryEnd) + " bytes, the file has " +
                        std::to_string(file.size()));
    std::vector<IconImage> images;
    for (std::size_t number = 1; number <= count; ++number)
        images.push_back(iconImage(file, number, path));
    return images;
}

} // namespace bookbind
