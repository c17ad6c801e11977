// "technical": a reflectance for technical illustration. It shades from
// a warm tone on the side facing the lights to a cool tone on the side
// facing away, keeps the surface colour as a tint of both and adds a
// Phong highlight.
#include "np_proto.h"

#include "lishaddb.h"
#include "limemman.h"
#include "sh_pipe.h"
#include "sh_rayrq.h"
#include "si_light.h"
#include "st_cnstr.h"
#include "st_refl.h"

#include <cmath>
#include <cstring>

namespace
{

// Positions in the argument array of RlNPRTechnicalConstruct; the last two are the entries made by
// RlStReflectanceKd and RlStReflectanceKt. Both orders must change together.
enum : LtNat32
{
    kCool,
    kWarm,
    kCoolFactor,
    kWarmFactor,
    kDiffuseFactor,
    kSpecularFactor,
    kExponent,
    kReflectanceKd,
    kReflectanceKt,
};
enum : LtNat32
{
    kLights,
};

// A light as the tone reads it: where it is and, for a spot or distant
// light, the unit direction it shines in (zero for a point light).
struct LightRecord
{
    double position[3];
    double direction[3];
    // The list is singly linked, and its head in the kLights slot owns the records until
    // FreeLights releases them.
    LightRecord *next;
};

LightRecord *Lights(void *data)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStUniform, kLights, &v);
    return static_cast<LightRecord *>(v.value.ptr);
}

void SetLights(void *data, LightRecord *first)
{
    const LtData v = RlDataPointer(first);
    RlShaderDataSetItem(data, kRlStUniform, kLights, &v);
}

// Walks the list from the slot, reading each next pointer before its record is freed. Clearing the
// slot afterwards lets Prepare and Release both call this without freeing a record twice.
void FreeLights(void *data)
{
    for (LightRecord *r = Lights(data); r;) {
        LightRecord *next = r->next;
        LiDeallocate(r);
        r = next;
    }
    SetLights(data, nullptr);
}

// Each coordinate is checked alone, so a NaN or infinite one becomes 0 and the others are kept:
// (NaN, 2, 3) is read as (0, 2, 3).
void Point(LtShader light, const char *name, double *out)
{
    LtData v{};
    LiShaderGetArg(light, name, &v);
    for (int i = 0; i < 3; ++i)
        out[i] = std::isfinite(v.value.v[i]) ? v.value.v[i] : 0;
}

// The slot must hold null before the first Prepare or Release, since both start by walking the
// list it points to.
LtStatus Initialise(void *data)
{
    SetLights(data, nullptr);
    return 0;
}

LtStatus Release(void *data)
{
    FreeLights(data);
    return 0;
}

LtStatus Prepare(void *data)
{
    // Copied before the early return below, so the reflectance argument follows the diffuse factor
    // even when there are no lights.
    RlStSetReal(data, kRlStArgument, kReflectanceKd, RlStReal(data, kDiffuseFactor));
    // The records are rebuilt from nothing on each call; without this the old list would leak when
    // the slot is overwritten.
    FreeLights(data);
    auto *first = reinterpret_cast<RlGenericReference *>(LiLightListGet());
    if (!first)
        return 0;
    LightRecord *records = nullptr;
    RlGenericReference *node = first;
    do {
        auto light = static_cast<LtShader>(node->data);
        // Advanced before any continue, which in a do-while jumps to the loop condition; otherwise
        // a skipped light would be visited forever.
        node = node->next;
        LtNat32 shaderClass = 0, count = 0;
        const char *name = nullptr;
        const char *const *names = nullptr;
        if (!light || LiShaderEnquire(light, &shaderClass, &name, &count, &names) != 0 || !name)
            continue;
        // Only these three light types shape the tone; a light of another type gets no record.
        const bool point = !std::strcmp(name, "point");
        if (!point && std::strcmp(name, "spot") && std::strcmp(name, "distant"))
            continue;
        auto *r = static_cast<LightRecord *>(LiAllocate(sizeof(LightRecord)));
        // When memory runs out this light is left out and the rest are still tried.
        if (!r)
            continue;
        Point(light, "location", r->position);
        r->direction[0] = r->direction[1] = r->direction[2] = 0;
        if (!point) {
            double to[3];
            Point(light, "to", to);
            const double d[3] = {to[0] - r->position[0], to[1] - r->position[1], to[2] - r->position[2]};
            const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            // A light whose target is its location has no direction: it
            // is read as a point light.
            if (length > 0 && std::isfinite(length))
                for (int i = 0; i < 3; ++i)
                    r->direction[i] = d[i] / length;
        }
        // Prepending reverses the light order, which is harmless because Evaluate only sums over
        // the list.
        r->next = records;
        records = r;
    } while (node && node != first);
    SetLights(data, records);
    return 0;
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    double spec[3];
    RlStPhong(spec, RlStReal(data, kExponent));
    // With no usable light the sum stays 0, which ends up halfway between warm and cool.
    double c = 0;
    if (g->Pw && g->N)
        for (const LightRecord *r = Lights(data); r; r = r->next) {
            double u[3] = {r->position[0] - g->Pw[0], r->position[1] - g->Pw[1], r->position[2] - g->Pw[2]};
            const double length = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
            // A light at the shading point itself gives no direction.
            if (!(length > 0))
                continue;
            for (double &v : u)
                v /= length;
            // This cosine is not cut off at zero: a light behind the surface counts negatively and
            // pulls the tone towards cool.
            double t = u[0] * g->N[0] + u[1] * g->N[1] + u[2] * g->N[2];
            const double *d = r->direction;
            // Stored directions are either unit length or zero, so the threshold just tells the
            // two apart. The minus sign is there because u points to the light and d away from it:
            // on the beam's centre line the factor is 1, at 60 degrees off it 0.5.
            if (std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) >= 0.00001)
                t *= -(d[0] * u[0] + d[1] * u[1] + d[2] * u[2]);
            c += t;
        }
    // Several lights can add up past the range: two at 0.8 make 1.6, which is held at 1 so that
    // the blend below stays between 0 and 1.
    c = c < -1 ? -1 : c > 1 ? 1 : c;
    // Maps the sum to the share of cool: 1 gives 0, 0 gives 0.5 and -1 gives 1.
    const double d = (1 - c) / 2;
    double warm[3], cool[3];
    RlStColour(data, kWarm, warm);
    RlStColour(data, kCool, cool);
    const double diffuse = RlStReal(data, kDiffuseFactor), warmFactor = RlStReal(data, kWarmFactor),
                 coolFactor = RlStReal(data, kCoolFactor), specular = RlStReal(data, kSpecularFactor);
    for (int k = 0; k < 3; ++k) {
        // The incoming surface colour is read here before the next statement overwrites the same
        // channel.
        const double base = diffuse * g->Co[k];
        // With the default factors and tones, a red of 0.8 has a base of 0.6, a warm side of 0.65
        // and a cool side of 0.15; at an even blend that is 0.4 before the highlight. The result
        // is not clamped and may pass 1.
        g->Co[k] =
            (1 - d) * (warmFactor * base + warm[k]) + d * (coolFactor * base + cool[k]) + specular * spec[k];
    }
    return 0;
}

RlStArgument Real(LtNat32 id, const char *name, double value)
{
    return {.kind = RlStKind::Own,
            .id = id,
            .name = name,
            .fallback = RlDataReal(value, LtTypeFloat),
            .version = kRlVersion56};
}

RlStArgument Colour(LtNat32 id, const char *name, double r, double g, double b)
{
    LtData value{};
    value.type = LtTypeColour;
    value.value.v[0] = r;
    value.value.v[1] = g;
    value.value.v[2] = b;
    return {.kind = RlStKind::Own, .id = id, .name = name, .fallback = value, .version = kRlVersion56};
}

} // namespace

LtStatus RlNPRTechnicalConstruct()
{
    const RlStArgument arguments[] = {
        Colour(23, "cool colour", 0, 0, 0.45),
        Colour(24, "warm colour", 0.35, 0.35, 0),
        Real(25, "cool factor", 0.25),
        Real(26, "warm factor", 0.5),
        Real(27, "diffuse factor", 0.75),
        Real(28, "specular factor", 0.5),
        Real(29, "exponent", 10.0),
        RlStReflectanceKd(),
        RlStReflectanceKt(),
    };
    // The single slot carries the head of the light list as a bare pointer, so freeing the records
    // is left to the release function below.
    static const RlStUniform kUniforms[] = {{"Unnamed", LtTypeGenericPtr, 0x100}};
    static const char *const kGlobals[] = {"Co", "Pw", "N"};
    return RlStConstruct({
        .shaderClass = 0x50002,
        .name = "technical",
        .version = kRlVersion56,
        .arguments = arguments,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {3, 0, 4, 0x440023, 0, 1, 0, 0},
        .evaluate = Evaluate,
        .prepare = Prepare,
        .setFlags = Initialise,
        .release = Release,
    });
}
