#include "sound_check.h"

#include "library_state.h"
#include "stream_slot.h"
#include "verdict_wording.h"

#include <string.h>

namespace {

void readFile(FileCheck& file) {
    DS_STATIC reader;
    WinmmCalls calls;
    {
        WinmmRecording recording(calls);
        if (reader.openWave(file.name.c_str())) {
            file.positioned = reader.seekData();
            file.dataBytes = file.positioned ? reader.dataChunk.cksize : 0;
        }
        reader.closeWave();
    }
    see(file.view, calls);
    // The reader keeps these 16 bytes as its format block; a refused format
    // is still worth showing.
    file.formatRead = file.view.formatBytes == sizeof file.view.format;
    if (file.formatRead)
        memcpy(&file.format, file.view.format, sizeof file.view.format);
}

// Runs the slot's own Load on the check's device, with a clean record of why
// it refuses, as an export starts.
template <typename Slot>
SlotVerdict loadInto(const char* kind, const FileCheck& file, CheckDevice& device) {
    Slot slot;
    WinmmCalls calls;
    IDirectSound* const libraryDevice = dsDevice;
    dsDevice = &device;
    device.requestedBytes = 0;
    beginCall();
    int loaded;
    {
        WinmmRecording recording(calls);
        loaded = slot.Load(file.name.c_str());
    }
    dsDevice = libraryDevice;
    if (loaded)
        return {Answer::yes, ""};
    RefusedLoad load = {kind, refusal, {}, device.requestedBytes, slot.soundBuffer != nullptr};
    see(load.view, calls);
    return verdictOn(load, file, device);
}

} // namespace

FileCheck checkFile(const Text& name, CheckDevice& device) {
    FileCheck file;
    file.name = name;
    readFile(file);
    file.staticSlot = loadInto<DS_STATIC>("static", file, device);
    file.streamSlot = loadInto<DS_STREAM>("stream", file, device);
    return file;
}
