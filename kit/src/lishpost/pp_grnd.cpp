// "add grounds": applies the scene's background and foreground shaders to
// a finished image made without them. Each pixel is shaded as an empty
// pixel at its position, colour and distance; with a depth layer the
// background shades only where nothing was rendered (depth 1e38 or more),
// without one only the foreground shades. The background setting the pass
// changes is put back on every path.
#include "lishader.h"
#include "liview.h"
#include "pp_state.h"
#include "sh_tone.h"
#include "st_cnstr.h"

#include <cmath>
#include <vector>

namespace
{

constexpr LtStatus kRefused = 0x20000012, kNoMemory = 0x20000006;
constexpr double kNothing = 1e38;

LtStatus Prepare(void *)
{
    if (LtShader fg = LiForegroundGet())
        LiShaderReset(fg);
    if (LtShader bg = LiBackgroundGet())
        LiShaderReset(bg);
    return RlPostprocessSetStatus(0);
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *, void *)
{
    LtShader background = LiBackgroundGet(), foreground = LiForegroundGet();
    if (!background && !foreground)
        return RlPostprocessSetStatus(0);
    RlShaderGlobals *g = LiShaderGetGlobals();
    LtScreenBuffer in = g ? RlPostprocessBuffer(g->Bi) : nullptr;
    LtNat32 contents = 0, sub[4] = {};
    if (!in || LiScreenBufferCheckContents(in, &contents) || LiScreenBufferGetSubImage(in, sub))
        return RlPostprocessSetStatus(kRefused);
    const bool depth = (contents & LI_SCREEN_BUFFER_DEPTH) != 0;
    if (!depth && !foreground)
        return RlPostprocessSetStatus(0);
    bool backgroundOn = background != nullptr;
    if (!depth && background) {
        LiBackgroundSet(nullptr);
        backgroundOn = false;
    }
    // Puts the background back as it was, whatever path the pass ends on.
    auto restore = [&](LtStatus status) {
        if (background && !backgroundOn)
            LiBackgroundSet(background);
        return RlPostprocessSetStatus(status);
    };
    double eye[3], at[3], up[3], fov = 0;
    LtNat32 projection = 0;
    LiViewGetPinhole(LiViewGet(), eye, at, up, &projection, &fov);
    LtData v{};
    LtNat32 W = 0, H = 0;
    if (LiScreenBufferGetControl(in, LI_CONTROL_SCREEN_BUFFER_WIDTH, &v) == 0)
        W = v.value.n32;
    if (LiScreenBufferGetControl(in, LI_CONTROL_SCREEN_BUFFER_HEIGHT, &v) == 0)
        H = v.value.n32;
    if (!W || !H)
        return restore(kRefused);
    const int channels = depth ? 4 : 3;
    std::vector<double> line;
    try {
        line.resize(static_cast<size_t>(sub[1] - sub[0] + 1) * channels);
    } catch (const std::bad_alloc &) {
        return restore(kNoMemory);
    }
    LtStatus status = LiShaderGlobalsReset();
    g = LiShaderGetGlobals();
    if (foreground)
        LiShaderPrerender(foreground);
    if (background)
        LiShaderPrerender(background);
    g->yi = (sub[2] + 0.5) / H;
    g->yp = static_cast<LtInt32>(sub[2]);
    bool first = true;
    for (LtNat32 l = 0; l <= sub[3] - sub[2]; ++l) {
        g->xi = (sub[0] + 0.5) / W;
        g->xp = static_cast<LtInt32>(sub[0]);
        const LtStatus read = depth ? LiScreenBufferGetScanRGBZFloat(in, l, line.data())
                                    : LiScreenBufferGetScanRGBFloat(in, l, line.data());
        if (read == 0) {
            for (LtNat32 x = 0; x <= sub[1] - sub[0]; ++x) {
                double *p = line.data() + static_cast<size_t>(x) * channels;
                g->Co[0] = p[0];
                g->Co[1] = p[1];
                g->Co[2] = p[2];
                // The reselect and keep-distance bits join the pixel's flags
                // when the background is switched (as bits: adding them to
                // flags that hold them already would clear others).
                LtNat32 flags = first ? 0x3E : 0x36;
                first = false;
                if (depth) {
                    const double d = p[3];
                    g->modI = projection == 2 ? std::sqrt(d) : d;
                    if (d < kNothing && background && backgroundOn) {
                        LiBackgroundSet(nullptr);
                        backgroundOn = false;
                        flags |= 0x18;
                    } else if (std::fabs(kNothing - d) < 0.01 * (std::fabs(d) + kNothing) && background &&
                               !backgroundOn) {
                        LiBackgroundSet(background);
                        backgroundOn = true;
                        flags |= 0x08;
                    }
                } else {
                    g->modI = kNothing;
                }
                status = LiEmptyPixelShade(flags);
                p[0] = g->Co[0];
                p[1] = g->Co[1];
                p[2] = g->Co[2];
                g->xi += 1.0 / W;
                g->xp += 1;
            }
            if (depth)
                LiScreenBufferSetScanRGBZFloat(in, l, line.data());
            else
                LiScreenBufferSetScanRGBFloat(in, l, line.data());
        }
        g->yi += 1.0 / H;
        g->yp += 1;
    }
    if (foreground)
        LiShaderPostrender(foreground);
    if (background) {
        if (!backgroundOn) {
            LiBackgroundSet(background);
            backgroundOn = true;
        }
        LiShaderPostrender(background);
    }
    return restore(status);
}

} // namespace

LtStatus rls_add_grounds_postprocess(void)
{
    static const char *const kGlobals[] = {"Co", "xi", "yi", "xp", "yp", "modI", "Bi"};
    return RlStConstruct({
        .shaderClass = kLiPostprocessClass,
        .name = "add grounds",
        .version = kRlVersion56,
        .globals = kGlobals,
        .defaultFlags = {3, 0, 4, 0x440013, 0, 0, 0, 0},
        .evaluate = Evaluate,
        .prepare = Prepare,
    });
}
