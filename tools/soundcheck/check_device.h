// The sound device the check's slots ask for their buffers: the system's
// DirectSound when it can be opened, otherwise a stand-in that refuses every
// buffer. Either way the length of the last buffer asked for is kept, so that
// a refused Load can say what the device was asked for.
#pragma once

#include <windows.h>

#include <dsound.h>

class CheckDevice final : public IDirectSound {
  public:
    CheckDevice();
    ~CheckDevice();
    CheckDevice(const CheckDevice&) = delete;
    CheckDevice& operator=(const CheckDevice&) = delete;

    // Whether a real device answers the requests.
    bool present() const { return system != nullptr; }
    // Why there is no device: the result of DirectSoundCreate or SetCooperativeLevel.
    HRESULT openFailure() const { return failure; }

    // The length of the last buffer asked for.
    DWORD requestedBytes = 0;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override;
    // Not counted: the device lives as long as the check.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateSoundBuffer(LPCDSBUFFERDESC desc, LPLPDIRECTSOUNDBUFFER out,
                                                IUnknown* outer) override;
    HRESULT STDMETHODCALLTYPE GetCaps(LPDSCAPS caps) override;
    HRESULT STDMETHODCALLTYPE DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original,
                                                   LPLPDIRECTSOUNDBUFFER out) override;
    HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND window, DWORD level) override;
    HRESULT STDMETHODCALLTYPE Compact() override;
    HRESULT STDMETHODCALLTYPE GetSpeakerConfig(LPDWORD config) override;
    HRESULT STDMETHODCALLTYPE SetSpeakerConfig(DWORD config) override;
    HRESULT STDMETHODCALLTYPE Initialize(LPCGUID device) override;

  private:
    IDirectSound* system = nullptr;
    HWND window = nullptr;
    HRESULT failure = S_OK;
};
