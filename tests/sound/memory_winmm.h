// WinMM's buffered file I/O over file images held in memory: the calls the WAV reader makes,
// answered as WinMM answers them, for the programs that run the reader without files (the fuzz
// targets, and the test that holds these answers against WinMM's own). A file opens with an
// I/O buffer of the size its MMIOINFO asks for, or of WinMM's default without one; reads and
// refills go through it, and a seek inside it only moves the read pointer. A script makes any
// call fail, or a read or refill come up short, at the call it names.
#pragma once

#include "wave_reader.h"

#include <windows.h>

#include <mmsystem.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// The reader's calls, in the order of its list.
#define MIXDECK_MMIO_CALL(name, stackBytes) name,
enum class MmioCall : BYTE { MIXDECK_READER_WINMM(MIXDECK_MMIO_CALL) };
#undef MIXDECK_MMIO_CALL
#define MIXDECK_MMIO_CALL(name, stackBytes) +1
const UINT mmioCallCount = 0 MIXDECK_READER_WINMM(MIXDECK_MMIO_CALL);
#undef MIXDECK_MMIO_CALL

// What a scripted call does instead of its usual answer.
enum class MmioMishap : BYTE {
    fails,      // every call's own failure: a null handle, -1, or an error
    comesShort, // a read or a refill hands out fewer bytes than there are
};

class MemoryWinmm {
  public:
    // The newest one alive answers the calls.
    MemoryWinmm();
    ~MemoryWinmm();
    MemoryWinmm(const MemoryWinmm&) = delete;
    MemoryWinmm& operator=(const MemoryWinmm&) = delete;

    // A file that opens by exactly this name; files open already read on what they held.
    void addFile(const std::string& name, std::vector<BYTE> image);
    // The call of this kind that comes after `skip` more of its kind goes wrong; a short one
    // hands out `shortBytes` bytes at the most.
    void script(MmioCall call, UINT skip, MmioMishap mishap, DWORD shortBytes = 0);

    HMMIO open(LPSTR name, LPMMIOINFO info, DWORD flags);
    LONG read(HMMIO file, HPSTR to, LONG count);
    LONG seek(HMMIO file, LONG offset, int origin);
    MMRESULT ascend(HMMIO file, LPMMCKINFO chunk, UINT flags);
    MMRESULT getInfo(HMMIO file, LPMMIOINFO info, UINT flags);
    MMRESULT advance(HMMIO file, LPMMIOINFO info, UINT flags);
    MMRESULT setInfo(HMMIO file, const MMIOINFO* info, UINT flags);
    MMRESULT close(HMMIO file, UINT flags);

    // File offsets [first, end) of the bytes a file has handed out through its I/O buffer
    // (mmioGetInfo to mmioSetInfo) since it was opened or the range was cleared: the sample
    // bytes. Headers are read with mmioRead and do not count.
    struct ByteRange {
        bool any = false;
        DWORD first = 0;
        DWORD end = 0;
    };
    ByteRange bufferReads(HMMIO file) const;
    void clearBufferReads(HMMIO file);
    // The size of an open file's I/O buffer; 0 for a handle that is not open.
    LONG ioBufferBytes(HMMIO file) const;
    // The image an open file reads; null for a handle that is not open.
    const std::vector<BYTE>* imageOf(HMMIO file) const;

    // Calls made of each kind, and in all.
    UINT calls[mmioCallCount] = {};
    UINT totalCalls = 0;
    UINT openFiles() const { return static_cast<UINT>(files.size()); }

  private:
    struct OpenFile;
    struct Plan {
        UINT skip;
        MmioMishap mishap;
        DWORD shortBytes;
    };

    OpenFile* find(HMMIO file, MmioCall call) const;
    HMMIO parse(LPSTR name);
    // The mishap planned for this call, if any; counts the call.
    const Plan* planFor(MmioCall call);
    void grabBuffer(OpenFile& file, const Plan* plan);
    LONG moveTo(OpenFile& file, LONG target);
    // Notes that the bytes up to the caller's read pointer went out through the buffer, which
    // must be this file's and read no further than it holds.
    void noteBufferRead(OpenFile& file, const MMIOINFO* info);

    std::map<std::string, std::shared_ptr<const std::vector<BYTE>>> images;
    std::map<HMMIO, std::unique_ptr<OpenFile>> files;
    std::vector<Plan> plans[mmioCallCount];
    Plan firing{};
    // One MemoryWinmm stands in for WinMM at a time; the one made before it comes back after.
    MemoryWinmm* previous;
};

extern MemoryWinmm* currentMemoryWinmm;
