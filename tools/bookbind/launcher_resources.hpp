// What the binder knows of the launcher's resources: their names and how the
// loader finds them, the layout of the path resources, the string ids the
// launcher loads, and where the book location says the book begins. Names
// and ids come from the header the launcher is built from.
#pragma once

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

// A path resource is a flag word, then the program name up to its NUL in a
// field that runs to the end of the resource, zero-padded so that a binder
// can put a longer name in place.
constexpr std::size_t kProgramNameOffset = 4;
constexpr std::uint32_t kLauncherDriveBit = 1;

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
// compiled book: every one the launcher loads but IDS_LAUNCH_COMMAND_TOO_LONG
// and IDS_UNSPELLABLE_FOLDER, texts this launcher added for refusals of its
// own, which older launchers lack. Those two the upgraded book has as this
// launcher has them, in every language of the old file's block, and neither
// upgrade's account nor show lists them.
inline constexpr std::uint16_t kCarriedStringIds[] = {
    IDS_CAPTION_FORMAT,         IDS_ASSOCIATION_SECTION,   IDS_ASSOCIATION_KEY,
    IDS_RUNTIME_SECTION,        IDS_RUNTIME_KEY,           IDS_LOAD_INFO_SECTION,
    IDS_LAUNCH_NO_MEMORY,       IDS_LAUNCH_FILE_NOT_FOUND, IDS_LAUNCH_PATH_NOT_FOUND,
    IDS_LAUNCH_ACCESS_DENIED,   IDS_LAUNCH_WINEXEC_6,      IDS_LAUNCH_OUT_OF_MEMORY,
    IDS_LAUNCH_WINDOWS_VERSION, IDS_LAUNCH_CORRUPT,        IDS_LAUNCH_OPERATING_SYSTEM,
    IDS_LAUNCH_WINEXEC_13,      IDS_LAUNCH_WINEXEC_14,     IDS_LAUNCH_WINEXEC_15,
    IDS_LAUNCH_WINEXEC_16,      IDS_LAUNCH_WINEXEC_19,     IDS_LAUNCH_WINEXEC_20,
    IDS_LAUNCH_WINEXEC_21,      IDS_LAUNCH_UNDEFINED,      IDS_NO_MODULE_NAME,
    IDS_MISSING_RESOURCE,       IDS_CANNOT_LOCK,           IDS_CORRUPT_RESOURCE};

bool isCarriedStringId(std::uint16_t id);

} // namespace bookbind
