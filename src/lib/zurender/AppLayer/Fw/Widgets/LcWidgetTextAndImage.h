#pragma once
// LcWidgetTextAndImage: the handle of a text-and-image control.
#include "Widgets/LcWidgetCWnd.h"
#include "Widgets/LfWidgetChannels.h"

class LcWidgetTextAndImage : public LcWidgetCWnd
{
public:
    LcWidgetTextAndImage() { SetType(20); }
    ~LcWidgetTextAndImage() override = default;
    unsigned SetLayout(unsigned layout) { return LfWidgetCodeWord(*this, 0x140000, layout); }
    // The bitmap is a QPixmap the caller keeps.
    unsigned SetBitmap(void *bitmap) { return LfWidgetCode(*this, 0x140001, bitmap); }
    unsigned SetText(const char *text) { return LfWidgetCode(*this, 0x140002, text); }
    // Red, green and blue, each 0 to 1.
    unsigned SetBackgroundColour(double *rgb) { return LfWidgetCode(*this, 0x140003, rgb); }
};
