#include "sound_check.h"

#include "library_state.h"
#include "names.h"
#include "stream_slot.h"
#include "verdict_wording.h"

#include <algorithm>
#include <string.h>

namespace {

void readFile(FileCheck& file) {
    DS_STATIC reader;
    WinmmCalls calls;
    {
        WinmmRecording recording(calls);
        file.opened = reader.openWave(file.name.c_str());
        if (file.opened) {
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

SlotVerdict unknownWithoutDevice(const char* kind, const BufferRequest& request,
                                 const CheckDevice& device) {
    return {Answer::unknown, "the library takes the file and asks for a " + std::string(kind) +
                                 " buffer of " + std::to_string(request.bytes) +
                                 " bytes in its format; no sound device here to say whether it "
                                 "plays that (" +
                                 resultText(device.openFailure()) + ")"};
}

// Why a Load that got past the reader failed.
SlotVerdict slotRefusal(const char* kind, const FileCheck& file, const CheckDevice& device,
                        const WinmmCalls& calls) {
    const BufferRequest& request = device.lastRequest;
    ReaderView load;
    see(load, calls);
    if (!request.made)
        return {Answer::no, std::string(kind) == "stream" && dataHeader(load)
                                ? streamBufferRefusal(file)
                                : "the file changed while it was checked"};
    if (FAILED(request.answer))
        return device.present() ? SlotVerdict{Answer::no, deviceRefusal(kind, request, file)}
                                : unknownWithoutDevice(kind, request, device);
    // The data is read through the file's I/O buffer only once the buffer is locked.
    const bool readTried = std::any_of(calls.begin(), calls.end(), [](const WinmmCall& call) {
        return call.function == WinmmFunction::getInfo;
    });
    if (!readTried)
        return {Answer::no, "the sound device would not lock the new buffer"};
    return {Answer::no, load.dataRanOut ? "the file ended while its data was read"
                                        : "reading its data into the buffer failed"};
}

// Runs the slot's own Load on the check's device.
template <typename Slot>
SlotVerdict loadInto(const char* kind, const FileCheck& file, CheckDevice& device) {
    Slot slot;
    WinmmCalls calls;
    device.lastRequest = BufferRequest();
    IDirectSound* const libraryDevice = dsDevice;
    dsDevice = &device;
    int loaded;
    {
        WinmmRecording recording(calls);
        loaded = slot.Load(file.name.c_str());
    }
    dsDevice = libraryDevice;
    if (loaded)
        return {Answer::yes, ""};
    if (!file.opened || !file.positioned)
        return {Answer::no, readerRefusal(file)};
    return slotRefusal(kind, file, device, calls);
}

} // namespace

FileCheck checkFile(const std::string& name, CheckDevice& device) {
    FileCheck file;
    file.name = name;
    readFile(file);
    file.staticSlot = loadInto<DS_STATIC>("static", file, device);
    file.streamSlot = loadInto<DS_STREAM>("stream", file, device);
    return file;
}
