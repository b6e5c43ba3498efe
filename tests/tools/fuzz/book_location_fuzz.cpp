// A compiled book's layout on any bytes: the book location, where the
// launcher's sections end, the checksum, the path resources and the book's
// own icon and version, as `bookbind show` reads them.
#include "compiled_book.hpp"
#include "fuzz_input.hpp"

using namespace bookbind;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Bytes bytes = fuzzInput(data, size);
    readOrRefuse([&] { describeLayout(bytes); });
    return 0;
}
