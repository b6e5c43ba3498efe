/*
 * Runs a parsed script one command at a time and logs each with its arguments and answer. run
 * passes a command to perform, which calls the library or waits and leaves the answer in
 * lastAnswer; a later Expect compares against that. Both the waits and the loop itself pump the
 * host's messages, which keeps the library's stream timer going and shows when the window has been
 * closed. Closing ends the run as completed, while a failed Expect ends it with its own exit code.
 */
#include "script_runner.h"

namespace {

// Pumping granularity while waiting for a stream: well below the stream timer's period.
const uint32_t streamPollMs = 10;

// Arguments read as written: a volume of -600 is shown so, not as 4294966696.
std::string number(uint32_t value) {
    if (value & 0x80000000u)
        return std::to_string(int32_t(value));
    return std::to_string(value);
}

// Fills the buffer from its end: for 0x2F, F goes to text[14] and 2 to text[13], and the result
// starts there. The do loop gives 0 one digit, "0x0". Eight digits at most fit easily.
std::string hex(uint32_t value) {
    char text[16];
    const char digits[] = "0123456789ABCDEF";
    int i = 15;
    text[i] = '\0';
    do {
        text[--i] = digits[value & 15];
        value >>= 4;
    } while (value);
    return std::string("0x") + (text + i);
}

std::string describe(const Command& c) {
    std::string text = "line " + std::to_string(c.line) + ": " + commandName(c.op);
    // Counts the numbers only: a file argument takes no place in c.numbers, so n and the position
    // in argumentKinds can differ.
    int n = 0;
    for (const char* kind = argumentKinds(c.op); *kind; ++kind) {
        if (*kind == 'f')
            text += " \"" + c.file + "\"";
        else if (c.op == Op::Override && n == 2)
            text += " " + hex(c.numbers[n++]);
        else
            text += " " + number(c.numbers[n++]);
    }
    return text;
}

class Runner {
  public:
    Runner(const MixdeckExports& api, const SoundFolder& files, RunHost& host, RunLog& log)
        : api(api), files(files), host(host), log(log) {}

    RunExit run(const std::vector<Command>& commands) {
        for (const Command& c : commands) {
            if (c.op == Op::Expect) {
                // Compared as unsigned 32-bit values, so an expected -600 matches an answer of
                // 4294966696.
                if (lastAnswer != c.numbers[0]) {
                    log.line(describe(c) + ": FAILED, line " + std::to_string(lastLine) +
                             " answered " + std::to_string(lastAnswer));
                    return runExpectFailed;
                }
                log.line(describe(c) + ": ok");
                continue;
            }
            std::string note;
            // False comes only from the two waits, when pump reports the window closed.
            if (!perform(c, note)) {
                log.line(describe(c) + ": the window was closed; the book ends here");
                return runCompleted;
            }
            std::string text = describe(c);
            // lastLine moves only with commands that answer, so a failed Expect names the line
            // whose answer it checked.
            if (answersValue(c.op)) {
                text += " -> " + std::to_string(lastAnswer);
                lastLine = c.line;
            }
            log.line(note.empty() ? text : text + " (" + note + ")");
            // Lets waiting messages through after each command, so a script without waits still
            // serves the stream timer and notices a closed window.
            if (!host.pump(0)) {
                log.line("the window was closed; the book ends after line " +
                         std::to_string(c.line));
                return runCompleted;
            }
        }
        return runCompleted;
    }

  private:
    const MixdeckExports& api;
    const SoundFolder& files;
    RunHost& host;
    RunLog& log;
    // Kill and Wait leave this as it was, so an Expect after them would still compare the answer
    // before them.
    uint32_t lastAnswer = 0;
    int lastLine = 0;

    // Performs one command, leaving its answer in lastAnswer; false when the window closed.
    bool perform(const Command& c, std::string& note) {
        const uint32_t* n = c.numbers;
        switch (c.op) {
        case Op::Init:
            lastAnswer = api.init(host.window());
            return true;
        case Op::Kill:
            api.kill();
            return true;
        case Op::Override:
            lastAnswer = api.overrideSetting(n[0], n[1], n[2]);
            // The log then shows the answer twice, in decimal and, as the note, in hexadecimal.
            note = hex(lastAnswer);
            return true;
        case Op::Version:
            lastAnswer = api.getVersion();
            // The version is taken from the bits above the lowest eight: 0x0700 is noted as
            // "DirectX 7".
            note = "DirectX " + std::to_string(lastAnswer >> 8);
            return true;
        case Op::StaticLoad:
            // The resolved path is a temporary string that lives until the call returns.
            lastAnswer = api.staticLoad(files.resolve(c.file).c_str(), n[0]);
            return true;
        case Op::StaticPlay:
            lastAnswer = api.staticPlay(n[0], n[1]);
            return true;
        case Op::StaticStop:
            lastAnswer = api.staticStop(n[0]);
            return true;
        case Op::StaticFrequency:
            lastAnswer = api.staticSetFrequency(n[0], n[1]);
            return true;
        case Op::StaticVolume:
            // The cast restores the sign: 4294966696 becomes -600 again.
            lastAnswer = api.staticSetVolume(n[0], LONG(n[1]));
            return true;
        case Op::StaticPan:
            lastAnswer = api.staticSetPanorama(n[0], LONG(n[1]));
            return true;
        case Op::StaticPosition:
            lastAnswer = api.staticGetPosition(n[0]);
            return true;
        case Op::StreamLoad:
            lastAnswer = api.streamLoad(files.resolve(c.file).c_str(), n[0]);
            return true;
        case Op::StreamPlay:
            lastAnswer = api.streamPlay(n[0], n[1]);
            return true;
        case Op::StreamStop:
            lastAnswer = api.streamStop(n[0]);
            return true;
        case Op::StreamFrequency:
            lastAnswer = api.streamSetFrequency(n[0], n[1]);
            return true;
        case Op::StreamVolume:
            lastAnswer = api.streamSetVolume(n[0], LONG(n[1]));
            return true;
        case Op::StreamPan:
            lastAnswer = api.streamSetPanorama(n[0], LONG(n[1]));
            return true;
        case Op::StreamPosition:
            lastAnswer = api.streamGetPosition(n[0]);
            return true;
        case Op::StreamIsPlaying:
            lastAnswer = api.streamIsPlaying(n[0]);
            return true;
        case Op::Wait:
            return wait(n[0]);
        case Op::WaitStream:
            return waitStream(n[0], n[1], note);
        // run handles Expect itself and does not pass it on.
        case Op::Expect:
            break;
        }
        return true;
    }

    // pump may return early, so the time left is worked out anew each round: if 400 of 1000 ms
    // have passed, it asks for 600 more. A wait of 0 returns at once. Unsigned subtraction keeps
    // elapsed right when the clock wraps.
    bool wait(uint32_t ms) {
        uint32_t start = host.milliseconds();
        for (;;) {
            uint32_t elapsed = host.milliseconds() - start;
            if (elapsed >= ms)
                return true;
            if (!host.pump(ms - elapsed))
                return false;
        }
    }

    // Answers 1 once the stream no longer plays, 0 when it still plays after maxMs.
    bool waitStream(uint32_t slot, uint32_t maxMs, std::string& note) {
        uint32_t start = host.milliseconds();
        for (;;) {
            uint32_t elapsed = host.milliseconds() - start;
            // Checked before the time limit, so a maxMs of 0 still asks once, and a stream that
            // ends right at the limit counts as stopped.
            if (api.streamIsPlaying(slot) == 0) {
                lastAnswer = 1;
                note = "stopped after " + std::to_string(elapsed) + " ms";
                return true;
            }
            if (elapsed >= maxMs) {
                lastAnswer = 0;
                note = "still playing after " + std::to_string(elapsed) + " ms";
                return true;
            }
            uint32_t left = maxMs - elapsed;
            // Short slices notice the end of the stream soon, and the last one is cut to fit: with
            // 25 ms left the pumps ask for up to 10, 10 and 5.
            if (!host.pump(left < streamPollMs ? left : streamPollMs))
                return false;
        }
    }
};

} // namespace

RunExit runScript(const std::vector<Command>& commands, const MixdeckExports& api,
                  const SoundFolder& files, RunHost& host, RunLog& log) {
    return Runner(api, files, host, log).run(commands);
}
