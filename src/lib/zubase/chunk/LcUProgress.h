// LcUProgress: the progress callback of long reads and writes.
//
// Progress(fraction) receives a fraction from 0 to 1 and answers non-zero to
// go on, 0 to cancel. Callers that split their work report into a sub-range
// (start + fraction * scale) of the fraction they were given.
#pragma once

class LcUProgress
{
public:
    virtual ~LcUProgress() = default;
    virtual int Progress(double fraction) = 0;
};
