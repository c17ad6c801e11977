// The simple sky light: an even sky of one colour above "up", made of N
// distant lights over the hemisphere about up. Its vetoes keep the light
// above the horizon; its populate step gives every child the same colour,
// in which the colour, temperature and intensity are folded.
#include "limemman.h"
#include "pr_envlt.h"
#include "sh_light.h"
#include "si_light.h"
#include "si_slist.h"

#include <cmath>
#include <cstring>

namespace
{

constexpr LtNat32 kLightClass = 0x50008;
// The cosine of 179 degrees: a point facing further from up gets no light.
constexpr double kBelowHorizon = -0.9998476951563913;
// A direction must rise slightly above the horizon to count; one exactly level with it, with a
// product of 0, is refused.
constexpr double kAboveHorizon = 0.001;

RlSimpleSkyExtension *Extension(const RlEnvironmentLight *r)
{
    return static_cast<RlSimpleSkyExtension *>(r->extension);
}

double Dot(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Returns 1 to refuse the point and 0 to let it through; without an extension or a direction it
// lets it through. With unit vectors, a direction 178 degrees from up gives about -0.9994 and
// passes, while 179.5 degrees gives about -0.99996 and is refused.
LtStatus PointVeto(RlEnvironmentLight *r, const _LtLightContext *request)
{
    const RlSimpleSkyExtension *x = Extension(r);
    if (!x || !request || request->noDirection)
        return 0;
    return Dot(x->up, request->direction) < kBelowHorizon ? 1 : 0;
}

// Here a missing extension refuses, unlike in PointVeto. A product that is not a number fails the
// comparison and is refused too.
LtStatus DirectionVeto(RlEnvironmentLight *r, const double *direction)
{
    const RlSimpleSkyExtension *x = Extension(r);
    return x && Dot(x->up, direction) > kAboveHorizon ? 0 : 1;
}

// Starts from zeroed memory, so only the fields that need another value are set: up along z and a
// white child colour.
LtStatus CreateExtension(RlEnvironmentLight *r)
{
    auto *x = static_cast<RlSimpleSkyExtension *>(LiAllocate(sizeof(RlSimpleSkyExtension)));
    if (!x)
        return kRlProNoMemory;
    std::memset(x, 0, sizeof *x);
    x->up[2] = 1;
    x->childColour[0] = x->childColour[1] = x->childColour[2] = 1;
    r->extension = x;
    return 0;
}

// Both sides must already have their extension. The bytes are copied whole, so the structure must
// not come to own memory through a pointer.
LtStatus CopyExtension(RlEnvironmentLight *to, const RlEnvironmentLight *from)
{
    if (!to->extension || !from->extension)
        return kRlProBadArgument;
    std::memcpy(to->extension, from->extension, sizeof(RlSimpleSkyExtension));
    return 0;
}

// The pointer is cleared so that later calls take their path for a missing extension.
LtStatus FreeExtension(RlEnvironmentLight *r)
{
    LiDeallocate(r->extension);
    r->extension = nullptr;
    return 0;
}

// Does as little as the change bits allow: a new sample count creates new lights, a new up
// direction gives the existing ones new directions, and any other change only passes on the new
// colour.
LtStatus Populate(RlEnvironmentLight *r, LtShader light)
{
    RlSimpleSkyExtension *x = Extension(r);
    if (!x)
        return kRlProBadArgument;
    const LtNat32 n = r->samples;
    double colour[3];
    // The intensity is shared among the lights: 2 over 8 samples gives 0.25 each. The count is
    // tested first so that zero never divides, and a failed evaluation falls back to white.
    if (n == 0 ||
        LiLightDistantEvaluateColour(x->colour, r->intensity / n, x->temperature, r->units, colour) != 0)
        colour[0] = colour[1] = colour[2] = 1;
    std::memcpy(x->childColour, colour, sizeof colour);
    const bool fresh = (r->changes & kRlEnvChangeSamples) != 0;
    const bool redraw = fresh || (r->changes & kRlSkyChangeUp) != 0;
    // The temperature is already part of the child colour, so the children get none of their own.
    const double noTemperature = 0.0;
    for (LtNat32 k = 0; k < n; ++k) {
        LtShader child =
            fresh ? LiShaderCreate(kLightClass, "distant") : RlEnvironmentChildAt(r->children, k);
        if (!child)
            return kRlProNoMemory;
        // Filled only on a redraw; otherwise null is passed below in its place.
        double location[3];
        if (redraw)
            RlEnvironmentHemisphereDirection(x->up, location);
        if (LtStatus status = RlEnvironmentChildSet(r, light, child, fresh, redraw ? location : nullptr,
                                                    x->childColour, &noTemperature, 1.0, 0))
            return status;
    }
    // Cleared only once all the children are set. An early return keeps the bits, so the next
    // populate still sees the work as due.
    r->changes = 0;
    return 0;
}

// Whether two components differ enough to count as a change.
bool Differs(double a, double b)
{
    // The tolerance grows with the values: 1000 and 1000.001 differ by 0.001, below the limit of
    // about 0.002, and count as equal. Near zero the limit is about 0.000001.
    return std::fabs(a - b) >= (std::fabs(a) + std::fabs(b) + 1) * 1e-6;
}

// A value of the wrong type leaves the field as it was. Otherwise the new value is stored even
// when it is too close to the old one to set the change bit.
LtStatus StoreTriple(RlEnvironmentLight *r, const LtData *value, LtNat32 type, double *field, LtNat32 bit)
{
    if (value->type != type)
        return kRlProBadArgument;
    bool changed = false;
    for (int i = 0; i < 3; ++i) {
        changed |= Differs(value->value.v[i], field[i]);
        field[i] = value->value.v[i];
    }
    if (r->children && changed)
        r->changes |= bit;
    return 0;
}

// The unit up direction from the given one.
void UnitUp(RlSimpleSkyExtension *x)
{
    const double length = std::sqrt(Dot(x->givenUp, x->givenUp));
    // Written as a negated test so that a length that is not a number also falls back to the z
    // axis.
    if (!(length > 1e-6)) {
        x->up[0] = x->up[1] = 0;
        x->up[2] = 1;
        return;
    }
    // A vector already of unit length within rounding is kept exactly as given, not divided.
    const bool unit = std::fabs(1 - length) < (length + 2) * 1e-6;
    for (int i = 0; i < 3; ++i)
        x->up[i] = unit ? x->givenUp[i] : x->givenUp[i] / length;
}

} // namespace

LtStatus LiLightSimpleSkySetup(RlEnvironmentLight *r)
{
    if (!r)
        return kRlProBadArgument;
    r->pointVeto = PointVeto;
    r->directionVeto = DirectionVeto;
    r->extensionCreate = CreateExtension;
    r->extensionCopy = CopyExtension;
    r->extensionFree = FreeExtension;
    r->populate = Populate;
    return 0;
}

LtStatus LiLightSimpleSkySetArg(LtShader light, RlEnvironmentLight *r, LtNat32 code, const LtData *value)
{
    if (!light || !r || !value || !r->extension)
        return kRlProBadArgument;
    // The base setter sees every code first; only a result with bit 0x100 set goes on to the codes
    // handled here.
    const LtStatus base = LiLightBaseEnvironmentSetArg(light, r, code, value);
    if (!(base & 0x100))
        return 0;
    RlSimpleSkyExtension *x = Extension(r);
    switch (code) {
    case 13:
        return StoreTriple(r, value, LtTypeColour, x->colour, kRlSkyChangeColour);
    case 14:
        if (value->type != LtTypeFloat)
            return kRlProBadArgument;
        if (r->children && value->value.d != x->temperature)
            r->changes |= kRlSkyChangeTemperature;
        x->temperature = value->value.d;
        return 0;
    case 15: {
        const LtStatus status = StoreTriple(r, value, LtTypeVector, x->givenUp, kRlSkyChangeUp);
        // The unit direction is derived anew after each stored vector, as the vetoes and Populate
        // read up, not givenUp.
        if (status == 0)
            UnitUp(x);
        return status;
    }
    default:
        return kRlEnvUnknownCode;
    }
}
