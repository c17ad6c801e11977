// LcOpNavInput: how a window hands its mouse, wheel and key events to a
// viewer, and asks it which cursor to show. The arguments follow the input
// conventions of LcOpInputHandler, without the viewer.
#pragma once

#include "tool/LcOpInputEnum.h"

class LcOpNavInput : public LcOpInputEnum
{
public:
    virtual ~LcOpNavInput() = default;

    virtual int MouseMove(unsigned int modifiers, int x, int y, double time) = 0;
    virtual int MouseDown(unsigned int modifiers, unsigned short button, int x, int y, double time) = 0;
    virtual int MouseDrag(unsigned int modifiers, int x, int y, double time) = 0;
    virtual int MouseUp(unsigned int modifiers, unsigned short button, int x, int y, double time) = 0;
    virtual int KeyDown(unsigned int modifiers, unsigned short key, double time) = 0;
    virtual int KeyDrag(unsigned int modifiers, double time) = 0;
    virtual int KeyUp(unsigned int modifiers, unsigned short key, double time) = 0;
    virtual int WheelDrag(unsigned int modifiers, unsigned short button, double delta, double time) = 0;
    virtual Cursor GetCursor(unsigned int modifiers) = 0;
};
