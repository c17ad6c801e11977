/*
 * Passes each drawing call on to the listed handlers in order, skipping null entries.
 */
#include "tool/LcOpRenderHandlerVector.h"

void LcOpRenderHandlerVector::RemoveHandler(LcOpRenderHandler *handler)
{
    // A negative index means the handler is absent, and the list stays as it is.
    int i = Find(handler);
    if (i >= 0)
        Erase(Begin() + i);
}

void LcOpRenderHandlerVector::OpenGLDraw(LcOpKernelViewer *viewer)
{
    for (int i = 0; i < Size(); ++i)
        if (LcOpRenderHandler *handler = (*this)[i])
            handler->OpenGLDraw(viewer);
}

int LcOpRenderHandlerVector::HasOverlayDraw(LcOpKernelViewer *viewer)
{
    // The first handler that wants the overlay settles the answer; later ones are not asked.
    for (int i = 0; i < Size(); ++i)
        if (LcOpRenderHandler *handler = (*this)[i])
            if (handler->HasOverlayDraw(viewer))
                return 1;
    return 0;
}

void LcOpRenderHandlerVector::OpenGLOverlayDraw(LcOpKernelViewer *viewer)
{
    // Handlers that answered 0 to HasOverlayDraw are called here too.
    for (int i = 0; i < Size(); ++i)
        if (LcOpRenderHandler *handler = (*this)[i])
            handler->OpenGLOverlayDraw(viewer);
}
