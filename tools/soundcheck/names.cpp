/*
 * Turns chunk IDs, format tags and HRESULTs into strings through the lookups of code_names.h; a
 * null name becomes an empty text or the bare number.
 */
#include "names.h"

#include "code_names.h"

#include <stdio.h>

std::string fourccText(FOURCC id) {
    char text[chunkIdTextBytes];
    chunkIdText(id, text);
    return text;
}

std::string tagName(WORD tag) {
    const char* name = formatTagName(tag);
    return name ? name : "";
}

std::string resultText(HRESULT result) {
    char number[16];
    snprintf(number, sizeof number, "0x%08lX", static_cast<unsigned long>(result));
    const char* name = deviceResultName(static_cast<DWORD>(result));
    return name ? std::string(name) + " (" + number + ")" : number;
}
