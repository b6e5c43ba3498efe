// The book's script: one call of the sound library (or a wait) per line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class Op {
    Init,
    Kill,
    Override,
    Version,
    StaticLoad,
    StaticPlay,
    StaticStop,
    StaticFrequency,
    StaticVolume,
    StaticPan,
    StaticPosition,
    StreamLoad,
    StreamPlay,
    StreamStop,
    StreamFrequency,
    StreamVolume,
    StreamPan,
    StreamPosition,
    StreamIsPlaying,
    Wait,
    WaitStream,
    Expect,
};

struct Command {
    Op op;
    int line;
    uint32_t numbers[3]; // in the order written; numbers are 32-bit, signed or unsigned
    std::string file;    // the file argument of a load, as written
};

// Longest wait a script may ask for at once, in milliseconds.
constexpr uint32_t maxWaitMs = 600000;

// The name of a command as written in scripts.
const char* commandName(Op op);

// The command's arguments in order: 'n' a number, 'w' milliseconds of waiting, 'f' a file name.
const char* argumentKinds(Op op);

// Whether the command answers a value that a following "expect" can check.
bool answersValue(Op op);

// Parses a whole script before anything runs. On failure gives the line and the reason in error.
bool parseScript(const std::string& text, std::vector<Command>& commands, std::string& error);
