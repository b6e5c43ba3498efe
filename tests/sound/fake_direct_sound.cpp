/*
 * Stands in for DirectSound: a created device makes buffers, and both write to one shared log, so
 * a test sees the calls in their true order. Most calls log themselves, take a scripted answer and
 * change the fake's state if that answer is a success. A lost buffer or a device that has gone
 * away overrides the script. Releasing an object lowers its count without deleting it, since the
 * device owns its buffers. Methods that the library is not expected to call fail the test. A
 * FakeDirectSound must exist before DirectSoundCreate is called, because its constructor makes it
 * the current one.
 */
#include "fake_direct_sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

FakeDirectSound* currentFakeDirectSound;

const char* const scriptedCalls[] = {"CreateSoundBuffer",
                                     "Lock",
                                     "Unlock",
                                     "Play",
                                     "Stop",
                                     "SetCurrentPosition",
                                     "GetCurrentPosition",
                                     "SetFrequency",
                                     "SetVolume",
                                     "SetPan",
                                     "SetFormat",
                                     "CreatePrimary",
                                     "SetCooperativeLevel",
                                     "DirectSoundCreate",
                                     "GetCaps",
                                     "GetStatus",
                                     "Restore"};
// Counted here because the header's declaration leaves the array's size open.
const size_t scriptedCallCount = sizeof scriptedCalls / sizeof *scriptedCalls;

namespace {

// Builds the log text that tests compare: call("Lock", 0, 16, 0) gives "Lock(0,16,0)", with no
// space after the commas.
template <typename... Values> std::string call(const std::string& name, Values... values) {
    std::ostringstream text;
    text << name << "(";
    const char* separator = "";
    ((text << separator << values, separator = ","), ...);
    text << ")";
    return text.str();
}

// ADD_FAILURE marks the test failed but lets it run on, so the caller still needs a failing
// result.
HRESULT unexpected(const char* method) {
    ADD_FAILURE() << "the library called " << method;
    return E_NOTIMPL;
}

} // namespace

extern "C" HRESULT WINAPI DirectSoundCreate(LPCGUID device, LPDIRECTSOUND* out, LPUNKNOWN outer) {
    FakeDirectSound* fake = currentFakeDirectSound;
    if (!fake) {
        ADD_FAILURE() << "DirectSoundCreate without a fake";
        return DSERR_NODRIVER;
    }
    // Logged before the outcome is known, so that failed attempts show in the log too.
    fake->log.push_back(
        call("DirectSoundCreate", device ? "guid" : "null", outer ? "outer" : "null"));
    HRESULT result = fake->script.answer("DirectSoundCreate");
    // With failuresLeft at 2, two attempts fail and the third may succeed; -1 is never counted
    // down, so it fails until comeBack sets it to 0. The scripted answer has been used up in
    // either case.
    if (fake->gone && fake->failuresLeft != 0) {
        if (fake->failuresLeft > 0)
            --fake->failuresLeft;
        result = DSERR_NODRIVER;
    }
    if (FAILED(result)) {
        *out = nullptr;
        return result;
    }
    // The device comes back only when creation succeeds. Raising the generation leaves buffers
    // made before the outage tied to the old device, so belongsToDevice stays false for them.
    if (fake->gone) {
        fake->gone = false;
        ++fake->generation;
    }
    // Counted up, not set: a device still held when a new one is made shows as a leak.
    ++fake->references;
    ++fake->created;
    *out = fake;
    return result;
}

FakeBuffer::FakeBuffer(std::string name, FakeDirectSound& device, const DSBUFFERDESC& desc,
                       BYTE initialFill)
    : name(std::move(name)), device(device), log(device.log), generation(device.generation),
      desc(desc), bytes(desc.dwBufferBytes, initialFill) {
    // The format is copied because desc holds only the caller's pointer, which may not outlive the
    // creating call.
    if (desc.lpwfxFormat)
        format = *desc.lpwfxFormat;
}

// The play cursor stays where it was, and a lock still held can still be unlocked.
void FakeBuffer::lose() {
    lost = true;
    playing = false;
    std::fill(bytes.begin(), bytes.end(), lostFill);
}

// Copies in parts that end at the buffer's end: with 100 bytes, the cursor at 80 and a step of 50,
// it hears 20 bytes, wraps, hears 30 more and leaves the cursor at 30. It does not look at
// `playing`, so the caller decides whether the buffer should advance.
void FakeBuffer::playOn(DWORD step, std::vector<BYTE>& heard) {
    DWORD cursor = playCursor;
    for (DWORD left = step; left > 0;) {
        const DWORD part = std::min<DWORD>(left, static_cast<DWORD>(bytes.size()) - cursor);
        heard.insert(heard.end(), bytes.begin() + cursor, bytes.begin() + cursor + part);
        cursor = (cursor + part) % static_cast<DWORD>(bytes.size());
        left -= part;
    }
    playCursor = cursor;
}

bool FakeBuffer::belongsToDevice() const {
    return !device.gone && generation == device.generation;
}

// The log gets the text with its arguments, while the script is looked up by the bare method name.
// Each use takes one `once` answer, if any is waiting.
HRESULT FakeBuffer::record(const std::string& text, const std::string& method) {
    log.push_back(name + "." + text);
    return script.answer(method);
}

HRESULT FakeBuffer::QueryInterface(REFIID, void**) {
    return unexpected("QueryInterface");
}

ULONG FakeBuffer::AddRef() {
    return ++references;
}

ULONG FakeBuffer::Release() {
    log.push_back(name + ".Release");
    EXPECT_GT(references, 0) << name << " released once too often";
    // Only the last release is checked for an open lock; earlier ones leave the buffer in use.
    if (references == 1) {
        EXPECT_EQ(outstandingLocks, 0) << name << " released while locked";
    }
    return --references;
}

HRESULT FakeBuffer::GetCaps(LPDSBCAPS) {
    return unexpected("GetCaps");
}

HRESULT FakeBuffer::GetCurrentPosition(LPDWORD play, LPDWORD write) {
    EXPECT_EQ(write, nullptr) << "only the play cursor is asked for";
    const HRESULT result = record("GetCurrentPosition", "GetCurrentPosition");
    if (SUCCEEDED(result) && play)
        *play = playCursor;
    return result;
}

HRESULT FakeBuffer::GetFormat(LPWAVEFORMATEX, DWORD, LPDWORD) {
    return unexpected("GetFormat");
}
HRESULT FakeBuffer::GetVolume(LPLONG) {
    return unexpected("GetVolume");
}
HRESULT FakeBuffer::GetPan(LPLONG) {
    return unexpected("GetPan");
}
HRESULT FakeBuffer::GetFrequency(LPDWORD) {
    return unexpected("GetFrequency");
}
HRESULT FakeBuffer::GetStatus(LPDWORD status) {
    const HRESULT result = record("GetStatus", "GetStatus");
    // Looping is reported only while playing, because playFlags keeps its last value after a stop.
    // A failed call leaves *status untouched.
    if (SUCCEEDED(result))
        *status = (playing ? DSBSTATUS_PLAYING : 0) |
                  (playing && (playFlags & DSBPLAY_LOOPING) ? DSBSTATUS_LOOPING : 0) |
                  (lost ? DSBSTATUS_BUFFERLOST : 0);
    return result;
}
HRESULT FakeBuffer::Initialize(LPDIRECTSOUND, LPCDSBUFFERDESC) {
    return unexpected("Initialize");
}

HRESULT FakeBuffer::Lock(DWORD offset, DWORD count, LPVOID* first, LPDWORD firstBytes,
                         LPVOID* second, LPDWORD secondBytes, DWORD flags) {
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(secondBytes, nullptr);
    HRESULT result = record(call("Lock", offset, count, flags), "Lock");
    // The loss replaces the scripted answer, but that answer has already been taken from the
    // script.
    if (lost)
        result = DSERR_BUFFERLOST;
    if (FAILED(result))
        return result;
    // With this flag the caller's offset and count are ignored, though the log shows them as they
    // were passed.
    if (flags & DSBLOCK_ENTIREBUFFER) {
        offset = 0;
        count = static_cast<DWORD>(bytes.size());
    }
    EXPECT_EQ(outstandingLocks, 0) << name << " locked again before it was unlocked";
    // A region ending exactly at the buffer's end is allowed. There is no wrapping to a second
    // region, so a longer one fails the test.
    if (static_cast<size_t>(offset) + count > bytes.size()) {
        ADD_FAILURE() << name << " locked past its end";
        return DSERR_INVALIDPARAM;
    }
    lockedRegion.reset(new BYTE[count]);
    std::copy(bytes.begin() + offset, bytes.begin() + offset + count, lockedRegion.get());
    lockedOffset = offset;
    lockedCount = count;
    *first = lockedRegion.get();
    *firstBytes = count;
    ++outstandingLocks;
    return result;
}

HRESULT FakeBuffer::Play(DWORD reserved, DWORD priority, DWORD flags) {
    HRESULT result = record(call("Play", reserved, priority, flags), "Play");
    if (lost)
        result = DSERR_BUFFERLOST;
    // A refused Play changes neither the state nor the flags of an earlier one.
    if (SUCCEEDED(result)) {
        playing = true;
        playFlags = flags;
    }
    return result;
}

HRESULT FakeBuffer::SetCurrentPosition(DWORD position) {
    const HRESULT result = record(call("SetCurrentPosition", position), "SetCurrentPosition");
    if (SUCCEEDED(result))
        playCursor = position;
    return result;
}

HRESULT FakeBuffer::SetFormat(LPCWAVEFORMATEX newFormat) {
    const HRESULT result = record("SetFormat", "SetFormat");
    if (SUCCEEDED(result))
        format = *newFormat;
    return result;
}

// Volume, pan and frequency are not kept in the buffer; a test finds them in the log.
HRESULT FakeBuffer::SetVolume(LONG volume) {
    return record(call("SetVolume", volume), "SetVolume");
}

HRESULT FakeBuffer::SetPan(LONG pan) {
    return record(call("SetPan", pan), "SetPan");
}

HRESULT FakeBuffer::SetFrequency(DWORD frequency) {
    return record(call("SetFrequency", frequency), "SetFrequency");
}

HRESULT FakeBuffer::Stop() {
    const HRESULT result = record("Stop", "Stop");
    if (SUCCEEDED(result))
        playing = false;
    return result;
}

HRESULT FakeBuffer::Unlock(LPVOID first, DWORD firstBytes, LPVOID second, DWORD secondBytes) {
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(secondBytes, 0u);
    // The pointer must be the one Lock handed out. Naming fewer bytes than were locked is
    // accepted, naming more is not.
    if (outstandingLocks == 0 || first != lockedRegion.get() || firstBytes > lockedCount) {
        ADD_FAILURE() << name << " unlocked what it had not locked";
        return DSERR_INVALIDPARAM;
    }
    // The device's memory is the region itself: what was written counts,
    // however many bytes Unlock names.
    std::copy(lockedRegion.get(), lockedRegion.get() + lockedCount, bytes.begin() + lockedOffset);
    lockedRegion.reset();
    --outstandingLocks;
    // The answer is taken after the bytes are copied and the lock is closed, so a scripted failure
    // here still leaves the buffer unlocked. The offset is logged in place of the pointer, which
    // would differ from run to run.
    return record(call("Unlock", lockedOffset, firstBytes), "Unlock");
}

HRESULT FakeBuffer::Restore() {
    ++restores;
    HRESULT result = record("Restore", "Restore");
    // A buffer of an older generation gets restoreWhenGone even after a new device has been made.
    if (!belongsToDevice())
        result = device.restoreWhenGone;
    // Only the loss is cleared: the bytes stay lostFill until they are written again, and the
    // buffer stays stopped until the next Play.
    if (SUCCEEDED(result))
        lost = false;
    return result;
}

// Fakes may be nested: each remembers the one before it and puts it back when destroyed, so they
// must be destroyed in the reverse order of their making.
FakeDirectSound::FakeDirectSound() : previous(currentFakeDirectSound) {
    currentFakeDirectSound = this;
}

FakeDirectSound::~FakeDirectSound() {
    currentFakeDirectSound = previous;
}

// With 0 failures the next DirectSoundCreate can already succeed, but buffers made before then
// stay lost.
void FakeDirectSound::goAway(int failures) {
    gone = true;
    failuresLeft = failures;
    for (auto& buffer : buffers)
        buffer->lose();
}

FakeBuffer* FakeDirectSound::primary() const {
    for (auto& buffer : buffers)
        if (buffer->desc.dwFlags & DSBCAPS_PRIMARYBUFFER)
            return buffer.get();
    return nullptr;
}

std::vector<FakeBuffer*> FakeDirectSound::secondaries() const {
    std::vector<FakeBuffer*> found;
    for (auto& buffer : buffers)
        if (!(buffer->desc.dwFlags & DSBCAPS_PRIMARYBUFFER))
            found.push_back(buffer.get());
    return found;
}

FakeBuffer* FakeDirectSound::lastSecondary() const {
    auto all = secondaries();
    return all.empty() ? nullptr : all.back();
}

// Goes through the buffers without stopping at the first leak, so each one is reported by name. A
// leak fails the test here, whatever the caller does with the result.
bool FakeDirectSound::allReleased() const {
    bool released = references == 0;
    for (auto& buffer : buffers) {
        EXPECT_EQ(buffer->references, 0) << buffer->name << " still referenced";
        released = released && buffer->references == 0;
    }
    EXPECT_EQ(references, 0) << "the device is still referenced";
    return released;
}

// `start` must not exceed the log's present size; when equal to it, the result is empty.
CallLog FakeDirectSound::since(size_t start) const {
    return CallLog(log.begin() + static_cast<std::ptrdiff_t>(start), log.end());
}

HRESULT FakeDirectSound::QueryInterface(REFIID, void**) {
    return unexpected("QueryInterface");
}

ULONG FakeDirectSound::AddRef() {
    return ++references;
}

ULONG FakeDirectSound::Release() {
    log.push_back("device.Release");
    EXPECT_GT(references, 0) << "device released once too often";
    return --references;
}

HRESULT FakeDirectSound::CreateSoundBuffer(LPCDSBUFFERDESC desc, LPLPDIRECTSOUNDBUFFER out,
                                           IUnknown* outer) {
    EXPECT_EQ(outer, nullptr);
    EXPECT_EQ(desc->dwSize, sizeof(DSBUFFERDESC));
    const bool isPrimary = desc->dwFlags & DSBCAPS_PRIMARYBUFFER;
    log.push_back(call("device.CreateSoundBuffer", desc->dwFlags, desc->dwBufferBytes));
    // The primary buffer has its own script name, so a test can fail one kind of creation without
    // the other.
    HRESULT result = script.answer(isPrimary ? "CreatePrimary" : "CreateSoundBuffer");
    // Later checks win: during an outage a secondary buffer of a bad length answers
    // DSERR_INVALIDPARAM, not DSERR_NODRIVER.
    if (gone)
        result = DSERR_NODRIVER;
    // DirectSound's own bounds on a secondary buffer's length; the primary buffer has neither
    // a length nor a format of the caller's (a slot whose flags a host set to ask for it).
    if (isPrimary && (desc->dwBufferBytes || desc->lpwfxFormat))
        result = DSERR_INVALIDPARAM;
    else if (!isPrimary && (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX))
        result = DSERR_INVALIDPARAM;
    else if (!isPrimary && desc->dwBufferBytes > largestBuffer)
        result = DSERR_OUTOFMEMORY;
    if (FAILED(result)) {
        *out = nullptr;
        return result;
    }
    // The number is taken before the buffer is added, so the first secondary is "buffer1". A
    // refused creation uses up no number.
    const std::string name =
        isPrimary ? std::string("primary") : "buffer" + std::to_string(secondaries().size() + 1);
    // Each buffer has its own allocation, so pointers already handed out stay valid when the
    // vector grows. It starts with one reference, which belongs to the caller.
    buffers.push_back(std::make_unique<FakeBuffer>(name, *this, *desc, initialFill));
    // Being a copy, the script can then be changed for this buffer alone, and its `once` answers
    // are used up separately from those of other buffers.
    buffers.back()->script = newBuffers;
    *out = buffers.back().get();
    return result;
}

HRESULT FakeDirectSound::GetCaps(LPDSCAPS caps) {
    log.push_back(call("device.GetCaps", caps->dwSize));
    const HRESULT result = script.answer("GetCaps");
    // Only dwFlags is filled in; the other fields keep what the caller put there.
    if (SUCCEEDED(result))
        caps->dwFlags = capsFlags;
    return result;
}

HRESULT FakeDirectSound::DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER, LPLPDIRECTSOUNDBUFFER) {
    return unexpected("DuplicateSoundBuffer");
}

HRESULT FakeDirectSound::SetCooperativeLevel(HWND window, DWORD level) {
    log.push_back(call("device.SetCooperativeLevel", level));
    // The window and level are kept even when the scripted answer is a failure, so they show what
    // was last asked for.
    cooperativeWindow = window;
    cooperativeLevel = level;
    return script.answer("SetCooperativeLevel");
}

HRESULT FakeDirectSound::Compact() {
    return unexpected("Compact");
}
HRESULT FakeDirectSound::GetSpeakerConfig(LPDWORD) {
    return unexpected("GetSpeakerConfig");
}
HRESULT FakeDirectSound::SetSpeakerConfig(DWORD) {
    return unexpected("SetSpeakerConfig");
}
HRESULT FakeDirectSound::Initialize(LPCGUID) {
    return unexpected("Initialize");
}
