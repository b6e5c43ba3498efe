#include "explained_run.h"

// Initialised as a constant: no start-up code runs constructors here.
ExplainedRun explained{};

bool IsBookCall(HMODULE module) {
    return explained.watching && explained.book && module == explained.book;
}
