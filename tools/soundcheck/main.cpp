// soundcheck.exe FILE.wav...: tells for each WAV file whether mixdeck.dll takes
// it into a static slot and into a stream slot, and if not, why.
#include "check_device.h"
#include "names.h"
#include "report.h"
#include "sound_check.h"

#include <stdio.h>
#include <string.h>

// The C runtime expands wildcards in the arguments: cmd.exe leaves *.wav to the program.
int _dowildcard = -1;

namespace {

const char usage[] =
    "usage: soundcheck FILE.wav...\n"
    "Tells for each WAV file whether mixdeck.dll takes it into a static slot and into a\n"
    "stream slot, with the library's default settings and this machine's sound device,\n"
    "and if not, why. For a file it takes: the format, duration, data size and chunks.\n"
    "Exit code: 0 every file is taken by both kinds of slot; 1 some file is refused;\n"
    "2 wrong usage; 3 nothing refused, but no sound device was there to ask.\n";

enum Exit { allTaken = 0, someRefused = 1, wrongUsage = 2, noDevice = 3 };

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fputs(usage, stderr);
        return wrongUsage;
    }
    if (argc == 2 && (!strcmp(argv[1], "--help") || !strcmp(argv[1], "/?"))) {
        fputs(usage, stdout);
        return allTaken;
    }
    CheckDevice device;
    if (!device.present())
        fprintf(stderr, "soundcheck: no sound device (%s): whether it plays a format is unknown\n",
                resultText(device.openFailure()).c_str());
    bool refused = false, unknown = false;
    for (int i = 1; i < argc; ++i) {
        const FileCheck file = checkFile(argv[i], device);
        printf("%s%s", i > 1 ? "\n" : "", report(file).c_str());
        for (const SlotVerdict* slot : {&file.staticSlot, &file.streamSlot}) {
            refused = refused || slot->answer == Answer::no;
            unknown = unknown || slot->answer == Answer::unknown;
        }
    }
    return refused ? someRefused : unknown ? noDevice : allTaken;
}
