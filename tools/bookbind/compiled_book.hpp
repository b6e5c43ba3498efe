// The compiled-book layout: the launcher executable, whose ZZZVLBBOOKLOC
// resource records its own length, followed by the book byte for byte.
#pragma once

#include "book_identity.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace bookbind {

// Changes to the launcher's two path resources made while binding.
struct PathChanges {
    std::optional<std::string> program;    // ZZZVLBSPAWNPATH
    std::optional<std::string> altProgram; // ZZZVLBALTPATH
    std::optional<bool> launcherDrive;     // bit 0 of both flag words
};

// The post-link step: cuts the launcher back to the end of its last section,
// records that length as the book location and writes the header checksum.
void finishLauncher(const std::string& launcher);

// The finished launcher's bytes; refuses one that carries a book or was
// never finished.
Bytes readFinishedLauncher(const std::string& launcher);

// The launcher with the book's own icon and version texts: its resource
// section rebuilt, or the launcher as it is when there are none. Reads the
// icon file first, so that a refused one stops before any writing. A refusal
// of the launcher's resources names `launcherName` when one is given.
Bytes launcherWithIdentity(const Bytes& launcher, const IdentityChanges& identity,
                           const std::string& launcherName = {});

// Sets the program names and launcher-drive bits `changes` names.
void applyPathChanges(Bytes& launcher, const PathChanges& changes);

// Hands the book's bytes to the sink, piece by piece; throws BindError to
// give up.
using BookSink = std::function<void(const std::uint8_t*, std::size_t)>;
using BookSource = std::function<void(const BookSink&)>;

// Writes `output` all or nothing: the launcher copy with its book location
// and header checksum written afresh, then the book.
void writeCompiledBook(const std::string& output, Bytes launcher, const BookSource& book);

struct BoundBook {
    std::uint64_t launcherSize = 0; // of the copy, the book's own identity included
    std::uint64_t bookSize = 0;
};

// Writes `output`: a copy of the finished launcher with `changes` and
// `identity` applied, followed by the book. A new icon or version text
// rebuilds the copy's resource section; without them the copy differs from
// the launcher only where `changes` and the checksum say.
BoundBook bindBook(const std::string& launcher, const std::string& book, const std::string& output,
                   const PathChanges& changes, const IdentityChanges& identity);

// Whether the bytes are a finished launcher, one that carries no book yet.
bool isFinishedLauncher(const Bytes& bytes);

// A readable account of a launcher's or compiled book's layout.
std::string describeLayout(const Bytes& bytes);

} // namespace bookbind
