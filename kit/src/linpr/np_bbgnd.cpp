// "buffered image": a background that shows the colour plane of a screen
// buffer, pixel for pixel.
#include "np_proto.h"

#include "liscrbuf.h"
#include "sh_pipe.h"
#include "st_cnstr.h"

namespace
{

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, 0, &v);
    if (!v.value.ptr || g->xp < 0 || g->yp < 0)
        return 0;
    // The screen buffers check the handle, so a buffer the caller has
    // destroyed leaves the background as it is. A pixel outside the buffer
    // (a buffer smaller than the view) is left alone before it is asked
    // for, which would post a refusal for every such pixel.
    const auto buffer = static_cast<LtScreenBuffer>(v.value.ptr);
    LtData width{}, height{};
    if (LiScreenBufferGetControl(buffer, LI_CONTROL_SCREEN_BUFFER_WIDTH, &width) != 0 ||
        LiScreenBufferGetControl(buffer, LI_CONTROL_SCREEN_BUFFER_HEIGHT, &height) != 0 ||
        LtNat32(g->xp) >= width.value.n32 || LtNat32(g->yp) >= height.value.n32)
        return 0;
    LtData pixel{};
    if (LiScreenBufferGetPixel(buffer, 1, LtNat32(g->xp), LtNat32(g->yp), &pixel) == 0 &&
        pixel.type == LtTypeColour)
        for (int k = 0; k < 3; ++k)
            g->Cb[k] = pixel.value.v[k];
    return 0;
}

} // namespace

LtStatus RlNPRBufferedImageConstruct()
{
    const RlStArgument arguments[] = {
        {.kind = RlStKind::Own,
         .id = 23,
         .name = "buffer",
         .type = LtTypeGenericPtr,
         .version = kRlVersion56},
    };
    static const char *const kGlobals[] = {"Cb", "xp", "yp"};
    return RlStConstruct({
        .shaderClass = 0x50007,
        .name = "buffered image",
        .version = kRlVersion56,
        .arguments = arguments,
        .globals = kGlobals,
        .defaultFlags = {1, 0, 3, 0x440023, 0, 0, 0, 0},
        .evaluate = Evaluate,
        .prepare = RlStNothing,
    });
}
