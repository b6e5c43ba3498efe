#include "explained_run.h"

ExplainedRun explained;

bool IsBookCall(HMODULE module) {
    return explained.watching && explained.book && module == explained.book;
}
