#pragma once
// ZurenderFileOpenHook: the kit's file-open callback while the module runs.
// Archives and shaders name their data files (images, photometric files,
// texts, other archives) as they were where they were made; a read request
// is resolved through the runtime's file search first, so that such a name
// finds the file where it is now. Writes and appends are never redirected:
// the kit writes exactly where it asked to.
#include <cstdio>

class ZurenderFileOpenHook
{
public:
    // The kit's callback slot of the file open, its control that brackets
    // the change, and the control's value after it.
    static constexpr unsigned kFileOpenSlot = 0x10012, kHookControl = 0x170012, kHookControlValue = 10;
    // Mode bit of a write or an append.
    static constexpr unsigned kWriteBit = 2;

    // Installs Open as the kit's file-open callback.
    static void Install();
    // The callback: name (UTF-8) as the kit asks for it, the kit's open mode
    // (1 read, 2 write, 3 append, with flags above) and the kind of file the
    // kit reads (the callback's context word).
    static FILE *Open(const char *name, unsigned mode, void *kind);
    // The file type the runtime resolves a name of that kind as.
    static int FileCategory(const char *name, unsigned long kind);

private:
    ZurenderFileOpenHook() = delete;
};
