/*
 * Passes progress reports to the application object, which is looked up again on each call, so the
 * shared instance holds no state. Without an application the four forwarding methods answer
 * 0x20000012.
 */
#include "Utils/LcProgressStatus.h"

#include "Api/LcApplication.h"

namespace
{
constexpr unsigned kNoApplication = 0x20000012;
}

LcProgressStatus &LcProgressStatus::Instance()
{
    static LcProgressStatus instance;
    return instance;
}

unsigned LcProgressStatus::End()
{
    LcApplication *app = LfApp();
    // Ending a level only puts the application's bar back to 0.
    return app ? app->ProgressBarSet(0.0) : kNoApplication;
}

unsigned LcProgressStatus::SetTitle(const char *text)
{
    LcApplication *app = LfApp();
    return app ? app->ProgressBarSetText(text, 1) : kNoApplication;
}

unsigned LcProgressStatus::SetSubText(const char *text)
{
    LcApplication *app = LfApp();
    return app ? app->ProgressBarSetText(text, 0) : kNoApplication;
}

unsigned LcProgressStatus::SetPercent(double percent)
{
    LcApplication *app = LfApp();
    return app ? app->ProgressBarSet(percent) : kNoApplication;
}
