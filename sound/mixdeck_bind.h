/*
 * mixdeck_bind.h - the exports of a loaded mixdeck.dll, bound by name with the
 * pointer types of mixdeck.h, for hosts that load the library at run time.
 * C or C++; it needs no runtime library.
 */
#ifndef MIXDECK_BIND_H
#define MIXDECK_BIND_H

#include "mixdeck.h"

/* A member for every export, named as MIXDECK_EXPORTS says; null where the
 * library lacks the export. */
typedef struct MixdeckExports {
#define MIXDECK_EXPORT_MEMBER(name, member, type) type member;
    MIXDECK_EXPORTS(MIXDECK_EXPORT_MEMBER)
#undef MIXDECK_EXPORT_MEMBER
} MixdeckExports;

/* Appends a name to a list of names separated by ", ", cut to `size` bytes
 * with its NUL. */
static inline void mixdeckListName(const char* name, char* list, unsigned size) {
    unsigned at = 0;
    while (at + 1 < size && list[at])
        ++at;
    if (at && at + 1 < size)
        list[at++] = ',';
    if (at && at + 1 < size)
        list[at++] = ' ';
    while (at + 1 < size && *name)
        list[at++] = *name++;
    if (size)
        list[at] = 0;
}

/* Binds every export of `library` into `exports`. Returns how many the library
 * lacks, and lists their names in `missing` (`missingSize` bytes; may be null
 * with a size of 0). Function pointers pass through void (*)(void), the type
 * every one of them converts to and from without complaint. */
static inline int mixdeckBind(HMODULE library, MixdeckExports* exports, char* missing,
                              unsigned missingSize) {
    int lacking = 0;
    if (missingSize)
        missing[0] = 0;
#define MIXDECK_BIND_EXPORT(name, member, type)                                                    \
    exports->member = (type)(void (*)(void))GetProcAddress(library, #name);                        \
    if (!exports->member) {                                                                        \
        ++lacking;                                                                                 \
        mixdeckListName(#name, missing, missingSize);                                              \
    }
    MIXDECK_EXPORTS(MIXDECK_BIND_EXPORT)
#undef MIXDECK_BIND_EXPORT
    return lacking;
}

#endif
