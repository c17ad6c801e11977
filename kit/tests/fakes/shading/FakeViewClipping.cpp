// The view stand-in's clipping distances.
#include "FakeViewClipping.h"

// The two distances count as one change. A null view is refused here, whereas the getter falls
// back to the current view.
LtStatus LiViewSetClipping(LtView v, double nearDistance, double farDistance)
{
    if (!v)
        return 0x20000012;
    v->nearClip = nearDistance, v->farClip = farDistance;
    ++v->changes;
    return 0;
}

LtStatus LiViewGetClipping(LtView v, double *nearDistance, double *farDistance)
{
    if (!v)
        v = LiViewGet();
    if (!v)
        return 0x20000012;
    *nearDistance = v->nearClip, *farDistance = v->farClip;
    return 0;
}
