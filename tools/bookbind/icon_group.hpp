// The group icon resource (RT_GROUP_ICON): a 6-byte header (reserved 0,
// type 1, count) and one 14-byte entry per image, each naming the RT_ICON
// resource that holds the image.
#pragma once

#include "pe_image.hpp"

#include <cstdint>
#include <vector>

namespace bookbind {

struct IconGroupEntry {
    std::uint8_t width; // 0 stands for 256
    std::uint8_t height;
    std::uint8_t colourCount; // 0 from 256 colours up
    std::uint16_t planes;
    std::uint16_t bitCount;
    std::uint32_t size;
    std::uint16_t id;
};

Bytes writeIconGroup(const std::vector<IconGroupEntry>& entries);

// The entries the group's count lists, as far as the data holds them.
std::vector<IconGroupEntry> readIconGroup(const Bytes& group);

} // namespace bookbind
