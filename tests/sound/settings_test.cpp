/*
 * Checks dsOverride, which stores one setting and answers the value it replaced. As there is no
 * separate read, a test learns what an earlier call stored from the answer to a later one. The
 * table runs without a device, from the defaults; the other tests cover the one code that asks the
 * device, how settings last past dsKill, and the defaults printed in the hosts' guide.
 */
#include "library_fixture.h"

#include <fstream>
#include <sstream>

namespace {

// Both values are passed each time, and the code decides which one counts: {1, 0x10001, 5, 2}
// answers the default 2 and stores 1, the low half of 0x10001, ignoring the 5.
struct Call {
    DWORD code;
    DWORD value16;
    DWORD value32;
    DWORD expected;
};

// The calls share state, so their order matters: the last call of a row is often there just to
// show what the ones before it left behind.
struct OverrideCase {
    const char* name;
    std::vector<Call> calls;
};

// Every case starts from the defaults; each call's result is the previous value.
const OverrideCase overrideCases[] = {
    {"primaryRate takes the 32-bit value", {{0, 0, 48000, 44100}, {0, 7, 0, 48000}, {0, 0, 0, 0}}},
    {"primaryChannels takes the low 16 bits", {{1, 0x10001, 5, 2}, {1, 2, 0, 1}}},
    {"primaryBits takes the low 16 bits", {{2, 0xFFFF0008, 5, 16}, {2, 16, 0, 8}}},
    {"streamSeconds refuses 0",
     {{3, 0, 0, 0}, {3, 0x10000, 9, 0}, {3, 5, 0, 2}, {3, 0xFFFF, 0, 5}, {3, 2, 0, 0xFFFF}}},
    {"staticBufferFlags", {{4, 1, 0xE0, 0x8002}, {4, 0, 0, 0xE0}}},
    {"streamBufferFlags", {{5, 1, 0x12345678, 0x18000}, {5, 0, 0, 0x12345678}}},
    {"timerInterval zero-extends 16 bits",
     {{6, 250, 0, 99}, {6, 0x1FFFF, 0, 250}, {6, 0, 7, 0xFFFF}}},
    {"timerEnabled 0 clears the stream count",
     {{7, 0, 0, 1}, {10, 4, 0, 0}, {7, 1, 0, 0}, {10, 4, 0, 4}}},
    {"timerEnabled back on leaves the stream count at 0",
     {{7, 0, 0, 1}, {7, 1, 0, 0}, {10, 0, 0, 0}, {7, 0, 0, 0}}},
    {"streamSlotCount 0 clears timerEnabled",
     {{10, 0, 0, 4}, {7, 1, 0, 0}, {10, 4, 0, 0}, {7, 1, 0, 1}}},
    {"streamSlotCount back on leaves the timer off", {{10, 0, 0, 4}, {10, 4, 0, 0}, {7, 1, 0, 0}}},
    {"only the low 16 bits of the code count", {{0x50009, 8, 0, 16}, {9, 16, 0, 8}}},
    {"staticSlotCount", {{9, 0x10020, 0, 16}, {9, 16, 0, 0x20}}},
    {"codes above 10 answer 0 and store nothing",
     {{11, 5, 5, 0},
      {65535, 5, 5, 0},
      {0x1000B, 5, 5, 0},
      {0, 0, 44100, 44100},
      {1, 2, 0, 2},
      {3, 2, 0, 2},
      {9, 16, 0, 16},
      {10, 4, 0, 4}}},
    {"deviceCapsFlags without a device answers 0", {{8, 5, 5, 0}, {0, 0, 44100, 44100}}},
};

class SettingsOverride : public LibraryTest {};

TEST_F(SettingsOverride, OverrideTable) {
    for (const OverrideCase& c : overrideCases) {
        SCOPED_TRACE(c.name);
        // Without this a row would start from what the one before it stored: the first row leaves
        // primaryRate at 0, while later rows expect 44100.
        restoreDefaultSettings();
        for (size_t i = 0; i < c.calls.size(); ++i) {
            const Call& call = c.calls[i];
            EXPECT_EQ(dsOverride(call.code, call.value16, call.value32), call.expected)
                << "call " << i;
        }
    }
    EXPECT_TRUE(sound.log.empty()) << "dsOverride never touches the device without dsInit";
}

TEST_F(SettingsOverride, CapsFlagsComeFromTheDevice) {
    initialise();
    sound.capsFlags = 0xF5F;
    const size_t start = sound.log.size();
    EXPECT_EQ(dsOverride(8, 0, 0), 0xF5Fu);
    EXPECT_EQ(sound.since(start), CallLog{"device.GetCaps(96)"});
    sound.script.set("GetCaps", DSERR_GENERIC);
    // The flags are asked for afresh at each call, so a failure answers 0 and not the 0xF5F of the
    // call before.
    EXPECT_EQ(dsOverride(8, 0, 0), 0u);
    sound.script.set("GetCaps", S_FALSE);
    EXPECT_EQ(dsOverride(8, 0, 0), 0xF5Fu) << "GetCaps counts when not negative";
}

TEST_F(SettingsOverride, OutliveDsKill) {
    initialise();
    dsOverride(9, 8, 0);
    dsOverride(0, 0, 22050);
    dsKill();
    // The defaults would answer 16 here and 44100 below.
    EXPECT_EQ(dsOverride(9, 8, 0), 8u);
    EXPECT_EQ(dsOverride(0, 0, 22050), 22050u);
}

// docs/mixdeck.md tells hosts each setting's default: the table's fourth column begins with it.
TEST_F(SettingsOverride, TheHostsGuideGivesTheLibrarysDefaults) {
    std::ifstream guide(MIXDECK_GUIDE);
    ASSERT_TRUE(guide.is_open()) << MIXDECK_GUIDE;
    std::vector<bool> seen(settingCount);
    for (std::string line; std::getline(guide, line);) {
        std::istringstream row(line);
        std::string bar, code, name, value, given;
        // A table row starts with a bar, so the first piece is empty and the code is the second.
        // The code must hold digits and spaces only, with at least one digit: that drops headings
        // and rulers and keeps stoul from throwing. A row of another table whose first column is a
        // number would be taken for a setting too.
        if (!std::getline(row, bar, '|') || !std::getline(row, code, '|') ||
            !std::getline(row, name, '|') || !std::getline(row, value, '|') ||
            !std::getline(row, given, '|') ||
            code.find_first_not_of(" 0123456789") != std::string::npos ||
            code.find_first_of("0123456789") == std::string::npos)
            continue;
        const WORD setting = static_cast<WORD>(std::stoul(code));
        // Must come before the code is used as an index below.
        ASSERT_LT(setting, settingCount) << line;
        SCOPED_TRACE(settingRows[setting].name);
        seen[setting] = true;
        if (!settingRows[setting].width) {
            EXPECT_NE(value.find("read only"), std::string::npos) << line;
            continue;
        }
        // Base 0 reads both decimal and 0x numbers, and stoul stops after the number, so words may
        // follow it in the column.
        EXPECT_EQ(std::stoul(given, nullptr, 0), settingValue(defaultSettings, setting)) << line;
    }
    for (WORD setting = 0; setting < settingCount; ++setting) {
        EXPECT_TRUE(seen[setting]) << "no row for " << settingRows[setting].name;
    }
}

} // namespace
