// LcOmWin32Kernel: the review kernel of a desktop window. Beside the
// extended kernel it keeps the list of window-event handlers that the
// desktop forms of the tools join (LcOmWin32HandlerVector), and the global
// properties with the speed and drawing options of its window viewers
// (LcOmGlobalProps).
//
// The kernel's cursor request does nothing here: a host sets the window's
// cursor itself from the cursor table. Everything runs on the
// user-interface thread.
#pragma once

#include "kernel/LcOmGlobalProps.h"
#include "kernel/LcOmWin32HandlerVector.h"
#include "kernelex/LcOpKernelEx.h"

class LcUComponent;

class LcOmWin32Kernel : public LcOpKernelEx
{
public:
    // The avatars are loaded.
    explicit LcOmWin32Kernel(LcOpKernelViewer *viewer = nullptr);
    ~LcOmWin32Kernel() override;

    // Component "LcOmWin32Kernel": starts the extended kernel and the
    // window handlers.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    // The desktop kernel behind a review state; none for another state.
    static LcOmWin32Kernel *FromState(LcOpState *state);

    const LcOmWin32HandlerVector &GetWin32Handlers() const { return m_win32_handlers; }
    LcOmWin32HandlerVector &EditWin32Handlers() { return m_win32_handlers; }

    // The global properties. A change is made under a write lock on the
    // global-properties part, whose release tells the viewers.
    const LcOpGlobalProps *GetGlobalProps() const override { return &m_global_props; }
    const LcOmGlobalProps &GetOmGlobalProps() const { return m_global_props; }
    LcOmGlobalProps &EditOmGlobalProps() { return m_global_props; }

    void SetCursor(LcOpInputEnum::Cursor) override {}

private:
    LcOmWin32HandlerVector m_win32_handlers;
    LcOmGlobalProps m_global_props;
};
