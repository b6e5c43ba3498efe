// Putting the book of a compiled book made with an older launcher onto this
// launcher, and taking a compiled book's book out of it.
#pragma once

#include "compiled_book.hpp"

#include <string>

namespace bookbind {

// The launcher built or installed beside the binder `program` (its argv[0]):
// in its own folder, the folder above it, or the build's launcher folder.
std::string launcherBeside(const std::string& program);

// Writes `output`: `launcher` carrying the book of `old`, with old's path
// resources, flags, launcher texts, icon and version resource in place of
// its own, then `changes` and `identity` applied over them. Returns an
// account of what was carried over and what was not, one line each.
std::string upgradeBook(const std::string& old, const std::string& output,
                        const std::string& launcher, const PathChanges& changes,
                        const IdentityChanges& identity);

// What upgrade would carry from the compiled book `file` beyond what show
// prints of every file: a certificate table and bytes after the book, the
// launcher texts that differ from those of `launcher` (all of them when it
// is empty), and what would stay behind; or why upgrade would refuse it.
std::string describeCarried(const std::string& file, const std::string& launcher);

// Writes the book that `file` carries to `book`, byte for byte.
void extractBook(const std::string& file, const std::string& book);

} // namespace bookbind
