// "distant": parallel light travelling from "location" towards "to", in
// kit units or lux, with orthographic shadow maps and ray-traced shadows.
// The direction and the sample's distances are the same for every point;
// a surface is lit when it faces against the direction of travel.
#include "st_light.h"

#include <cmath>

namespace
{

// Prepare turns the arguments into uniforms, and the methods later work from those. It settles the
// shadow type, caps the temperature, combines colour, intensity and units into one light colour,
// and derives the travel axis from the two points. SetMethods attaches Illuminate, Power and
// ShadowCreate to the light; Illuminate and ShadowCreate hand over to the shared parallel-light
// code through kSlots, while Power reads the prepared colour itself. The colour must therefore be
// prepared before Power is asked for it.
enum : LtNat32
{
    kIntensity,
    kColour,
    kLocation,
    kTo,
    kShadows,
    kShadowType,
    kShadowTransparency,
    kShadowAcceleration,
    kShadowResolution,
    kShadowQuality,
    kShadowSoftness,
    kShadowTolerance,
    kUnits,
    kTemperature,
    kScattering,
};
// Uniform slots, numbered apart from the argument slots above: 2 is "location" as an argument but
// the colour as a uniform. The order must match kUniforms.
enum : LtNat32
{
    kTravel,
    kRemembered,
    kColourUniform,
    kDirection,
    kShadowMap,
    kShadowsEnabled,
};
// Filled by position: five uniform slots first, then five argument slots. Both kinds are plain
// numbers, so an entry out of place would read an unrelated value.
constexpr RlStParallelSlots kSlots{kTravel,         kColourUniform,  kDirection,        kShadowMap,
                                   kShadowsEnabled, kShadows,        kShadowResolution, kShadowQuality,
                                   kShadowSoftness, kShadowTolerance};

LtStatus Prepare(void *data)
{
    // The highest temperature the black-body law is taken to.
    constexpr double kHottest = 50000;
    // The record can be null; the steps that need one are skipped below, but the uniforms are
    // still prepared.
    LtGenericLight l = RlStLightOfData(data).record;
    const LtInt32 resolution = RlStInt(data, kShadowResolution);
    const LtInt32 type = RlStLightShadowTypeRule(data, resolution, kRemembered, RlStInt(data, kShadowType));
    // The settled type goes back into the argument, so later readers see the type in use and not
    // the one asked for.
    LtData adjusted = RlDataNat32(static_cast<LtNat32>(type), LtTypeEnum);
    RlShaderDataSetItem(data, kRlStArgument, kShadowType, &adjusted);
    if (l) {
        RlStLightShadowFields(l, data, RlStInt(data, kShadows), type, RlStInt(data, kShadowAcceleration),
                              RlStInt(data, kShadowTransparency));
        RlStLightFlags(l, RlStInt(data, kScattering) != 0, false, false);
    }
    const LtNat32 units = RlStLightCheckUnits(data, kUnits, true, "distant");
    // The cap is written into the argument because the colour step below reads the temperature
    // again: 60000 becomes 50000 there. It has to come before that step.
    if (RlStReal(data, kTemperature) >= kHottest) {
        LtData hottest = RlDataReal(kHottest, LtTypeFloat);
        RlShaderDataSetItem(data, kRlStArgument, kTemperature, &hottest);
    }
    double colour[3], lightColour[3], location[3], to[3], travel[3];
    RlStColour(data, kColour, colour);
    RlStLightColour(colour, RlStReal(data, kIntensity), RlStReal(data, kTemperature), 1, units, true,
                    lightColour);
    RlStTriple(data, kLocation, location);
    RlStTriple(data, kTo, to);
    // The axis runs from "location" to "to": with the defaults (0, 0, 1) and (0, 0, 0) the light
    // travels down negative z.
    RlStLightAxis(location, to, travel);
    RlStSetTriple(data, kTravel, LtTypeVector, travel);
    RlStParallelLightFinish(l, data, kSlots, resolution, location, travel, lightColour, nullptr);
    return 0;
}

LtStatus Illuminate(void *block, RlLightSampleState **state)
{
    return RlStParallelIlluminate(block, state, kSlots);
}

// The light per unit area, not a total: the mark says so.
LtStatus Power(LtGenericLight l, double *colour, LtNat32 *mark)
{
    // Without a light the mark passed is still 1, the same as for a real one.
    if (!l)
        return RlStLightNoPower(colour, mark, 1);
    RlStLightColourOf(l, kColourUniform, colour);
    // The caller may leave out the mark, but the colour is always written to.
    if (mark)
        *mark = 1;
    return 0;
}

LtStatus ShadowCreate(LtGenericLight l)
{
    // kSlots has no entry for the location, so it is read from the instance's argument and passed
    // separately. The light must exist here, since its instance data is read at once.
    double location[3];
    RlStTriple(l->instanceData, kLocation, location);
    return RlStParallelShadowCreate(l, location, kSlots);
}

LtStatus SetMethods(void *data)
{
    return RlStShadowingLightSetMethods(data, reinterpret_cast<LtFunc>(Illuminate),
                                        reinterpret_cast<LtFunc>(Power),
                                        reinterpret_cast<LtFunc>(ShadowCreate), kRlStDistantMask);
}

} // namespace

LtStatus rls_distant_light(void)
{
    // The position in this table is the argument's slot, so the first fifteen entries must keep
    // the order of the argument enum. Slots 15 to 20 hold older forms of earlier arguments and are
    // reached only through kHistories.
    static const RlStArgument kArguments[] = {
        {.kind = RlStKind::Dictionary, .id = 10017},
        RlStLightColourArgument(24),
        RlStLightPlace(25, "location", 0, 0, 1, true),
        RlStLightPlace(26, "to", 0, 0, 0, true),
        {.kind = RlStKind::Dictionary, .id = 10024},
        RlStLightShadowType(28),
        RlStLightShadowTransparency(29),
        RlStLightShadowAcceleration(30),
        RlStLightShadowResolution(31),
        RlStLightShadowQuality(32, true),
        RlStLightShadowSoftness(33),
        RlStLightShadowTolerance(34, true),
        RlStLightUnits(35, true),
        RlStLightColourTemperature(36),
        RlStLightBoolean(37, "scattering"),
        RlStLightShadowTolerance(43, false),
        RlStLightPlace(38, "location", 0, 0, 1, false),
        RlStLightPlace(39, "to", 0, 0, 0, false),
        RlStLightIntensityOlder(40, 1, true),
        RlStLightShadowsOlder(41),
        RlStLightShadowQuality(42, false),
    };
    // Each pair joins a current slot to the slot of its older form: {2, 16} ties "location" with
    // id 25 to "location" with id 38. Inserting an argument shifts the later slots and these
    // numbers with them.
    static const RlStHistory kHistories[] = {{0, 18}, {2, 16}, {3, 17}, {4, 19}, {9, 20}, {11, 15}};
    // In the order of the uniform enum. Only slot 1 has a starting value, 256, which is there for
    // the shadow type rule on the first Prepare.
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeVector, 0x100},
        {"Unnamed", LtTypeInt32, 0x100, 0,
         [] {
             LtData d{};
             d.type = LtTypeInt32;
             d.value.i32 = 256;
             return d;
         }()},
        {"Colour", LtTypeColour, 0x700},
        {"Direction", LtTypePoint, 0x700},
        {"ShadowMap", LtTypeGenericPtr, 0x1F00, 4},
        {"ShadowsEnabled", LtTypeFloat, 0x700},
    };
    // In the GPU text a map depth of 1 never shadows, and 0.004 is allowed before a point counts
    // as hidden: with a stored depth of 0.5, a point at 0.503 stays lit and one at 0.505 does not.
    return RlStConstruct({
        .shaderClass = kRlStLightClass,
        .name = "distant",
        .version = kRlVersion56,
        .arguments = kArguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .defaultFlags = RL_ST_DEFAULT_FLAGS,
        .prepare = Prepare,
        .setFlags = SetMethods,
        .release = RlStNothing,
        .gpuText =
            "  float isLit = 1;  if (ShadowsEnabled*ShadowsOn > 0.5) {    float3 sc = ShadowTexCoords.xyz / "
            "ShadowTexCoords.w * 0.5 + 0.5;    float depth = tex2D(ShadowMap, sc.xy).x;    if (depth < "
            "1 && depth + 0.004 < sc.z) isLit = 0;  }  if (isLit > 0) {    float LdotN = dot(-Direction, "
            "N);    float3 H = normalize(-UnitI - Direction);    float4 lighting = lit(LdotN, dot(H, N), "
            "SpecExp);    Diffuse += lighting.y * Colour;    Specular += lighting.z * Colour;  }",
        .lightData = kRlStDistantData,
    });
}
