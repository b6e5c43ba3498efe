// bench.exe: measures the performance figures of mixdeck.dll and booklaunch.exe against their
// floors and the old baselines, taken in the same run, and prints them as a Markdown table. It
// works in its own folder, where it expects mixdeck.dll, booklaunch.exe, the empty program
// EMPTY.EXE and the stand-in runtime rt\VL60.EXE. Arguments name the figures to run (version,
// static, refill, seam, cpu, trace, launcher); none runs all.
#include "figures.h"
#include "wave_image.h"

#include <cstdio>
#include <cstring>

namespace {

// About 42 MB of audio: the large file of the static figure, and long enough that no stream
// reaches its end while it is measured.
constexpr DWORD kWaveSeconds = 240;

std::string ownFolder() {
    char path[MAX_PATH + 1];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    if (!length || length >= sizeof path)
        return std::string();
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

bool wanted(int argc, char** argv, const char* figure) {
    if (argc < 2)
        return true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], figure) == 0)
            return true;
    return false;
}

bool prepareWave(BenchContext& context) {
    context.wavePath = context.folder + "bench-tone.wav";
    std::string error;
    progress("writing " + context.wavePath);
    if (!writeToneWave(context.wavePath, kWaveSeconds * 44100, error)) {
        context.report.note(error);
        return false;
    }
    context.waveImage.assign(fileSize(context.wavePath), 0);
    DWORD size = static_cast<DWORD>(context.waveImage.size());
    if (!size || readWholeFile(context.wavePath, context.waveImage.data(), size) != size) {
        context.report.note("cannot read back " + context.wavePath);
        return false;
    }
    return true;
}

// The figures that play sound, between dsInit and dsKill on this thread's window.
void measureSound(BenchContext& context, int argc, char** argv) {
    std::string error;
    if (!context.window.create(error)) {
        context.report.note(error);
        return;
    }
    if (!context.mixdeck.init(context.window.handle())) {
        context.report.note("dsInit failed: no sound device (is the sound server running?).");
        context.mixdeck.kill();
        return;
    }
    if (wanted(argc, argv, "static")) {
        progress("static load");
        measureStaticLoad(context);
    }
    if (wanted(argc, argv, "refill")) {
        progress("stream refill");
        measureStreamRefill(context);
    }
    if (wanted(argc, argv, "seam")) {
        progress("loop seam");
        measureLoopSeam(context);
    }
    if (wanted(argc, argv, "cpu")) {
        progress("stream CPU share");
        measureStreamCpu(context);
    }
    if (wanted(argc, argv, "trace")) {
        progress("trace cost");
        measureTraceCost(context);
    }
    context.mixdeck.kill();
}

bool wantsSound(int argc, char** argv) {
    return wanted(argc, argv, "static") || wanted(argc, argv, "refill") ||
           wanted(argc, argv, "seam") || wanted(argc, argv, "cpu") || wanted(argc, argv, "trace");
}

// Which files the figures are of: the build of this program is the build of the files beside it.
void printSubject(const BenchContext& context) {
    std::printf("bench.exe, a %s build, timed mixdeck.dll (%lu bytes) and booklaunch.exe (%lu "
                "bytes) beside it.\n\n",
                sizeof(void*) == 4 ? "32-bit (i386)" : "64-bit (x86-64)",
                static_cast<unsigned long>(fileSize(context.folder + "mixdeck.dll")),
                static_cast<unsigned long>(fileSize(context.folder + "booklaunch.exe")));
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], kChildArgument) == 0)
        return runVersionChild(argv[2], argv[3]);
    BenchContext context;
    context.folder = ownFolder();
    if (wanted(argc, argv, "version")) {
        progress("dsGetVersion");
        measureVersion(context);
    }
    if (wantsSound(argc, argv)) {
        std::string error;
        if (!loadMixdeck(context.mixdeck, error)) {
            context.report.note(error);
        } else {
            if (prepareWave(context))
                measureSound(context, argc, argv);
            freeMixdeck(context.mixdeck);
        }
    }
    if (wanted(argc, argv, "launcher")) {
        progress("launcher start");
        measureLauncherStart(context);
    }
    printSubject(context);
    context.report.print();
    return 0;
}
