#include "empty_program.h"

#include "bench_signal.h"

// Touches the table, so that nothing of it can be left out, signals and ends.
extern "C" __attribute__((force_align_arg_pointer)) void WINAPI EmptyEntry() {
    UINT missing = 0;
    for (unsigned i = 0; i < launcherImportCount; ++i)
        missing += launcherImports[i] == nullptr;
    ExitProcess(signalBench() ? missing : 1);
}
