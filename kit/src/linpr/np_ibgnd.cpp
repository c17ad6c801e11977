// "npr image": a background that shows an NPR background (a picture
// rescaled or tiled to the view) behind the scene.
#include "np_proto.h"

#include "linpr.h"
#include "sh_pipe.h"
#include "st_cnstr.h"

namespace
{

// Connects a background object, passed as a pointer in argument 0, to the renderer's background
// colour. Initialise sets that pointer to null, so Evaluate can tell when no background has been
// given.
LtStatus Initialise(void *data)
{
    const LtData none = RlDataPointer(nullptr);
    RlShaderDataSetItem(data, kRlStArgument, 0, &none);
    return 0;
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, 0, &v);
    // The sampler gets the pixel position and the colour global itself; with no background, Cb
    // keeps the value it came in with.
    if (auto *background = static_cast<RlNPRBackground *>(v.value.ptr))
        LiNPRBackgroundSample(background, g->xp, g->yp, g->Cb);
    return 0;
}

} // namespace

LtStatus RlNPRImageBackgroundConstruct()
{
    // The single entry is what index 0 refers to in both functions above.
    const RlStArgument arguments[] = {
        {.kind = RlStKind::Own,
         .id = 23,
         .name = "background",
         .type = LtTypeGenericPtr,
         .version = kRlVersion56},
    };
    static const char *const kGlobals[] = {"Cb", "xp", "yp"};
    return RlStConstruct({
        .shaderClass = 0x50007,
        .name = "npr image",
        .version = kRlVersion56,
        .arguments = arguments,
        .globals = kGlobals,
        .defaultFlags = {1, 0, 3, 0x440023, 0, 0, 0, 0},
        .evaluate = Evaluate,
        .prepare = RlStNothing,
        .setFlags = Initialise,
        .release = RlStNothing,
    });
}
