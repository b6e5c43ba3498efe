#include "check_device.h"

// A hidden window of the check's own: DirectSound wants a top-level window for
// its cooperative level, and a console has none it could lend.
CheckDevice::CheckDevice() {
    window = CreateWindowExA(0, "STATIC", "soundcheck", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    failure = DirectSoundCreate(nullptr, &system, nullptr);
    if (FAILED(failure) || !system) {
        system = nullptr;
        return;
    }
    // The normal level shares the device with whatever else plays; the
    // formats a secondary buffer may have do not depend on the level.
    failure = system->SetCooperativeLevel(window, DSSCL_NORMAL);
    if (FAILED(failure)) {
        system->Release();
        system = nullptr;
    }
}

CheckDevice::~CheckDevice() {
    if (system)
        system->Release();
    if (window)
        DestroyWindow(window);
}

HRESULT CheckDevice::QueryInterface(REFIID iid, void** out) {
    return system ? system->QueryInterface(iid, out) : E_NOINTERFACE;
}

HRESULT CheckDevice::CreateSoundBuffer(LPCDSBUFFERDESC desc, LPLPDIRECTSOUNDBUFFER out,
                                       IUnknown* outer) {
    requestedBytes = desc->dwBufferBytes;
    if (system)
        return system->CreateSoundBuffer(desc, out, outer);
    *out = nullptr;
    return DSERR_NODRIVER;
}

HRESULT CheckDevice::GetCaps(LPDSCAPS caps) {
    return system ? system->GetCaps(caps) : DSERR_NODRIVER;
}

HRESULT CheckDevice::DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original, LPLPDIRECTSOUNDBUFFER out) {
    return system ? system->DuplicateSoundBuffer(original, out) : DSERR_NODRIVER;
}

HRESULT CheckDevice::SetCooperativeLevel(HWND owner, DWORD level) {
    return system ? system->SetCooperativeLevel(owner, level) : DSERR_NODRIVER;
}

HRESULT CheckDevice::Compact() {
    return system ? system->Compact() : DSERR_NODRIVER;
}

HRESULT CheckDevice::GetSpeakerConfig(LPDWORD config) {
    return system ? system->GetSpeakerConfig(config) : DSERR_NODRIVER;
}

HRESULT CheckDevice::SetSpeakerConfig(DWORD config) {
    return system ? system->SetSpeakerConfig(config) : DSERR_NODRIVER;
}

HRESULT CheckDevice::Initialize(LPCGUID device) {
    return system ? system->Initialize(device) : DSERR_NODRIVER;
}
