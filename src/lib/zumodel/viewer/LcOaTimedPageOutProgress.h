// LcOaTimedPageOutProgress: the stop test of the page-out at the start of an
// interactive frame. It stops once the allocated memory is back below the
// page target or its time-out (a tenth of the frame budget) has expired, so
// that paging never eats the frame.
#pragma once

#include "paging/LcUPageOutProgress.h"
#include "time/LcUTimeOut.h"

class LcOaTimedPageOutProgress : public LcUPageOutProgress
{
public:
    LcOaTimedPageOutProgress() = default;
    void SetTimeOut(unsigned microseconds, unsigned accuracy)
    {
        m_time_out.SetTimeOut(microseconds, accuracy);
    }

protected:
    int IShouldStop(int check) override;

private:
    LcUTimeOut m_time_out;
};
