// "graduated" (background): a vertical blend from "top colour" at the top
// of the image to "bottom colour" at its bottom, through the normalised
// vertical position of the pixel (the kit's renderers hold it in "yi").
#include "st_cnstr.h"
#include "sh_pipe.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr LtNat32 kTop = 0, kBottom = 1; // arguments

LtStatus Prepare(void *data)
{
    RlStSetFlagSet(data, 4, 2);
    return 0;
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    double top[3], bottom[3];
    RlStColour(data, kTop, top);
    RlStColour(data, kBottom, bottom);
    // The position runs over the image, 0 to 1; one that is no number reads
    // as the top, one beyond the image as its edge.
    const double y = std::isnan(g->yi) ? 0 : std::clamp(g->yi, 0.0, 1.0);
    for (int k = 0; k < 3; ++k)
        g->Cb[k] = top[k] + (bottom[k] - top[k]) * y;
    return 0;
}

} // namespace

LtStatus rls_graduated_background(void)
{
    static constexpr RlStRange kLimits = RlStAtLeast(0), kSecond = RlStBetween(0, 1);
    const auto colour = [](LtNat32 id, const char *name, double value) {
        LtData c{};
        c.type = LtTypeColour;
        c.value.v[0] = c.value.v[1] = c.value.v[2] = value;
        return RlStArgument{.kind = RlStKind::Own,
                            .id = id,
                            .name = name,
                            .fallback = c,
                            .version = kRlVersion56,
                            .limits = &kLimits,
                            .second = &kSecond};
    };
    const RlStArgument arguments[] = {colour(23, "top colour", 0), colour(24, "bottom colour", 1)};
    static const char *const kGlobals[] = {"Cb", "yi"};
    return RlStConstruct({
        .shaderClass = 0x50007,
        .name = "graduated",
        .version = kRlVersion56,
        .arguments = arguments,
        .globals = kGlobals,
        .defaultFlags = {1, 0, 3, 0x440023, 0, 0, 0, 0},
        .evaluate = Evaluate,
        .prepare = Prepare,
    });
}
