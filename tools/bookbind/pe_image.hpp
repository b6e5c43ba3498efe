// A PE file held in memory, read with plain byte access so that the binder
// builds and behaves the same on the build host and on Windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bookbind {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t readU32(const Bytes& bytes, std::size_t offset);
void writeU32(Bytes& bytes, std::size_t offset, std::uint32_t value);

// Where one language version of a resource's data lies in the file.
struct ResourceData {
    std::size_t offset;
    std::size_t size;
    std::uint32_t language;
};

class PeImage {
  public:
    // Checks the headers and the section table; throws BindError when the
    // bytes are not a PE file whose tables lie inside them.
    explicit PeImage(const Bytes& bytes);

    // End of the last section's raw data: where a launcher's own file ends.
    std::uint64_t rawDataEnd() const { return rawDataEnd_; }
    std::size_t checksumOffset() const { return checksumOffset_; }
    bool hasCertificateTable() const { return certificateSize_ != 0; }
    bool hasSymbolTable() const { return symbolTable_ != 0; }

    // Every language version of the RCDATA resource with this string name
    // (compared ignoring case); empty when there is none. Throws BindError
    // when the resource directory itself is damaged.
    std::vector<ResourceData> findRcdata(const std::string& name) const;

  private:
    std::size_t rvaToOffset(std::uint32_t rva, std::uint32_t size) const;

    struct Section {
        std::uint32_t virtualAddress;
        std::uint32_t virtualSize;
        std::uint32_t rawSize;
        std::uint32_t rawOffset;
    };

    const Bytes& bytes_;
    std::vector<Section> sections_;
    std::uint64_t rawDataEnd_ = 0;
    std::size_t checksumOffset_ = 0;
    std::uint32_t resourceRva_ = 0;
    std::uint32_t resourceSize_ = 0;
    std::uint32_t certificateSize_ = 0;
    std::uint32_t symbolTable_ = 0;
};

} // namespace bookbind
