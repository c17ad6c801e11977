// The Lights pass (execute 0x440003): checks that a screen buffer of the
// view's size and a light list are there, and leaves the module an empty
// flare-source store that the lens-flare drawing takes in place of the
// image's bright pixels.
#include "lishader.h"
#include "pp_flare.h"
#include "pp_state.h"
#include "si_light.h"
#include "st_kit.h"

namespace
{

constexpr LtStatus kRefused = 0x20000012;

void Post(LtNat32 message)
{
    LiDiagnosticBegin(kRefused, message, kLiPostprocessModule);
    LiDiagnosticEnd();
}

void Progress(LtNat32 code)
{
    LtData none{};
    LiProgress(code, &none);
}

} // namespace

void RlPostprocessFlareSourcesSet(RlFlareSources *store)
{
    RlPostprocessState *s = RlPostprocessStateGet();
    if (!s)
        return RlFlareSourcesDestroy(store);
    RlPostprocessState *root = s->root ? s->root : s;
    if (root->flareSources != store)
        RlFlareSourcesDestroy(root->flareSources);
    root->flareSources = store;
}

void RlPostprocessListEnded()
{
    RlPostprocessFlareSourcesSet(nullptr);
}

RlFlareSources *RlPostprocessFlareSourcesGet()
{
    RlPostprocessState *s = RlPostprocessStateGet();
    if (!s)
        return nullptr;
    return s->root ? s->root->flareSources : s->flareSources;
}

LtStatus RlPostprocessFindLights()
{
    RlPostprocessState *s = RlPostprocessStateGet();
    if (!s)
        return kRefused;
    RlPostprocessState *root = s->root ? s->root : s;
    root->lightsPassScale = s->lightFlareScale;
    root->lightsPassKinds = s->lightFlareKinds;
    LtStatus status = 0;
    LtScreenBuffer buffer = LiScreenBufferGet();
    if (!buffer) {
        Post(732);
        status |= kRefused;
    } else {
        LtData v{};
        LtNat32 width = 0, height = 0, viewWidth = 0, viewHeight = 0;
        double aspect = 1;
        if (LiScreenBufferGetControl(buffer, LI_CONTROL_SCREEN_BUFFER_WIDTH, &v) == 0)
            width = v.value.n32;
        if (LiScreenBufferGetControl(buffer, LI_CONTROL_SCREEN_BUFFER_HEIGHT, &v) == 0)
            height = v.value.n32;
        _LtView *view = LiViewGet();
        if (!view || LiViewGetResolution(view, &viewWidth, &viewHeight, &aspect) != 0 || width != viewWidth ||
            height != viewHeight) {
            Post(735);
            status |= kRefused;
        }
    }
    if (!LiLightListGet()) {
        Post(734);
        status |= kRefused;
    }
    if (status)
        return status;
    RlFlareSources *store = nullptr;
    if (LtStatus made = RlFlareSourcesCreate(&store))
        return made;
    RlPostprocessFlareSourcesSet(store);
    const LtNat32 previousTask = s->task;
    s->task = 4;
    Progress(0x440403);
    Progress(0x440409);
    s->task = previousTask;
    return 0;
}
