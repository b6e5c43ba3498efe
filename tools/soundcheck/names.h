// The library's names for the codes a check meets, as the report's texts.
#pragma once

#include <windows.h>

#include <string>

// 'fmt ' for a printable chunk ID, else its four bytes in hexadecimal.
std::string fourccText(FOURCC id);
// "IEEE float" for 3 and so on; empty for a tag without a common name.
std::string tagName(WORD tag);
// "DSERR_BADFORMAT (0x88780064)", or the number alone.
std::string resultText(HRESULT result);
