// The common light model: the record behind a light instance, the shared
// argument definitions, the colour law and the small rules the spot,
// point, eye, distant and ambient lights share.
#include "st_light.h"
#include "st_dict.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace
{

// kBadValue answers a colour outside [0, 1] under photometric units, kRefused answers units of the
// wrong kind of light or a result that is not finite, and kNoRecord is the answer of a power query
// without a record.
constexpr LtStatus kBadValue = 18, kRefused = 0x20000012, kNoRecord = 16;
constexpr LtNat32 kWarning = 0x20000000, kUnitsMessage = 943;

// The records attached to light instances, by instance data. Entries are
// called from render threads too (a thread's alias resets its shader
// first), so the table is locked.
std::mutex &RecordsLock()
{
    // A local static is constructed on first use, under the language's own guard, so the lock
    // works whatever the order in which modules initialise.
    static std::mutex lock;
    return lock;
}
// A record attached here, and whether this module made it (else the
// shader database made it with the instance and destroys it with it).
struct Attached
{
    LtGenericLight record;
    // Decides ownership on detach: a record with this flag is destroyed there, one without it is
    // just dropped from the table.
    bool made;
};
std::unordered_map<void *, Attached> &Records()
{
    // The map is allocated once and never deleted, so its destructor does not run at program exit.
    // Callers hold RecordsLock() around each access, since an insert may rehash while another
    // thread searches.
    static auto *records = new std::unordered_map<void *, Attached>;
    return *records;
}

// Several names share one triple of words, so the words do not identify a light by name. An
// unknown or null name gives null, which makes RlStLightAttach answer no record.
const LtNat32 *LightDataOf(const char *name)
{
    static constexpr struct
    {
        const char *name;
        const LtNat32 *words;
    } kLights[] = {{"spot", kRlStSpotData},
                   {"point", kRlStPointData},
                   {"eye", kRlStEyeData},
                   {"distant", kRlStDistantData},
                   {"ambient", kRlStAmbientData},
                   // The classic library's distant light and projector.
                   {"sun", kRlStDistantData},
                   {"projector", kRlStSpotData},
                   // The pro module's goniometric light.
                   {"goniometric", kRlStPointData},
                   // The pro module's area light.
                   {"area", kRlStAreaData},
                   {"area goniometric", kRlStAreaData},
                   {"area sky", kRlStAreaData},
                   // The pro module's sky light.
                   {"sky", kRlStSkyData},
                   {"line goniometric", kRlStSkyData},
                   // The pro module's environment lights.
                   {"simple environment", kRlStSkyData},
                   {"simple sky", kRlStSkyData}};
    for (const auto &l : kLights)
        if (name && std::strcmp(name, l.name) == 0)
            return l.words;
    return nullptr;
}

// Ranges of the shared definitions.
constexpr RlStRange kNonNegative = RlStAtLeast(0), kUnitRange = RlStBetween(0, 1),
                    kIntensitySecond = RlStBetween(0, 10), kResolution = RlStBetween(0, 8000),
                    kResolutionSecond = RlStBetween(50, 2048), kQuality = RlStBetween(1, 16),
                    kQualitySecond = RlStBetween(4, 9), kSoftness = RlStBetween(0.1, 20),
                    kSoftnessSecond = RlStBetween(1, 4), kToleranceSecond = RlStBetween(0, 0.1),
                    kTemperature = RlStBetween(0, 50000), kTemperatureSecond = RlStBetween(150, 50000);
// The argument definitions point at these tables and at the ranges above, so they need static
// storage. kUnits and kDistantUnits hold the same codes that RlStLightCheckUnits accepts; a new
// unit has to be added in both places and in RlStLightColour.
constexpr LtNat32 kZeroOrOne[] = {0, 1}, kShadowTypes[] = {1, 2}, kTransparencyBits[] = {0xF},
                  kAccelerationBits[] = {0x1F}, kFallOffs[] = {1, 2, 3, 4, 5}, kUnits[] = {0, 1, 2, 3, 4},
                  kDistantUnits[] = {0, 5, 6, 8};

LtData Real(double v)
{
    return RlDataReal(v, LtTypeFloat);
}

LtData Whole(LtNat32 type, LtInt32 v)
{
    LtData d{};
    d.type = type;
    d.value.i32 = v;
    return d;
}

// The base of the shared definitions: callers add limits to the returned copy, and the quality,
// tolerance and place definitions may also replace the version set here.
RlStArgument Own(LtNat32 id, const char *name, LtData fallback)
{
    return {.kind = RlStKind::Own, .id = id, .name = name, .fallback = fallback, .version = kRlVersion56};
}

// The test is written as a negated "inside", so a NaN component counts as outside the range.
bool Unit(const double *c)
{
    for (int i = 0; i < 3; ++i)
        if (!(c[i] >= 0 && c[i] <= 1))
            return false;
    return true;
}

void Black(double *out)
{
    out[0] = out[1] = out[2] = 0;
}

} // namespace

RlStLight RlStLightOfData(void *data)
{
    {
        // The guard's block ends before the fallback below, so the shader database is not called
        // with the table locked.
        std::lock_guard<std::mutex> guard(RecordsLock());
        auto it = Records().find(data);
        if (it != Records().end())
            return {it->second.record, data};
    }
    // Not attached here: the record the shader database made with the
    // instance, when it makes them.
    return {static_cast<LtGenericLight>(RlGenericLightOfData(data)), data};
}

// The order of steps is binding: the record is filed in the table before the set-flags entry and
// the reset run, because code reached from them finds its record through RlStLightOfData. Without
// the entry they would set up the uniforms and flags but no record.
LtGenericLight RlStLightAttach(LtShader shader)
{
    LtNat32 shaderClass = 0, count = 0;
    const char *name = nullptr;
    const char *const *names = nullptr;
    // The class is tested as well as the status, so a shader of another class that happens to
    // share a light's name gets no record.
    if (!shader || LiShaderEnquire(shader, &shaderClass, &name, &count, &names) != 0 ||
        shaderClass != kRlStLightClass)
        return nullptr;
    const LtNat32 *words = LightDataOf(name);
    void *data = RlShaderGetDataFast(shader);
    if (!words || !data)
        return nullptr;
    // A record found in the table or through RlGenericLightOfData ends the call: nothing is filed,
    // the set-flags entry is not called and the shader is not reset. Repeated calls therefore
    // return the same record.
    if (LtGenericLight known = RlStLightOfData(data).record)
        return known;
    // The record the shader database made with the instance, when it makes
    // them; else one made here and filed for the instance.
    auto l = static_cast<LtGenericLight>(RlShaderGetLight(shader));
    const bool made = !l;
    if (made) {
        // The first two words go to the constructor and the third is written afterwards. For
        // "spot" the words are 2, 128 and 1, so the record is created with 2 and 128 and its
        // thirdType becomes 1.
        l = LiLightGenericLightCreate(words[0], words[1]);
        if (!l)
            return nullptr;
        l->thirdType = words[2];
        // The light methods reach their arguments and uniforms through this pointer alone, so it
        // is set before any method is installed.
        l->instanceData = data;
        RlGenericLightBind(shader, l);
    }
    {
        std::lock_guard<std::mutex> guard(RecordsLock());
        Records()[data] = {l, made};
    }
    LtData entry{};
    // Entry 5 is the set-flags entry. The value starts zeroed, so a prototype that supplies no
    // such entry leaves a null function and the call is skipped.
    LiShaderPrototypeGetEntryCode(LiShaderGetShaderPrototype(shader), 5, 0, &entry);
    if (auto setFlags = reinterpret_cast<RlStDataFunc>(entry.value.func))
        setFlags(data);
    // Resetting comes last so that the preparation runs with the record filed and its methods
    // installed.
    LiShaderReset(shader);
    return l;
}

// Must run while the instance data still exists, since its address is the table key. A null
// shader, a light never attached and a second call all find no entry and return without effect.
void RlStLightDetach(LtShader shader)
{
    void *data = shader ? RlShaderGetDataFast(shader) : nullptr;
    Attached attached{};
    {
        std::lock_guard<std::mutex> guard(RecordsLock());
        auto it = Records().find(data);
        if (it == Records().end())
            return;
        attached = it->second;
        // The entry is copied and erased under the lock, and the record destroyed after it is
        // released, so no other thread can look up a record that is being destroyed.
        Records().erase(it);
    }
    if (attached.made)
        LiLightGenericLightDestroy(attached.record);
}

// Shared definitions.

RlStArgument RlStLightColourArgument(LtNat32 id)
{
    LtData white{};
    white.type = LtTypeColour;
    white.value.v[0] = white.value.v[1] = white.value.v[2] = 1;
    RlStArgument a = Own(id, "colour", white);
    // The limit has no upper bound, so a component such as 2 fits the definition. The kit's own
    // units take it as it is, while photometric units answer kBadValue for it.
    a.limits = &kNonNegative;
    a.second = &kUnitRange;
    return a;
}

RlStArgument RlStLightIntensityOlder(LtNat32 id, double fallback, bool secondRange)
{
    // The definition sets no limits, so a negative intensity can reach RlStLightColour, which
    // handles it differently per unit.
    RlStArgument a = Own(id, "intensity", Real(fallback));
    a.second = secondRange ? &kIntensitySecond : nullptr;
    return a;
}

RlStArgument RlStLightShadowsOlder(LtNat32 id)
{
    RlStArgument a = Own(id, "shadows", RlDataNat32(0, LtTypeBoolean));
    a.secondValues = kZeroOrOne;
    return a;
}

RlStArgument RlStLightShadowType(LtNat32 id)
{
    RlStArgument a = Own(id, "shadow type", RlDataNat32(1, LtTypeEnum));
    a.limitValues = kShadowTypes;
    return a;
}

RlStArgument RlStLightShadowTransparency(LtNat32 id)
{
    RlStArgument a = Own(id, "shadow transparency", RlDataNat32(8, LtTypeBitfield));
    a.limitValues = kTransparencyBits;
    return a;
}

RlStArgument RlStLightShadowAcceleration(LtNat32 id)
{
    RlStArgument a = Own(id, "shadow acceleration", RlDataNat32(0, LtTypeBitfield));
    a.limitValues = kAccelerationBits;
    return a;
}

RlStArgument RlStLightShadowResolution(LtNat32 id)
{
    RlStArgument a = Own(id, "shadow resolution", Whole(LtTypeInt32, 256));
    // 0 is within the limits and has a meaning: RlStParallelShadowCreate makes no map for it, and
    // the shadow-type rule turns an unchanged 0 into type 2.
    a.limits = &kResolution;
    a.second = &kResolutionSecond;
    return a;
}

RlStArgument RlStLightShadowQuality(LtNat32 id, bool current)
{
    RlStArgument a = Own(id, "shadow quality", Whole(LtTypeInt32, 4));
    a.limits = &kQuality;
    // "current" selects two things together, the second range and the newer version; the tolerance
    // definition follows the same pattern.
    a.second = current ? &kQualitySecond : nullptr;
    a.version = current ? kRlVersion60 : kRlVersion56;
    return a;
}

RlStArgument RlStLightShadowSoftness(LtNat32 id)
{
    RlStArgument a = Own(id, "shadow softness", Real(1));
    a.limits = &kSoftness;
    a.second = &kSoftnessSecond;
    return a;
}

RlStArgument RlStLightShadowTolerance(LtNat32 id, bool current)
{
    RlStArgument a = Own(id, "shadow tolerance", Real(0));
    a.limits = &kUnitRange;
    a.second = current ? &kToleranceSecond : nullptr;
    a.version = current ? kRlVersion60 : kRlVersion56;
    return a;
}

RlStArgument RlStLightColourTemperature(LtNat32 id)
{
    // The default of 0 lies below the 150 at which the black-body law starts, so a light without
    // this argument keeps its plain colour.
    RlStArgument a = Own(id, "colour temperature", Real(0));
    a.limits = &kTemperature;
    a.second = &kTemperatureSecond;
    return a;
}

RlStArgument RlStLightFallOff(LtNat32 id)
{
    RlStArgument a = Own(id, "fall off", RlDataNat32(1, LtTypeEnum));
    // The codes 1 to 5 are row numbers of the coefficient table in RlStLightAttenuation.
    a.limitValues = kFallOffs;
    return a;
}

RlStArgument RlStLightUnits(LtNat32 id, bool distant)
{
    RlStArgument a = Own(id, "intensity units", RlDataNat32(0, LtTypeEnum));
    // The two lists differ in length. A conditional expression would turn both into plain pointers
    // and lose their counts, hence the two assignments.
    if (distant)
        a.limitValues = kDistantUnits;
    else
        a.limitValues = kUnits;
    return a;
}

RlStArgument RlStLightBoolean(LtNat32 id, const char *name)
{
    return Own(id, name, RlDataNat32(0, LtTypeBoolean));
}

RlStArgument RlStLightPlace(LtNat32 id, const char *name, double x, double y, double z, bool current)
{
    LtData p{};
    p.type = LtTypePoint;
    p.value.v[0] = x;
    p.value.v[1] = y;
    p.value.v[2] = z;
    RlStArgument a = Own(id, name, p);
    if (current) {
        // A position in scene length units: rescaled with the session's units.
        a.flags = 0x81;
        a.version = kRlVersion72;
    }
    return a;
}

// The colour law.

void RlStLightTemperature(const double *colour, double kelvin, double *out)
{
    // Below this temperature the argument colour is the light's colour; the
    // black-body law is taken no further than the upper one.
    constexpr double kLowest = 150, kHighest = 50000;
    // The argument colour is written first, so it is what the early return below leaves in out.
    for (int i = 0; i < 3; ++i)
        out[i] = colour[i];
    // A NaN temperature also fails this test. A colour outside [0, 1] is passed through untinted
    // even when the temperature is in range.
    if (!(kelvin >= kLowest) || !Unit(colour))
        return;
    double xyz[3] = {0, 0, 0};
    LiColourTemperatureToXYZ(std::fmin(kelvin, kHighest), xyz);
    // XYZ to linear RGB. The result can leave [0, 1]: an XYZ of (1, 1, 1) gives (1.17, 0.943,
    // 0.91), whose red is then brought back by the clip.
    double rgb[3] = {2.739 * xyz[0] - 1.145 * xyz[1] - 0.424 * xyz[2],
                     -1.119 * xyz[0] + 2.029 * xyz[1] + 0.033 * xyz[2],
                     0.138 * xyz[0] - 0.333 * xyz[1] + 1.105 * xyz[2]};
    if (!Unit(rgb))
        LiColourClip(rgb);
    // The argument colour acts as a filter on the black-body colour, so a white argument gives the
    // black-body colour itself.
    for (int i = 0; i < 3; ++i)
        out[i] = rgb[i] * colour[i];
}

// The units decide the path. The kit's units multiply colour and intensity directly, with no range
// check, so a negative intensity gives a negative colour. The other units first become one
// photometric quantity x, which the common step at the end turns into a colour; there a negative
// intensity gives black.
LtStatus RlStLightColour(const double *colour, double intensity, double kelvin, double solidAngle,
                         LtNat32 units, bool distant, double *out)
{
    // Foot-candles to lux.
    constexpr double kLuxPerFootCandle = 10.76391042;
    // Clearing first means each refusal below leaves black behind. It also means out must not be
    // the same array as colour, which is read only afterwards.
    Black(out);
    double c[3];
    RlStLightTemperature(colour, kelvin, c);
    double x = 0;
    switch (units) {
    case kRlStUnitsKit:
        for (int i = 0; i < 3; ++i)
            out[i] = intensity * c[i];
        break;
    case kRlStUnitsCandela:
    case kRlStUnitsKilocandela:
    case kRlStUnitsLumen:
    case kRlStUnitsKilolumen:
        if (distant)
            return kRefused;
        x = units == kRlStUnitsCandela || units == kRlStUnitsLumen ? intensity : 1000 * intensity;
        // Lumens are total flux and are spread over the solid angle; candelas already are flux per
        // solid angle. The zero-angle exit leaves before the common colour check, so it makes that
        // check itself to report the same status.
        if (units == kRlStUnitsLumen || units == kRlStUnitsKilolumen) {
            // A cone of no width emits no flux: its light is black rather
            // than the division by a zero solid angle.
            if (!(solidAngle > 0))
                return Unit(c) ? 0 : kBadValue;
            // For example 2 kilolumens over the full sphere, 4 pi, give 2000 / 12.566, about 159.2
            // candelas.
            x /= solidAngle;
        }
        break;
    case kRlStUnitsLux:
    case kRlStUnitsKilolux:
    case kRlStUnitsFootCandle:
        if (!distant)
            return kRefused;
        // For example 2 foot-candles become about 21.53 lux.
        x = units == kRlStUnitsLux       ? intensity
            : units == kRlStUnitsKilolux ? 1000 * intensity
                                         : kLuxPerFootCandle * intensity;
        break;
    default:
        return kRefused;
    }
    if (units != kRlStUnitsKit) {
        // The photometric conversion: the colour scaled so that its
        // luminous efficacy gives x.
        if (!Unit(c))
            return kBadValue;
        // White has a luminance of 47.1 + 117.2 + 14.7 = 179, so x = 358 gives 2 in each channel.
        // A grey of 0.5 has 89.5 and gives 0.5 * 358 / 89.5 = 2 as well: only the proportions of
        // the colour matter here, not its brightness.
        const double luminance = 47.1 * c[0] + 117.2 * c[1] + 14.7 * c[2];
        // A black colour has no luminance to scale: the light is black.
        if (!(x > 0) || !(luminance > 0))
            return 0;
        for (int i = 0; i < 3; ++i)
            out[i] = c[i] * x / luminance;
    }
    // Intensities from documents are bounded when they are read, so this
    // only catches a product beyond the range of doubles.
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(out[i])) {
            // One component that is not finite discards all three, so a caller never receives a
            // partly valid colour.
            Black(out);
            return kRefused;
        }
    return 0;
}

// Belongs before the colour law in a preparation, because RlStLightColour answers kRefused and
// black for the units this replaces. After the replacement the intensity counts in the kit's
// units.
LtNat32 RlStLightCheckUnits(void *data, LtNat32 index, bool distant, const char *light)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, index, &v);
    const LtNat32 units = v.value.n32;
    // The distant set has gaps: 7 is unknown although 6 and 8 are known, and 1 to 4 are unknown
    // there although other lights accept them.
    const bool known = distant ? units == 0 || units == 5 || units == 6 || units == 8 : units <= 4;
    if (known)
        return units;
    LiDiagnosticBegin(kWarning, kUnitsMessage, kRlSuperLiteModule);
    LiDiagnosticInt32(static_cast<int32_t>(units));
    LiDiagnosticString(light);
    LiDiagnosticEnd();
    LtData zero = RlDataNat32(0, LtTypeEnum);
    // Writing the 0 back makes later reads of the argument agree with the returned value, and a
    // second check stays silent.
    RlShaderDataSetItem(data, kRlStArgument, index, &zero);
    return 0;
}

void RlStLightAxis(const double *from, const double *to, double *axis)
{
    // Closer than this the two points give no direction.
    constexpr double kShortest = 0.001;
    double d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // The negated comparison also catches a NaN length. The finite test catches squares that
    // overflow, as with coordinates near 1e200, where the division would otherwise give a zero
    // vector.
    if (!(length >= kShortest) || !std::isfinite(length)) {
        axis[0] = axis[1] = 0;
        axis[2] = 1;
        return;
    }
    for (int i = 0; i < 3; ++i)
        axis[i] = d[i] / length;
}

// With a resolution different from the remembered one, the kit works out the type and may update
// the remembered value. With an unchanged one the argument's type stands, except that 0 forces
// type 2.
LtInt32 RlStLightShadowTypeRule(void *data, LtInt32 resolution, LtNat32 rememberedUniform, LtInt32 type)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStUniform, rememberedUniform, &v);
    LtInt32 remembered = v.value.i32;
    if (resolution != remembered)
        LiLightCalculateShadowType(resolution, &remembered, &type);
    else if (resolution == 0)
        type = 2;
    // The value is stored on every path, so the next preparation compares against what this one
    // ended with.
    RlStSetInt(data, rememberedUniform, remembered);
    return type;
}

void RlStLightAttenuation(LtInt32 fallOff, double *att)
{
    static constexpr double kCoefficients[6][3] = {{1, 0, 0}, {1, 0, 0}, {1, 1, 0},
                                                   {1, 0, 1}, {0, 1, 0}, {0, 0, 1}};
    // Kinds outside 1 to 5 use row 0, which equals row 1: a fall-off of 7 gives (1, 0, 0) like a
    // fall-off of 1. The array must hold four values, the last being 0.
    const int kind = fallOff >= 1 && fallOff <= 5 ? fallOff : 0;
    for (int i = 0; i < 3; ++i)
        att[i] = kCoefficients[kind][i];
    att[3] = 0;
}

// Integrates the beam's intensity over directions in two parts: the inner cone in closed form,
// then the soft edge between the inner and outer angle numerically. n must not be -1, which would
// divide by zero.
double RlStSpotSolidAngle(double co, double ci, double n)
{
    constexpr double kPi = 3.141592653589793;
    constexpr int kSteps = 20;
    // The integral of cos^n over the inner cone. With n = 0 and ci = 0.5 it is 2 pi * 0.5 = pi,
    // the plain solid angle of a 60 degree half-angle.
    double omega = kRlStTwoPi * (1 - std::pow(ci, n + 1)) / (n + 1);
    // Without an outer cone wider than the inner one there is no soft edge, and the closed form is
    // the whole answer.
    if (!(ci > co))
        return omega;
    // The factor 0.05 is 1 / kSteps; the two have to change together or the sum no longer ends at
    // the outer angle.
    const double ti = std::acos(ci), to = std::acos(co), s = (to - ti) * 0.05;
    auto smooth = [&](double x) { return LiSmoothStep(co, ci, x); };
    // The first sample omits the smooth step because it is 1 at the inner edge.
    double previous = std::pow(ci, n) * std::sin(ti), sum = 0;
    for (int k = 1; k <= kSteps; ++k) {
        const double t = ti + k * s, c = std::cos(t);
        const double f = smooth(c) * std::pow(c, n) * std::sin(t);
        sum += previous + f;
        previous = f;
    }
    // Trapezoid rule: each step adds both its end values, so the usual half turns the 2 pi of the
    // full circle into pi.
    return omega + kPi * s * sum;
}

// Values.

LtInt32 RlStInt(void *data, LtNat32 index)
{
    // The value starts zeroed, so a read that writes nothing yields 0.
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, index, &v);
    return v.value.i32;
}

void RlStTriple(void *data, LtNat32 index, double *out)
{
    RlStColour(data, index, out);
}

double RlStUniformReal(void *data, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStUniform, index, &v);
    return v.value.d;
}

void RlStUniformTriple(void *data, LtNat32 index, double *out)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStUniform, index, &v);
    for (int i = 0; i < 3; ++i)
        out[i] = v.value.v[i];
}

void RlStSetUniformFloat(void *data, LtNat32 index, double value)
{
    RlStSetReal(data, kRlStUniform, index, value);
}

// Samples.

LtLightSample RlStLightSample(LtGenericLight l)
{
    // The sample is kept on the record and reused from point to point. When none can be made, null
    // is stored and the next call tries again.
    auto sample = static_cast<LtLightSample>(l->aliasWord);
    if (!sample) {
        sample = LiLightSampleCreate();
        l->aliasWord = sample;
    }
    // Done on every call, not just on creation, so the link refers to the sample itself again
    // before each point is filled.
    if (sample)
        sample->visible = sample;
    return sample;
}

RlLightSampleState *RlStLightLit(LtLightSample sample)
{
    // The kit takes the sample off the state before the next point of this
    // thread is lit, so one state per thread serves every light.
    thread_local RlLightSampleState state;
    // The returned address belongs to the calling thread and is overwritten by its next call, so
    // it cannot be kept or passed to another thread.
    state.samples = sample;
    return sample ? &state : nullptr;
}

void RlStLightShadowFields(LtGenericLight l, void *, LtNat32 shadows, LtNat32 type, LtNat32 acceleration,
                           LtNat32 transparency)
{
    l->castsShadows = shadows ? 1 : 0;
    l->shadowType = type;
    l->lightFlags = acceleration;
    l->shadowFlagsSource = transparency;
}

void RlStLightFlags(LtGenericLight l, bool scattering, bool forwards, bool spotLike)
{
    constexpr LtNat32 kScattering = 0x1, kSpotLike = 0x2, kForwards = 0x4;
    // Scattering is written on every call, but forwards only for a spot-like light; otherwise its
    // bit keeps its old value. From flags 0x4 with scattering on, a light that is not spot-like
    // gives 0x5, and a spot-like one with forwards off gives 0x3.
    LtNat32 flags = (l->flags & ~kScattering) | (scattering ? kScattering : 0);
    if (spotLike)
        flags = (flags & ~kForwards) | (forwards ? kForwards : 0) | kSpotLike;
    l->flags = flags;
}

LtStatus RlStLightNoPower(double *colour, LtNat32 *mark, LtNat32 markValue)
{
    // Either output may be null when the caller does not want it.
    if (colour)
        Black(colour);
    if (mark)
        *mark = markValue;
    return kNoRecord;
}

LtStatus RlStLightShadowDestroy(LtGenericLight light)
{
    if (!light)
        return 0;
    if (light->shadowMap)
        LiLightShadowMapDestroy(static_cast<RlShadowMap *>(light->shadowMap));
    // Cleared so that a second call does not destroy the same map again.
    light->shadowMap = nullptr;
    return 0;
}

void RlStLightColourOf(LtGenericLight l, LtNat32 colourUniform, double *out)
{
    RlStUniformTriple(l->instanceData, colourUniform, out);
}

LtStatus RlStShadowingLightSetMethods(void *data, LtFunc illuminate, LtFunc power, LtFunc shadowCreate,
                                      LtNat32 mask)
{
    if (LtGenericLight l = RlStLightOfData(data).record; l) {
        LiLightSetMethod(l, kRlStIlluminate, illuminate);
        LiLightSetMethod(l, kRlStPower, power);
        LiLightSetMethod(l, kRlStShadowCreate, shadowCreate);
        LiLightSetMethod(l, kRlStShadowDestroy, reinterpret_cast<LtFunc>(RlStLightShadowDestroy));
        LiLightSetMethod(l, kRlStRayDataCreate, reinterpret_cast<LtFunc>(LiLightGenericRayDataCreate));
        LiLightSetMethod(l, kRlStRayDataDestroy, reinterpret_cast<LtFunc>(LiLightGenericRayDataDestroy));
    }
    // Runs with or without a record, and combines with the bits already there rather than
    // replacing them.
    RlStSetFlagSet(data, 7, RlStFlagSet(data, 7) | mask);
    return 0;
}

LtStatus RlStShadowSamplingSet(RlShadowMap *map, void *data, LtNat32 quality, LtNat32 softness,
                               LtNat32 tolerance)
{
    // The normal offset is fixed at 0.01. Quality serves as the sample count and tolerance as the
    // bias.
    return LiLightShadowMapSetSampling(map, 0.01, RlStInt(data, quality), RlStReal(data, softness),
                                       RlStReal(data, tolerance));
}

// The up vector comes first because the map validation uses it, and the record is initialised
// after its map is validated and given its sampling. The uniforms are written in either case, so a
// light without a record still gets its GPU values.
void RlStParallelLightFinish(LtGenericLight l, void *data, const RlStParallelSlots &slots, LtInt32 resolution,
                             const double *place, const double *travel, const double *colour,
                             const LtNat32 *upUniform)
{
    double up[3] = {0, 0, 1};
    LiLightCalculateUpVector(travel, up);
    if (upUniform)
        RlStSetTriple(data, *upUniform, LtTypeVector, up);
    if (l) {
        auto *map = static_cast<RlShadowMap *>(l->shadowMap);
        LiLightOrthoShadowMapValidate(map, resolution, place, travel, up);
        RlStShadowSamplingSet(map, data, slots.shadowQuality, slots.shadowSoftness, slots.shadowTolerance);
        LiLightGenericLightInitialise(l);
    }
    RlStSetTriple(data, slots.colour, LtTypeColour, colour);
    // The direction of travel is stored unreversed, whereas the illuminate method hands out its
    // opposite.
    RlStSetTriple(data, slots.gpuDirection, LtTypePoint, travel);
    LtData none = RlDataPointer(nullptr);
    // Preparation leaves this uniform null, clearing any map pointer from before.
    RlShaderDataSetItem(data, kRlStUniform, slots.gpuShadowMap, &none);
    RlStSetUniformFloat(data, slots.gpuShadowsEnabled, RlStInt(data, slots.shadows) ? 1.0 : 0.0);
}

LtStatus RlStParallelIlluminate(void *block, RlLightSampleState **state, const RlStParallelSlots &slots)
{
    *state = nullptr;
    // The first word of the block is the light record.
    LtGenericLight l = *static_cast<LtGenericLight *>(block);
    void *data = l->instanceData;
    const double *N = RlStLightNormal(l);
    double travel[3];
    RlStUniformTriple(data, slots.travel, travel);
    // Travel points away from the light, hence the minus sign: a normal of (0, 0, 1) and travel of
    // (0.6, 0, -0.8) give 0.8. Without a normal the point counts as facing the light fully.
    const double cosine = N ? -(N[0] * travel[0] + N[1] * travel[1] + N[2] * travel[2]) : 1;
    // A surface edge-on to the light or turned away leaves the state null with status 0: unlit is
    // not an error. A missing sample below is answered the same way.
    if (!(cosine > 0))
        return 0;
    LtLightSample s = RlStLightSample(l);
    if (!s)
        return 0;
    for (int i = 0; i < 3; ++i)
        s->direction[i] = -travel[i];
    s->diffuse = cosine;
    s->distance[0] = s->distance[1] = kRlStFar;
    // The colour is passed unweighted; the cosine travels separately in diffuse.
    RlStLightColourOf(l, slots.colour, s->colour);
    *state = RlStLightLit(s);
    return 0;
}

LtStatus RlStParallelShadowCreate(LtGenericLight l, const double *place, const RlStParallelSlots &slots)
{
    void *data = l->instanceData;
    const LtInt32 resolution = RlStInt(data, slots.shadowResolution);
    // Returns before the record is touched, so its shadowMap keeps the value it had.
    if (resolution == 0)
        return 0;
    double travel[3], up[3] = {0, 0, 1};
    RlStUniformTriple(data, slots.travel, travel);
    LtStatus status = LiLightCalculateUpVector(travel, up);
    RlShadowMap *map = nullptr;
    // The statuses are combined bit by bit, so the result is 0 only when both calls gave 0.
    status |= LiLightOrthoShadowMapCreate(resolution, place, travel, up, kRlStFar, &map);
    // From here the record holds the map, until RlStLightShadowDestroy destroys it.
    l->shadowMap = map;
    RlStShadowSamplingSet(map, data, slots.shadowQuality, slots.shadowSoftness, slots.shadowTolerance);
    return status;
}
