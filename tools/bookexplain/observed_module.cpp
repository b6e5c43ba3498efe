// The launcher's calls on its own file for its strings and its resources.
#include "explained_run.h"
#include "import_slot.h"
#include "launch_plan.h"
#include "real_call.h"
#include "resource_ids.h"
#include "trace.h"

namespace {

const char kKernel32[] = "kernel32.dll";
const char kUser32[] = "user32.dll";

// A size request carries only the resource handle, so the last lookup's handle and name are kept
// here for ObservedSizeofResource to pair them again. Each lookup in the book overwrites both, a
// failed one with a null handle.
HRSRC lastResource;
Text lastResourceName;

Text ResourceName(LPCSTR name) {
    // A resource name may be a small integer carried in the pointer itself; reading it as a string
    // would touch an invalid address. The id 5 becomes "#5".
    if (IS_INTRESOURCE(name))
        return "#" + Decimal(static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name)));
    return name;
}

Text HexBytes(const BYTE* data, DWORD size) {
    Text text;
    // Each byte brings its own leading blank, so the caller adds only a colon. A 17-byte resource
    // shows 16 bytes and then " ...".
    for (DWORD i = 0; i < size && i < 16; ++i)
        text += " " + Hex(data[i], 2);
    return size > 16 ? text + " ..." : text;
}

Text PathResourceText(const void* data, DWORD size) {
    PathResource resource;
    if (!ParsePathResource(data, size, &resource))
        return "too short for its flag word";
    Text text = "flags 0x" + Hex(resource.flags, 8) + ", program name " +
                Bracketed(Text(resource.name, resource.nameLength));
    if (resource.flags & kLauncherDriveBit)
        text += ", taken on the book's own drive";
    return text;
}

Text ResourceText(HMODULE module, HRSRC found, DWORD size) {
    Text text = Decimal(size) + " bytes";
    HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    // Without the data, the report is the size alone.
    if (!data)
        return text;
    // Resource names are matched without regard to case, as FindResourceA matches them.
    bool pathResource = lstrcmpiA(lastResourceName.c_str(), RES_SPAWN_PATH) == 0 ||
                        lstrcmpiA(lastResourceName.c_str(), RES_ALT_PATH) == 0;
    if (pathResource)
        return text + ": " + PathResourceText(data, size);
    return text + ":" + HexBytes(static_cast<const BYTE*>(data), size);
}

int WINAPI ObservedLoadStringA(HINSTANCE instance, UINT id, LPSTR out, int size) {
    static const auto real = RealCall(kUser32, LoadStringA);
    int length = real(instance, id, out, size);
    if (IsBookCall(instance))
        Line("string " + Decimal(id), length > 0 ? Bracketed(out) : "missing");
    return length;
}

HRSRC WINAPI ObservedFindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
    static const auto real = RealCall(kKernel32, FindResourceA);
    HRSRC found = real(module, name, type);
    if (IsBookCall(module)) {
        lastResource = found;
        lastResourceName = ResourceName(name);
        // Only a missing resource is reported here; a found one gets its line when its size is
        // asked for, so it is not listed twice.
        if (!found)
            Line("resource", lastResourceName + ": missing");
    }
    return found;
}

// The launcher asks for a resource's size last, once it has loaded and locked it.
DWORD WINAPI ObservedSizeofResource(HMODULE module, HRSRC found) {
    static const auto real = RealCall(kKernel32, SizeofResource);
    DWORD size = real(module, found);
    // The handle must be the one last found, or the line would pair this resource's size and bytes
    // with another's name.
    if (IsBookCall(module) && found == lastResource)
        Line("resource", lastResourceName + ": " + ResourceText(module, found, size));
    return size;
}

} // namespace

// The number is the size of the call's arguments on i386, four bytes each: four arguments give 16.
IMPORT_SLOT(LoadStringA, 16, ObservedLoadStringA)
IMPORT_SLOT(FindResourceA, 12, ObservedFindResourceA)
IMPORT_SLOT(SizeofResource, 8, ObservedSizeofResource)
