// LcOpRenderHandlerVector: an ordered list of render handlers, not owned;
// every handler draws into every frame, in list order.
#pragma once

#include "container/LcUPtrVector.h"
#include "tool/LcOpRenderHandler.h"

class LcOpRenderHandlerVector : public LcUPtrVector<LcOpRenderHandler>
{
public:
    LcOpRenderHandlerVector() = default;
    LcOpRenderHandlerVector(const LcOpRenderHandlerVector &other) = default;
    LcOpRenderHandlerVector &operator=(const LcOpRenderHandlerVector &other) = default;

    void AddHandler(LcOpRenderHandler *handler) { PushBack(handler); }
    // Removes its first occurrence; nothing when it is absent.
    void RemoveHandler(LcOpRenderHandler *handler);

    void OpenGLDraw(LcOpKernelViewer *viewer);
    // 1 when any handler wants the overlay pass.
    int HasOverlayDraw(LcOpKernelViewer *viewer);
    void OpenGLOverlayDraw(LcOpKernelViewer *viewer);
};
