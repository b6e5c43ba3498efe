/*
 * Runs short scripts through parseScript and runScript against a fake sound library and a fake
 * host, then judges the exit code, the recorded calls and the log text. The fakes are plain
 * functions behind a table of pointers, so they share their state through globals that SetUp
 * resets before each test. Time is simulated: the clock moves only when the runner pumps the host,
 * so long waits finish at once and give the same result on each run.
 */
#include "script_runner.h"

#include <gtest/gtest.h>

namespace {

// The fake library records every call as text and answers from a script of results.
std::vector<std::string> calls;
// Returned by the recorded calls that have a result; 0 plays a library that refuses. fakeVersion
// and fakeIsPlaying do not use it.
uint32_t answer = 1;
uint32_t clockMs = 0;
// fakeIsPlaying reports a playing stream while the clock is below this, so 0 means it has already
// stopped.
uint32_t streamStopsAtMs = 0;

// Puts a blank before each value, so the result can be appended straight to a call's name. long
// long holds both a full DWORD and a negative level unchanged.
std::string args(std::initializer_list<long long> values) {
    std::string text;
    for (long long v : values)
        text += " " + std::to_string(v);
    return text;
}

// 0x1234 is the handle FakeHost::window returns, so "dsInit window" proves that the runner passed
// on the host's window.
int WINAPI fakeInit(HWND window) {
    calls.push_back(window == HWND(0x1234) ? "dsInit window" : "dsInit other");
    return answer;
}
void WINAPI fakeKill() {
    calls.push_back("dsKill");
}
DWORD WINAPI fakeOverride(DWORD code, DWORD v16, DWORD v32) {
    calls.push_back("dsOverride" + args({code, v16, v32}));
    return answer;
}
// Leaves no record in calls, so a version command does not show up in the expected lists.
DWORD WINAPI fakeVersion() {
    return 0x600;
}
int WINAPI fakeStaticLoad(const char* name, DWORD slot) {
    calls.push_back(std::string("dsStaticLoad ") + name + args({slot}));
    return answer;
}
int WINAPI fakeStreamLoad(const char* name, DWORD slot) {
    calls.push_back(std::string("dsStreamLoad ") + name + args({slot}));
    return answer;
}
// The loop flag as the 32-bit slot it came in.
int WINAPI fakePlay(DWORD slot, int loop) {
    calls.push_back("play" + args({slot, static_cast<DWORD>(loop)}));
    return answer;
}
int WINAPI fakeSlot(DWORD slot) {
    calls.push_back("slot" + args({slot}));
    return answer;
}
DWORD WINAPI fakePosition(DWORD slot) {
    calls.push_back("slot" + args({slot}));
    return answer;
}
int WINAPI fakeFrequency(DWORD slot, DWORD hertz) {
    calls.push_back("frequency" + args({slot, hertz}));
    return answer;
}
int WINAPI fakeLevel(DWORD slot, LONG level) {
    calls.push_back("level" + args({slot, level}));
    return answer;
}
// Not recorded, since it can be asked many times during one wait.
int WINAPI fakeIsPlaying(DWORD) {
    return clockMs < streamStopsAtMs;
}

// Filled by position, so the order must follow the fields of MixdeckExports. Several entries share
// one fake, so a record such as "level 2 -600" does not tell which of the four level entries was
// called.
const MixdeckExports fakeApi = {
    fakeInit,      fakeKill,  fakeOverride, fakeVersion,   fakeStaticLoad, fakePlay, fakeSlot,
    fakeFrequency, fakeLevel, fakeLevel,    fakePosition,  fakeStreamLoad, fakePlay, fakeSlot,
    fakeFrequency, fakeLevel, fakeLevel,    fakeIsPlaying, fakePosition};

// Time passes only while the runner pumps; the window closes at closeAtMs.
class FakeHost : public RunHost {
  public:
    uint32_t closeAtMs = 0xFFFFFFFF;
    uint32_t pumps = 0;
    uint32_t milliseconds() override { return clockMs; }
    // Moves the clock by at most 7 ms however long the runner asks for, so a longer wait has to
    // pump repeatedly. The result turns false once the clock reaches closeAtMs.
    bool pump(uint32_t ms) override {
        ++pumps;
        clockMs += ms < 7 ? ms : 7;
        return clockMs < closeAtMs;
    }
    HWND window() override { return HWND(0x1234); }
};

class ScriptRunnerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        calls.clear();
        answer = 1;
        clockMs = 0;
        streamStopsAtMs = 0;
    }

    // A parse error is reported with EXPECT because ASSERT cannot be used in a function that
    // returns a value; the run then goes on with whatever was parsed.
    RunExit run(const char* text) {
        std::vector<Command> commands;
        std::string error;
        EXPECT_TRUE(parseScript(text, commands, error)) << error;
        return runScript(commands, fakeApi, files, host, log);
    }

    SoundFolder files{"C:\\books\\"};
    FakeHost host;
    RunLog log;
};

TEST_F(ScriptRunnerTest, CallsTheLibraryInOrderWithTheScriptsArguments) {
    // Hexadecimal arguments are recorded in decimal: 0x180C0 is 98496 and 0x10002 is 65538. The
    // loop value -1 is recorded as an unsigned 32-bit number, 4294967295. A relative name is put
    // behind the folder in files, while C:\x\a.wav stays as it is.
    EXPECT_EQ(runCompleted, run("override 5 0 0x180C0\ninit\nstream.load 0x10002 music.wav\n"
                                "static.load 1 C:\\x\\a.wav\nstatic.load 1 \"\"\n"
                                "stream.volume 2 -600\nstatic.frequency 3 22050\n"
                                "static.play 4 -1\nkill\n"));
    EXPECT_EQ(
        (std::vector<std::string>{"dsOverride 5 0 98496", "dsInit window",
                                  "dsStreamLoad C:\\books\\music.wav 65538",
                                  "dsStaticLoad C:\\x\\a.wav 1", "dsStaticLoad  1", "level 2 -600",
                                  "frequency 3 22050", "play 4 4294967295", "dsKill"}),
        calls);
    // The log keeps the name as the script wrote it, not the full path the library received, and
    // counts script lines from 1.
    EXPECT_NE(std::string::npos, log.text().find("line 3: stream.load 65538 \"music.wav\" -> 1"));
    EXPECT_NE(std::string::npos, log.text().find("line 6: stream.volume 2 -600 -> 1"));
}

TEST_F(ScriptRunnerTest, StopsAtAFailedExpect) {
    answer = 0;
    EXPECT_EQ(runExpectFailed, run("version\nexpect 0x600\ninit\nexpect 1\nkill\n"));
    EXPECT_EQ((std::vector<std::string>{"dsInit window"}), calls);
    EXPECT_NE(std::string::npos, log.text().find("line 2: expect 1536: ok"));
    EXPECT_NE(std::string::npos, log.text().find("line 4: expect 1: FAILED, line 3 answered 0"));
}

TEST_F(ScriptRunnerTest, WaitsWhileDispatchingMessages) {
    EXPECT_EQ(runCompleted, run("wait 100\n"));
    EXPECT_GE(clockMs, 100u);
    // Steps of 7 ms can overshoot: 14 pumps reach 98, and a fifteenth may end at 105.
    EXPECT_LT(clockMs, 110u);
    EXPECT_GE(host.pumps, 100u / 7);
}

TEST_F(ScriptRunnerTest, WaitStreamAnswersWhetherTheStreamStoppedInTime) {
    struct Case {
        const char* name;
        uint32_t stopsAt;
        const char* script;
        RunExit exit;
        const char* logged;
    };
    const Case cases[] = {
        {"stops in time", 300, "wait-stream 0 1000\nexpect 1\n", runCompleted,
         "-> 1 (stopped after"},
        {"already stopped", 0, "wait-stream 0 1000\nexpect 1\n", runCompleted,
         "stopped after 0 ms"},
        {"still playing", 5000, "wait-stream 0 1000\nexpect 1\n", runExpectFailed,
         "-> 0 (still playing after 100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows run inside one test, so the clock and the records must be reset by hand. The
        // log is new for each row, or text from an earlier row could satisfy the search.
        SetUp();
        streamStopsAtMs = c.stopsAt;
        RunLog caseLog;
        std::vector<Command> commands;
        std::string error;
        ASSERT_TRUE(parseScript(c.script, commands, error));
        EXPECT_EQ(c.exit, runScript(commands, fakeApi, files, host, caseLog));
        EXPECT_NE(std::string::npos, caseLog.text().find(c.logged)) << caseLog.text();
        // A wait may pass its limit by part of a step, for example 143 steps of 7 ms end at 1001.
        // That is also why the last row looks only for "after 100".
        EXPECT_LE(clockMs, 1010u);
    }
}

TEST_F(ScriptRunnerTest, ClosingTheWindowEndsTheBook) {
    host.closeAtMs = 50;
    // Closing the window counts as a completed run, yet the remaining commands are dropped: kill
    // does not appear among the calls.
    EXPECT_EQ(runCompleted, run("init\nwait 1000\nkill\n"));
    EXPECT_EQ((std::vector<std::string>{"dsInit window"}), calls);
    EXPECT_NE(std::string::npos, log.text().find("line 2: wait 1000: the window was closed"));
}

} // namespace
