#pragma once
// LcProgressStatus: the progress interface that stands for the
// application's own progress bar; one static instance serves every level
// that shows progress there.
#include "Utils/LcProgressInterface.h"

class LcProgressStatus : public LcProgressInterface
{
public:
    static LcProgressStatus &Instance();

    int GetKind() override { return 0; }
    unsigned Start(QWidget *, int) override { return 0; }
    unsigned End() override;
    unsigned SetTitle(const char *text) override;
    unsigned SetSubText(const char *text) override;
    unsigned SetPercent(double percent) override;
    unsigned DisableCancel(int disable) override { return disable ? 0 : 0x20000012; }
    unsigned Centre() override { return 0x20000012; }
};
