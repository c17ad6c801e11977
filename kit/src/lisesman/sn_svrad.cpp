// The session views' services to the radiosity display: the tone mapping
// of a radiosity display mode and the draw of the view under update. The
// radiosity update of a view calls them while it carries the solution on;
// the tone list stays the view's own (released with its render state), so
// no tone reference is handed out.
#include "sn_radio.h"
#include "sn_svupd.h"
#include "sn_view.h"

namespace
{

constexpr LtStatus kRefused = 0x20000012, kNoMemory = 0x20000006;

// The session view of an entity, else the view under update.
RlSessionViewRecord *ViewOf(LtEntity view)
{
    return view ? RlSessionViewRecordOf(view) : RlSessionViewUnderUpdate();
}

} // namespace

LtStatus RlSessionViewRadiosityTone(void *, LtEntity view, LtNat32 mode, LtNat32 flag, void **tone)
{
    if (tone)
        *tone = nullptr;
    RlSessionViewRecord *r = ViewOf(view);
    if (!r)
        return kRefused;
    RlSessionViewRenderState *s = RlSessionViewRenderStateOf(r);
    if (!s)
        return kNoMemory;
    // A set flag asks for the tone list again although the mode stayed.
    const LtStatus status = RlSessionViewSetupTone(r, mode, flag != 0 || mode != s->toneMode);
    if (status & 2)
        return status;
    s->toneMode = mode;
    return 0;
}

LtStatus RlSessionViewRadiosityToneRelease(void *)
{
    return 0;
}

LtStatus RlSessionViewRadiosityDraw(void *)
{
    RlSessionViewRecord *r = RlSessionViewUnderUpdate();
    return r ? RlSessionViewRenderForRadiosity(r) : kRefused;
}
