// Texts kept as one run of names, each ended by a NUL: a table of names costs
// the library no pointer per name, and no relocation of one.
#pragma once

#include <windows.h>

// The name at a position in the run.
inline const char* nth(const char* names, UINT index) {
    while (index--)
        names += lstrlenA(names) + 1;
    return names;
}

// How many names a run holds, for checks that a run and the table it goes
// with agree in length.
template <UINT size> constexpr UINT namesIn(const char (&names)[size]) {
    UINT count = 0;
    for (UINT i = 0; i + 1 < size; ++i)
        count += names[i] == 0;
    return count;
}
