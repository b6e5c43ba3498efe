// dsOverride's settings, one at a time, at any moment. A setting takes effect where it is read:
// the primary format and the timer at dsInit, the buffer settings at a slot's Load, the counts at
// once as index bounds.
#include "settings.h"

#include "refusal.h"

#include <stddef.h>

// Zeroed until the library is loaded (attachLibrary): a record written as it loads takes no room
// in its file.
Settings settings;

#define MIXDECK_WHOLE_value32 true
#define MIXDECK_WHOLE_value16 false
#define MIXDECK_HEX_hex true
#define MIXDECK_HEX_decimal false
#define MIXDECK_SETTING_ROW(name, code, type, taken, shown, value)                                 \
    {offsetof(Settings, name), sizeof Settings::name, MIXDECK_WHOLE_##taken, MIXDECK_HEX_##shown,  \
     #name},
#define MIXDECK_QUERY_ROW(name, code, shown) {0, 0, false, MIXDECK_HEX_##shown, #name},
constexpr SettingRow settingRows[] = {MIXDECK_SETTINGS(MIXDECK_SETTING_ROW, MIXDECK_QUERY_ROW)};
#undef MIXDECK_SETTING_ROW
#undef MIXDECK_QUERY_ROW

namespace {

// The list stands in the order of the hosts' codes, so that a row is found by its code.
#define MIXDECK_SETTING_IN_PLACE(name, code, ...) &&code == at++
constexpr bool inCodeOrder() {
    WORD at = 0;
    return true MIXDECK_SETTINGS(MIXDECK_SETTING_IN_PLACE, MIXDECK_SETTING_IN_PLACE);
}
#undef MIXDECK_SETTING_IN_PLACE
static_assert(inCodeOrder(), "the settings stand in the order of their codes");

void storeSetting(WORD code, DWORD value) {
    const SettingRow& row = settingRows[code];
    BYTE* field = reinterpret_cast<BYTE*>(&settings) + row.offset;
    if (row.width == sizeof(WORD))
        *reinterpret_cast<WORD*>(field) = static_cast<WORD>(value);
    else
        *reinterpret_cast<DWORD*>(field) = value;
}

} // namespace

DWORD settingValue(const Settings& from, WORD code) {
    const SettingRow& row = settingRows[code];
    const BYTE* field = reinterpret_cast<const BYTE*>(&from) + row.offset;
    if (row.width == sizeof(WORD))
        return *reinterpret_cast<const WORD*>(field);
    return row.width ? *reinterpret_cast<const DWORD*>(field) : 0;
}

DWORD overrideSetting(WORD code, DWORD value16, DWORD value32) {
    if (code >= settingCount) {
        refuse(Reason::unknownSetting, code);
        return 0;
    }
    const SettingCode setting = static_cast<SettingCode>(code);
    const DWORD value = settingRows[code].whole ? value32 : LOWORD(value16);
    // A stream buffer of no seconds could never be refilled.
    if (setting == SettingCode::streamSeconds && !value) {
        refuse(Reason::valueOutOfRange, 0, 1, 0xFFFF);
        return 0;
    }
    const DWORD previous = settingValue(settings, code);
    storeSetting(code, value);
    // Streams without a timer would never be refilled, and a timer without
    // streams has nothing to do: switching either off switches off the other.
    if (!value && setting == SettingCode::timerEnabled)
        settings.streamSlotCount = 0;
    if (!value && setting == SettingCode::streamSlotCount)
        settings.timerEnabled = 0;
    return previous;
}
