#pragma once
// LcFrameWindow: the handle of a framework frame, a top-level window that
// holds widgets.
#include "Api/LcBaseWindow.h"

class LcFrameWindow : public virtual LcBaseWindow
{
public:
    explicit LcFrameWindow(unsigned short typeId = 800) : LcBaseWindow(typeId) {}
};
