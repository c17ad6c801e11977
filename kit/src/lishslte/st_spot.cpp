// "spot": a cone of light from "location" towards "to" with a soft edge
// (the penumbra "cone delta angle" wide) and a beam that falls off towards
// the edge as cos^n of the angle off the axis ("beam distribution"). The
// prepare entry works out the cone's cosines and its beam solid angle, so
// that lumen intensities spread over the beam; the illuminate method lights
// a point strictly inside the outer cone and in front of the light.
#include "st_light.h"

#include <cmath>

namespace
{

// Argument positions, matching the first twenty entries of kArguments. The six entries after those
// are older forms, which have no name here and are reached by number in kHistories.
enum : LtNat32
{
    kIntensity,
    kColour,
    kLocation,
    kTo,
    kFallOff,
    kConeAngle,
    kConeDelta,
    kBeam,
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
// Uniform positions, in the order of kUniforms. The first three carry the cone from Prepare to
// Illuminate and Power; the last six are the named values that the GPU text reads.
enum : LtNat32
{
    kAxis,
    kCosineOuter,
    kCosineInner,
    kRemembered,
    kColourUniform,
    kDirection,
    kPosition,
    kShadowMap,
    kParams,
    kAtt,
};

// The beam distribution as the cone law uses it: not below 0, so that
// c^n stays within [0, 1] and the solid angle's 1 / (n + 1) is finite.
double Beam(void *data)
{
    // fmax returns its other operand when one is not a number, so such an exponent also becomes 0,
    // an even beam.
    return std::fmax(0.0, RlStReal(data, kBeam));
}

LtStatus Prepare(void *data)
{
    const RlStLight light = RlStLightOfData(data);
    // The record may be absent. The uniforms are worked out all the same, and only the writes to
    // the record are guarded.
    LtGenericLight l = light.record;
    const LtInt32 resolution = RlStInt(data, kShadowResolution);
    if (l) {
        RlStLightShadowFields(l, data, RlStInt(data, kShadows), RlStInt(data, kShadowType),
                              RlStInt(data, kShadowAcceleration), RlStInt(data, kShadowTransparency));
        l->fallOffType = RlStInt(data, kFallOff);
        RlStLightFlags(l, RlStInt(data, kScattering) != 0, RlStInt(data, kForwards) != 0, true);
    }
    const LtNat32 units = RlStLightCheckUnits(data, kUnits, false, "spot");
    // The half-angle: the cone clamped to [0, 179] degrees (what is not a
    // number lights nothing), halved; the penumbra within it.
    LtData cone{};
    RlShaderDataGetItem(data, kRlStArgument, kConeAngle, &cone);
    const double angle = cone.value.d >= 179 ? 179.0 : cone.value.d > 0 ? cone.value.d : 0.0;
    // At most 89.5 degrees, so the outer cosine stays above 0 (about 0.0087 at the limit). The
    // squared comparison in Illuminate depends on that.
    const double h = angle / 2;
    double delta = RlStReal(data, kConeDelta);
    if (delta > h)
        delta = h;
    // Written as a negated test so that a negative width and one that is not a number both end as
    // 0, a hard edge where the two cosines are equal.
    if (!(delta > 0))
        delta = 0;
    double location[3], to[3], axis[3];
    RlStTriple(data, kLocation, location);
    RlStTriple(data, kTo, to);
    // Illuminate takes dot products with this axis as distances along the beam, so it has to be of
    // unit length.
    RlStLightAxis(location, to, axis);
    RlStSetTriple(data, kAxis, LtTypeVector, axis);
    // With the default cone of 60 and delta of 5, h is 30: co = cos 30 = 0.866 and ci = cos 25 =
    // 0.906. The inner cosine is the larger one, because the angle is smaller.
    const double co = std::cos(h * kRlStDegree), ci = std::cos((h - delta) * kRlStDegree);
    RlStSetUniformFloat(data, kCosineOuter, co);
    RlStSetUniformFloat(data, kCosineInner, ci);
    // Power computes the same solid angle from the stored cosines and the same Beam value. The two
    // must agree, or the power reported would not match the colour spread here.
    const double omega = RlStSpotSolidAngle(co, ci, Beam(data));
    double colour[3], lightColour[3];
    RlStColour(data, kColour, colour);
    // A colour the photometric units cannot convert leaves the light black;
    // the preparation itself goes on.
    RlStLightColour(colour, RlStReal(data, kIntensity), RlStReal(data, kTemperature), omega, units, false,
                    lightColour);
    // The raw shadow type has already gone to RlStLightShadowFields; the type the record ends up
    // with is the one this rule returns, so its assignment must stay after that call.
    const LtInt32 type = RlStLightShadowTypeRule(data, resolution, kRemembered, RlStInt(data, kShadowType));
    double up[3] = {0, 0, 1};
    LiLightCalculateUpVector(axis, up);
    if (l) {
        l->shadowType = type;
        auto *map = static_cast<RlShadowMap *>(l->shadowMap);
        // Takes the same resolution, frame and cone as the creation call in ShadowCreate. The cone
        // is the argument as it stands, not the clamped angle; keep the two calls alike.
        LiLightSpotShadowMapValidate(map, resolution, location, axis, up, cone.value.d);
        RlStShadowSamplingSet(map, data, kShadowQuality, kShadowSoftness, kShadowTolerance);
    }
    RlStSetTriple(data, kColourUniform, LtTypeColour, lightColour);
    // The same vector as kAxis, stored again under the name the GPU text uses.
    RlStSetTriple(data, kDirection, LtTypePoint, axis);
    RlStSetTriple(data, kPosition, LtTypePoint, location);
    // The GPU text reads x and y as the edges of its smooth step and z as the shadow switch, which
    // it multiplies by ShadowsOn.
    const double params[4] = {co, ci, RlStInt(data, kShadows) ? 1.0 : 0.0, 0};
    RlStSetTriple(data, kParams, kRlStTypeHPoint, params);
    double att[4];
    RlStLightAttenuation(RlStInt(data, kFallOff), att);
    RlStSetTriple(data, kAtt, kRlStTypeHPoint, att);
    return 0;
}

// The cone law for the point the kit is lighting.
LtStatus Illuminate(void *block, RlLightSampleState **state)
{
    *state = nullptr;
    // The block starts with the light's handle. The early returns below leave *state null with
    // status 0, so a caller learns from the state, not from the status, whether the point is lit.
    LtGenericLight l = *static_cast<LtGenericLight *>(block);
    void *data = l->instanceData;
    // The normal may be null, for a point without a surface. The facing test is then skipped and
    // the cosine stays 1.
    const double *P = RlStLightPoint(l), *N = RlStLightNormal(l);
    double location[3], axis[3], L[3];
    RlStTriple(data, kLocation, location);
    RlStUniformTriple(data, kAxis, axis);
    for (int i = 0; i < 3; ++i)
        L[i] = location[i] - P[i];
    double cosine = 1;
    if (N) {
        // Still scaled by the distance to the light, as L is not yet normalised. The sign is
        // enough to reject a surface facing away; the division by d comes once the point is known
        // to be lit.
        cosine = N[0] * L[0] + N[1] * L[1] + N[2] * L[2];
        if (!(cosine > 0))
            return 0;
    }
    // L runs from the point to the light, against the beam, hence the minus sign: a is how far the
    // point lies in front of the light along the axis.
    const double a = -(L[0] * axis[0] + L[1] * axis[1] + L[2] * axis[2]);
    const double squared = L[0] * L[0] + L[1] * L[1] + L[2] * L[2];
    // The test compares squares to put off the square root, which is valid because a and co are
    // both positive. With co = 0.866, a point 2 along and 1 aside gives 4 > 0.75 * 5 = 3.75 and is
    // lit; at 1.2 aside, 4 > 4.08 fails.
    const double co = RlStUniformReal(data, kCosineOuter), ci = RlStUniformReal(data, kCosineInner);
    // Behind the light, or on or outside the outer cone: not lit.
    if (!(a > 0) || !(a * a > co * co * squared))
        return 0;
    // Requested only after the cone tests, so rejected points take no sample. Without a sample the
    // point counts as unlit.
    LtLightSample s = RlStLightSample(l);
    if (!s)
        return 0;
    // A positive a rules out a point at the light itself, so d is not 0 in the divisions below.
    const double d = std::sqrt(squared), c = a / d;
    // For the point 2 along and 1 aside, c = 2 / sqrt(5) = 0.894, and the default exponent 2 gives
    // a beam of 0.8. As 0.894 lies between co and ci, the smooth step then dims it further.
    double beam = std::pow(c, Beam(data));
    if (c < ci)
        beam *= LiSmoothStep(co, ci, c);
    for (int i = 0; i < 3; ++i)
        s->direction[i] = L[i] / d;
    // Without a surface normal the light's state is given one pointing at the light, which agrees
    // with the cosine of 1. With a normal, the division completes the cosine begun above.
    if (!N)
        for (int i = 0; i < 3; ++i)
            l->state.normal[i] = s->direction[i];
    else
        cosine /= d;
    s->diffuse = cosine;
    s->distance[0] = d;
    s->distance[1] = squared;
    double colour[3];
    // The colour Prepare stored, already converted for the units. Only the beam is applied here;
    // the distances go along in the sample.
    RlStLightColourOf(l, kColourUniform, colour);
    for (int i = 0; i < 3; ++i)
        s->colour[i] = beam * colour[i];
    *state = RlStLightLit(s);
    return 0;
}

// Multiplies the stored colour back by the beam's solid angle to give the total output. It reads
// the uniforms, so Prepare must have run since the arguments last changed.
LtStatus Power(LtGenericLight l, double *colour, LtNat32 *mark)
{
    if (!l)
        return RlStLightNoPower(colour, mark, 0);
    void *data = l->instanceData;
    const double omega = RlStSpotSolidAngle(RlStUniformReal(data, kCosineOuter),
                                            RlStUniformReal(data, kCosineInner), Beam(data));
    double c[3];
    RlStLightColourOf(l, kColourUniform, c);
    for (int i = 0; i < 3; ++i)
        colour[i] = omega * c[i];
    // The mark is optional and may be null.
    if (mark)
        *mark = 0;
    return 0;
}

// Builds the shadow map around the axis that Prepare stored, so it has to run after it.
LtStatus ShadowCreate(LtGenericLight l)
{
    void *data = l->instanceData;
    const LtInt32 resolution = RlStInt(data, kShadowResolution);
    // Resolution 0 asks for no map: this succeeds and leaves the record's map pointer as it was.
    if (resolution == 0)
        return 0;
    double location[3], axis[3], up[3] = {0, 0, 1};
    RlStTriple(data, kLocation, location);
    RlStUniformTriple(data, kAxis, axis);
    // The statuses are combined with OR and the later steps still run after a failure. The result
    // tells success from failure, but after several failures it may be no single status code.
    LtStatus status = LiLightCalculateUpVector(axis, up);
    // Starts null, so that a creation that writes no map leaves null in the record and not a stray
    // pointer.
    RlShadowMap *map = nullptr;
    LtData cone{};
    RlShaderDataGetItem(data, kRlStArgument, kConeAngle, &cone);
    status |= LiLightSpotShadowMapCreate(resolution, location, axis, up, cone.value.d, &map);
    l->shadowMap = map;
    status |= RlStShadowSamplingSet(map, data, kShadowQuality, kShadowSoftness, kShadowTolerance);
    return status;
}

LtStatus SetMethods(void *data)
{
    // The casts drop the signatures, so the compiler no longer checks them: a change to the
    // parameters of these three functions must be matched where they are called.
    return RlStShadowingLightSetMethods(data, reinterpret_cast<LtFunc>(Illuminate),
                                        reinterpret_cast<LtFunc>(Power),
                                        reinterpret_cast<LtFunc>(ShadowCreate), kRlStSpotMask);
}

} // namespace

LtStatus rls_spot_light(void)
{
    // Built once, on the first call. The position of an entry matters more than its id: the enum
    // and kHistories both count from the top, so an entry put in the middle shifts them.
    static const RlStArgument kArguments[] = {
        {.kind = RlStKind::Dictionary, .id = 10017},
        RlStLightColourArgument(24),
        RlStLightPlace(25, "location", 0, 0, 1, true),
        RlStLightPlace(26, "to", 0, 0, 0, true),
        RlStLightFallOff(27),
        [] {
            // The argument keeps pointers to its ranges, so they must be static to outlive the
            // lambda.
            static constexpr RlStRange kLimits = RlStBetween(0, 179), kSecond = RlStBetween(1, 179);
            return RlStArgument{.kind = RlStKind::Own,
                                .id = 28,
                                .name = "cone angle",
                                .fallback = RlDataReal(60, LtTypeFloat),
                                .version = kRlVersion56,
                                .limits = &kLimits,
                                .second = &kSecond};
        }(),
        [] {
            // 89.5 is half of the widest cone, 179, so the penumbra can reach the axis but not
            // pass it.
            static constexpr RlStRange kLimits = RlStBetween(0, 89.5), kSecond = RlStBetween(1, 20);
            return RlStArgument{.kind = RlStKind::Own,
                                .id = 29,
                                .name = "cone delta angle",
                                .fallback = RlDataReal(5, LtTypeFloat),
                                .version = kRlVersion56,
                                .limits = &kLimits,
                                .second = &kSecond};
        }(),
        [] {
            static constexpr RlStRange kLimits = RlStAtLeast(0), kSecond = RlStBetween(0, 5);
            return RlStArgument{.kind = RlStKind::Own,
                                .id = 30,
                                .name = "beam distribution",
                                .fallback = RlDataReal(2, LtTypeFloat),
                                .version = kRlVersion56,
                                .limits = &kLimits,
                                .second = &kSecond};
        }(),
        {.kind = RlStKind::Dictionary, .id = 10024},
        RlStLightShadowType(32),
        RlStLightShadowTransparency(33),
        RlStLightShadowAcceleration(34),
        RlStLightShadowResolution(35),
        RlStLightShadowQuality(36, true),
        RlStLightShadowSoftness(37),
        RlStLightShadowTolerance(38, true),
        RlStLightColourTemperature(39),
        RlStLightUnits(40, false),
        RlStLightBoolean(41, "scattering"),
        RlStLightBoolean(42, "forwards"),
        RlStLightShadowTolerance(48, false),
        RlStLightPlace(43, "location", 0, 0, 1, false),
        RlStLightPlace(44, "to", 0, 0, 0, false),
        RlStLightIntensityOlder(45, 1, true),
        RlStLightShadowsOlder(46),
        RlStLightShadowQuality(47, false),
    };
    // Each pair joins a current argument to its older form by position: {0, 23} is the intensity,
    // {2, 21} the location, {15, 20} the shadow tolerance.
    static const RlStHistory kHistories[] = {{0, 23}, {2, 21}, {3, 22}, {8, 24}, {13, 25}, {15, 20}};
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeVector, 0x100},
        {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeInt32, 0x100, 0,
         [] {
             // The remembered slot starts at 256, not 0; it is the one RlStLightShadowTypeRule is
             // given in Prepare.
             LtData d{};
             d.type = LtTypeInt32;
             d.value.i32 = 256;
             return d;
         }()},
        {"Colour", LtTypeColour, 0x700},
        {"Direction", LtTypePoint, 0x700},
        {"Position", LtTypePoint, 0x700},
        {"ShadowMap", LtTypeGenericPtr, 0x1F00, 4},
        {"Params", kRlStTypeHPoint, 0x700},
        {"Att", kRlStTypeHPoint, 0x700},
    };
    // The GPU text repeats the cone test with Params and fades the edge between the two cosines.
    // It applies the fall-off through Att but not the beam distribution, which only Illuminate
    // uses per point.
    return RlStConstruct({
        .shaderClass = kRlStLightClass,
        .name = "spot",
        .version = kRlVersion56,
        .arguments = kArguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .defaultFlags = RL_ST_DEFAULT_FLAGS,
        .prepare = Prepare,
        .setFlags = SetMethods,
        .release = RlStNothing,
        .gpuText =
            "  float isLit = 1;  if (Params.z*ShadowsOn > 0.5) {    float3 sc = ShadowTexCoords.xyz / "
            "ShadowTexCoords.w * 0.5 + 0.5;    float depth = tex2D(ShadowMap, sc.xy).x;    if (depth < "
            "1 && depth + 0.004 < sc.z) isLit = 0;  }  if (isLit > 0) {    float3 Lvec = Position - Pw; "
            "   float3 L = normalize(Lvec);    float spotEffect = dot(-L, Direction);    if (spotEffect > "
            "Params.x) {      spotEffect = smoothstep(Params.x, Params.y, spotEffect);      float3 H = "
            "normalize(-UnitI + L);      float4 lighting = lit(dot(L, N), dot(H, N), SpecExp);      "
            "float dist2 = dot(Lvec, Lvec);      float att = 1 / (Att.x + Att.y*sqrt(dist2) + "
            "Att.z*dist2);      Diffuse += att * lighting.y * spotEffect * Colour;      Specular += att * "
            "lighting.z * spotEffect * Colour;    }  }",
        .lightData = kRlStSpotData,
    });
}
