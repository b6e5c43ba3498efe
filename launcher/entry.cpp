// The program's entry point: no C runtime, so it does the start-up code's share itself.

#include "command_tail.h"
#include "launch_sequence.h"

namespace {

// Never read: it tells anyone looking into the file what it is.
__attribute__((used)) const char kMarker[] = "Orvanta Compiled Vellora Application";

} // namespace

#if defined(__i386__)
// The loader leaves the stack 4-byte aligned; compiled code assumes 16.
#define ENTRY_ALIGN __attribute__((force_align_arg_pointer))
#else
#define ENTRY_ALIGN
#endif

extern "C" ENTRY_ALIGN void WINAPI LauncherEntry() {
    STARTUPINFOA startup;
    GetStartupInfoA(&startup);
    const char* tail = CommandTail(GetCommandLineA());
    ExitProcess(BookLaunchMain(GetModuleHandleA(nullptr), nullptr, tail, ShowValue(startup)));
}
