// DirectDraw's interface identifiers, which the fake DirectDraw compares against. On Windows
// they come from the dxguid library; here from the header itself.
#define INITGUID
#include <windows.h>

#include <ddraw.h>
