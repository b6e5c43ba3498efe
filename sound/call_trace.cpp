#include "call_trace.h"

#include "refusal.h"
#include "trace_line.h"

#include <stddef.h>

namespace {

const char libraryVersion[] = "1.0";

// By setting code; code 8 is the read-only device query.
const char settingNames[] = "primaryRate\0primaryChannels\0primaryBits\0streamSeconds\0"
                            "staticBufferFlags\0streamBufferFlags\0timerInterval\0timerEnabled\0"
                            "deviceCapsFlags\0staticSlotCount\0streamSlotCount";
const WORD settingCount = 11;
const WORD deviceCapsCode = static_cast<WORD>(SettingCode::deviceCapsFlags);
// Codes shown in hexadecimal: the flags and the device's capabilities.
const WORD flagSettings = 1 << 4 | 1 << 5 | 1 << deviceCapsCode;

// By SlotCall operation, after the export's "dsStatic" or "dsStream".
const char slotCalls[] = "slot %u)\0Play(slot %u, loop %d)\0Stop(slot %u)\0"
                         "SetFrequency(slot %u, frequency %u)\0SetVolume(slot %u, volume %d)\0"
                         "SetPanorama(slot %u, pan %d)\0GetPosition(slot %u)\0IsPlaying(slot %u)";

// By Reason, each after ": "; the values come from the refusal record.
const char reasons[] = "\0not initialised\0"
                       "already initialised\0"
                       "slot index out of range: %s slot %u, count %u, made %u\0"
                       "empty slot\0"
                       "file not found or not readable: %p\0"
                       "not RIFF/WAVE: %f, form %f\0"
                       "no 'fmt ' chunk\0"
                       "'fmt ' chunk of %u bytes\0"
                       "format tag %t, not PCM\0"
                       "no 'data' chunk\0"
                       "out of memory\0"
                       "no stream buffer from streamSeconds %u x %u bytes/s, block %u\0"
                       "device refusal: %s answered %r\0"
                       "file read failed\0"
                       "file cannot be rewound\0"
                       "already playing\0"
                       "not playing\0"
                       "value out of range: %d, not %d to %d\0"
                       "no setting has code %u";

// Where each setting lives in the record, by code; 8 (the device query) has none.
const BYTE settingOffsets[] = {
    offsetof(Settings, primaryRate),
    offsetof(Settings, primaryChannels),
    offsetof(Settings, primaryBits),
    offsetof(Settings, streamSeconds),
    offsetof(Settings, staticBufferFlags),
    offsetof(Settings, streamBufferFlags),
    offsetof(Settings, timerInterval),
    offsetof(Settings, timerEnabled),
    0,
    offsetof(Settings, staticSlotCount),
    offsetof(Settings, streamSlotCount),
};
// Codes whose setting is 16 bits wide.
const WORD narrowSettings = 1 << 1 | 1 << 2 | 1 << 3 | 1 << 9 | 1 << 10;

DWORD settingOf(const Settings& s, WORD code) {
    const BYTE* field = reinterpret_cast<const BYTE*>(&s) + settingOffsets[code];
    if (narrowSettings >> code & 1)
        return *reinterpret_cast<const WORD*>(field);
    return *reinterpret_cast<const DWORD*>(field);
}

TraceLine& settingValue(TraceLine& line, WORD code, DWORD value) {
    return line.format(flagSettings >> code & 1 ? "%x" : "%u", &value);
}

// " = result", then for a refusal its reason.
bool refused(TraceLine& line, DWORD value, const char* fileName) {
    line.format(" = %u", &value);
    if (value != 0 || refusal.reason == Reason::none)
        return false;
    line.text(": ").format(nth(reasons, static_cast<UINT>(refusal.reason)), refusal.values,
                           refusal.call, fileName);
    return true;
}

void writeSettings() {
    TraceLine line;
    line.text("settings");
    for (WORD code = 0; code < settingCount; ++code) {
        if (code != deviceCapsCode)
            settingValue(line.text(" ").text(nth(settingNames, code)).text(" "), code,
                         settingOf(settings, code));
    }
    line.write();
}

} // namespace

void startTrace() {
    if (openTraceSink()) {
        OSVERSIONINFOA version = {};
        version.dwOSVersionInfoSize = sizeof version;
        GetVersionExA(&version);
        // Windows 95 and 98 keep their version in the build number's high word.
        const DWORD values[] = {GetCurrentProcessId(), version.dwMajorVersion,
                                version.dwMinorVersion, LOWORD(version.dwBuildNumber),
                                version.dwPlatformId};
        TraceLine()
            .format("mixdeck %s, process %u, Windows %u.%u build %u platform %u, trace to ", values,
                    libraryVersion)
            .quoted(traceSinkName())
            .format(", current folder %p", values, nullptr, ".")
            .write();
    }
    if (traceOn)
        writeSettings();
}

DWORD traced(UINT call, DWORD value, DWORD slot, UINT_PTR argument) {
    if (!traceOn)
        return value;
    const UINT operation = call % SlotCall::streamBase;
    const char* fileName = reinterpret_cast<const char*>(argument);
    const DWORD values[] = {LOWORD(slot), static_cast<DWORD>(argument)};
    TraceLine line;
    line.text(call < SlotCall::streamBase ? "dsStatic" : "dsStream");
    if (operation == SlotCall::load) {
        line.text("Load(").quoted(fileName);
        if (fileName && *fileName)
            line.text(" -> ").path(fileName);
        line.text(", ");
    }
    line.format(nth(slotCalls, operation), values);
    refused(line, value, fileName);
    line.write();
    return value;
}

void writeOverrideLine(DWORD code, DWORD value16, DWORD value32, DWORD value,
                       const Settings& before) {
    const WORD named = LOWORD(code);
    const DWORD values[] = {named, LOWORD(value16), value32};
    TraceLine line;
    line.text("dsOverride(");
    if (named < settingCount)
        line.text(nth(settingNames, named)).format(", %u, %u)", values + 1);
    else
        line.format("%u, %u, %u)", values);
    if (!refused(line, value, nullptr) && named < settingCount) {
        // Each setting the call changed, and the one it names: the cross
        // rules of timerEnabled and streamSlotCount show here.
        const char* separator = ": ";
        for (WORD setting = 0; setting < settingCount; ++setting) {
            const DWORD old = settingOf(before, setting);
            const DWORD now = settingOf(settings, setting);
            if (setting != deviceCapsCode && (setting == named || old != now)) {
                line.text(separator).text(nth(settingNames, setting)).text(" ");
                settingValue(settingValue(line, setting, old).text(" -> "), setting, now);
                separator = ", ";
            }
        }
    }
    line.write();
}

void writeInitLine(DWORD value, HWND window) {
    const DWORD handle = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(window));
    TraceLine line;
    line.format("dsInit(window %x)", &handle);
    refused(line, value, nullptr);
    line.write();
}

void writeKillLine() {
    TraceLine().text("dsKill()").write();
}

void writeStreamEvent(UINT stream, const char* event) {
    const DWORD index = stream;
    TraceLine().format("stream %u: ", &index).text(event).write();
}

void writeLateTick(UINT stream, DWORD movedBytes, DWORD halfBytes, DWORD sinceTick,
                   DWORD interval) {
    const DWORD values[] = {stream, sinceTick, interval, movedBytes, halfBytes};
    TraceLine()
        .format("stream %u: late tick, %u ms after the last (period %u): moved %u bytes, "
                "over a half of %u: a skip or repeat",
                values)
        .write();
}
