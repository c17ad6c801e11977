// "point": light from "location" equally in all directions; its lumen
// intensities spread over the whole sphere (4 pi). The illuminate method
// lights every point the surface turns towards the light.
#include "st_light.h"

#include <cmath>

namespace
{

// These are positions in kArguments, not ids: kLocation is 2 while its id is 25. An argument
// inserted before the end shifts every later value, and the history pairs with them. The older
// definitions at positions 16 to 20 have no name here.
enum : LtNat32
{
    kIntensity,
    kColour,
    kLocation,
    kFallOff,
    kShadows,
    kShadowType,
    kShadowTransparency,
    kShadowAcceleration,
    kShadowResolution,
    kShadowQuality,
    kShadowSoftness,
    kShadowTolerance,
    kTemperature,
    kUnits,
    kScattering,
    kForwards,
};
// Positions in kUniforms, to be kept in the same order as that table.
enum : LtNat32
{
    kRemembered,
    kColourUniform,
    kPosition,
    kAtt,
};

// Turns the arguments into the uniforms that the GPU text, Illuminate and Power read, so it has to
// run before those two. The uniforms are written even when the instance has no light record; only
// the record's own fields are skipped then.
LtStatus Prepare(void *data)
{
    const LtNat32 units = RlStLightCheckUnits(data, kUnits, false, "point");
    LtGenericLight l = RlStLightOfData(data).record;
    if (l) {
        RlStLightShadowFields(l, data, RlStInt(data, kShadows), RlStInt(data, kShadowType),
                              RlStInt(data, kShadowAcceleration), RlStInt(data, kShadowTransparency));
        l->fallOffType = RlStInt(data, kFallOff);
        RlStLightFlags(l, RlStInt(data, kScattering) != 0, RlStInt(data, kForwards) != 0, true);
    }
    double colour[3], lightColour[3], location[3];
    RlStColour(data, kColour, colour);
    // The units come from the check at the top of this method. The full sphere is passed as the
    // solid angle, the same factor Power multiplies back in.
    RlStLightColour(colour, RlStReal(data, kIntensity), RlStReal(data, kTemperature), kRlStFourPi, units,
                    false, lightColour);
    const LtInt32 resolution = RlStInt(data, kShadowResolution);
    // The rule runs with or without a record. Its result is stored after RlStLightShadowFields has
    // had the plain argument, so this is the type that stays in the record.
    const LtInt32 type = RlStLightShadowTypeRule(data, resolution, kRemembered, RlStInt(data, kShadowType));
    RlStTriple(data, kLocation, location);
    if (l) {
        l->shadowType = type;
        auto *map = static_cast<RlShadowMap *>(l->shadowMap);
        // The map gets the current resolution and location, the same pair ShadowCreate builds it
        // from, so that edits to either reach an existing map.
        LiLightOmniShadowMapValidate(map, resolution, location);
        RlStShadowSamplingSet(map, data, kShadowQuality, kShadowSoftness, kShadowTolerance);
    }
    RlStSetTriple(data, kColourUniform, LtTypeColour, lightColour);
    RlStSetTriple(data, kPosition, LtTypePoint, location);
    // The GPU text divides by x + y*d + z*d*d. With (0, 0, 1) a point at distance 2 gets 1/4 of
    // the colour.
    double att[4];
    RlStLightAttenuation(RlStInt(data, kFallOff), att);
    RlStSetTriple(data, kAtt, kRlStTypeHPoint, att);
    return 0;
}

// A null state with status 0 means the point is not lit, which is why the state is cleared first
// and the early returns leave it alone. The colour comes from the uniform that Prepare wrote.
LtStatus Illuminate(void *block, RlLightSampleState **state)
{
    *state = nullptr;
    LtGenericLight l = *static_cast<LtGenericLight *>(block);
    void *data = l->instanceData;
    const double *P = RlStLightPoint(l), *N = RlStLightNormal(l);
    double location[3], L[3];
    RlStTriple(data, kLocation, location);
    for (int i = 0; i < 3; ++i)
        L[i] = location[i] - P[i];
    // Without a normal there is no facing test and the cosine stays 1.
    double cosine = 1;
    if (N) {
        // L is not yet unit length, so this is the cosine times the distance. For N = (0, 0, 1)
        // and L = (0, 3, 4) it is 4; the later division by the distance 5 gives 0.8. The sign is
        // already right, which is enough for the test.
        cosine = N[0] * L[0] + N[1] * L[1] + N[2] * L[2];
        // Written as a negation so that a cosine that is not a number is rejected too, along with
        // edge-on surfaces at exactly 0.
        if (!(cosine > 0))
            return 0;
    }
    // Large finite offsets can overflow here: a component of 1e200 squares to infinity, and the
    // point then counts as infinitely far.
    const double squared = L[0] * L[0] + L[1] * L[1] + L[2] * L[2];
    // A point at no finite distance (one not a number among them) is not
    // lit: its distance would make the fall-off not a number.
    if (!std::isfinite(squared))
        return 0;
    // Requested only after the rejections, so unlit points never ask for a sample.
    LtLightSample s = RlStLightSample(l);
    if (!s)
        return 0;
    // A point at the light itself (lit only when no normal is given) has no
    // direction towards it: the direction stays zero rather than 0 / 0, and
    // the fall-off laws give their value at distance 0.
    const double d = std::sqrt(squared), inverse = d > 0 ? 1 / d : 0;
    for (int i = 0; i < 3; ++i)
        s->direction[i] = L[i] * inverse;
    // With a normal, this completes the cosine. Without one, the direction to the light is stored
    // as the normal, which agrees with the cosine of 1 used above.
    if (N)
        cosine *= inverse;
    else
        for (int i = 0; i < 3; ++i)
            l->state.normal[i] = s->direction[i];
    s->diffuse = cosine;
    // No fall-off is multiplied in by this method; the sample carries the distance and its square
    // instead.
    s->distance[0] = d;
    s->distance[1] = squared;
    RlStLightColourOf(l, kColourUniform, s->colour);
    *state = RlStLightLit(s);
    return 0;
}

// Integrates the prepared colour over the sphere: a component of 1 gives about 12.57. The mark is
// optional and may be null, but colour must have room for three values.
LtStatus Power(LtGenericLight l, double *colour, LtNat32 *mark)
{
    if (!l)
        return RlStLightNoPower(colour, mark, 0);
    double c[3];
    RlStLightColourOf(l, kColourUniform, c);
    for (int i = 0; i < 3; ++i)
        colour[i] = kRlStFourPi * c[i];
    if (mark)
        *mark = 0;
    return 0;
}

// Resolution 0 means no map: the record is left untouched and the call succeeds.
LtStatus ShadowCreate(LtGenericLight l)
{
    void *data = l->instanceData;
    const LtInt32 resolution = RlStInt(data, kShadowResolution);
    if (resolution == 0)
        return 0;
    double location[3];
    RlStTriple(data, kLocation, location);
    RlShadowMap *map = nullptr;
    LtStatus status = LiLightOmniShadowMapCreate(resolution, location, &map);
    l->shadowMap = map;
    // The two statuses are or-ed, so the result is non-zero if either call failed, but it need not
    // equal either code.
    status |= RlStShadowSamplingSet(map, data, kShadowQuality, kShadowSoftness, kShadowTolerance);
    return status;
}

// The three methods have different signatures and are stored under one function type, so each must
// be cast back to its own signature before it is called.
LtStatus SetMethods(void *data)
{
    return RlStShadowingLightSetMethods(data, reinterpret_cast<LtFunc>(Illuminate),
                                        reinterpret_cast<LtFunc>(Power),
                                        reinterpret_cast<LtFunc>(ShadowCreate), kRlStPointMask);
}

} // namespace

LtStatus rls_point_light(void)
{
    static const RlStArgument kArguments[] = {
        {.kind = RlStKind::Dictionary, .id = 10017},
        RlStLightColourArgument(24),
        RlStLightPlace(25, "location", 0, 0, 0, true),
        RlStLightFallOff(26),
        {.kind = RlStKind::Dictionary, .id = 10024},
        RlStLightShadowType(28),
        RlStLightShadowTransparency(29),
        RlStLightShadowAcceleration(30),
        RlStLightShadowResolution(31),
        RlStLightShadowQuality(32, true),
        RlStLightShadowSoftness(33),
        RlStLightShadowTolerance(34, true),
        RlStLightColourTemperature(35),
        RlStLightUnits(36, false),
        RlStLightBoolean(37, "scattering"),
        RlStLightBoolean(38, "forwards"),
        RlStLightShadowTolerance(43, false),
        RlStLightPlace(39, "location", 0, 0, 0, false),
        RlStLightIntensityOlder(40, 1, false),
        RlStLightShadowsOlder(41),
        RlStLightShadowQuality(42, false),
    };
    // Each pair links a current argument to its older definition by position: {2, 17} ties
    // "location" id 25 to id 39.
    static const RlStHistory kHistories[] = {{0, 18}, {2, 17}, {4, 19}, {9, 20}, {11, 16}};
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeInt32, 0x100, 0,
         [] {
             // This is the starting value of kRemembered, the uniform whose index Prepare hands to
             // the shadow type rule.
             LtData d{};
             d.type = LtTypeInt32;
             d.value.i32 = 256;
             return d;
         }()},
        {"Colour", LtTypeColour, 0x700},
        {"Position", LtTypePoint, 0x700},
        {"Att", kRlStTypeHPoint, 0x700},
    };
    return RlStConstruct({
        .shaderClass = kRlStLightClass,
        .name = "point",
        .version = kRlVersion56,
        .arguments = kArguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .defaultFlags = RL_ST_DEFAULT_FLAGS,
        .prepare = Prepare,
        .setFlags = SetMethods,
        .release = RlStNothing,
        .gpuText =
            "  float3 Lvec = Position - Pw;  float3 L = normalize(Lvec);  float3 H = normalize(-UnitI + L);  "
            "float4 lighting = lit(dot(L, N), dot(H, N), SpecExp);  float dist2 = dot(Lvec, Lvec);  float "
            "att = 1 / (Att.x + Att.y*sqrt(dist2) + Att.z*dist2);  Diffuse += att * lighting.y * Colour;  "
            "Specular += att * lighting.z * Colour;",
        .lightData = kRlStPointData,
    });
}
