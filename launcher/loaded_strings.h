// Every string the launcher loads from its string table, by id: the texts a book may have in its
// own words, which the tools that carry or explain a book's texts go by. Plain C++, so that tools
// built for another system take it too.
#pragma once

#include "resource_ids.h"

constexpr unsigned short kLoadedStringIds[] = {
    IDS_CAPTION_FORMAT,         IDS_ASSOCIATION_SECTION,   IDS_ASSOCIATION_KEY,
    IDS_RUNTIME_SECTION,        IDS_RUNTIME_KEY,           IDS_LOAD_INFO_SECTION,
    IDS_LAUNCH_NO_MEMORY,       IDS_LAUNCH_FILE_NOT_FOUND, IDS_LAUNCH_PATH_NOT_FOUND,
    IDS_LAUNCH_ACCESS_DENIED,   IDS_LAUNCH_WINEXEC_6,      IDS_LAUNCH_OUT_OF_MEMORY,
    IDS_LAUNCH_WINDOWS_VERSION, IDS_LAUNCH_CORRUPT,        IDS_LAUNCH_OPERATING_SYSTEM,
    IDS_LAUNCH_WINEXEC_13,      IDS_LAUNCH_WINEXEC_14,     IDS_LAUNCH_WINEXEC_15,
    IDS_LAUNCH_WINEXEC_16,      IDS_LAUNCH_WINEXEC_19,     IDS_LAUNCH_WINEXEC_20,
    IDS_LAUNCH_WINEXEC_21,      IDS_LAUNCH_UNDEFINED,      IDS_LAUNCH_COMMAND_TOO_LONG,
    IDS_UNSPELLABLE_FOLDER,     IDS_FOLDER_PATH_TOO_LONG,  IDS_NO_MODULE_NAME,
    IDS_MISSING_RESOURCE,       IDS_CANNOT_LOCK,           IDS_CORRUPT_RESOURCE};
