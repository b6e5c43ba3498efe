// The PE header checksum (the algorithm of CheckSumMappedFile): a 16-bit
// one's-complement style sum of the file's words, folded, plus the file
// length. The caller zeroes the checksum field before feeding the file in.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bookbind {

class PeChecksum {
  public:
    // Bytes may arrive in pieces of any length, odd ones included.
    void add(const std::uint8_t* data, std::size_t size);
    std::uint32_t value() const;

  private:
    void addWord(std::uint32_t word);

    std::uint32_t sum_ = 0;
    std::uint32_t length_ = 0;
    bool hasPendingByte_ = false;
    std::uint8_t pendingByte_ = 0;
};

} // namespace bookbind
