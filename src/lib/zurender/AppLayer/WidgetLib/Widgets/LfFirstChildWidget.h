#pragma once
// The first widget of a type among the windows inside a widget's window,
// searched at every depth: null when the widget has no window yet or no
// such widget lives inside it.
#include "Api/LcWidget.h"

inline LcWidget *LfFirstChildWidget(const LcBaseWindow &widget, unsigned short type)
{
    if (!widget.HasWindow())
        return nullptr;
    LcWidget *found = nullptr;
    return widget.FindWidget(type, &found, 1, 1) ? found : nullptr;
}
