// A book for the reference runtime made from a folder: the folder's script, its one .vls file,
// first, then every file the script loads, in the packed form VL60.EXE reads. The script and the
// names are judged by the runtime's own reader, so that a book pack writes is one it plays.
#pragma once

#include "pe_image.hpp"

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace bookbind {

struct PackedFile {
    std::string name; // as the folder spells it
    Bytes bytes;
};

struct BookPlan {
    std::vector<PackedFile> files; // the script first
    // The folder's other files, which the script does not load.
    std::vector<std::string> leftOut;
    // Files the script loads by an absolute path: the runtime opens them where they lie.
    std::vector<std::string> notPacked;
    std::uint64_t size = 0; // of the packed book
};

// What goes into the book of `folder`, whose files are `names` and `read` gives. Refuses,
// naming the file and the line: a folder without exactly one script, a script the runtime
// would refuse, a file the script loads that the folder does not hold or whose name a book
// cannot hold, and a book larger than the runtime reads.
BookPlan planBook(const std::string& folder, const std::vector<std::string>& names,
                  const std::function<Bytes(const std::string& name)>& read);

void writePackedBook(const BookPlan& plan, std::ostream& out);

// Packs `folder` into `output` (all or nothing) and returns what went in.
BookPlan packBook(const std::string& folder, const std::string& output);

} // namespace bookbind
