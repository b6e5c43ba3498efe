// The PE and resource reader on any bytes, and what binding does with what it
// read: the resources copied out, described, given a new icon and version
// texts, and laid out again in a rebuilt resource section, which must read
// back as the same resources.
#include "book_identity.hpp"
#include "fuzz_input.hpp"
#include "resource_directory.hpp"
#include "resource_section.hpp"

#include <algorithm>
#include <cstdlib>

using namespace bookbind;

namespace {

// One 16x16 two-colour image's worth of bitmap header, enough for replaceIcon.
std::vector<IconImage> smallIcon() {
    Bytes data(40 + 8 + 64);
    writeU32(data, 0, 40);
    writeU32(data, 4, 16);
    writeU32(data, 8, 32);
    writeU16(data, 12, 1);
    writeU16(data, 14, 1);
    return {{{16, 16, 2, 1, 1, static_cast<std::uint32_t>(data.size()), 0}, data}};
}

bool sameResources(const std::vector<Resource>& a, const std::vector<Resource>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i].type == b[i].type) || !(a[i].name == b[i].name) ||
            a[i].language != b[i].language || a[i].codePage != b[i].codePage ||
            a[i].data != b[i].data)
            return false;
    return true;
}

void rebuild(const Bytes& bytes, const PeImage& image, std::vector<Resource> resources) {
    readOrRefuse([&] { replaceIcon(resources, smallIcon()); });
    VersionChanges changes;
    changes.product = "Fuzzed";
    changes.number = VersionNumber{1, 2, 3, 4};
    readOrRefuse([&] { changeVersion(resources, changes); });
    const Bytes rebuilt = withResourceSection(bytes, image, resources);
    std::stable_sort(resources.begin(), resources.end(), resourceBefore);
    const PeImage again(rebuilt);
    if (!sameResources(readResources(rebuilt, again), resources))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Bytes bytes = fuzzInput(data, size);
    readOrRefuse([&] {
        const PeImage image(bytes);
        const std::vector<Resource> resources = readResources(bytes, image);
        describeIdentity(resources);
        rebuild(bytes, image, resources);
    });
    return 0;
}
