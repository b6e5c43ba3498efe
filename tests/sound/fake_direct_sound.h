// A hand-written DirectSound for the library's unit tests and fuzz targets. DirectSoundCreate is
// defined in fake_direct_sound.cpp and replaces the real one at link time. The
// objects keep their bytes, let the test move the play cursor, log every call,
// answer with scripted results and count references; they live as long as the
// FakeDirectSound that made them, so released objects can still be inspected.
#pragma once

#include <windows.h>

#include <dsound.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using CallLog = std::vector<std::string>;

// Scripted results by method name ("Play", "Lock", ...); DS_OK where none is set.
class Script {
  public:
    void set(const std::string& method, HRESULT result) { results[method] = result; }
    HRESULT operator()(const std::string& method) const {
        auto found = results.find(method);
        return found == results.end() ? DS_OK : found->second;
    }

  private:
    std::map<std::string, HRESULT> results;
};

// The names a Script answers for: every DirectSound call the library makes, with
// "DirectSoundCreate" and "CreatePrimary" (CreateSoundBuffer for the primary buffer).
extern const char* const scriptedCalls[];
extern const size_t scriptedCallCount;

class FakeBuffer final : public IDirectSoundBuffer {
  public:
    FakeBuffer(std::string name, CallLog& log, const DSBUFFERDESC& desc, BYTE initialFill);

    std::string name;
    CallLog& log;
    Script script;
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
