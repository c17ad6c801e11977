#pragma once
// LcWidgetAnyWindow: a widget handle round a window the application made
// itself. Nothing creates a window for its type; the window is bound to
// the handle directly, before or after any other window exists.
#include "Api/LcWidget.h"
#include "Widgets/LfWidgetChannels.h"

class LcWidgetAnyWindow : public LcWidget
{
public:
    LcWidgetAnyWindow() : LcWidget(kAnyWindowType) {}
    ~LcWidgetAnyWindow() override = default;
    unsigned SetWidgetWindow(void *window) { return LfWidgetCode(*this, kWrappedWindowControl, window); }
};
