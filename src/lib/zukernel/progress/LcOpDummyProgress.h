// LcOpDummyProgress: a progress report that shows nothing and never
// cancels; what the review state makes when nobody supplies a display.
#pragma once

#include "progress/LcOpProgress.h"

class LcOpDummyProgress : public LcOpProgress
{
public:
    int Progress(double) override { return 1; }
    int BeginSubOp(double, const unsigned short *) override { return 1; }
    int EndSubOp(int) override { return 1; }
    int WasCanceled() override { return 0; }
    int ProgressError(int, const unsigned short *, int) override { return 1; }
};
