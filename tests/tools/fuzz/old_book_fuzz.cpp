// Upgrade's reading of an older compiled book on any bytes. The reader never
// throws: it gives the book or a refusal, and a book it gives lies inside the
// file, as does the certificate table after it.
#include "compiled_book_reader.hpp"
#include "fuzz_input.hpp"

#include <cstdlib>

using namespace bookbind;

namespace {

bool inside(std::uint64_t offset, std::uint64_t size, std::size_t fileSize) {
    return offset <= fileSize && size <= fileSize - offset;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Bytes bytes = fuzzInput(data, size);
    const CompiledBookReading reading = readCompiledBook(bytes, Width::Only32Bit);
    if (!reading.book) {
        if (reading.refusal.empty())
            std::abort();
        return 0;
    }
    const CompiledBook& book = *reading.book;
    if (!inside(book.bookOffset, book.bookSize, size) ||
        !inside(book.signatureOffset, book.signatureSize, size))
        std::abort();
    return 0;
}
