#pragma once
// The two channels through which a widget handle configures its control:
// one bit of the window style, or one control code with one value (never
// passed on to the control's children). Both answer the control's result,
// or 0x40000082 while the handle has no window.
#include "Api/LcBaseWindow.h"
#include "lisystem.h"

#include <cstdint>

// Sets bit when on is non-zero, clears it otherwise; an inverted bit means
// the opposite of the operation that names it.
inline unsigned LfWidgetFlag(LcBaseWindow &widget, unsigned long long bit, int on, bool inverted = false)
{
    const bool set = (on != 0) != inverted;
    return set ? widget.ModifyStyle(0, bit) : widget.ModifyStyle(bit, 0);
}

inline unsigned LfWidgetCode(LcBaseWindow &widget, unsigned code, const void *value)
{
    return widget.ModifyControl(code, const_cast<void *>(value), 0);
}

inline unsigned LfWidgetCodeWord(LcBaseWindow &widget, unsigned code, uintptr_t value)
{
    return widget.ModifyControl(code, reinterpret_cast<void *>(value), 0);
}

// The value word the control answers for id, or null when it answers none.
inline void *LfWidgetValue(const LcBaseWindow &widget, unsigned id)
{
    LtData data{};
    if (widget.GetValue(id, &data) != 0)
        return nullptr;
    return data.value.ptr;
}
