// The two "shadow" shaders: a reflectance that paints a surface in its
// shadow colour where the listed lights are blocked and lets its own
// colour (or an NPR background) show where they reach it, and a
// transparency that only makes the surface opaque in shadow and clear in
// light. Lights are weighed by their intensities, so blocking a strong
// light shades more than blocking a weak one.
#include "np_post.h"
#include "np_state.h"

#include "ligeom.h"
#include "sh_light.h"
#include "si_light.h"
#include "si_utils.h"
#include "st_refl.h"

#include <cstring>
#include <new>
#include <vector>

namespace
{

// What the prepare step keeps of one light for the evaluation at each point. The weight starts as
// the intensity and becomes a share of the total in Normalise. The direction is a unit vector
// towards the light; it and the position mean something only when their flags are set.
struct LightRecord
{
    LtShader light;
    double weight;
    double direction[3];
    double position[3];
    bool hasDirection, hasPosition;
};
typedef std::vector<LightRecord> LightRecords;

// Reflectance arguments; the transparency's are the last three of these
// without the first four.
enum : LtNat32
{
    // These are positions in the argument list of RlNPRShadowReflectanceConstruct, so the two must
    // be reordered together.
    kShadowColour,
    kShadowBlend,
    kShadowClamp,
    kBackground,
    kLightList,
    kNormal,
    kUseNormal,
};
constexpr LtNat32 kTransparencyLightList = 0, kTransparencyNormal = 1, kTransparencyUseNormal = 2;
constexpr LtNat32 kRecords = 0;

LightRecords *Records(void *data)
{
    return static_cast<LightRecords *>(RlNPRItem(data, kRecords, kRlStUniform).value.ptr);
}

void SetRecords(void *data, LightRecords *records)
{
    LtData v = RlDataPointer(records);
    RlShaderDataSetItem(data, kRlStUniform, kRecords, &v);
}

// Serves both as the release callback and as the first step of a new prepare. Clearing the slot
// makes a second call delete a null pointer, which does nothing.
LtStatus FreeRecords(void *data)
{
    delete Records(data);
    SetRecords(data, nullptr);
    return 0;
}

bool Named(const char *name, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        if (name && std::strcmp(name, n) == 0)
            return true;
    return false;
}

// False when the light has no such argument, and the output is then left as it was.
bool ReadFlag(LtShader light, const char *name, bool *out)
{
    LtData v{};
    if (LiShaderGetArg(light, name, &v) != 0)
        return false;
    *out = v.value.n32 != 0;
    return true;
}

bool ReadTriple(LtShader light, const char *name, double *out)
{
    LtData v{};
    if (LiShaderGetArg(light, name, &v) != 0)
        return false;
    std::copy(v.value.v, v.value.v + 3, out);
    return true;
}

// A light without a readable intensity counts as of intensity 1.
double Intensity(LtShader light)
{
    LtData v{};
    if (LiShaderGetArg(light, "intensity", &v) != 0 || !std::isfinite(v.value.d))
        return 1.0;
    return v.value.d;
}

// The unit direction from "location" to "to" shines along the normal: the
// light lies below the surface the normal describes.
bool ShinesUp(LtShader light, const double *normal, double *location, double *to)
{
    // A light lacking either point cannot be judged and is kept.
    if (!ReadTriple(light, "location", location) || !ReadTriple(light, "to", to))
        return false;
    double d[3] = {to[0] - location[0], to[1] - location[1], to[2] - location[2]};
    // With the normal (0, 0, 1), a light at (0, 0, -5) aimed at the origin has the direction (0,
    // 0, 1); the dot product is 1, so it shines up.
    return RlNPRNormalise(d) && RlNPRDot(d, normal) > 0;
}

// Divides the weights by their sum; lights whose intensities sum to 0 (or
// to no number) share the weight equally.
void Normalise(LightRecords &records)
{
    // Intensities 3 and 1 become 0.75 and 0.25; two lights of intensity 0 get 0.5 each. With an
    // empty list the second loop does not run, so there is no division by the size 0.
    double sum = 0;
    for (const LightRecord &r : records)
        sum += r.weight;
    for (LightRecord &r : records)
        r.weight = sum != 0 && std::isfinite(sum) ? r.weight / sum : 1.0 / double(records.size());
}

// Walks a circular list: the first node is visited before the comparison with the start, which
// would otherwise end the walk at once. Nodes without data are skipped, and a null link also ends
// the walk.
template <typename F>
void ForEachLight(void *list, F f)
{
    auto *ring = static_cast<RlGenericReference *>(list);
    if (!ring)
        return;
    RlGenericReference *n = ring;
    do {
        if (n->data)
            f(static_cast<LtShader>(n->data));
        n = n->next;
    } while (n && n != ring);
}

// Frees the old records and gives an empty list for the new ones; none
// when it cannot be allocated (the shader then counts no light).
LightRecords *NewRecords(void *data)
{
    FreeRecords(data);
    return new (std::nothrow) LightRecords();
}

// Chooses the lights that count and stores them with their weights. Lights are dropped before the
// weights are normalised, so the shares of those kept add up to 1.
LtStatus ReflectancePrepare(void *data)
{
    LightRecords *records = NewRecords(data);
    if (!records)
        return 0;
    double normal[3];
    RlStTriple(data, kNormal, normal);
    const bool useNormal = RlNPRFlag(data, kUseNormal);
    ForEachLight(RlNPRPointer(data, kLightList), [&](LtShader light) {
        LtNat32 shaderClass = 0;
        const char *name = nullptr;
        if (LiShaderEnquire(light, &shaderClass, &name, nullptr, nullptr) != 0 || !name)
            return;
        if (Named(name, {"ambient", "eye", "area goniometric", "area sky", "line goniometric"}))
            return;
        bool shadows = false;
        // A light whose "shadows" argument is off or cannot be read takes no part.
        if (!ReadFlag(light, "shadows", &shadows) || !shadows)
            return;
        LightRecord r{light, Intensity(light), {}, {}, false, false};
        if (Named(name, {"spot", "projector", "distant", "goniometric"})) {
            double location[3], to[3];
            if (useNormal && ShinesUp(light, normal, location, to))
                return;
            // Read again because ShinesUp runs only when "use normal" is on.
            if (ReadTriple(light, "location", location) && ReadTriple(light, "to", to)) {
                std::copy(location, location + 3, r.position);
                r.hasPosition = true;
                // From the target back to the light, so that its dot product with a normal facing
                // the light is positive. If the two points coincide there is no direction, and the
                // evaluation uses the position instead.
                double d[3] = {location[0] - to[0], location[1] - to[1], location[2] - to[2]};
                if (RlNPRNormalise(d)) {
                    std::copy(d, d + 3, r.direction);
                    r.hasDirection = true;
                }
            }
        } else if (Named(name, {"point"})) {
            r.hasPosition = ReadTriple(light, "location", r.position);
        }
        // A light that cannot be stored is left out, and the weights are shared among the others.
        try {
            records->push_back(r);
        } catch (const std::bad_alloc &) {
        }
    });
    Normalise(*records);
    SetRecords(data, records);
    return 0;
}

// Unlike the reflectance, this does not sort lights by kind and applies the normal test to every
// light that has both points. Direction and position stay empty because the evaluation uses
// visibility alone.
LtStatus TransparencyPrepare(void *data)
{
    LightRecords *records = NewRecords(data);
    if (!records)
        return 0;
    double normal[3];
    RlStTriple(data, kTransparencyNormal, normal);
    const bool useNormal = RlNPRFlag(data, kTransparencyUseNormal);
    ForEachLight(RlNPRPointer(data, kTransparencyLightList), [&](LtShader light) {
        bool shadows = false;
        if (!ReadFlag(light, "shadows", &shadows) || !shadows)
            return;
        double location[3], to[3];
        if (useNormal && ShinesUp(light, normal, location, to))
            return;
        try {
            records->push_back({light, Intensity(light), {}, {}, false, false});
        } catch (const std::bad_alloc &) {
        }
    });
    Normalise(*records);
    SetRecords(data, records);
    return 0;
}

// The light's visibility at the shading point: false when it gives no
// illumination record there.
bool Visibility(RlShaderGlobals *g, LtShader light, double *v)
{
    // Without a primitive at the point, shadows are taken as received.
    const LtInt32 receive =
        g->prim ? static_cast<LtInt32>(LiPrimitiveGetShadowReceive(static_cast<LtPrimitive>(g->prim))) : 1;
    LtLightSample samples = nullptr;
    if (LiLightIlluminatePoint(light, receive, g->prim, g->poly, g->Pw, g->N, 0.0, 1.0, 0.1, &samples) != 0 ||
        !samples)
        return false;
    *v = samples->shadowFactor;
    return true;
}

RlShaderGlobals *Globals(RlShaderGlobals *g)
{
    // An entry run on its own is given no globals: the thread's are used.
    return g ? g : LiShaderGetGlobals();
}

// Sums the weighted visibility of the lights into L, the lit share of the point, and mixes shadow
// colour and lit colour by it. Without a position or normal the globals stay unchanged.
LtStatus ReflectanceEvaluate(LtShaderPrototype, RlShaderGlobals *given, void *data)
{
    RlShaderGlobals *g = Globals(given);
    if (!g || !g->Pw || !g->N)
        return 0;
    const LightRecords *records = Records(data);
    // With no light to block, the point counts as fully lit.
    double L = records && !records->empty() ? 0.0 : 1.0;
    const double blend = RlNPRReal(data, kShadowBlend), clamp = RlNPRReal(data, kShadowClamp);
    if (records)
        for (const LightRecord &r : *records) {
            double v = 0;
            // The light's weight is not handed to the others, so a light that gives no sample
            // darkens the point as if it were blocked.
            if (!Visibility(g, r.light, &v))
                continue;
            double e = v;
            if (r.hasDirection) {
                // Fades the light out towards grazing angles instead of cutting it off. With a
                // blend of 0.1 and a cosine of 0.05 the step gives 0.5, so a visible light of
                // weight 0.75 adds 0.375.
                e = v * LiSmoothStep(0, blend, RlNPRDot(g->N, r.direction));
            } else if (r.hasPosition) {
                // For a light with a position alone, the direction differs from point to point and
                // is worked out here.
                double u[3] = {r.position[0] - g->Pw[0], r.position[1] - g->Pw[1], r.position[2] - g->Pw[2]};
                RlNPRNormalise(u);
                e = v * LiSmoothStep(0, blend, RlNPRDot(g->N, u));
            }
            // The clamp is compared before weighting, so it acts on each light alike whatever its
            // share; below it a light adds nothing.
            if (e >= clamp)
                L += r.weight * e;
        }
    if (L > 1)
        L = 1;
    // The incoming colour is copied before "Co" is overwritten, and a background, if given, takes
    // its place at the pixel's screen position.
    double shadow[3], lit[3];
    RlStColour(data, kShadowColour, shadow);
    std::copy(g->Co, g->Co + 3, lit);
    if (auto *background = static_cast<RlNPRBackground *>(RlNPRPointer(data, kBackground)))
        LiNPRBackgroundSample(background, g->xp, g->yp, lit);
    for (int k = 0; k < 3; ++k)
        g->Co[k] = (1 - L) * shadow[k] + L * lit[k];
    // Shadow is opaque and light is clear: L = 0.375 gives an alpha of 0.625.
    g->alpha = 1 - L;
    return 0;
}

// The same sum without the angle fade and the clamp, written to alpha alone. If a light of weight
// 0.75 is visible and one of 0.25 is blocked, alpha becomes 0.25.
LtStatus TransparencyEvaluate(LtShaderPrototype, RlShaderGlobals *given, void *data)
{
    RlShaderGlobals *g = Globals(given);
    if (!g || !g->Pw || !g->N)
        return 0;
    const LightRecords *records = Records(data);
    double L = records && !records->empty() ? 0.0 : 1.0;
    if (records)
        for (const LightRecord &r : *records) {
            double v = 0;
            if (Visibility(g, r.light, &v))
                L += r.weight * v;
        }
    g->alpha = 1 - std::min(L, 1.0);
    return 0;
}

// Starts the pointers as null. The records slot in particular must be null before the first
// prepare, which deletes whatever it finds there.
LtStatus ReflectanceStart(void *data)
{
    LtData none = RlDataPointer(nullptr);
    RlShaderDataSetItem(data, kRlStArgument, kLightList, &none);
    RlShaderDataSetItem(data, kRlStArgument, kBackground, &none);
    SetRecords(data, nullptr);
    return 0;
}

LtStatus TransparencyStart(void *data)
{
    LtData none = RlDataPointer(nullptr);
    RlShaderDataSetItem(data, kRlStArgument, kTransparencyLightList, &none);
    SetRecords(data, nullptr);
    return 0;
}

// One pointer slot per instance, holding the light records; both shaders use it.
const RlStUniform kUniforms[] = {{"Unnamed", LtTypeGenericPtr, 0x100}};

} // namespace

LtStatus RlNPRShadowReflectanceConstruct()
{
    const RlStArgument arguments[] = {
        RlNPRTripleArgument(23, "shadow colour", LtTypeColour, 0, 0, 0),
        RlNPRRealArgument(24, "shadow blend", 0.1),
        RlNPRRealArgument(25, "shadow clamp", 0.0),
        RlNPRPointerArgument(26, "background"),
        RlNPRPointerArgument(27, "light list"),
        RlNPRTripleArgument(28, "normal", LtTypeVector, 0, 0, 1),
        RlNPRFlagArgument(29, "use normal", false),
        RlStReflectanceKd(),
        RlStReflectanceKt(),
    };
    static const char *const kGlobals[] = {"Co", "Pw", "N", "xp", "yp", "alpha"};
    return RlStConstruct({
        .shaderClass = 0x50002,
        .name = "shadow",
        .version = kRlVersion56,
        .arguments = arguments,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {3, 1, 4, 0x440023, 0, 1, 0, 0},
        .evaluate = ReflectanceEvaluate,
        .prepare = ReflectancePrepare,
        .setFlags = ReflectanceStart,
        .release = FreeRecords,
    });
}

// Shares its name with the reflectance and differs by shader class. The ids start at 23 again, but
// the code reads the arguments by position, 0 to 2.
LtStatus RlNPRShadowTransparencyConstruct()
{
    const RlStArgument arguments[] = {
        RlNPRPointerArgument(23, "light list"),
        RlNPRTripleArgument(24, "normal", LtTypeVector, 0, 0, 1),
        RlNPRFlagArgument(25, "use normal", false),
    };
    static const char *const kGlobals[] = {"Pw", "N", "alpha"};
    return RlStConstruct({
        .shaderClass = 0x50003,
        .name = "shadow",
        .version = kRlVersion56,
        .arguments = arguments,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {3, 1, 4, 0x440023, 0, 1, 0, 0},
        .evaluate = TransparencyEvaluate,
        .prepare = TransparencyPrepare,
        .setFlags = TransparencyStart,
        .release = FreeRecords,
    });
}
