// The .ico reader on any bytes, and the icon group written for its images,
// which the group reader must read back entry for entry.
#include "fuzz_input.hpp"
#include "icon_file.hpp"
#include "icon_group.hpp"

#include <cstdlib>

using namespace bookbind;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Bytes bytes = fuzzInput(data, size);
    readOrRefuse([&] {
        std::vector<IconGroupEntry> entries;
        for (const IconImage& image : readIconImages(bytes, "fuzz.ico")) {
            entries.push_back(image.entry);
            entries.back().id = static_cast<std::uint16_t>(entries.size());
        }
        const std::vector<IconGroupEntry> read = readIconGroup(writeIconGroup(entries));
        if (read.size() != entries.size())
            std::abort();
    });
    readIconGroup(bytes);
    return 0;
}
