// LcOpInputHandler: what every interactive tool implements to see a
// viewer's mouse, wheel and key input. The kernel's tool layer keeps ordered
// lists of handlers (LcOpInputHandlerVector); a viewer offers each event to
// the lists in turn, and the first handler that answers nonzero consumes it.
//
// Input conventions: positions are window pixels with the origin at the
// bottom left; buttons are 1 left, 2 middle, 3 right; in the modifier word
// of mouse events bit 0 is Shift, bit 2 Control and bit 1 a button-state
// flag of the host passed through unchanged, and in that of key events bit 0
// is Shift and bit 1 Control; the time stamp in seconds reaches navigation
// unchanged. Every default answers 0 (not consumed, no cursor).
#pragma once

#include "tool/LcOpInputEnum.h"

class LcOpKernelViewer;
class LcUComponent;

class LcOpInputHandler : public LcOpInputEnum
{
public:
    virtual ~LcOpInputHandler() = default;

    virtual int MouseMove(LcOpKernelViewer *viewer, unsigned int modifiers, int x, int y, double time);
    virtual int MouseDown(LcOpKernelViewer *viewer, unsigned int modifiers, unsigned short button, int x,
                          int y, double time);
    virtual int MouseDrag(LcOpKernelViewer *viewer, unsigned int modifiers, int x, int y, double time);
    virtual int MouseUp(LcOpKernelViewer *viewer, unsigned int modifiers, unsigned short button, int x, int y,
                        double time);
    virtual int KeyDown(LcOpKernelViewer *viewer, unsigned int modifiers, unsigned short key, double time);
    // A key is being held.
    virtual int KeyDrag(LcOpKernelViewer *viewer, unsigned int modifiers, double time);
    virtual int KeyUp(LcOpKernelViewer *viewer, unsigned int modifiers, unsigned short key, double time);
    virtual int WheelDrag(LcOpKernelViewer *viewer, unsigned int modifiers, unsigned short button,
                          double delta, double time);
    virtual Cursor GetCursor(LcOpKernelViewer *viewer, unsigned int modifiers);

    // Component "LcOpInputHandler": the error component.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();
};
