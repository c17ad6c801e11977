// LcOpInputHandlerVector: an ordered list of input handlers, not owned. An
// event goes to the handlers in order until one consumes it; the cursor is
// the first one a handler names. Tools add themselves when they are made
// and remove themselves when they are destroyed.
#pragma once

#include "container/LcUPtrVector.h"
#include "tool/LcOpInputHandler.h"

class LcOpInputHandlerVector : public LcUPtrVector<LcOpInputHandler>
{
public:
    LcOpInputHandlerVector() = default;
    LcOpInputHandlerVector(const LcOpInputHandlerVector &other) = default;
    LcOpInputHandlerVector &operator=(const LcOpInputHandlerVector &other) = default;

    // Appends the handler.
    void AddHandler(LcOpInputHandler *handler) { PushBack(handler); }
    // Removes its first occurrence; nothing when it is absent.
    void RemoveHandler(LcOpInputHandler *handler);

    // 1 as soon as a handler consumes the event, else 0.
    int MouseMove(LcOpKernelViewer *viewer, unsigned int modifiers, int x, int y, double time);
    int MouseDown(LcOpKernelViewer *viewer, unsigned int modifiers, unsigned short button, int x, int y,
                  double time);
    int MouseDrag(LcOpKernelViewer *viewer, unsigned int modifiers, int x, int y, double time);
    int MouseUp(LcOpKernelViewer *viewer, unsigned int modifiers, unsigned short button, int x, int y,
                double time);
    int KeyDown(LcOpKernelViewer *viewer, unsigned int modifiers, unsigned short key, double time);
    int KeyDrag(LcOpKernelViewer *viewer, unsigned int modifiers, double time);
    int KeyUp(LcOpKernelViewer *viewer, unsigned int modifiers, unsigned short key, double time);
    int WheelDrag(LcOpKernelViewer *viewer, unsigned int modifiers, unsigned short button, double delta,
                  double time);
    // The first cursor a handler names; eCURSOR_NONE when none does.
    LcOpInputEnum::Cursor GetCursor(LcOpKernelViewer *viewer, unsigned int modifiers);

private:
    // Offers the event to each handler in turn. The size is read at every
    // step, so a handler that removes itself while it handles an event
    // never leads past the end.
    template <class F>
    int Offer(F event)
    {
        for (int i = 0; i < Size(); ++i)
            if (LcOpInputHandler *handler = (*this)[i])
                if (event(handler))
                    return 1;
        return 0;
    }
};
