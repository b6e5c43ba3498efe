// A hand-written DirectSound for the library's unit tests and fuzz targets. DirectSoundCreate is
// defined in fake_direct_sound.cpp and replaces the real one at link time. The
// objects keep their bytes, let the test move the play cursor, log every call,
// answer with scripted results and count references; they live as long as the
// FakeDirectSound that made them, so released objects can still be inspected.
// A buffer can be lost as on real Windows, and the device can go away and come
// back as a new one.
#pragma once

#include <windows.h>

#include <dsound.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

using CallLog = std::vector<std::string>;

// Scripted results by method name ("Play", "Lock", ...); DS_OK where none is set. Answers
// scripted with `once` come first, one call each.
class Script {
  public:
    void set(const std::string& method, HRESULT result) { results[method] = result; }
    void once(const std::string& method, HRESULT result) { pending[method].push_back(result); }
    // What the next call will answer.
    HRESULT operator()(const std::string& method) const {
        auto next = pending.find(method);
        if (next != pending.end() && !next->second.empty())
            return next->second.front();
        auto found = results.find(method);
        return found == results.end() ? DS_OK : found->second;
    }
    // The answer of a call being made.
    HRESULT answer(const std::string& method) {
        const HRESULT result = (*this)(method);
        auto next = pending.find(method);
        if (next != pending.end() && !next->second.empty())
            next->second.pop_front();
        return result;
    }

  private:
    std::map<std::string, HRESULT> results;
    std::map<std::string, std::deque<HRESULT>> pending;
};

// The names a Script answers for: every DirectSound call the library makes, with
// "DirectSoundCreate" and "CreatePrimary" (CreateSoundBuffer for the primary buffer). The
// first 15 are the calls of the library before it restored lost buffers, in their old order:
// the fuzz targets' saved inputs name calls by their place here.
extern const char* const scriptedCalls[];
extern const size_t scriptedCallCount;

class FakeDirectSound;

class FakeBuffer final : public IDirectSoundBuffer {
  public:
    FakeBuffer(std::string name, FakeDirectSound& device, const DSBUFFERDESC& desc,
               BYTE initialFill);

    // What real Windows does to a buffer whose memory it takes back: it stops, its bytes are
    // gone (here they all become lostFill), Play and Lock answer DSERR_BUFFERLOST and its status
    // says so, until Restore.
    void lose();
    static const BYTE lostFill = 0x5A;
    // Plays on for `step` bytes, as a device would between two looks: what passes under the
    // cursor goes to `heard`, round the buffer's end; the cursor stands behind it. The buffer
    // holds bytes.
    void playOn(DWORD step, std::vector<BYTE>& heard);

    std::string name;
    FakeDirectSound& device;
    CallLog& log;
    Script script;
    // The device's generation it belongs to: one made before the device went away never comes
    // back.
    unsigned generation;
    bool lost = false;
    int restores = 0; // Restore calls made
    DSBUFFERDESC desc;
    WAVEFORMATEX format{};
    std::vector<BYTE> bytes;
    DWORD playCursor = 0;
    bool playing = false;
    DWORD playFlags = 0;
    LONG references = 1;
    int outstandingLocks = 0;
    // A lock hands out a copy of its region in a block of exactly its size,
    // and Unlock puts it back: a write outside the region lands outside the
    // block, where a checked heap sees it, rather than unnoticed in `bytes`.
    std::unique_ptr<BYTE[]> lockedRegion;
    DWORD lockedOffset = 0;
    DWORD lockedCount = 0;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetCaps(LPDSBCAPS) override;
    HRESULT STDMETHODCALLTYPE GetCurrentPosition(LPDWORD play, LPDWORD write) override;
    HRESULT STDMETHODCALLTYPE GetFormat(LPWAVEFORMATEX, DWORD, LPDWORD) override;
    HRESULT STDMETHODCALLTYPE GetVolume(LPLONG) override;
    HRESULT STDMETHODCALLTYPE GetPan(LPLONG) override;
    HRESULT STDMETHODCALLTYPE GetFrequency(LPDWORD) override;
    HRESULT STDMETHODCALLTYPE GetStatus(LPDWORD) override;
    HRESULT STDMETHODCALLTYPE Initialize(LPDIRECTSOUND, LPCDSBUFFERDESC) override;
    HRESULT STDMETHODCALLTYPE Lock(DWORD offset, DWORD count, LPVOID* first, LPDWORD firstBytes,
                                   LPVOID* second, LPDWORD secondBytes, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE Play(DWORD reserved, DWORD priority, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE SetCurrentPosition(DWORD position) override;
    HRESULT STDMETHODCALLTYPE SetFormat(LPCWAVEFORMATEX format) override;
    HRESULT STDMETHODCALLTYPE SetVolume(LONG volume) override;
    HRESULT STDMETHODCALLTYPE SetPan(LONG pan) override;
    HRESULT STDMETHODCALLTYPE SetFrequency(DWORD frequency) override;
    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE Unlock(LPVOID first, DWORD firstBytes, LPVOID second,
                                     DWORD secondBytes) override;
    HRESULT STDMETHODCALLTYPE Restore() override;

  private:
    HRESULT record(const std::string& call, const std::string& method);
    bool belongsToDevice() const;
};

class FakeDirectSound final : public IDirectSound {
  public:
    FakeDirectSound();
    ~FakeDirectSound();

    CallLog log;
    Script script;           // device methods, "DirectSoundCreate", "CreatePrimary"
    Script newBuffers;       // each new buffer's script starts as a copy of this
    BYTE initialFill = 0xA5; // what a new secondary buffer holds
    DWORD capsFlags = 0xF5F;
    // Secondary buffers longer than this are refused for lack of memory.
    DWORD largestBuffer = DSBSIZE_MAX;
    HWND cooperativeWindow = nullptr;
    DWORD cooperativeLevel = 0;
    LONG references = 0;
    std::vector<std::unique_ptr<FakeBuffer>> buffers; // in order of creation; [0] primary

    // The device goes away: every buffer is lost for good, Restore answers restoreWhenGone,
    // CreateSoundBuffer DSERR_NODRIVER, and DirectSoundCreate fails `failures` times before it
    // makes a new device (-1: it never does, until comeBack).
    void goAway(int failures);
    void comeBack() { failuresLeft = 0; }
    bool gone = false;
    int failuresLeft = 0;
    unsigned created = 0; // DirectSoundCreate calls that made a device
    unsigned generation = 1;
    HRESULT restoreWhenGone = DSERR_BUFFERLOST;

    FakeBuffer* primary() const;
    // The secondary buffers, in order of creation.
    std::vector<FakeBuffer*> secondaries() const;
    FakeBuffer* lastSecondary() const;
    // Every object's references are back to 0.
    bool allReleased() const;
    // Calls logged since the given index (log.size() before an action).
    CallLog since(size_t start) const;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE CreateSoundBuffer(LPCDSBUFFERDESC desc, LPLPDIRECTSOUNDBUFFER out,
                                                IUnknown* outer) override;
    HRESULT STDMETHODCALLTYPE GetCaps(LPDSCAPS caps) override;
    HRESULT STDMETHODCALLTYPE DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER,
                                                   LPLPDIRECTSOUNDBUFFER) override;
    HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND window, DWORD level) override;
    HRESULT STDMETHODCALLTYPE Compact() override;
    HRESULT STDMETHODCALLTYPE GetSpeakerConfig(LPDWORD) override;
    HRESULT STDMETHODCALLTYPE SetSpeakerConfig(DWORD) override;
    HRESULT STDMETHODCALLTYPE Initialize(LPCGUID) override;

  private:
    FakeDirectSound* previous;
};

// The fake that DirectSoundCreate hands out: the latest one alive.
extern FakeDirectSound* currentFakeDirectSound;
