// `bookbind pack` on any folder: the input is the folder's files, a name and
// its bytes in turn, each ended by a NUL byte, and one of them the script.
// Packing may refuse; a book it packs must be one the reference runtime reads
// back whole, whose script finds every file it loads inside the book.
#include "book_archive.h"
#include "book_pack.hpp"
#include "fuzz_input.hpp"
#include "script.h"
#include "text_util.h"

#include <algorithm>
#include <map>
#include <sstream>

using namespace bookbind;

namespace {

void require(bool fact) {
    if (!fact)
        __builtin_trap();
}

// The files of the folder: names a folder listing can give, the first of
// two alike kept.
std::map<std::string, Bytes> folderFiles(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            fields.emplace_back();
        else
            fields.back() += static_cast<char>(data[i]);
    }
    std::map<std::string, Bytes> files;
    for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
        const std::string& name = fields[i];
        if (!name.empty() && name.find_first_of("/\\") == std::string::npos)
            files.emplace(name, Bytes(fields[i + 1].begin(), fields[i + 1].end()));
    }
    return files;
}

bool holds(const std::vector<BookEntry>& entries, const std::string& name) {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const BookEntry& e) { return equalsIgnoringCase(e.name, name); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::map<std::string, Bytes> files = folderFiles(data, size);
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files)
        names.push_back(name);
    BookPlan plan;
    try {
        plan = planBook("folder", names, [&](const std::string& name) { return files.at(name); });
    } catch (const BindError&) {
        return 0;
    }
    std::ostringstream out;
    writePackedBook(plan, out);
    const std::string bytes = out.str();
    require(bytes.size() == plan.size);

    Book book;
    std::string error;
    require(parseBook(bytes, book, error));
    require(plan.files.size() == book.files.size() + 1);
    const Bytes& script = files.at(plan.files[0].name);
    require(book.script == std::string(script.begin(), script.end()));
    for (std::size_t i = 0; i < book.files.size(); ++i) {
        const BookEntry& entry = book.files[i];
        const Bytes& file = files.at(entry.name);
        require(entry.name == plan.files[i + 1].name);
        require(bytes.compare(entry.offset, entry.size, std::string(file.begin(), file.end())) ==
                0);
    }

    // Every file the script loads by a name, the runtime finds among the packed ones.
    std::vector<Command> commands;
    require(parseScript(book.script, commands, error));
    std::vector<BookEntry> all = book.files;
    all.push_back({plan.files[0].name, 0, 0});
    for (const Command& c : commands)
        if (!c.file.empty() && !isAbsolutePath(c.file))
            require(holds(all, c.file));

    // Each of the folder's files is packed or left out, never both.
    std::size_t accounted = plan.files.size() + plan.leftOut.size();
    require(accounted == names.size());
    for (const std::string& name : plan.leftOut)
        require(!holds(all, name));
    return 0;
}
