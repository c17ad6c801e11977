/*
 * Ties a viewer to an extended kernel, passing on its avatar set, and marks the kernel for the
 * length of a frame.
 */
#include "kernelex/LcOpKernelViewerEx.h"

#include "kernelex/LcOpKernelEx.h"

LcOpKernelViewerEx::LcOpKernelViewerEx(LcOpKernelEx *kernel)
{
    if (kernel)
        Attach(kernel);
}

void LcOpKernelViewerEx::Attach(LcOpKernelEx *kernel)
{
    LcOpKernelToolViewer::Attach(kernel);
    if (kernel)
        SetAvatarSet(kernel->GetAvatarSet());
}

LcOpKernelEx *LcOpKernelViewerEx::GetKernel() const
{
    return LcOpKernelEx::FromState(LcOpKernelToolViewer::GetKernel());
}

void LcOpKernelViewerEx::GLRender(int measure)
{
    LcOpKernelEx *kernel = GetKernel();
    if (!kernel) {
        LcOpKernelToolViewer::GLRender(measure);
        return;
    }
    if (kernel->GetRenderingViewer())
        return;
    kernel->SetRenderingViewer(this);
    LcOpKernelToolViewer::GLRender(measure);
    // Without this reset the check above would make later frames on this kernel return undrawn.
    kernel->SetRenderingViewer(nullptr);
}
