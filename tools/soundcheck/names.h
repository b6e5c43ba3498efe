// The library's names for the codes a check meets, as the report's texts.
#pragma once

#include "heap_text.h"

#include <windows.h>

// 'fmt ' for a printable chunk ID, else its four bytes in hexadecimal.
Text fourccText(FOURCC id);
// "IEEE float" for 3 and so on; empty for a tag without a common name.
Text tagName(WORD tag);
// "DSERR_BADFORMAT (0x88780064)", or the number alone.
Text resultText(HRESULT result);
