// The "sun" light, declared through the standard set's table-driven
// constructor with the standard lights' argument makers and light
// services. Its preparation places the sun by date and place when asked,
// and takes its colour from the sun's light through a sky when asked; a
// date or place the sun functions refuse leaves the user's values in the
// arguments and lights from the fallback.
#include "cl_sunlt.h"

#include "ligeom.h"
#include "st_light.h"

#include <cmath>

namespace
{

// Builds one distant light from tables and callbacks handed to RlStConstruct. SetMethods empties
// the owned pointer slots and registers Illuminate, Power and ShadowCreate; Prepare then turns the
// arguments into a travel direction, a shadow place and a colour. Those results live in private
// slots of the shader data, where the callbacks find them directly or through kSlots, so the
// callbacks depend on a preparation having run. Prepare and Release share ReleaseOwn, which gives
// up the time-date and sky type the light owns.
constexpr LtStatus kBadValue = 0x20000012;
// Indices into kUniforms in rls_sun_light, so a row moved there must be renumbered here. Rows 0
// and 2 are kRlSunTravel and kRlSunPlace, declared in the header.
enum : LtNat32
{
    kRemembered = 1,
    kUp = 3,
    kNorth = 4,
    kOwnTime = 5,
    kOwnSky = 6,
    kGpuColour = 7,
    kGpuDirection = 8,
    kGpuShadowMap = 9,
    kGpuShadowsEnabled = 10,
};
// Filled by position and mixing two index spaces: the travel and kGpu entries are private slots,
// the shadow entries are argument slots.
constexpr RlStParallelSlots kSlots{kRlSunTravel,           kGpuColour,          kGpuDirection,
                                   kGpuShadowMap,          kGpuShadowsEnabled,  kRlSunShadows,
                                   kRlSunShadowResolution, kRlSunShadowQuality, kRlSunShadowSoftness,
                                   kRlSunShadowTolerance};

void *Pointer(void *data, LtNat32 kind, LtNat32 index)
{
    // Zeroed first, so a read that leaves v untouched comes back as null.
    LtData v{};
    RlShaderDataGetItem(data, kind, index, &v);
    return v.value.ptr;
}

// Overwrites the private slot without destroying what it held; ReleaseOwn must run first when the
// slot owns an object.
void SetPointer(void *data, LtNat32 index, void *p)
{
    LtData v = RlDataPointer(p);
    RlShaderDataSetItem(data, kRlStUniform, index, &v);
}

double Length(const double *v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

void Cross(const double *a, const double *b, double *out)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// Scales v to unit length, or puts fallback when it is shorter than 0.001
// (or not a number).
void Normalise(double *v, const double *fallback)
{
    const double length = Length(v);
    // Written as a negated >= so that a NaN length takes the fallback as well. An infinite length,
    // which very large components reach when squared, would divide down to zeros or NaN.
    if (!(length >= 0.001) || !std::isfinite(length)) {
        for (int i = 0; i < 3; ++i)
            v[i] = fallback[i];
        return;
    }
    for (int i = 0; i < 3; ++i)
        v[i] /= length;
}

// Where the shadow map looks from: out from the scene towards the sun.
// A fixed 1000 units out lies inside a model drawn in millimetres, so with
// the scene's bounds the place is their centre moved out by 1000 and the
// box's half diagonal; without bounds it is 1000 out from the origin.
void SunPlace(const double *towards, double *place)
{
    // LiBoundsGet fills box as low and high pairs for x, y and z. For 0..2000, 0..2000, 0..1000
    // the centre is (1000, 1000, 500) and the half diagonal 1500, so the place lies 2500 from the
    // centre. No point of the box is further than 1500 from it, which leaves at least 1000 clear.
    double box[6], centre[3] = {0, 0, 0}, out = 1000;
    if (LiBoundsGet(box) == 0) {
        double half = 0, mid[3];
        for (int i = 0; i < 3; ++i) {
            mid[i] = 0.5 * (box[2 * i] + box[2 * i + 1]);
            half += 0.25 * (box[2 * i + 1] - box[2 * i]) * (box[2 * i + 1] - box[2 * i]);
        }
        half = std::sqrt(half);
        // One infinite or NaN coordinate spoils the sum, so a single test covers the three. On
        // failure centre and out keep their starting values, the same as having no bounds.
        if (std::isfinite(half) && std::isfinite(mid[0] + mid[1] + mid[2])) {
            for (int i = 0; i < 3; ++i)
                centre[i] = mid[i];
            out += half;
        }
    }
    for (int i = 0; i < 3; ++i)
        place[i] = centre[i] + out * towards[i];
}

// Reports and returns nothing, so the caller has to put the replacement values in place itself.
void Complain(LtNat32 message)
{
    LiDiagnosticBegin(kBadValue, message, 5);
    LiDiagnosticEnd();
}

// Nulls both slots after destroying their objects, so a second call finds nothing to destroy. That
// lets Prepare run repeatedly and Release follow it.
void ReleaseOwn(void *data)
{
    if (auto *t = static_cast<LtTimeDate *>(Pointer(data, kRlStUniform, kOwnTime)))
        LiTimeDateDestroy(t);
    if (auto *s = static_cast<LtSkyType>(Pointer(data, kRlStUniform, kOwnSky)))
        LiSkyTypeDestroy(s);
    SetPointer(data, kOwnTime, nullptr);
    SetPointer(data, kOwnSky, nullptr);
}

// Works in a fixed order: own copies, shadow fields, frame, direction, place, colour, finish. The
// sun position needs the copied time, the direction needs the frame, and the sky colour needs the
// altitude settled before it. Refused sun values are reported and replaced, and the preparation
// still returns 0.
LtStatus Prepare(void *data)
{
    LtGenericLight l = RlStLightOfData(data).record;
    double up[3], north[3];
    RlStTriple(data, kRlSunUp, up);
    RlStTriple(data, kRlSunNorth, north);
    // The light's own copies of the time-date and the sky type.
    ReleaseOwn(data);
    LtTimeDate *time = LiTimeDateCreate();
    if (time)
        if (auto *given = static_cast<const LtTimeDate *>(Pointer(data, kRlStArgument, kRlSunTime))) {
            // The clock time is set only once the date has been accepted; a refused date leaves
            // the new object's own date and time in use. With no time argument the new object is
            // likewise left as created.
            if (LiTimeDateSetDate(time, given->year, given->month, given->day) == 0)
                LiTimeDateSetTime(time, given->hours, given->minutes, given->seconds, given->zone);
        }
    LtSkyType sky = LiSkyTypeCreate();
    if (sky)
        if (auto *given = static_cast<LtSkyType>(Pointer(data, kRlStArgument, kRlSunSky)))
            for (LtNat32 code = 1; code <= 4; ++code) {
                // Copies the sky's arguments 1 to 4 through a fresh value each time. The first
                // refusal ends the loop, and codes already copied stay copied.
                LtData v{};
                if (LiSkyTypeGetArg(given, code, &v) != 0 || LiSkyTypeSetArg(sky, code, &v) != 0)
                    break;
            }
    // Stored even when creation gave null, so the slots match what the sun functions are passed
    // below.
    SetPointer(data, kOwnTime, time);
    SetPointer(data, kOwnSky, sky);

    const LtInt32 resolution = RlStInt(data, kRlSunShadowResolution);
    const LtInt32 type =
        RlStLightShadowTypeRule(data, resolution, kRemembered, RlStInt(data, kRlSunShadowType));
    // The rule may return another type than the user chose. Writing it back keeps the argument in
    // step with the type given to RlStLightShadowFields.
    LtData adjusted = RlDataNat32(static_cast<LtNat32>(type), LtTypeEnum);
    RlShaderDataSetItem(data, kRlStArgument, kRlSunShadowType, &adjusted);
    // The record can be null here. The fields and flags are then skipped, while the slots are
    // still worked out.
    if (l) {
        RlStLightShadowFields(l, data, RlStInt(data, kRlSunShadows), type,
                              RlStInt(data, kRlSunShadowAcceleration),
                              RlStInt(data, kRlSunShadowTransparency));
        RlStLightFlags(l, RlStInt(data, kRlSunScattering) != 0, false, false);
    }

    // The frame: north, up and east, up made perpendicular to north.
    static const double kNorthFallback[3] = {0, 1, 0}, kUpFallback[3] = {0, 0, 1};
    Normalise(north, kNorthFallback);
    Normalise(up, kUpFallback);
    double east[3];
    // The order of the factors fixes the handedness: north (0,1,0) and up (0,0,1) give east
    // (1,0,0). Both are unit vectors, so the length of east is the sine of the angle between them.
    Cross(north, up, east);
    const double e = Length(east);
    // The tolerance is about 0.003 near length 1, so up is corrected once the length is about
    // 0.997 or less, roughly 4.4 degrees off the perpendicular. Inside that, up and east are used
    // as they stand.
    if (std::fabs(e - 1) >= (e + 2) * 0.001) {
        // Below 0.001 north and up are nearly parallel, and dividing by e would magnify rounding
        // noise into a direction.
        if (e >= 0.001) {
            for (double &c : east)
                c /= e;
            // East and north are now perpendicular unit vectors, so their product needs no
            // scaling: (1,0,0) with (0,1,0) gives (0,0,1).
            Cross(east, north, up);
        } else {
            static const double kY[3] = {0, 1, 0}, kZ[3] = {0, 0, 1};
            Cross(north, north[2] >= 0.5 ? kY : kZ, up);
            Normalise(up, kUpFallback);
            Cross(north, up, east);
        }
    }
    // Stored after the correction, so the slots hold the frame actually used.
    // RlStParallelLightFinish is later given the index of the up slot, so this must come first.
    RlStSetTriple(data, kUp, LtTypeVector, up);
    RlStSetTriple(data, kNorth, LtTypeVector, north);

    // Bit 1 takes the direction from date and place, bit 2 the colour from the sky; 3 asks for
    // both.
    const LtNat32 mode = static_cast<LtNat32>(RlStInt(data, kRlSunMode));
    double altitude = RlStReal(data, kRlSunAltitude), azimuth = RlStReal(data, kRlSunAzimuth);
    if (mode & 1) {
        double a = 0, z = 0;
        if (LiSunPosition(RlStReal(data, kRlSunLatitude), RlStReal(data, kRlSunLongitude), time, &a, &z) ==
            0) {
            altitude = a;
            azimuth = z;
            // Written back so that the arguments show the position in use.
            RlStSetReal(data, kRlStArgument, kRlSunAltitude, a);
            RlStSetReal(data, kRlStArgument, kRlSunAzimuth, z);
        } else {
            // The user's values stay in the arguments; the sun stands
            // overhead.
            Complain(1046);
            altitude = 90;
            azimuth = 0;
        }
    }
    // Catches NaN and infinite angles from the arguments or from LiSunPosition before they reach
    // the trigonometry and LiSunIntensity. Just the local values change.
    if (!std::isfinite(altitude))
        altitude = 90;
    if (!std::isfinite(azimuth))
        azimuth = 0;
    const double ca = std::cos(altitude * kRlStDegree), sa = std::sin(altitude * kRlStDegree);
    const double cz = std::cos(azimuth * kRlStDegree), sz = std::sin(azimuth * kRlStDegree);
    double towards[3], travel[3], place[3];
    // Azimuth turns from north towards east, and altitude lifts from that plane towards up. In the
    // default frame altitude 0 and azimuth 90 give towards (1,0,0) and travel (-1,0,0); altitude
    // 90 gives towards (0,0,1), light falling straight down.
    for (int i = 0; i < 3; ++i) {
        towards[i] = ca * (sz * east[i] + cz * north[i]) + sa * up[i];
        travel[i] = -towards[i];
    }
    SunPlace(towards, place);
    RlStSetTriple(data, kRlSunTravel, LtTypeVector, travel);
    RlStSetTriple(data, kRlSunPlace, LtTypePoint, place);

    double colour[3];
    RlStColour(data, kRlSunColour, colour);
    double intensity = RlStReal(data, kRlSunIntensity), kelvin = RlStReal(data, kRlSunTemperature);
    LtNat32 units = RlStLightCheckUnits(data, kRlSunUnits, true, "sun");
    // Uses the altitude settled above, so with mode 3 the date and place drive the colour too, and
    // a refused position is coloured as an overhead sun.
    if (mode & 2) {
        double lux = 0, hue[3];
        if (LiSunIntensity(altitude, time, sky, 5, &lux, hue) == 0) {
            intensity = lux;
            kelvin = 0;
            // The same 5 is asked of LiSunIntensity, used for the conversion and written to the
            // units argument. The three must agree, or the returned figure is read in another
            // unit.
            units = 5;
            for (int i = 0; i < 3; ++i)
                colour[i] = hue[i];
            RlStSetReal(data, kRlStArgument, kRlSunIntensity, lux);
            LtData c{};
            c.type = LtTypeColour;
            for (int i = 0; i < 3; ++i)
                c.value.v[i] = hue[i];
            RlShaderDataSetItem(data, kRlStArgument, kRlSunColour, &c);
            // The user's temperature is cleared together with the colour, so it isn't applied on
            // top of the sky's hue.
            RlStSetReal(data, kRlStArgument, kRlSunTemperature, 0);
            LtData lx = RlDataNat32(5, LtTypeEnum);
            RlShaderDataSetItem(data, kRlStArgument, kRlSunUnits, &lx);
        } else {
            Complain(1047);
            // Plain white of intensity 1 for this preparation; the arguments keep what the user
            // set.
            intensity = 1;
            kelvin = 0;
            colour[0] = colour[1] = colour[2] = 1;
        }
    }
    double lightColour[3];
    RlStLightColour(colour, intensity, kelvin, 1, units, true, lightColour);
    // Channels are tested one by one, so a bad one goes dark and the others keep their values.
    for (double &c : lightColour)
        if (!std::isfinite(c))
            c = 0;

    // RlStParallelLightFinish takes an address, which an enumerator doesn't have.
    const LtNat32 upUniform = kUp;
    RlStParallelLightFinish(l, data, kSlots, resolution, place, travel, lightColour, &upUniform);
    return 0;
}

LtStatus Illuminate(void *block, RlLightSampleState **state)
{
    return RlStParallelIlluminate(block, state, kSlots);
}

// Answers from the GPU colour slot, so it gives the colour of the last preparation, with units and
// sky already worked in.
LtStatus Power(LtGenericLight l, double *colour, LtNat32 *mark)
{
    // Without a light there is nothing to ask: refused, as a failure.
    if (!l) {
        RlStLightNoPower(colour, mark, 1);
        return 18;
    }
    RlStLightColourOf(l, kGpuColour, colour);
    if (mark)
        *mark = 1;
    return 0;
}

// Needs a light that has been prepared: l is used unchecked, and the direction comes from the
// travel slot, negated back to point at the sun. The new place replaces the one Prepare stored.
LtStatus ShadowCreate(LtGenericLight l)
{
    // The scene may have grown since the preparation: the place is taken
    // from its bounds now.
    double travel[3], towards[3], place[3];
    RlStUniformTriple(l->instanceData, kRlSunTravel, travel);
    for (int i = 0; i < 3; ++i)
        towards[i] = -travel[i];
    SunPlace(towards, place);
    RlStSetTriple(l->instanceData, kRlSunPlace, LtTypePoint, place);
    return RlStParallelShadowCreate(l, place, kSlots);
}

LtStatus SetMethods(void *data)
{
    // Prepare begins by destroying whatever these slots hold, so they must read as null before its
    // first run.
    SetPointer(data, kOwnTime, nullptr);
    SetPointer(data, kOwnSky, nullptr);
    // The casts hide the signatures from the compiler; a changed parameter list in these three
    // functions would still build.
    return RlStShadowingLightSetMethods(data, reinterpret_cast<LtFunc>(Illuminate),
                                        reinterpret_cast<LtFunc>(Power),
                                        reinterpret_cast<LtFunc>(ShadowCreate), kRlStDistantMask);
}

LtStatus Release(void *data)
{
    ReleaseOwn(data);
    return 0;
}

LtData Vector(double x, double y, double z)
{
    LtData d{};
    d.type = LtTypeVector;
    d.value.v[0] = x, d.value.v[1] = y, d.value.v[2] = z;
    return d;
}

} // namespace

// Joins the tables by position: arguments by RlSunArgument, uniforms by the private slot numbers.
// An entry inserted in the middle shifts all that follow it.
LtStatus rls_sun_light(void)
{
    // Static because the argument entries hold just the addresses of these ranges.
    static constexpr RlStRange kAltitude = RlStBetween(-90, 90), kAzimuth = RlStBetween(0, 360),
                               kLatitude = RlStBetween(-90, 90), kLongitude = RlStBetween(-180, 180),
                               kSigned = RlStBetween(-1, 1), kTen = RlStBetween(0, 10),
                               kQuality = RlStBetween(1, 16), kUnitRange = RlStBetween(0, 1),
                               kAtLeast0 = RlStAtLeast(0);
    static constexpr LtNat32 kModeBits[] = {0x3}, kOldModes[] = {0, 1, 2}, kBooleans[] = {0, 1};
    auto own = [](LtNat32 id, const char *name, LtData fallback, const RlStRange *limits,
                  const RlStRange *second = nullptr) {
        return RlStArgument{.kind = RlStKind::Own,
                            .id = id,
                            .name = name,
                            .fallback = fallback,
                            .version = kRlVersion56,
                            .limits = limits,
                            .second = second};
    };
    // A null pointer is the default for "time" and "sky type"; Prepare then uses its newly created
    // objects unchanged.
    LtData pointer{};
    pointer.type = LtTypeGenericPtr;
    LtData mode = RlDataNat32(0, LtTypeBitfield);
    // The first 22 entries follow RlSunArgument. Entries 22 to 27 are earlier forms of some of
    // them, tied to the current ones by kHistories.
    const RlStArgument arguments[] = {
        {.kind = RlStKind::Dictionary, .id = 10017},
        own(24, "altitude", RlDataReal(90, LtTypeFloat), &kAltitude),
        own(25, "azimuth", RlDataReal(0, LtTypeFloat), &kAzimuth),
        own(26, "north", Vector(0, 1, 0), nullptr, &kSigned),
        {.kind = RlStKind::Dictionary, .id = 10002},
        RlStLightColourArgument(28),
        RlStLightColourTemperature(29),
        {.kind = RlStKind::Own,
         .id = 30,
         .name = "mode",
         .fallback = mode,
         .version = kRlVersion60,
         .limitValues = kModeBits},
        own(31, "latitude", RlDataReal(51.5, LtTypeFloat), &kLatitude),
        own(32, "longitude", RlDataReal(0, LtTypeFloat), &kLongitude),
        own(33, "time", pointer, nullptr),
        own(34, "sky type", pointer, nullptr),
        {.kind = RlStKind::Dictionary, .id = 10024},
        RlStLightShadowType(36),
        RlStLightShadowTransparency(37),
        RlStLightShadowAcceleration(38),
        RlStLightShadowResolution(39),
        RlStLightShadowQuality(40, true),
        RlStLightShadowSoftness(41),
        RlStLightUnits(42, true),
        RlStLightBoolean(43, "scattering"),
        RlStLightShadowTolerance(44, true),
        own(50, "up", Vector(0, 0, 1), &kAtLeast0, &kUnitRange),
        own(45, "intensity", RlDataReal(1, LtTypeFloat), nullptr, &kTen),
        {.kind = RlStKind::Own,
         .id = 46,
         .name = "mode",
         .fallback = mode,
         .version = kRlVersion56,
         .limitValues = kOldModes},
        {.kind = RlStKind::Own,
         .id = 47,
         .name = "shadows",
         .fallback = RlDataNat32(0, LtTypeBoolean),
         .version = kRlVersion56,
         .secondValues = kBooleans},
        own(48, "shadow quality", RlDataNat32(4, LtTypeInt32), &kQuality),
        own(49, "shadow tolerance", RlDataReal(0, LtTypeFloat), &kUnitRange),
    };
    // Pairs a current slot with its earlier one: {0, 23} ties the intensity to the earlier
    // "intensity", {21, 27} the shadow tolerance to the earlier one.
    static const RlStHistory kHistories[] = {{0, 23}, {4, 22}, {7, 24}, {12, 25}, {17, 26}, {21, 27}};
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeVector, 0x100},
        {"Unnamed", LtTypeInt32, 0x100, 0,
         [] {
             // Row 1 is kRemembered, the remembered shadow resolution, which starts at 256.
             LtData d{};
             d.type = LtTypeInt32;
             d.value.i32 = 256;
             return d;
         }()},
        {"Unnamed", LtTypePoint, 0x100},
        {"Unnamed", LtTypeVector, 0x100},
        {"Unnamed", LtTypeVector, 0x100},
        {"Unnamed", LtTypeGenericPtr, 0x100},
        {"Unnamed", LtTypeGenericPtr, 0x100},
        {"Colour", LtTypeColour, 0x700},
        {"Direction", LtTypePoint, 0x700},
        {"ShadowMap", LtTypeGenericPtr, 0x1F00, 4},
        {"ShadowsEnabled", LtTypeFloat, 0x700},
    };
    // The GPU text refers to Colour, Direction, ShadowMap and ShadowsEnabled by their names in
    // kUniforms, so a rename has to be made in both. Its 0.004 is a depth margin: against a stored
    // depth of 0.5, a point at 0.503 is lit and one at 0.505 is shadowed.
    return RlStConstruct({
        .shaderClass = kRlStLightClass,
        .name = "sun",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .defaultFlags = RL_ST_DEFAULT_FLAGS,
        .prepare = Prepare,
        .setFlags = SetMethods,
        .release = Release,
        .gpuText =
            "  float isLit = 1;  if (ShadowsEnabled*ShadowsOn > 0.5) {    float3 LU = ShadowTexCoords.xyz / "
            "ShadowTexCoords.w * 0.5 + 0.5;    float z = tex2D(ShadowMap, LU.xy).x;    if (z < 1.0) isLit = "
            "(z + 0.004 >= LU.z) ? 1 : 0;  }  if (isLit > 0.5) {    float LdotN = dot(-Direction, N);    "
            "float3 "
            "H = normalize(-UnitI - Direction);    float4 lighting = lit(LdotN, dot(H, N), SpecExp);    "
            "Diffuse += lighting.y * Colour;    Specular += lighting.z * Colour;  }",
        .lightData = kRlStDistantData,
    });
}
