#pragma once
// ZurenderPreviewProgress: the progress object of a module preview's
// render. Any click or key of the user stops the render: each poll lets the
// waiting events through, takes every mouse and key event out on the way
// (so the input that stopped the render reaches no panel) and stops the
// render when a left or right press or a key press was among them.
#include "progress/LcOpProgress.h"

class ZurenderPreviewProgress : public LcOpProgress
{
public:
    ZurenderPreviewProgress() = default;
    ~ZurenderPreviewProgress() override;

    // 1 to go on, 0 to stop (a press or key was waiting).
    int Progress(double fraction) override;
    int BeginSubOp(double, const unsigned short *) override { return 1; }
    int EndSubOp(int) override { return 1; }
    int WasCanceled() override { return 0; }
    int ProgressError(int, const unsigned short *, int) override { return 1; }
};
