// Planted beside a program as DDRAW.DLL and DINPUT.DLL: a DirectDraw that always
// fails and no DirectInput, so a probe that loads it by bare name answers low.

#include <windows.h>

extern "C" BOOL WINAPI PlantedEntry(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}

extern "C" __declspec(dllexport) HRESULT WINAPI DirectDrawCreate(GUID*, void**, IUnknown*) {
    return E_FAIL;
}
