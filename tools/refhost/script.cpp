/*
 * Turns script text into a list of commands, driven by one table that gives each command its name,
 * argument kinds and whether it answers. parseScript cuts the text into lines, and parseLine takes
 * each through a character check, word splitting, table lookup, argument count and number
 * conversion before it appends a command. The first bad line ends the parse, and its reason
 * travels up to gain a line number. commandName, argumentKinds and answersValue read the same
 * table, so what is logged through them matches what was parsed.
 */
#include "script.h"

namespace {

// Argument kinds: 'n' a number, 'w' milliseconds of waiting, 'f' a file name.
struct Syntax {
    const char* name;
    Op op;
    const char* arguments;
    bool answers;
};

// The length of an argument string is also the argument count. It may hold at most three 'n' and
// 'w' letters, since Command has room for three numbers.
const Syntax syntaxes[] = {
    {"init", Op::Init, "", true},
    {"kill", Op::Kill, "", false},
    {"override", Op::Override, "nnn", true},
    {"version", Op::Version, "", true},
    {"static.load", Op::StaticLoad, "nf", true},
    {"static.play", Op::StaticPlay, "nn", true},
    {"static.stop", Op::StaticStop, "n", true},
    {"static.frequency", Op::StaticFrequency, "nn", true},
    {"static.volume", Op::StaticVolume, "nn", true},
    {"static.pan", Op::StaticPan, "nn", true},
    {"static.position", Op::StaticPosition, "n", true},
    {"stream.load", Op::StreamLoad, "nf", true},
    {"stream.play", Op::StreamPlay, "nn", true},
    {"stream.stop", Op::StreamStop, "n", true},
    {"stream.frequency", Op::StreamFrequency, "nn", true},
    {"stream.volume", Op::StreamVolume, "nn", true},
    {"stream.pan", Op::StreamPan, "nn", true},
    {"stream.position", Op::StreamPosition, "n", true},
    {"stream.isplaying", Op::StreamIsPlaying, "n", true},
    {"wait", Op::Wait, "w", false},
    {"wait-stream", Op::WaitStream, "nw", true},
    {"expect", Op::Expect, "n", false},
};

const Syntax* findSyntax(const std::string& name) {
    for (const Syntax& s : syntaxes) {
        if (name == s.name)
            return &s;
    }
    return nullptr;
}

// The first row is only a fallback for an Op without a row; a new Op needs its own row or it would
// be named "init".
const Syntax& syntaxOf(Op op) {
    for (const Syntax& s : syntaxes) {
        if (s.op == op)
            return s;
    }
    return syntaxes[0];
}

// Splits a line into words; a double-quoted word may hold blanks and may be empty. '#' outside
// quotes starts a comment.
bool tokenize(const std::string& line, std::vector<std::string>& tokens, std::string& error) {
    tokens.clear();
    size_t i = 0;
    for (;;) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i == line.size() || line[i] == '#')
            return true;
        std::string token;
        if (line[i] == '"') {
            size_t close = line.find('"', i + 1);
            if (close == std::string::npos) {
                error = "a quoted name has no closing quote";
                return false;
            }
            token = line.substr(i + 1, close - i - 1);
            i = close + 1;
            // After the closing quote, "a.wav"#note is accepted but "a.wav"x is not, so a quoted
            // word can't run into the next.
            if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '#') {
                error = "a blank must follow a quoted name";
                return false;
            }
        } else {
            size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '#')
                ++i;
            token = line.substr(start, i - start);
        }
        tokens.push_back(token);
    }
}

int digitValue(char c, int base) {
    // 99 lies above both bases in use, so any other character fails the check below, as does 'a'
    // in base 10.
    int v = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : 99;
    return v < base ? v : -1;
}

// Decimal or 0x-hexadecimal, optionally negative, within -2^31 .. 2^32-1.
bool parseNumber(const std::string& text, uint32_t& value) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    int base = 10;
    // At least one character must follow the prefix; a bare "0x" stays decimal and fails at the x.
    if (text.size() - i > 2 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i == text.size())
        return false;
    unsigned long long v = 0;
    for (; i < text.size(); ++i) {
        int d = digitValue(text[i], base);
        if (d < 0)
            return false;
        v = v * unsigned(base) + unsigned(d);
        // Checking after each digit keeps v small enough that the next multiplication can't
        // overflow 64 bits, however long the text.
        if (v > 0xFFFFFFFFull)
            return false;
    }
    if (negative) {
        if (v > 0x80000000ull)
            return false;
        // Negation modulo 2^32 keeps the two's complement bits: -600 is stored as 4294966696.
        value = uint32_t(0 - uint32_t(v));
    } else {
        value = uint32_t(v);
    }
    return true;
}

bool hasControlCharacter(const std::string& line, char& found) {
    for (char c : line) {
        // Without the cast, a signed char would make bytes from 128 up negative, and accented
        // letters in file names would be refused.
        if ((unsigned char)c < 32 && c != '\t') {
            found = c;
            return true;
        }
    }
    return false;
}

std::string hexByte(char c) {
    const char digits[] = "0123456789ABCDEF";
    unsigned char u = (unsigned char)c;
    return std::string("0x") + digits[u >> 4] + digits[u & 15];
}

bool parseLine(const std::string& line, int lineNo, bool followsAnswer, std::vector<Command>& out,
               std::string& reason) {
    char bad;
    if (hasControlCharacter(line, bad)) {
        reason = "unexpected character " + hexByte(bad);
        return false;
    }
    std::vector<std::string> tokens;
    if (!tokenize(line, tokens, reason))
        return false;
    if (tokens.empty())
        return true;
    const Syntax* syntax = findSyntax(tokens[0]);
    if (!syntax) {
        reason = "unknown command \"" + tokens[0] + "\"";
        return false;
    }
    std::string arguments = syntax->arguments;
    if (tokens.size() - 1 != arguments.size()) {
        reason = tokens[0] + " takes " + std::to_string(arguments.size()) + " argument" +
                 (arguments.size() == 1 ? "" : "s") + ", not " + std::to_string(tokens.size() - 1);
        return false;
    }
    if (syntax->op == Op::Expect && !followsAnswer) {
        reason = "expect must follow a call that answers a value";
        return false;
    }
    Command command{syntax->op, lineNo, {0, 0, 0}, std::string()};
    // File arguments take no place in numbers, so this index moves apart from i: "nw" fills 0 with
    // the slot and 1 with the milliseconds.
    size_t number = 0;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& token = tokens[i + 1];
        if (arguments[i] == 'f') {
            command.file = token;
            continue;
        }
        uint32_t value;
        if (!parseNumber(token, value)) {
            reason = "\"" + token + "\" is not a 32-bit number";
            return false;
        }
        if (arguments[i] == 'w' && value > maxWaitMs) {
            reason = "a wait of \"" + token + "\" ms is longer than " + std::to_string(maxWaitMs) +
                     " ms";
            return false;
        }
        command.numbers[number++] = value;
    }
    out.push_back(command);
    return true;
}

} // namespace

const char* commandName(Op op) {
    return syntaxOf(op).name;
}

const char* argumentKinds(Op op) {
    return syntaxOf(op).arguments;
}

bool answersValue(Op op) {
    return syntaxOf(op).answers;
}

bool parseScript(const std::string& text, std::vector<Command>& commands, std::string& error) {
    commands.clear();
    size_t start = 0;
    int lineNo = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        ++lineNo;
        // Expect itself doesn't answer, and blank or comment lines add no command. So an expect
        // may come after comments, but not after another expect or a plain wait.
        bool followsAnswer = !commands.empty() && answersValue(commands.back().op);
        std::string reason;
        if (!parseLine(line, lineNo, followsAnswer, commands, reason)) {
            error = "script line " + std::to_string(lineNo) + ": " + reason;
            return false;
        }
        // Passes the newline. Text that ends in one yields no extra empty line, and an
        // unterminated last line puts start beyond the size, which also ends the loop.
        start = end + 1;
    }
    return true;
}
