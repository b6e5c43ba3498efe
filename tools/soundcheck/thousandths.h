// A quotient with three decimals, as the C runtime's "%.3f" printed it.
#pragma once

#include "heap_text.h"

#include <windows.h>

// numerator / denominator (not 0), computed in double precision as the compiler does, then
// rounded to the nearest thousandth, a tie to the even one.
Text Thousandths(DWORD numerator, DWORD denominator);
