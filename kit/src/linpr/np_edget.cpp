// "edge": the transparency of the strokes the NPR module draws. The
// coverage follows the stroke's coordinate "t" across it: "centre level"
// in the middle, easing to "edge level" over "step size" at both sides.
#include "np_state.h"

#include "sh_pipe.h"
#include "si_utils.h"
#include "st_cnstr.h"

namespace
{

enum : LtNat32
{
    kStepSize,
    kEdgeLevel,
    kCentreLevel,
};

LtStatus Nothing(void *)
{
    return 0;
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    const double t = g->t < 0.5 ? g->t : 1 - g->t;
    const double step = RlStReal(data, kStepSize), edge = RlStReal(data, kEdgeLevel),
                 centre = RlStReal(data, kCentreLevel);
    if (t >= step) {
        g->alpha = centre;
        return 0;
    }
    const double s = LiSmoothStep(0, step, t);
    g->alpha = (1 - s) * edge + s * centre;
    return 0;
}

} // namespace

LtStatus RlNPREdgeTransparencyConstruct()
{
    const RlStArgument arguments[] = {
        {.kind = RlStKind::Own,
         .id = 23,
         .name = "step size",
         .fallback = RlDataReal(0.2, LtTypeFloat),
         .version = kRlVersion56},
        {.kind = RlStKind::Own,
         .id = 24,
         .name = "edge level",
         .fallback = RlDataReal(0.0, LtTypeFloat),
         .version = kRlVersion56},
        {.kind = RlStKind::Own,
         .id = 25,
         .name = "centre level",
         .fallback = RlDataReal(1.0, LtTypeFloat),
         .version = kRlVersion56},
    };
    static const char *const kGlobals[] = {"t", "alpha"};
    return RlStConstruct({
        .shaderClass = 0x50003,
        .name = "edge",
        .version = kRlVersion56,
        .arguments = arguments,
        .globals = kGlobals,
        .defaultFlags = {1, 1, 3, 0x440023, 0, 0, 0, 0},
        .evaluate = Evaluate,
        .prepare = Nothing,
    });
}
