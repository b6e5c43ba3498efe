// soundcheck.exe FILE.wav...: tells for each WAV file whether mixdeck.dll takes
// it into a static slot and into a stream slot, and if not, why.
#include "arguments.h"
#include "check_device.h"
#include "console_text.h"
#include "names.h"
#include "project_version.h"
#include "report.h"
#include "settings.h"
#include "sound_check.h"

extern const char kProgramName[] = "soundcheck";

namespace {

const char usage[] =
    "usage: soundcheck FILE.wav...\n"
    "Tells for each WAV file whether mixdeck.dll takes it into a static slot and into a\n"
    "stream slot, with the library's default settings and this machine's sound device,\n"
    "and if not, why. For a file it takes: the format, duration, data size and chunks.\n"
    "Exit code: 0 every file is taken by both kinds of slot; 1 some file is refused;\n"
    "2 wrong usage; 3 nothing refused, but no sound device was there to ask.\n";

enum Exit { allTaken = 0, someRefused = 1, wrongUsage = 2, noDevice = 3 };

// A pattern that matches no file is refused without a check: opened as a name, it would only be
// an invalid one.
FileCheck unmatched() {
    FileCheck file;
    file.staticSlot.reason = "no file matches this pattern";
    file.streamSlot = file.staticSlot;
    return file;
}

int check(const List<NamedFile>& files) {
    if (files.empty()) {
        Write(STD_ERROR_HANDLE, usage);
        return wrongUsage;
    }
    if (files.size() == 1 && (files[0].shown == "--help" || files[0].shown == "/?")) {
        Write(STD_OUTPUT_HANDLE, usage);
        return allTaken;
    }
    if (files.size() == 1 && files[0].shown == "--version") {
        Write(STD_OUTPUT_HANDLE, Text(kProgramName) + " " + PROJECT_VERSION_TEXT + "\n");
        return allTaken;
    }
    // Files are judged as the library judges them until a host changes its settings.
    settings = defaultSettings;
    CheckDevice device;
    if (!device.present())
        Write(STD_ERROR_HANDLE, "soundcheck: no sound device (" + resultText(device.openFailure()) +
                                    "): whether it plays a format is unknown\n");
    bool refused = false, unknown = false;
    for (size_t i = 0; i < files.size(); ++i) {
        FileCheck file = files[i].matched ? checkFile(files[i].path, device) : unmatched();
        // Reported by the name the user gave, which the checks may have opened by another.
        file.name = files[i].shown;
        Write(STD_OUTPUT_HANDLE, (i > 0 ? "\n" : "") + report(file));
        const SlotVerdict* const slots[] = {&file.staticSlot, &file.streamSlot};
        for (const SlotVerdict* slot : slots) {
            refused = refused || slot->answer == Answer::no;
            unknown = unknown || slot->answer == Answer::unknown;
        }
    }
    return refused ? someRefused : unknown ? noDevice : allTaken;
}

} // namespace

// No C runtime: the entry point does the start-up code's share itself. The i386 loader leaves
// the stack 4-byte aligned; compiled code assumes 16.
extern "C" __attribute__((force_align_arg_pointer)) void WINAPI SoundCheckEntry() {
    ExitProcess(check(CommandLineFiles()));
}
