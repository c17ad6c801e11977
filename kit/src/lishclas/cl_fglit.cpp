// The "fog light" foreground, declared through the standard set's
// table-driven constructor. The pre-render collects the scattering point
// and spot lights of the current light list into two lists of prepared
// records in the instance, freeing any lists an earlier pre-render left;
// the post-render and the instance's release free them.
#include "cl_fglit.h"

#include "cl_pattern.h"
#include "limemman.h"
#include "sh_light.h"
#include "sh_pipe.h"
#include "si_light.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>

namespace
{

constexpr LtNat32 kDensity = 0, kPoints = 0, kSpots = 1;
// The kept light colour ("Colour" uniform) of the standard point and spot
// lights.
constexpr LtNat32 kPointColour = 1, kSpotColour = 4;
constexpr double kFar = 1e20;

double Dot(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

template <typename Record>
Record *List(void *data, LtNat32 slot)
{
    return static_cast<Record *>(RlClPointer(data, slot));
}

void FreeLists(void *data)
{
    for (auto *p = List<RlFogPointLight>(data, kPoints); p;) {
        RlFogPointLight *next = p->next;
        LiDeallocate(p);
        p = next;
    }
    RlClSetPointer(data, kPoints, nullptr);
    for (auto *s = List<RlFogSpotLight>(data, kSpots); s;) {
        RlFogSpotLight *next = s->next;
        LiDeallocate(s);
        s = next;
    }
    RlClSetPointer(data, kSpots, nullptr);
}

void Triple(LtShader s, const char *name, double *out)
{
    LtData v{};
    LiShaderGetArg(s, name, &v);
    for (int i = 0; i < 3; ++i)
        out[i] = std::isfinite(v.value.v[i]) ? v.value.v[i] : 0;
}

// The light's colour, scaled by its group's colour and scalar factor when
// both can be read.
void LightColour(LtShader s, LtGenericLight l, LtNat32 uniform, double *out)
{
    LtData c{};
    RlShaderUniformGetValue(s, uniform, &c);
    for (int i = 0; i < 3; ++i)
        out[i] = std::isfinite(c.value.v[i]) ? c.value.v[i] : 0;
    if (!l->group)
        return;
    LtData colour{}, scalar{};
    if (LiLightGroupGetArg(l->group, 1, &colour) == 0 && LiLightGroupGetArg(l->group, 0, &scalar) == 0)
        for (int i = 0; i < 3; ++i)
            out[i] *= scalar.value.d * colour.value.v[i];
}

// The lists of an instance are shared by every render thread that runs
// with it: the shading module runs the pre-render entry on each thread as
// it begins and the post-render entry as it ends, all on the one instance
// data. The threads that hold the lists are counted: the first to begin
// builds them (a thread that begins again while it holds them alone builds
// them again), the others share them, and the last to end frees them.
std::mutex g_holdersLock;
std::unordered_map<const void *, std::set<std::thread::id>> g_holders;

LtStatus Collect(void *data)
{
    FreeLists(data);
    auto *first = reinterpret_cast<RlGenericReference *>(LiLightListGet());
    if (!first)
        return 0;
    RlFogPointLight *points = nullptr;
    RlFogSpotLight *spots = nullptr;
    RlGenericReference *node = first;
    do {
        auto s = static_cast<LtShader>(node->data);
        node = node->next;
        if (!s)
            continue;
        LtGenericLight l = LiLightAliasGetLight(s);
        if (!l || !(l->flags & 1))
            continue;
        LtNat32 shaderClass = 0, count = 0;
        const char *name = nullptr;
        const char *const *names = nullptr;
        if (LiShaderEnquire(s, &shaderClass, &name, &count, &names) != 0 || !name)
            continue;
        if (std::strcmp(name, "point") == 0) {
            auto *p = static_cast<RlFogPointLight *>(LiAllocate(sizeof(RlFogPointLight)));
            if (!p)
                continue;
            Triple(s, "location", p->location);
            LightColour(s, l, kPointColour, p->colour);
            p->next = points;
            points = p;
        } else if (std::strcmp(name, "spot") == 0) {
            RlFogSpotLight spot{};
            LightColour(s, l, kSpotColour, spot.colour);
            Triple(s, "location", spot.location);
            Triple(s, "to", spot.target);
            double difference[3];
            for (int i = 0; i < 3; ++i)
                difference[i] = spot.location[i] - spot.target[i];
            spot.length = std::sqrt(Dot(difference, difference));
            // A spot aimed at its own place has no cone: it takes no part.
            if (!(spot.length > 0) || !std::isfinite(spot.length))
                continue;
            for (int i = 0; i < 3; ++i)
                spot.axis[i] = difference[i] * (1 / spot.length);
            LtData angle{};
            LiShaderGetArg(s, "cone angle", &angle);
            spot.tangent = std::tan(angle.value.d * 0.5 * 0.017453292519943295);
            spot.radius = spot.tangent * spot.length;
            auto *record = static_cast<RlFogSpotLight *>(LiAllocate(sizeof(RlFogSpotLight)));
            if (!record)
                continue;
            *record = spot;
            record->next = spots;
            spots = record;
        }
    } while (node && node != first);
    RlClSetPointer(data, kPoints, points);
    RlClSetPointer(data, kSpots, spots);
    return 0;
}

LtStatus Prerender(void *data)
{
    std::lock_guard<std::mutex> hold(g_holdersLock);
    std::set<std::thread::id> &threads = g_holders[data];
    const std::thread::id self = std::this_thread::get_id();
    LtStatus status = 0;
    if (threads.empty() || (threads.size() == 1 && threads.count(self)))
        status = Collect(data);
    threads.insert(self);
    return status;
}

LtStatus Postrender(void *data)
{
    std::lock_guard<std::mutex> hold(g_holdersLock);
    auto found = g_holders.find(data);
    if (found == g_holders.end()) {
        FreeLists(data);
        return 0;
    }
    found->second.erase(std::this_thread::get_id());
    if (found->second.empty()) {
        FreeLists(data);
        g_holders.erase(found);
    }
    return 0;
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    const double rho = RlStReal(data, kDensity), d = g->modI;
    for (auto *p = List<RlFogPointLight>(data, kPoints); p; p = p->next) {
        const double k = RlClFogLightIntegral(g->E, g->unitI, p->location, 0, d, rho);
        for (int i = 0; i < 3; ++i)
            g->Co[i] += k * p->colour[i];
    }
    for (auto *s = List<RlFogSpotLight>(data, kSpots); s; s = s->next) {
        double t0 = 0, t1 = 0;
        if (!RlClFogSpotSegment(g->E, g->unitI, d, *s, &t0, &t1))
            continue;
        const double k = RlClFogLightIntegral(g->E, g->unitI, s->location, t0, t1, rho);
        for (int i = 0; i < 3; ++i)
            g->Co[i] += k * s->colour[i];
    }
    return 0;
}

LtStatus Initialise(void *data)
{
    RlStSetFlagSet(data, 4, 6);
    // A copy's lists are its source's: it collects its own at pre-render.
    RlClSetPointer(data, kPoints, nullptr);
    RlClSetPointer(data, kSpots, nullptr);
    return 0;
}

LtStatus Release(void *data)
{
    std::lock_guard<std::mutex> hold(g_holdersLock);
    g_holders.erase(data);
    FreeLists(data);
    return 0;
}

} // namespace

double RlClFogLightIntegral(const double *E, const double *u, const double *L, double t0, double t1,
                            double rho)
{
    const double EL[3] = {E[0] - L[0], E[1] - L[1], E[2] - L[2]};
    const double g = -Dot(EL, u);
    double C[3];
    for (int i = 0; i < 3; ++i)
        C[i] = EL[i] + g * u[i];
    const double r = std::sqrt(Dot(C, C));
    if (!(r > 0) || !std::isfinite(r))
        return 0;
    const double k = (std::atan((t1 - g) / r) - std::atan((t0 - g) / r)) * rho / r;
    return std::isfinite(k) ? k : 0;
}

bool RlClFogSpotSegment(const double *E, const double *u, double d, const RlFogSpotLight &spot, double *t0,
                        double *t1)
{
    const double *A = spot.axis, *L = spot.location, *T = spot.target;
    const double D[3] = {E[0] - T[0], E[1] - T[1], E[2] - T[2]};
    const double hE = Dot(D, A), m = spot.radius / spot.length, uA = Dot(u, A);
    double uP[3], DP[3];
    for (int i = 0; i < 3; ++i) {
        uP[i] = u[i] - uA * A[i];
        DP[i] = D[i] - hE * A[i];
    }
    const double q = -(uA * m), rc = spot.radius - hE * m;
    const double a = Dot(uP, uP) - q * q, b = 2 * (Dot(DP, uP) - rc * q), c = Dot(DP, DP) - rc * rc;
    const double disc = b * b - 4 * a * c;
    if (disc < 0 || a == 0 || !std::isfinite(disc))
        return false;
    const double root = std::sqrt(disc);
    double tmin = (-b - root) / (2 * a), tmax = (root - b) / (2 * a);
    if (tmin > tmax)
        std::swap(tmin, tmax);
    auto inFront = [&](double t) {
        double X[3];
        for (int i = 0; i < 3; ++i)
            X[i] = E[i] + t * u[i] - L[i];
        return Dot(X, A) < 0;
    };
    const bool first = inFront(tmin), second = inFront(tmax);
    const double EL[3] = {E[0] - L[0], E[1] - L[1], E[2] - L[2]};
    const double hL = Dot(EL, A);
    double off[3];
    for (int i = 0; i < 3; ++i)
        off[i] = E[i] - (L[i] + hL * A[i]);
    const bool inside = hL < 0 && Dot(off, off) < (hL * spot.tangent) * (hL * spot.tangent);
    const bool single = first != second;
    const double tv = first ? tmin : tmax;
    double s0 = 0, s1 = 0;
    if (!first && !second) {
        // No crossing in front of the light: a ray along the axis from
        // inside only touches the surface at the apex. It stays inside up
        // to the apex when that lies ahead, else for good.
        if (!inside)
            return false;
        s1 = tmax > 0 ? tmax : kFar;
    } else if (!inside && single) {
        if (!(tv > 0))
            return false;
        s0 = tv, s1 = kFar;
    } else if (!inside) {
        if (!(tmin > 0 && tmax > 0))
            return false;
        s0 = tmin, s1 = tmax;
    } else if (!single) {
        if (!(tmin < 0))
            return false;
        s0 = 0, s1 = tmax;
    } else {
        if (tv < 0)
            s0 = 0, s1 = kFar;
        else if (tv > 0)
            s0 = 0, s1 = tv;
        else
            return false;
    }
    if (s1 > d)
        s1 = d;
    if (s0 > d)
        return false;
    *t0 = s0;
    *t1 = s1;
    return true;
}

LtStatus rls_fog_light_foreground(void)
{
    static constexpr RlStRange kAtLeast0 = RlStAtLeast(0), kSuggested = RlStBetween(0, 100);
    const RlStArgument arguments[] = {RlClOwn(23, "fog density", RlClReal(0.01), &kAtLeast0, &kSuggested)};
    static const RlStUniform kUniforms[] = {{"Unnamed", LtTypeGenericPtr, 0x100},
                                            {"Unnamed", LtTypeGenericPtr, 0x100}};
    static const char *const kGlobals[] = {"Co", "E", "unitI", "modI"};
    return RlStConstruct({
        .shaderClass = 0x50006,
        .name = "fog light",
        .version = kRlVersion56,
        .arguments = arguments,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {3, 0, 4, 0x440023, 0, 0, 0, 0},
        .evaluate = Evaluate,
        .prepare = RlStNothing,
        .setFlags = Initialise,
        .release = Release,
        .prerender = Prerender,
        .postrender = Postrender,
    });
}
