/*
 * Packs icon entries into the bytes of a group icon resource and unpacks them again, using the
 * same field offsets both ways.
 */
#include "icon_group.hpp"

namespace bookbind {

Bytes writeIconGroup(const std::vector<IconGroupEntry>& entries) {
    // The buffer starts zeroed, which leaves the reserved fields right without a write.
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

std::vector<IconGroupEntry> readIconGroup(const Bytes& group) {
    std::vector<IconGroupEntry> entries;
    const std::size_t count = group.size() >= 6 ? readU16(group, 4) : 0;
    // A group under 6 bytes has count 0, so the subtraction cannot wrap. With count 3 and 40
    // bytes, entries at 6 and 20 are read; at 34 only 6 bytes remain, so two are returned.
    for (std::size_t at = 6; entries.size() < count && group.size() - at >= 14; at += 14)
        entries.push_back({group[at], group[at + 1], group[at + 2], readU16(group, at + 4),
                           readU16(group, at + 6), readU32(group, at + 8),
                           readU16(group, at + 12)});
    return entries;
}

} // namespace bookbind
