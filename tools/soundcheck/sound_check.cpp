#include "sound_check.h"

#include "refusal.h"
#include "stream_slot.h"
#include "verdict_wording.h"

#include <string.h>

namespace {

// The chunks the reader's searches passed: its walk again, as far as the furthest search went.
List<ChunkHeader> chunksPassed(const Text& name, const MMCKINFO& riff,
                               const ChunkWalk* const (&searches)[2]) {
    List<ChunkHeader> chunks;
    DWORD furthest = 0;
    for (const ChunkWalk* search : searches) {
        if (search->ended != ChunkWalk::End::notStarted && search->offset > furthest)
            furthest = search->offset;
    }
    HMMIO file =
        furthest ? mmioOpenA(const_cast<char*>(name.c_str()), nullptr, MMIO_READ) : nullptr;
    if (!file)
        return chunks;
    ChunkWalk walk;
    if (walk.start(file, riff)) {
        while (walk.next(file) && walk.offset <= furthest)
            chunks.push_back({walk.offset, walk.id, walk.size});
    }
    mmioClose(file, 0);
    return chunks;
}

void readFile(FileCheck& file) {
    WaveReader reader;
    readerNotes = {};
    const bool opened = reader.openWave(file.name.c_str());
    const ReaderNotes opening = readerNotes;
    readerNotes.search = {};
    if (opened) {
        file.positioned = reader.seekData();
        file.dataBytes = file.positioned ? reader.dataChunk.cksize : 0;
        file.dataDeclared = file.positioned ? readerNotes.search.size : 0;
    }
    reader.closeWave();
    // The reader keeps these bytes as its format block; a refused format is still worth showing.
    file.formatRead = opening.formatBytesRead == static_cast<LONG>(pcmFormatBytes);
    if (file.formatRead)
        memcpy(&file.format, opening.formatBytes, sizeof opening.formatBytes);
    const ChunkWalk* const searches[] = {&opening.search, &readerNotes.search};
    file.chunks = chunksPassed(file.name, reader.riffChunk, searches);
}

// Runs the slot's own Load on the check's device, with a clean record of why it refuses, as an
// export starts.
template <typename Slot>
SlotVerdict loadInto(const char* kind, const FileCheck& file, CheckDevice& device) {
    Slot slot;
    device.requestedBytes = 0;
    beginCall();
    readerNotes = {};
    if (slot.Load(&device, file.name.c_str()))
        return {Answer::yes, ""};
    const RefusedLoad load = {kind,
                              refusal,
                              readerNotes.search,
                              slot.riffChunk,
                              device.requestedBytes,
                              slot.soundBuffer != nullptr};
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
