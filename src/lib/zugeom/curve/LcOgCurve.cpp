// LcOgCurve: the operations every model-space curve kind shares.
#include "curve/LcOgCurve.h"

int LcOgCurve::D0(double t, LcLPos3f *p) const
{
    LcLVec3f d;
    return D1(t, p, &d);
}

double LcOgCurve::SplitPoint(double t0, double t1) const
{
    return t0 + (t1 - t0) * 0.5;
}
