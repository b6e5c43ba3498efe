// What the binder knows of the launcher's resources: their names and how the
// loader finds them, the program name of a path resource, the string ids
// upgrade carries, and where the book location says the book begins. The
// names, the path resources' layout and the string ids the launcher loads
// come from the headers the launcher is built from.
#pragma once

#include "loaded_strings.h"
#include "path_resource_layout.h"
#include "pe_image.hpp"
#include "resource_ids.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bookbind {

// RCDATA names as booklaunch.rc spells them. Resource compilers may store
// another case; the loader, and so the binder, ignores it.
inline constexpr char kBookLocation[] = RES_BOOK_LOCATION;
inline constexpr char kFlags[] = RES_FLAGS;
inline constexpr char kSpawnPath[] = RES_SPAWN_PATH;
inline constexpr char kAltPath[] = RES_ALT_PATH;
inline constexpr const char* kPathResources[] = {kSpawnPath, kAltPath};

// The program name of the path resource `data`; nothing when its field has
// no NUL.
std::optional<std::string> programName(const std::uint8_t* data, std::size_t size);

// Resource names compared as the loader compares them: ASCII letters in
// either case.
bool sameName(const ResourceId& a, const ResourceId& b);
bool isNamed(const ResourceId& id, const char* name);

// Every language version of the RCDATA resource `name`; empty when there is
// none. Throws BindError when one holds fewer than `minimumSize` bytes or the
// resource directory is damaged.
std::vector<ResourceData> findRcdata(const PeImage& image, const char* name,
                                     std::size_t minimumSize);

// The book location ZZZVLBBOOKLOC records in its first word, the same in
// every language version; nothing when the file has no such resource.
// Throws BindError when a version is too short for the word or the versions
// disagree.
std::optional<std::uint32_t> readBookLocation(const Bytes& bytes, const PeImage& image);

// The launcher's string ids whose texts upgrade carries from an older
// compiled book: every one the launcher loads, so that a book keeps its own
// words, translations included. Ids an older file lacks keep this launcher's
// texts.
bool isCarriedStringId(std::uint16_t id);

} // namespace bookbind
