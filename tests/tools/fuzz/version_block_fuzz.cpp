// The version block reader on any bytes; a block it accepts is changed as
// binding changes it and written, and the written block must read again.
#include "fuzz_input.hpp"
#include "version_block.hpp"

#include <cstdlib>

using namespace bookbind;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Bytes bytes = fuzzInput(data, size);
    readOrRefuse([&] {
        VersionNode root = readVersionBlock(bytes);
        fixedVersion(root, false);
        fixedVersion(root, true);
        versionTexts(root);
        readOrRefuse([&] { setFixedVersion(root, VersionNumber{1, 2, 3, 4}); });
        readOrRefuse([&] { setVersionText(root, u"ProductName", u"Fuzzed"); });
        const Bytes written = writeVersionBlock(root);
        try {
            readVersionBlock(written);
        } catch (const BindError&) {
            std::abort();
        }
    });
    return 0;
}
