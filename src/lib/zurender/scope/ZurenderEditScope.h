#pragma once
// ZurenderEditScope: one named kernel edit (one undo step) of the module.
//
// Begin opens the edit with one of the module's texts as its title; End
// closes it, with the module's own texts current while the kernel closes
// it. A scope destroyed with its edit open closes it, so an early return
// never leaves the review inside an edit.

#include "resource/LcOwVistrelResourceFile.h"

class LcOpState;

class ZurenderEditScope
{
public:
    ZurenderEditScope() = default;
    ~ZurenderEditScope();
    ZurenderEditScope(const ZurenderEditScope &) = delete;
    ZurenderEditScope &operator=(const ZurenderEditScope &) = delete;

    // Opens an edit of state titled with text id (in the 8-bit form). Nothing
    // for a null state or while this scope has an edit open.
    void Begin(LcOpState *state, LcOwVistrelResourceFile::StringId id);
    // Closes the open edit; nothing when none is open.
    void End();

    int IsOpen() const { return m_state != nullptr; }

private:
    LcOpState *m_state = nullptr;
};
