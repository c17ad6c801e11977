#pragma once
// The tests' way into the tree history's private building steps, which only
// the tree control uses.
#include "Widgets/LcTreeHistory.h"

class LcTreeHistoryTestAccess
{
public:
    static LcTreeHistory *Make() { return new LcTreeHistory; }
    static unsigned Add(LcTreeHistory *h, const char *name) { return h->AddName(name); }
    static LcTreeHistory *Level(LcTreeHistory *h) { return h->NewLevel(); }
    static unsigned First(LcTreeHistory *h, int i) { return h->SetFirstVisible(i); }
};
