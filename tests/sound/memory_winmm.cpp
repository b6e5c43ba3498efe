#include "memory_winmm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string.h>

MemoryWinmm* currentMemoryWinmm;

struct MemoryWinmm::OpenFile {
    // Shared with the file's name: a file written anew while open is read on as it was, as a
    // file replaced on disk while a program holds it open.
    std::shared_ptr<const std::vector<BYTE>> image;
    // Of the size the caller asked for, as WinMM allocates it.
    std::vector<char> buffer;
    // The buffer holds `valid` bytes of the file from bufferOffset on; the next one to hand out
    // is at `next`. The next refill reads from diskOffset.
    LONG bufferOffset = 0;
    LONG diskOffset = 0;
    LONG valid = 0;
    LONG next = 0;
    // Where the caller's direct use of the buffer began: at mmioGetInfo or the latest refill.
    LONG directStart = -1;
    ByteRange bufferReads;

    LONG size() const { return static_cast<LONG>(image->size()); }
    LONG bufferBytes() const { return static_cast<LONG>(buffer.size()); }
    LONG position() const { return bufferOffset + next; }
};

MemoryWinmm::MemoryWinmm() : previous(currentMemoryWinmm) {
    currentMemoryWinmm = this;
}

MemoryWinmm::~MemoryWinmm() {
    currentMemoryWinmm = previous;
}

void MemoryWinmm::addFile(const std::string& name, std::vector<BYTE> image) {
    images[name] = std::make_shared<const std::vector<BYTE>>(std::move(image));
}

void MemoryWinmm::script(MmioCall call, UINT skip, MmioMishap mishap, DWORD shortBytes) {
    plans[static_cast<UINT>(call)].push_back({skip, mishap, shortBytes});
}

const MemoryWinmm::Plan* MemoryWinmm::planFor(MmioCall call) {
    const UINT kind = static_cast<UINT>(call);
    ++calls[kind];
    ++totalCalls;
    std::vector<Plan>& waiting = plans[kind];
    const Plan* fired = nullptr;
    for (auto plan = waiting.begin(); plan != waiting.end();) {
        if (plan->skip == 0 && !fired) {
            firing = *plan;
            fired = &firing;
            plan = waiting.erase(plan);
            continue;
        }
        if (plan->skip)
            --plan->skip;
        ++plan;
    }
    return fired;
}

MemoryWinmm::OpenFile* MemoryWinmm::find(HMMIO file, MmioCall call) const {
    auto found = files.find(file);
    if (found == files.end()) {
        ADD_FAILURE() << "mmio call " << static_cast<int>(call) << " on a file that is not open";
        return nullptr;
    }
    return found->second.get();
}

void MemoryWinmm::grabBuffer(OpenFile& file, const Plan* plan) {
    file.bufferOffset = file.diskOffset;
    LONG count = std::min(std::max(file.size() - file.diskOffset, LONG(0)), file.bufferBytes());
    if (plan && plan->mishap == MmioMishap::comesShort)
        count = std::min(count, static_cast<LONG>(plan->shortBytes));
    if (count > 0)
        memcpy(file.buffer.data(), file.image->data() + file.diskOffset,
               static_cast<size_t>(count));
    file.valid = std::max(count, LONG(0));
    file.next = 0;
    file.diskOffset += file.valid;
}

void MemoryWinmm::noteBufferRead(OpenFile& file, const MMIOINFO* info) {
    EXPECT_EQ(info->pchBuffer, file.buffer.data()) << "an MMIOINFO of another file";
    EXPECT_GE(info->pchNext, file.buffer.data());
    EXPECT_LE(info->pchNext, file.buffer.data() + file.valid) << "read past what the buffer holds";
    if (file.directStart < 0)
        return;
    const LONG end = file.bufferOffset + static_cast<LONG>(info->pchNext - file.buffer.data());
    if (end <= file.directStart)
        return;
    ByteRange& range = file.bufferReads;
    const DWORD first = static_cast<DWORD>(file.directStart);
    range.first = range.any ? std::min(range.first, first) : first;
    range.end = range.any ? std::max(range.end, static_cast<DWORD>(end)) : static_cast<DWORD>(end);
    range.any = true;
}

// MMIO_PARSE gives a name its full path in place, against the current folder C:\BOOK.
HMMIO MemoryWinmm::parse(LPSTR name) {
    const bool full = (name[0] && name[1] == ':') || name[0] == '\\';
    const std::string path = full ? std::string(name) : std::string("C:\\BOOK\\") + name;
    if (path.size() >= MAX_PATH)
        return nullptr;
    memcpy(name, path.c_str(), path.size() + 1);
    return reinterpret_cast<HMMIO>(TRUE);
}

// Parsing a name opens nothing: it is not counted as a call and nothing scripted befalls it.
// An MMIOINFO may ask for the I/O buffer's size; WinMM wants all its other fields zero, and
// reports a failure in it.
HMMIO MemoryWinmm::open(LPSTR name, LPMMIOINFO info, DWORD flags) {
    if (flags == MMIO_PARSE) {
        EXPECT_EQ(info, nullptr) << "mmioOpen parsing with an MMIOINFO";
        return parse(name);
    }
    const Plan* plan = planFor(MmioCall::mmioOpenA);
    EXPECT_EQ(flags, static_cast<DWORD>(MMIO_ALLOCBUF | MMIO_READ)) << "mmioOpen flags";
    LONG bufferBytes = MMIO_DEFAULTBUFFER;
    if (info) {
        MMIOINFO onlySize;
        memset(&onlySize, 0, sizeof onlySize);
        onlySize.cchBuffer = info->cchBuffer;
        EXPECT_EQ(memcmp(info, &onlySize, sizeof onlySize), 0)
            << "an MMIOINFO with fields other than cchBuffer set";
        EXPECT_GE(info->cchBuffer, 0);
        if (info->cchBuffer > 0)
            bufferBytes = info->cchBuffer;
    }
    auto image = images.find(name ? name : "");
    if (plan || image == images.end()) {
        if (info)
            info->wErrorRet = plan ? MMIOERR_CANNOTOPEN : MMIOERR_FILENOTFOUND;
        return nullptr;
    }
    auto file = std::make_unique<OpenFile>();
    file->image = image->second;
    file->buffer.assign(static_cast<size_t>(bufferBytes), 0);
    HMMIO handle = reinterpret_cast<HMMIO>(file.get());
    files[handle] = std::move(file);
    return handle;
}

LONG MemoryWinmm::read(HMMIO handle, HPSTR to, LONG count) {
    const Plan* plan = planFor(MmioCall::mmioRead);
    OpenFile* file = find(handle, MmioCall::mmioRead);
    if (!file || (plan && plan->mishap == MmioMishap::fails))
        return -1;
    if (plan)
        count = std::min(count, static_cast<LONG>(plan->shortBytes));
    LONG copied = 0;
    while (copied < count) {
        if (file->next == file->valid) {
            grabBuffer(*file, nullptr);
            if (file->valid == 0)
                break;
        }
        const LONG run = std::min(count - copied, file->valid - file->next);
        memcpy(to + copied, file->buffer.data() + file->next, static_cast<size_t>(run));
        file->next += run;
        copied += run;
    }
    return copied;
}

LONG MemoryWinmm::seek(HMMIO handle, LONG offset, int origin) {
    const Plan* plan = planFor(MmioCall::mmioSeek);
    OpenFile* file = find(handle, MmioCall::mmioSeek);
    if (!file || plan)
        return -1;
    LONG target;
    switch (origin) {
    case SEEK_SET:
        target = offset;
        break;
    case SEEK_CUR:
        target = file->position() + offset;
        break;
    case SEEK_END:
        target = file->size() + offset;
        break;
    default:
        return -1;
    }
    return moveTo(*file, target);
}

LONG MemoryWinmm::moveTo(OpenFile& file, LONG target) {
    if (target < 0)
        return -1;
    // Within what the buffer holds only the read pointer moves; anywhere else the buffer is
    // emptied and the next read refills it from there. Past the end of the file is allowed.
    if (file.valid > 0 && target >= file.bufferOffset && target <= file.bufferOffset + file.valid) {
        file.next = target - file.bufferOffset;
    } else {
        file.bufferOffset = file.diskOffset = target;
        file.valid = file.next = 0;
    }
    return target;
}

MMRESULT MemoryWinmm::ascend(HMMIO handle, LPMMCKINFO chunk, UINT flags) {
    const Plan* plan = planFor(MmioCall::mmioAscend);
    OpenFile* file = find(handle, MmioCall::mmioAscend);
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(chunk->dwFlags & MMIO_DIRTY, 0u) << "ascending out of a chunk being written";
    if (!file || plan)
        return MMIOERR_CANNOTSEEK;
    // Behind the chunk and its pad byte. WinMM answers success even where that seek fails.
    const DWORD behind = chunk->dwDataOffset + chunk->cksize + (chunk->cksize & 1);
    moveTo(*file, static_cast<LONG>(behind));
    return MMSYSERR_NOERROR;
}

MMRESULT MemoryWinmm::getInfo(HMMIO handle, LPMMIOINFO info, UINT flags) {
    const Plan* plan = planFor(MmioCall::mmioGetInfo);
    OpenFile* file = find(handle, MmioCall::mmioGetInfo);
    EXPECT_EQ(flags, 0u);
    if (!file || plan)
        return MMSYSERR_ERROR;
    memset(info, 0, sizeof *info);
    info->dwFlags = MMIO_ALLOCBUF | MMIO_READ;
    info->fccIOProc = FOURCC_DOS;
    info->cchBuffer = file->bufferBytes();
    info->pchBuffer = file->buffer.data();
    info->pchNext = file->buffer.data() + file->next;
    info->pchEndRead = file->buffer.data() + file->valid;
    info->pchEndWrite = file->buffer.data() + file->bufferBytes();
    info->lBufOffset = file->bufferOffset;
    info->lDiskOffset = file->diskOffset;
    info->hmmio = handle;
    file->directStart = file->position();
    return MMSYSERR_NOERROR;
}

MMRESULT MemoryWinmm::advance(HMMIO handle, LPMMIOINFO info, UINT flags) {
    const Plan* plan = planFor(MmioCall::mmioAdvance);
    OpenFile* file = find(handle, MmioCall::mmioAdvance);
    EXPECT_EQ(flags, static_cast<UINT>(MMIO_READ));
    if (!file)
        return MMIOERR_CANNOTREAD;
    noteBufferRead(*file, info);
    if (plan && plan->mishap == MmioMishap::fails)
        return MMIOERR_CANNOTREAD;
    grabBuffer(*file, plan);
    info->pchNext = file->buffer.data();
    info->pchEndRead = file->buffer.data() + file->valid;
    info->lBufOffset = file->bufferOffset;
    info->lDiskOffset = file->diskOffset;
    file->directStart = file->bufferOffset;
    return MMSYSERR_NOERROR;
}

MMRESULT MemoryWinmm::setInfo(HMMIO handle, const MMIOINFO* info, UINT flags) {
    const Plan* plan = planFor(MmioCall::mmioSetInfo);
    OpenFile* file = find(handle, MmioCall::mmioSetInfo);
    EXPECT_EQ(flags, 0u);
    if (!file)
        return MMSYSERR_ERROR;
    // The bytes were copied out whether or not the file takes its buffer back.
    noteBufferRead(*file, info);
    file->directStart = -1;
    if (plan)
        return MMSYSERR_ERROR;
    file->next = static_cast<LONG>(info->pchNext - file->buffer.data());
    return MMSYSERR_NOERROR;
}

MMRESULT MemoryWinmm::close(HMMIO handle, UINT flags) {
    const Plan* plan = planFor(MmioCall::mmioClose);
    EXPECT_EQ(flags, 0u);
    if (!find(handle, MmioCall::mmioClose))
        return MMSYSERR_INVALHANDLE;
    // A close that answers an error has closed the file all the same: nothing is left to retry.
    files.erase(handle);
    return plan ? MMIOERR_CANNOTWRITE : MMSYSERR_NOERROR;
}

MemoryWinmm::ByteRange MemoryWinmm::bufferReads(HMMIO handle) const {
    auto found = files.find(handle);
    return found == files.end() ? ByteRange() : found->second->bufferReads;
}

void MemoryWinmm::clearBufferReads(HMMIO handle) {
    auto found = files.find(handle);
    if (found != files.end())
        found->second->bufferReads = ByteRange();
}

LONG MemoryWinmm::ioBufferBytes(HMMIO handle) const {
    auto found = files.find(handle);
    return found == files.end() ? 0 : found->second->bufferBytes();
}

const std::vector<BYTE>* MemoryWinmm::imageOf(HMMIO handle) const {
    auto found = files.find(handle);
    return found == files.end() ? nullptr : found->second->image.get();
}
