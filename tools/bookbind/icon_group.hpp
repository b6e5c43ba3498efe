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

inline Bytes writeIconGroup(const std::vector<IconGroupEntry>& entries) {
    Bytes group(6 + 14 * entries.size());
    writeU16(group, 2, 1);
    writeU16(group, 4, static_cast<std::uint16_t>(entries.size()));
    std::size_t at = 6;
    for (const IconGroupEntry& e : entries) {
        group[at] = e.width;
        group[at + 1] = e.height;
        group[at + 2] = e.colourCount;
        writeU16(group, at + 4, e.planes);
        writeU16(group, at + 6, e.bitCount);
        writeU32(group, at + 8, e.size);
        writeU16(group, at + 12, e.id);
        at += 14;
    }
    return group;
}

// The entries the group's count lists, as far as the data holds them.
inline std::vector<IconGroupEntry> readIconGroup(const Bytes& group) {
    std::vector<IconGroupEntry> entries;
    const std::size_t count = group.size() >= 6 ? readU16(group, 4) : 0;
    for (std::size_t at = 6; entries.size() < count && group.size() - at >= 14; at += 14)
        entries.push_back({group[at], group[at + 1], group[at + 2], readU16(group, at + 4),
                           readU16(group, at + 6), readU32(group, at + 8),
                           readU16(group, at + 12)});
    return entries;
}

} // namespace bookbind
