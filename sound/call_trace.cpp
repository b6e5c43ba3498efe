#include "call_trace.h"

#include "buffer_loss.h"
#include "name_run.h"
#include "project_version.h"
#include "refusal.h"
#include "trace_line.h"

namespace {

const WORD deviceCapsCode = static_cast<WORD>(SettingCode::deviceCapsFlags);

// By SlotCall, after the export's "dsStatic" or "dsStream".
constexpr char slotCalls[] =
    "slot %u)\0Play(slot %u, loop %d)\0Stop(slot %u)\0"
    "SetFrequency(slot %u, frequency %u)\0SetVolume(slot %u, volume %d)\0"
    "SetPanorama(slot %u, pan %d)\0GetPosition(slot %u)\0IsPlaying(slot %u)\0";
static_assert(namesIn(slotCalls) == static_cast<UINT>(SlotCall::isPlaying) + 1,
              "a pattern for every slot call");

// By Reason, each after ": ".
#define MIXDECK_REASON_TEXT(name, text) text "\0"
constexpr char reasonTexts[] = MIXDECK_REASONS(MIXDECK_REASON_TEXT);
#undef MIXDECK_REASON_TEXT
static_assert(namesIn(reasonTexts) == reasonCount, "a text for every reason");

// The code indexes settingRows unchecked, so callers keep it below settingCount.
TraceLine& addSetting(TraceLine& line, WORD code, DWORD value) {
    return line.format(settingRows[code].hex ? "%x" : "%u", &value);
}

// Whether the latest call was refused, rather than answering a 0.
bool isRefusal(DWORD result) {
    // A position of 0 is a valid answer, so the reason decides; one left over from an earlier call
    // would turn that 0 into a refusal.
    return result == 0 && refusal.reason != Reason::none;
}

TraceLine& addReason(TraceLine& line, const char* fileName) {
    return line.format(nth(reasonTexts, static_cast<UINT>(refusal.reason)), refusal.values,
                       refusal.call, fileName);
}

// " = result", then for a refusal its reason.
TraceLine& addResult(TraceLine& line, DWORD result, const char* fileName) {
    line.format(" = %u", &result);
    if (isRefusal(result))
        addReason(line.text(": "), fileName);
    return line;
}

TraceLine& slotLine(SlotKind kind, UINT slot) {
    const DWORD index = slot;
    return traceLine.start()
        .text(kind == SlotKind::staticSlot ? "static " : "stream ")
        .format("%u: ", &index);
}

void writeSettings() {
    TraceLine& line = traceLine.start().text("settings");
    for (WORD code = 0; code < settingCount; ++code) {
        if (code != deviceCapsCode)
            addSetting(line.text(" ").text(settingRows[code].name).text(" "), code,
                       settingValue(settings, code));
    }
    line.write();
}

} // namespace

void startTrace() {
    traceLine.endRepeats();
    if (openTraceSink()) {
        OSVERSIONINFOA version = {};
        version.dwOSVersionInfoSize = sizeof version;
        GetVersionExA(&version);
        // Windows 95 and 98 keep their version in the build number's high word.
        const DWORD values[] = {GetCurrentProcessId(), version.dwMajorVersion,
                                version.dwMinorVersion, LOWORD(version.dwBuildNumber),
                                version.dwPlatformId};
        traceLine.start()
            .format("mixdeck %s, process %u, Windows %u.%u build %u platform %u, trace to ", values,
                    PROJECT_VERSION_TEXT)
            .quoted(traceSinkName())
            .format(", current folder %p", values, nullptr, ".")
            .write();
    }
    if (traceOn)
        writeSettings();
}

void endTrace() {
    traceLine.endRepeats();
    closeTraceSink();
}

DWORD traceInit(DWORD result, HWND window) {
    if (traceOn) {
        const DWORD handle = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(window));
        addResult(traceLine.start().format("dsInit(window %x)", &handle), result, nullptr)
            .writeCall();
    }
    return result;
}

// The trace ends here until the next dsInit: a count of repeats goes out now.
void traceKill() {
    if (traceOn) {
        traceLine.start().text("dsKill()").writeCall();
        traceLine.endRepeats();
    }
}

DWORD traceOverride(DWORD code, DWORD value16, DWORD value32, DWORD result,
                    const Settings& before) {
    if (!traceOn)
        return result;
    const WORD named = LOWORD(code);
    const DWORD values[] = {named, LOWORD(value16), value32};
    TraceLine& line = traceLine.start().text("dsOverride(");
    if (named < settingCount)
        line.text(settingRows[named].name).format(", %u, %u)", values + 1);
    else
        line.format("%u, %u, %u)", values);
    addResult(line, result, nullptr);
    if (!isRefusal(result) && named < settingCount) {
        // Each setting the call changed, and the one it names: the cross
        // rules of timerEnabled and streamSlotCount show here.
        const char* separator = ": ";
        for (WORD setting = 0; setting < settingCount; ++setting) {
            const DWORD old = settingValue(before, setting);
            const DWORD now = settingValue(settings, setting);
            if (setting != deviceCapsCode && (setting == named || old != now)) {
                line.text(separator).text(settingRows[setting].name).text(" ");
                addSetting(addSetting(line, setting, old).text(" -> "), setting, now);
                separator = ", ";
            }
        }
    }
    line.writeCall();
    return result;
}

DWORD traceVersion(DWORD result) {
    if (traceOn)
        addResult(traceLine.start().text("dsGetVersion()"), result, nullptr).writeCall();
    return result;
}

DWORD traceSlotCall(SlotKind kind, SlotCall call, DWORD result, DWORD slot, DWORD value,
                    const char* fileName) {
    if (!traceOn)
        return result;
    const DWORD values[] = {LOWORD(slot), value};
    TraceLine& line =
        traceLine.start().text(kind == SlotKind::staticSlot ? "dsStatic" : "dsStream");
    if (call == SlotCall::load) {
        line.text("Load(").quoted(fileName);
        if (fileName && *fileName)
            line.text(" -> ").path(fileName);
        line.text(", ");
    }
    addResult(line.format(nth(slotCalls, static_cast<UINT>(call)), values), result, fileName)
        .writeCall();
    return result;
}

void traceSlotEvent(SlotKind kind, UINT slot, const char* event) {
    if (traceOn)
        slotLine(kind, slot).text(event).write();
}

void traceLoss(SlotKind kind, UINT slot, const char* file) {
    if (!traceOn)
        return;
    TraceLine& line = slotLine(kind, slot);
    const DWORD answers[] = {static_cast<DWORD>(bufferLoss.answer),
                             static_cast<DWORD>(bufferLoss.restored)};
    const bool restoreCalled = bufferLoss.restoreCalled;
    if (restoreCalled)
        line.text("buffer lost (").text(bufferLoss.call).format(": %r), ", answers);
    if (bufferLoss.deviceGone)
        line.text(restoreCalled ? "Restore" : bufferLoss.call)
            .format(" answered %r: the device is gone", answers + restoreCalled);
    else {
        line.text("restored");
        if (bufferLoss.writtenAgain)
            line.text(" and written again");
        else if (refusal.kept)
            addReason(line.text(", not written again, slot emptied: "), file);
    }
    line.write();
}

void traceDeviceGone(DWORD interval) {
    if (traceOn)
        traceLine.start()
            .format("device gone: buffers let go, sounds kept; a new one every %u ms", &interval)
            .write();
}

void traceNoNewDevice(DWORD tries) {
    if (traceOn)
        addReason(traceLine.start().format("no new device at try %u: ", &tries), nullptr).write();
}

void traceNewDevice(DWORD tries) {
    if (traceOn)
        traceLine.start().format("a new device at try %u", &tries).write();
}

void traceSlotBack(SlotKind kind, UINT slot, int back, const char* file) {
    if (!traceOn)
        return;
    TraceLine& line = slotLine(kind, slot).text(back ? "" : "not ").text("back on the new device");
    if (!back)
        addReason(line.text(": "), file);
    line.write();
}
void traceLateTick(UINT stream, DWORD movedBytes, DWORD halfBytes, DWORD sinceTick,
                   DWORD interval) {
    if (!traceOn)
        return;
    const DWORD values[] = {stream, sinceTick, interval, movedBytes, halfBytes};
    traceLine.start()
        .format("stream %u: late tick, %u ms after the last (period %u): moved %u bytes, "
                "over a half of %u: a skip or repeat",
                values)
        .write();
}
