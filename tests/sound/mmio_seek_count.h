// Counts the library's file seeks: a measure of the file work a refill does.
#pragma once

#include <windows.h>

// Every mmioSeek the library's objects in this program have made.
extern LONG mmioSeekCalls;
