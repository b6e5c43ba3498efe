// EMPTY.EXE for the launcher benchmark: a GUI program that imports what booklaunch.exe imports,
// tells the bench that it has started as the stand-in runtime does, and ends, so that one
// process start of the platform can be told apart from the launcher's own work.
#pragma once

#include <windows.h>

typedef void (*ImportedFunction)();

// Generated from the launcher's import table (launcher_imports.py).
extern const ImportedFunction launcherImports[];
extern const unsigned launcherImportCount;
