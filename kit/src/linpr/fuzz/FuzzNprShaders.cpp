// Random arguments and shading points through the NPR module's layering,
// image, procedural, illustration, cartoon and atmosphere shaders: a
// shader picked by the first byte, each of its real arguments set from a
// table of awkward values (0, negative, tiny, huge, infinite, NaN) or a
// small number, its whole-number and colour arguments likewise, then a
// reset and a few evaluations at points, normals, pixels, distances and
// stroke coordinates of the same table, with the kit's eye light shading
// them (a layering may hold itself). A reset answers a status; the
// sanitizers catch the rest, and a finite point of a procedural colour
// whose arguments are all finite shades finite.
#include "KitHost.h"
#include "lishaddb.h"
#include "lishader.h"
#include "linpr.h"
#include "liscrbuf.h"
#include "sh_pipe.h"
#include "sh_rayrq.h"
#include "si_light.h"
#include "st_cnstr.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

LI_EXPORT LtStatus LiEntryHiddenLine(LtNat32, LtData *);

namespace
{

struct Reader
{
    const uint8_t *data;
    size_t size, at = 0;
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    uint32_t Word()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | Byte();
        return v;
    }
};

// A value from the table, or a small number from the next word; finite
// tells whether it is.
double Awkward(Reader &r, bool &finite)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double table[] = {0.0,
                            1.0,
                            -1.0,
                            0.5,
                            1e-5,
                            1e-300,
                            1e300,
                            -1e9,
                            0.0001,
                            -2.0,
                            inf,
                            -inf,
                            std::numeric_limits<double>::quiet_NaN()};
    const uint8_t code = r.Byte();
    const double v = code < std::size(table) ? table[code] : (int32_t(r.Word()) % 20000) / 1000.0;
    finite = finite && std::isfinite(v);
    return v;
}

struct Shader
{
    LtNat32 shaderClass;
    const char *name;
    std::vector<const char *> reals, colours, words;
};

const Shader kShaders[] = {
    {0x50001, "npr blue marble", {"scale"}, {}, {"detail"}},
    {0x50001,
     "npr simple wood",
     {"scale", "noise"},
     {"light wood colour", "dark wood colour", "point on axis", "axis direction"},
     {}},
    {0x50002,
     "technical",
     {"cool factor", "warm factor", "diffuse factor", "specular factor", "exponent"},
     {"cool colour", "warm colour"},
     {}},
    {0x50002,
     "3band mphong",
     {"band2 max", "band2 smooth", "band3 max", "band3 smooth"},
     {"band1 colour", "band2 colour", "band3 colour"},
     {}},
    {0x50002,
     "phong cartoon",
     {"light intensity", "shade factor", "shade area", "shade smooth", "highlight intensity", "exponent"},
     {"light filter", "shade filter", "highlight colour"},
     {}},
    {0x50002,
     "phong cartoon 3",
     {"light intensity", "light shade factor", "light shade area", "light shade smooth", "dark shade factor",
      "dark shade area", "dark shade smooth", "highlight intensity", "exponent"},
     {"light filter", "light shade filter", "dark shade filter", "highlight colour"},
     {"light filter on", "light shade filter on", "dark shade filter on"}},
    {0x50003, "edge", {"step size", "edge level", "centre level"}, {}, {}},
    {0x50001, "z colour", {"near z", "far z"}, {"near colour", "far colour"}, {}},
    {0x50006,
     "npr atmospheric",
     {"fog half distance", "fog min half distance", "fog max distance", "fog vertical variation", "fog noise",
      "fog noise scale", "fog amount", "snow near scale", "snow far scale", "snow flake size",
      "snow flake density", "snow noise amplitude", "snow noise scale", "snow amount"},
     {"fog colour", "snow flake colour"},
     {}},
    {0x50007, "buffered image", {}, {}, {}},
    {0x50007, "npr image", {}, {}, {}},
    {0x50006, "two shaders", {}, {}, {}},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = [] {
        StartKit(Modules::NoOpenGL);
        LiInstallModule(LiEntryHiddenLine);
        LiInstallModule(LiEntryScreenBuffer);
        LiInstallModule(LiEntryNPR);
        LiSystemStart();
        const double eye[3] = {0, 0, 10}, at[3] = {0, 0, 0}, up[3] = {0, 1, 0};
        LiViewSetPinhole(nullptr, eye, at, up, 2, 90);
        LiViewSetResolution(nullptr, 64, 48, 1.0);
        LtNat32 flags = 0;
        LiLightShadingInitialise(0, &flags);
        return true;
    }();
    (void)started;
    Reader r{data, size};
    const Shader &shader = kShaders[r.Byte() % std::size(kShaders)];
    LtShader s = LiShaderCreate(shader.shaderClass, shader.name);
    if (!s)
        __builtin_trap();
    bool finite = true;
    for (const char *name : shader.reals) {
        const LtData v = RlDataReal(Awkward(r, finite), LtTypeFloat);
        LiShaderSetArg(s, name, &v);
    }
    for (const char *name : shader.colours) {
        LtData current{};
        LiShaderGetArg(s, name, &current);
        for (double &c : current.value.v)
            c = Awkward(r, finite);
        LiShaderSetArg(s, name, &current);
    }
    for (const char *name : shader.words) {
        LtData current{};
        LiShaderGetArg(s, name, &current);
        current.value.i32 = int32_t(r.Word());
        LiShaderSetArg(s, name, &current);
    }
    // The layering foreground runs an atmosphere (or nothing) as its
    // second shader; the backgrounds get a small buffer or background.
    LtShader sub = nullptr;
    LtScreenBuffer buffer = nullptr;
    RlNPRBackground *background = nullptr;
    LtImage image = nullptr;
    if (!std::strcmp(shader.name, "two shaders")) {
        const uint8_t how = r.Byte();
        if (how & 1) {
            sub = LiShaderCreate(0x50006, "npr atmospheric");
            LtData v = RlDataPointer(sub);
            v.type = LtTypeShader;
            LiShaderSetArg(s, "shader 2", &v);
        }
        // A layering that holds itself.
        if (how & 2) {
            LtData v = RlDataPointer(s);
            v.type = LtTypeShader;
            LiShaderSetArg(s, "shader 1", &v);
        }
    } else if (!std::strcmp(shader.name, "buffered image") && (r.Byte() & 1)) {
        buffer = LiScreenBufferCreate();
        if (buffer && LiScreenBufferAllocateData(buffer, 1) == 0) {
            const LtData v = RlDataPointer(buffer);
            LiShaderSetArg(s, "buffer", &v);
        }
    } else if (!std::strcmp(shader.name, "npr image") && (r.Byte() & 1)) {
        image = LiImageCreate();
        image->width = 1 + r.Byte() % 8;
        image->height = 1 + r.Byte() % 8;
        if (LiImageAllocateData(image) == 0) {
            const double fill[3] = {0.25, 0.5, 0.75};
            background = LiNPRBackgroundCreate(image, 1 + r.Byte() % 80, 1 + r.Byte() % 60,
                                               r.Byte() & 1 ? 0x8000 : 0x4003, fill);
            const LtData v = RlDataPointer(background);
            LiShaderSetArg(s, "background", &v);
        }
    }
    LiShaderReset(s);
    LiShaderPrerender(s);
    RlShaderGlobals *g = LiShaderGetGlobals();
    g->N = g->storageN;
    g->P = g->storageP;
    g->Pw = g->storagePw;
    auto evaluate = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(s)[0]);
    for (int i = 0; i < 4; ++i) {
        bool point = true;
        for (int k = 0; k < 3; ++k) {
            g->Pw[k] = g->P[k] = Awkward(r, point);
            g->N[k] = Awkward(r, point);
            g->unitI[k] = Awkward(r, point);
            g->Co[k] = 0.5;
            g->Cb[k] = 0.5;
        }
        g->xi = Awkward(r, point), g->yi = Awkward(r, point), g->modI = Awkward(r, point);
        g->t = Awkward(r, point);
        g->xp = int32_t(r.Word() % 200) - 100, g->yp = int32_t(r.Word() % 200) - 100;
        RlLightGroupsClearEvaluated(RlShadingContextGet());
        LiShadingInitialisePoint(g->P, g->N);
        evaluate(LiShaderGetShaderPrototype(s), g, RlShaderGetDataFast(s));
        // The procedural colours and the bands make colours of finite
        // arguments at finite points (the normal's length aside).
        const bool colour = shader.shaderClass == 0x50001 && std::strcmp(shader.name, "z colour");
        if (colour && finite && point &&
            !(std::isfinite(g->Co[0]) && std::isfinite(g->Co[1]) && std::isfinite(g->Co[2])))
            __builtin_trap();
    }
    LiShaderDestroy(s);
    if (sub)
        LiShaderDestroy(sub);
    if (buffer)
        LiScreenBufferDestroy(buffer);
    LiNPRBackgroundDestroy(background);
    if (image)
        LiImageDestroy(image);
    return 0;
}
