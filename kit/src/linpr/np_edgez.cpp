// "z colour": a colour shader that colours a point by its distance from the
// eye, "near colour" up to "near z", "far colour" from "far z" on and
// linearly between. The NPR module's default edge material uses it.
#include "np_state.h"

#include "liview.h"
#include "sh_pipe.h"
#include "st_cnstr.h"

#include <cmath>

namespace
{

enum : LtNat32
{
    kNearColour,
    kNearZ,
    kFarColour,
    kFarZ,
};
enum : LtNat32
{
    kColourStep,
    kDistanceStep,
    kEye,
};

LtStatus Prepare(void *data)
{
    double nearColour[3], farColour[3], step[3];
    RlStColour(data, kNearColour, nearColour);
    RlStColour(data, kFarColour, farColour);
    for (int k = 0; k < 3; ++k)
        step[k] = farColour[k] - nearColour[k];
    RlStSetTriple(data, kColourStep, LtTypeColour, step);
    RlStSetReal(data, kRlStUniform, kDistanceStep, RlStReal(data, kFarZ) - RlStReal(data, kNearZ));
    double eye[3] = {0, 0, 0}, at[3], up[3], fieldOfView = 0;
    LtNat32 projection = 0;
    LiViewGetPinhole(nullptr, eye, at, up, &projection, &fieldOfView);
    RlStSetTriple(data, kEye, LtTypePoint, eye);
    return 0;
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    if (!g->Pw)
        return 0;
    double eye[3];
    RlStUniformTriple(data, kEye, eye);
    const double d =
        std::sqrt((g->Pw[0] - eye[0]) * (g->Pw[0] - eye[0]) + (g->Pw[1] - eye[1]) * (g->Pw[1] - eye[1]) +
                  (g->Pw[2] - eye[2]) * (g->Pw[2] - eye[2]));
    const double nearZ = RlStReal(data, kNearZ), farZ = RlStReal(data, kFarZ);
    // With "near z" equal to "far z" every point is at most the one or at
    // least the other: the zero distance step is never divided by.
    if (d <= nearZ) {
        RlStColour(data, kNearColour, g->Co);
    } else if (d >= farZ) {
        RlStColour(data, kFarColour, g->Co);
    } else {
        double nearColour[3], step[3];
        RlStColour(data, kNearColour, nearColour);
        RlStUniformTriple(data, kColourStep, step);
        const double t = (d - nearZ) / RlStUniformReal(data, kDistanceStep);
        for (int k = 0; k < 3; ++k)
            g->Co[k] = nearColour[k] + t * step[k];
    }
    return 0;
}

} // namespace

LtStatus RlNPRZColourConstruct()
{
    const RlStArgument arguments[] = {
        {.kind = RlStKind::Own,
         .id = 23,
         .name = "near colour",
         .type = LtTypeColour,
         .version = kRlVersion56},
        {.kind = RlStKind::Own,
         .id = 24,
         .name = "near z",
         .fallback = RlDataReal(0.0, LtTypeFloat),
         .version = kRlVersion56},
        {.kind = RlStKind::Own,
         .id = 25,
         .name = "far colour",
         .type = LtTypeColour,
         .version = kRlVersion56},
        {.kind = RlStKind::Own,
         .id = 26,
         .name = "far z",
         .fallback = RlDataReal(1000.0, LtTypeFloat),
         .version = kRlVersion56},
    };
    static const RlStUniform kUniforms[] = {
        {"colour step", LtTypeColour, 0}, {"distance step", LtTypeFloat, 0}, {"eye point", LtTypePoint, 0}};
    static const char *const kGlobals[] = {"Co", "Pw"};
    return RlStConstruct({
        .shaderClass = 0x50001,
        .name = "z colour",
        .version = kRlVersion56,
        .arguments = arguments,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {2, 0, 4, 0x440023, 0, 1, 0, 0},
        .evaluate = Evaluate,
        .prepare = Prepare,
    });
}
