/*
 * Turns numeric codes into report texts through the lookups of code_names.h; a null name leaves an
 * empty tag text or the bare number.
 */
#include "names.h"

#include "code_names.h"

Text fourccText(FOURCC id) {
    char text[chunkIdTextBytes];
    chunkIdText(id, text);
    return text;
}

Text tagName(WORD tag) {
    const char* name = formatTagName(tag);
    return name ? name : "";
}

Text resultText(HRESULT result) {
    const Text number = "0x" + Hex(static_cast<DWORD>(result), 8);
    const char* name = deviceResultName(static_cast<DWORD>(result));
    return name ? name + (" (" + number + ")") : number;
}
