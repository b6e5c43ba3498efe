// soundcheck's output: its texts end lines with \n, written as \r\n, as the C runtime's text
// mode wrote them.
#pragma once

#include "heap_text.h"

#include <windows.h>

// To STD_OUTPUT_HANDLE or STD_ERROR_HANDLE.
void Write(DWORD stream, const Text& text);
