/*
 * Sums a file's little-endian words with end-around carry, holding back an odd last byte until the
 * next piece pairs it, and adds the length at the end.
 */
#include "pe_checksum.hpp"

namespace bookbind {

void PeChecksum::addWord(std::uint32_t word) {
    sum_ += word;
    // Folding after every word keeps the sum within 16 bits: 0xFFFF + 2 gives 0x10001, which folds
    // to 2.
    sum_ = (sum_ & 0xFFFF) + (sum_ >> 16);
}

void PeChecksum::add(const std::uint8_t* data, std::size_t size) {
    length_ += static_cast<std::uint32_t>(size);
    std::size_t i = 0;
    if (hasPendingByte_ && size > 0) {
        addWord(pendingByte_ | (std::uint32_t{data[0]} << 8));
        hasPendingByte_ = false;
        i = 1;
    }
    for (; i + 1 < size; i += 2)
        addWord(data[i] | (std::uint32_t{data[i + 1]} << 8));
    if (i < size) {
        pendingByte_ = data[i];
        hasPendingByte_ = true;
    }
}

std::uint32_t PeChecksum::value() const {
    std::uint32_t sum = sum_;
    if (hasPendingByte_) {
        sum += pendingByte_;
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    sum = (sum & 0xFFFF) + (sum >> 16);
    return sum + length_;
}

} // namespace bookbind
