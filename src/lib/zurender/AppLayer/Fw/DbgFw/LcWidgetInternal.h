#pragma once
// LcWidgetInternal: a plain widget handle for any registered widget type;
// Create makes the window of that type. The debug browser adds widgets
// with it.
#include "Api/LcWidget.h"

class LcWidgetInternal : public LcWidget
{
public:
    explicit LcWidgetInternal(unsigned short type) : LcWidget(type) {}
};
