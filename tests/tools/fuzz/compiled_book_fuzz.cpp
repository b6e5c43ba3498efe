// Reading a compiled book on any bytes, as upgrade reads it (32-bit launchers
// only) and as show and extract read it (the 64-bit twins too). The reader
// never throws: it gives the book or a refusal with its reason. A book it
// gives begins after the launcher's sections and ends where the file does or
// where the certificate table after it begins; the table and the bytes after
// it end the file. What upgrade takes, show and extract take the same.
#include "compiled_book_reader.hpp"
#include "fuzz_input.hpp"

#include <cstdlib>

using namespace bookbind;

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

// The book's place in the file and what follows it.
void checkLayout(const CompiledBook& book, const Bytes& bytes) {
    const std::uint64_t bookEnd = book.bookOffset + book.bookSize;
    check(book.bookSize > 0 && book.bookOffset >= PeImage(bytes).rawDataEnd());
    check(bookEnd <= bytes.size());
    if (book.signatureSize == 0) {
        check(bookEnd == bytes.size() && book.signatureOffset == 0 && book.trailingSize == 0);
        return;
    }
    check(book.signatureOffset == bookEnd);
    check(bookEnd + book.signatureSize + book.trailingSize == bytes.size());
}

const CompiledBook* read(const CompiledBookReading& reading, const Bytes& bytes) {
    if (!reading.book) {
        check(!reading.refusal.empty());
        return nullptr;
    }
    checkLayout(*reading.book, bytes);
    return &*reading.book;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Bytes bytes = fuzzInput(data, size);
    const CompiledBookReading any = readCompiledBook(bytes, Width::Any);
    const CompiledBookReading only32 = readCompiledBook(bytes, Width::Only32Bit);
    const CompiledBook* book = read(any, bytes);
    if (const CompiledBook* launcher = read(only32, bytes)) {
        check(book && book->bookOffset == launcher->bookOffset &&
              book->bookSize == launcher->bookSize && book->leftBehind == launcher->leftBehind);
    }
    return 0;
}
