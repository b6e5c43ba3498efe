// VL60.EXE for the launcher benchmark: tells the bench that it has started, then ends.
#include "bench_signal.h"

extern "C" __attribute__((force_align_arg_pointer)) void WINAPI StandInEntry() {
    ExitProcess(signalBench() ? 0 : 1);
}
