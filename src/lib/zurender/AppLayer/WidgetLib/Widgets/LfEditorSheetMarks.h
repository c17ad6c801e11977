#pragma once
// The framework style marks the editor sheets set on the widgets they
// place: taking entities the framework passes on (on by default),
// following the parent's size, and going with the parent.
#include "Api/LcWidget.h"

constexpr unsigned long long kLfAllowSetEntity = 0x40, kLfAutoResize = 0x80, kLfAutoDelete = 0x100;

// Bars the widget from entities the framework passes on, so it keeps the
// one it was bound to: the ModifyStyle status.
inline unsigned LfBarSetEntity(LcWidget &widget)
{
    return widget.ModifyStyle(kLfAllowSetEntity, 0);
}
