// The ray-traced passes' looks through the real shading module, and the
// record of what the ray-trace core asked of it.
#include "RayShading.h"

#include "lishader.h"
#include "si_light.h"
#include "sh_tone.h"

#include <cstring>
#include <mutex>

namespace
{

// Each wrap notes a call in the shared record under one lock and then hands it on unchanged, so
// the picture is still the module's own. RayLooks works apart from that record: it makes one
// material for a primitive on first need, and later colour, clear and light calls change that same
// material. Lighting replaces the light list and turns materials already made to the lit
// reflectance; those made later follow the same flag. Release takes each object out of use before
// destroying it.
constexpr LtNat32 kLightClass = 0x50008, kBackgroundClass = 0x50007;
// A light's shadows traced by the ray tracer.
constexpr LtNat32 kTracedShadows = 2;

// Guards the record while threads shade. Shaded() hands out its reference without this lock, so
// read the record only once the rendering threads are done.
std::mutex g_lock;

LtData Colour(const std::array<double, 3> &c)
{
    LtData d{};
    d.type = LtTypeColour;
    for (size_t k = 0; k < 3; ++k)
        d.value.v[k] = c[k];
    return d;
}

LtData Point(const double *v)
{
    LtData d{};
    d.type = LtTypePoint;
    for (int k = 0; k < 3; ++k)
        d.value.v[k] = v[k];
    return d;
}

} // namespace

// The shading module's calls the core makes, recorded and passed on.
extern "C" {
LtStatus __real_LiEyeRayShade(const double *, const double *, _LtPrimitive *, void *, LtNat32, double,
                              double);
LtStatus __real_LiEmptyPixelShade(LtNat32);
LtStatus __real_LiRayTraceAlpha(double *, const double *, const double *);

LtStatus __wrap_LiEyeRayShade(const double *origin, const double *direction, _LtPrimitive *primitive,
                              void *polygon, LtNat32 eye, double first, double second)
{
    // A call without a primitive is passed on but not counted, so eyeHits counts hits alone.
    if (primitive) {
        std::lock_guard<std::mutex> guard(g_lock);
        ++raytest::Shaded().eyeHits;
    }
    return __real_LiEyeRayShade(origin, direction, primitive, polygon, eye, first, second);
}

LtStatus __wrap_LiEmptyPixelShade(LtNat32 flags)
{
    {
        std::lock_guard<std::mutex> guard(g_lock);
        raytest::Shaded().emptyFlags.push_back(flags);
    }
    return __real_LiEmptyPixelShade(flags);
}

LtStatus __wrap_LiRayTraceAlpha(double *out, const double *origin, const double *direction)
{
    {
        // The inner block drops the lock before the module is called: a continuation may shade
        // another clear surface and come back here on the same thread, which would deadlock on
        // this non-recursive mutex.
        std::lock_guard<std::mutex> guard(g_lock);
        // Six numbers for each continuation: origin at 0 to 2, direction at 3 to 5. Noted before
        // the call, an outer continuation stands ahead of those it leads to.
        raytest::Shaded().continuations.push_back(
            {origin[0], origin[1], origin[2], direction[0], direction[1], direction[2]});
    }
    return __real_LiRayTraceAlpha(out, origin, direction);
}
} // extern "C"

namespace raytest
{

ShadeCalls &Shaded()
{
    static ShadeCalls calls;
    return calls;
}

void ShadedClear()
{
    std::lock_guard<std::mutex> guard(g_lock);
    Shaded() = ShadeCalls{};
}

_LtMaterial *RayLooks::MaterialOf(_LtPrimitive *p)
{
    auto found = materials_.find(p);
    if (found != materials_.end())
        return found->second;
    LtMaterial m = LiMaterialCreate();
    if (!m)
        return nullptr;
    // The material is attached last, once both shaders are set. On failure it is destroyed and not
    // remembered, so the next call for this primitive starts afresh.
    if (LiMaterialSetShaderByPrototype(m, kRlColourClass, "plain") != 0 || Reflectance(m) != 0 ||
        LiPrimitiveSetMaterial(p, m) != 0) {
        LiMaterialDestroy(m);
        return nullptr;
    }
    materials_[p] = m;
    return m;
}

LtStatus RayLooks::Reflectance(_LtMaterial *m)
{
    if (!lit_)
        return LiMaterialSetShaderByPrototype(m, kRlReflectanceClass, "constant");
    // With both factors at 1 the lights' intensities alone set the brightness: for ambient 0.2 and
    // n · l = 0.5, 0.2 + 0.8 × 0.5 = 0.6 of the colour.
    LtStatus status = LiMaterialSetShaderByPrototype(m, kRlReflectanceClass, "matte");
    LtShader matte = LiMaterialGetShader(m, kRlReflectanceClass);
    const LtData one = RlDataReal(1.0, LtTypeFloat);
    // Statuses are or-ed, so every setting is tried and one failure is enough to make the answer
    // non-zero.
    status |= LiShaderSetArg(matte, "ambient factor", &one);
    status |= LiShaderSetArg(matte, "diffuse factor", &one);
    return status;
}

LtStatus RayLooks::Colour(_LtPrimitive *p, const std::array<double, 3> &c)
{
    LtMaterial m = MaterialOf(p);
    if (!m)
        return 2;
    // The leading :: picks the helper above; the plain name would mean this member function.
    const LtData colour = ::Colour(c);
    return LiShaderSetArg(LiMaterialGetShader(m, kRlColourClass), "colour", &colour);
}

LtStatus RayLooks::Clear(_LtPrimitive *p)
{
    LtMaterial m = MaterialOf(p);
    if (!m || LiMaterialSetShaderByPrototype(m, kRlTransparencyClass, "plain") != 0)
        return 2;
    // Colours are weighted by their opacity already: a clear surface adds
    // none of its own to what the continuation brings back.
    const LtData black = ::Colour({0, 0, 0});
    // Colour() writes the same "colour" argument, so whichever of the two is called last decides
    // it.
    return LiShaderSetArg(LiMaterialGetShader(m, kRlTransparencyClass), "colour", &black) |
           LiShaderSetArg(LiMaterialGetShader(m, kRlColourClass), "colour", &black);
}

LtStatus RayLooks::Light(const double towards[3], bool shadows, double ambient)
{
    // The list is unset first, then its references go, then the shaders, so nothing in use points
    // at a destroyed light. A second call thus replaces the earlier lights.
    LiLightListSet(nullptr);
    if (lightList_)
        LiGenericReferenceDestroy(lightList_, nullptr);
    lightList_ = nullptr;
    for (LtShader l : lights_)
        LiShaderDestroy(l);
    lights_.clear();
    LtShader distant = LiShaderCreate(kLightClass, "distant"), fill = LiShaderCreate(kLightClass, "ambient");
    if (!distant || !fill)
        return 2;
    lights_ = {distant, fill};
    const double origin[3] = {0, 0, 0};
    // The light runs from `towards` to the origin. The two intensities add up to 1, so an
    // unshadowed face turned straight to the light keeps its full colour.
    const LtData from = Point(towards), to = Point(origin), bright = RlDataReal(1.0 - ambient, LtTypeFloat),
                 dim = RlDataReal(ambient, LtTypeFloat), on = RlDataNat32(shadows ? 1 : 0, LtTypeBoolean),
                 traced = RlDataNat32(kTracedShadows, LtTypeEnum);
    LtStatus status =
        LiShaderSetArg(distant, "location", &from) | LiShaderSetArg(distant, "to", &to) |
        LiShaderSetArg(distant, "intensity", &bright) | LiShaderSetArg(distant, "shadows", &on) |
        LiShaderSetArg(distant, "shadow type", &traced) | LiShaderSetArg(fill, "intensity", &dim);
    for (LtShader l : lights_) {
        RlGenericReference *one = LiGenericReferenceCreate(l);
        lightList_ = lightList_ ? LiGenericReferenceAppend(lightList_, one) : one;
    }
    status |= LiLightListSet(reinterpret_cast<LtShaderReference *>(lightList_));
    // Must be set before the loop, as Reflectance reads it; otherwise the existing materials would
    // be given "constant" again.
    lit_ = true;
    for (auto &[p, m] : materials_)
        status |= Reflectance(m);
    return status;
}

LtStatus RayLooks::Background(const std::array<double, 3> &c)
{
    // The shader is made once and kept; later calls only change its colour and set it again.
    if (!background_)
        background_ = LiShaderCreate(kBackgroundClass, "plain");
    if (!background_)
        return 2;
    const LtData colour = ::Colour(c);
    return LiShaderSetArg(background_, "colour", &colour) | LiBackgroundSet(background_);
}

void RayLooks::Release()
{
    if (background_) {
        // Unset only while it is still this object's, so a background set by someone else since
        // then stays.
        if (LiBackgroundGet() == background_)
            LiBackgroundSet(nullptr);
        LiShaderDestroy(background_);
        background_ = nullptr;
    }
    LiLightListSet(nullptr);
    if (lightList_)
        LiGenericReferenceDestroy(lightList_, nullptr);
    lightList_ = nullptr;
    for (LtShader l : lights_)
        LiShaderDestroy(l);
    lights_.clear();
    for (auto &[p, m] : materials_) {
        // Detached before it is destroyed, so the primitive keeps no dangling material. The
        // primitives must therefore still exist when Release runs, also from the destructor.
        LiPrimitiveSetMaterial(p, nullptr);
        LiMaterialDestroy(m);
    }
    materials_.clear();
    // Materials made after a release start unlit again. With everything null or empty, a second
    // release finds nothing to destroy.
    lit_ = false;
}

} // namespace raytest
