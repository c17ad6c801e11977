// The "goniometric" light over the goniometric light utilities. Prepare
// fills the GPU uniforms (colour, position, the angle planes and the
// distribution's scale) from a goniometric light object made and freed on
// the spot; prerender makes the object the ray tracer's methods read until
// postrender frees it. The light record has no word of its own for it, so
// the objects are filed by the instance data, which a render's light
// aliases share with the instance. The object never frees caller data:
// prepare and prerender make objects over the same "data" again and again,
// so the caller's "free" runs once, when the last instance holding the data
// is destroyed.
#include "pr_gonlt.h"

#include "lidriver.h"
#include "limemman.h"
#include "lishpro.h"
#include "pr_gonimg.h"
#include "pr_lreq.h"
#include "liphoto.h"
#include "sh_light.h"
#include "si_rint.h"
#include "si_shadw.h"
#include "si_tex.h"
#include "st_light.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <unordered_set>

namespace
{

enum : LtNat32
{
    kIntensity,
    kColourArgument,
    kTemperature,
    kLocation,
    kTo,
    kEquatorZero,
    kFallOff,
    kShadows,
    kShadowType,
    kShadowTransparency,
    kShadowAcceleration,
    kShadowResolution,
    kShadowQuality,
    kShadowSoftness,
    kShadowTolerance,
    kImage,
    kFileName,
    kUnits,
    kScattering,
    kForwards,
    kPowerFromFile,
    kData,
    kEmission,
    kNormalise,
    kFree,
};
constexpr LtNat32 kModule = 76;
constexpr LtStatus kWarning = 0x20000000;

void *Pointer(void *data, LtNat32 kind, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kind, index, &v);
    return v.value.ptr;
}

void SetPointer(void *data, LtNat32 kind, LtNat32 index, const void *p)
{
    const LtData v = RlDataPointer(p);
    RlShaderDataSetItem(data, kind, index, &v);
}

const char *Text(void *data, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, index, &v);
    return v.type == LtTypeString && v.value.str ? v.value.str : "";
}

std::shared_mutex gRenderLock;
std::unordered_map<const void *, RlGonioLight *> &RenderObjects()
{
    static auto *objects = new std::unordered_map<const void *, RlGonioLight *>;
    return *objects;
}

RlGonioLight *RenderObject(const void *data)
{
    std::shared_lock guard(gRenderLock);
    const auto found = RenderObjects().find(data);
    return found == RenderObjects().end() ? nullptr : found->second;
}

// Files object (none to drop it) as the instance's render object; the
// earlier one is freed.
void SetRenderObject(const void *data, RlGonioLight *object)
{
    RlGonioLight *old = nullptr;
    {
        std::unique_lock guard(gRenderLock);
        auto found = RenderObjects().find(data);
        if (found != RenderObjects().end()) {
            old = found->second;
            if (object)
                found->second = object;
            else
                RenderObjects().erase(found);
        } else if (object) {
            RenderObjects().emplace(data, object);
        }
    }
    if (old)
        LiGonioLightFree(old);
}

// The live instances. Caller data with a "free" may be held by several
// instances at once (a copy or a duplicate keeps the source's pointer
// arguments): the set stays theirs together and the last instance holding
// it frees it, so it is freed exactly once and never while one still
// lights with it.
std::unordered_set<const void *> &LiveInstances()
{
    static auto *live = new std::unordered_set<const void *>;
    return *live;
}

void AddInstance(const void *data)
{
    std::unique_lock guard(gRenderLock);
    LiveInstances().insert(data);
}

// Takes the instance off the live list; whether it was the last one
// holding its caller data.
bool RemoveInstance(void *data, const void *userData)
{
    std::unique_lock guard(gRenderLock);
    LiveInstances().erase(data);
    for (const void *other : LiveInstances())
        if (Pointer(const_cast<void *>(other), kRlStArgument, kData) == userData)
            return false;
    return true;
}

template <typename F>
F Function(void *data, LtNat32 index)
{
    return reinterpret_cast<F>(Pointer(data, kRlStArgument, index));
}

// Loads the distribution into an oriented object: from the file named by
// "file name", or from the caller's "data" with its functions. The
// object is never handed the caller's "free" (see above). The power the
// load finds goes back into "power from file".
LtStatus Load(void *data, RlGonioLight *object, const double *colour)
{
    RlGonioEmissionFunc emission = Function<RlGonioEmissionFunc>(data, kEmission);
    RlGonioNormaliseFunc normalise = Function<RlGonioNormaliseFunc>(data, kNormalise);
    RlGonioFreeFunc none = nullptr;
    void *userData = Pointer(data, kRlStArgument, kData);
    const double intensity = RlStReal(data, kIntensity);
    const LtNat32 units = static_cast<LtNat32>(RlStInt(data, kUnits));
    double power = 0;
    // An image wins over the file and the data; the set made from it is
    // the object's own.
    if (auto image = static_cast<LtImage>(Pointer(data, kRlStArgument, kImage))) {
        const LtStatus status = LiGonioLightLoadFromImage(object, colour, &emission, &normalise, &none, image,
                                                          units, &intensity, &power);
        RlStSetReal(data, kRlStArgument, kPowerFromFile, power);
        return status;
    }
    const LtStatus status = LiGonioLightLoad(object, colour, &emission, &normalise, &none,
                                             Text(data, kFileName), units, &intensity, &userData, &power);
    // A file the object read is its own; caller data stays the caller's.
    if (object->userData == Pointer(data, kRlStArgument, kData))
        object->free = nullptr;
    RlStSetReal(data, kRlStArgument, kPowerFromFile, power);
    return status;
}

constexpr LtNat32 kResampledSlot = 2, kMapSlot = 3;

// The previous prepare's resampled image and map go.
void DropMap(void *data)
{
    if (auto image = static_cast<LtImage>(Pointer(data, kRlStUniform, kResampledSlot)))
        LiImageDestroy(image);
    LiDeallocate(Pointer(data, kRlStUniform, kMapSlot));
    SetPointer(data, kRlStUniform, kResampledSlot, nullptr);
    SetPointer(data, kRlStUniform, kMapSlot, nullptr);
}

// One byte of the map: 255 above 1, else the value times 255 truncated; a
// value below 0 or not a number shows 0.
unsigned char MapByte(double v)
{
    if (v > 1)
        return 255;
    if (!(v > 0))
        return 0;
    return static_cast<unsigned char>(v * 255);
}

// The GPU's 8-bit map of the distribution, from "image" or from the
// caller's emission set, on a uniform grid of the angles; param x and y
// take its size. Without a source the map is empty.
void BuildMap(void *data, double *param)
{
    auto *info = static_cast<RlTextureInfo *>(Pointer(data, kRlStUniform, kRlGonioMapInfo));
    if (!info)
        return;
    const LtData none = RlDataPointer(nullptr), zero = RlDataNat32(0);
    LiTextureInfoSet(info, 0, &none);
    LiTextureInfoSet(info, 1, &zero);
    LiTextureInfoSet(info, 2, &zero);
    DropMap(data);
    auto source = static_cast<LtImage>(Pointer(data, kRlStArgument, kImage));
    LtImage made = nullptr;
    // "data" is an emission set only when the caller gives no emission
    // function of its own to read it with.
    if (!source && !Function<RlGonioEmissionFunc>(data, kEmission))
        if (auto *set = static_cast<RlEmissionSet *>(Pointer(data, kRlStArgument, kData)))
            if (LiEmissionSetToImage(set, &made) == 0)
                source = made;
    if (!source)
        return;
    LtImage resampled = nullptr;
    // An image already on a uniform grid has no resampled copy: it is
    // copied, so that the slot always owns what it holds.
    if (LiImageResample(source, 0, 0, 0, &resampled) == 0 && !resampled)
        LiImageDup(source, &resampled);
    if (made)
        LiImageDestroy(made);
    if (!resampled || !resampled->data)
        return;
    SetPointer(data, kRlStUniform, kResampledSlot, resampled);
    const LtNat32 w = resampled->width, h = resampled->height;
    auto *map = static_cast<unsigned char *>(LiAllocate(std::max<size_t>(size_t{w} * h, 1)));
    if (!map)
        return;
    const size_t pixel = RlImagePixelBytes(resampled->depth);
    const bool floats = resampled->kind == kLiImageKindHDRI && pixel >= 3 * sizeof(float);
    for (LtNat32 y = 0; y < h; ++y)
        for (LtNat32 x = 0; x < w; ++x) {
            const unsigned char *at = resampled->data + size_t{y} * resampled->stride + size_t{x} * pixel;
            float f = 0;
            if (floats)
                std::memcpy(&f, at, sizeof f);
            map[size_t{y} * w + x] = floats ? MapByte(f) : at[0];
        }
    SetPointer(data, kRlStUniform, kMapSlot, map);
    const LtData mapData = RlDataPointer(map), width = RlDataNat32(w), height = RlDataNat32(h);
    LiTextureInfoSet(info, 0, &mapData);
    LiTextureInfoSet(info, 1, &width);
    LiTextureInfoSet(info, 2, &height);
    static constexpr struct
    {
        LtNat32 key, value;
    } kKeys[] = {{4, 3}, {5, 0}, {6, 4}, {7, 1}, {8, 1}};
    for (const auto &k : kKeys) {
        const LtData v = RlDataNat32(k.value, LtTypeEnum);
        LiTextureInfoSet(info, k.key, &v);
    }
    param[0] = w;
    param[1] = h;
}

LtStatus Orient(void *data, RlGonioLight *object)
{
    double location[3], to[3], equator[3];
    RlStTriple(data, kLocation, location);
    RlStTriple(data, kTo, to);
    RlStTriple(data, kEquatorZero, equator);
    return LiGonioLightOrient(object, location, to, equator);
}

LtStatus Prepare(void *data)
{
    LtGenericLight l = RlStLightOfData(data).record;
    const LtInt32 resolution = RlStInt(data, kShadowResolution);
    const LtInt32 type =
        RlStLightShadowTypeRule(data, resolution, kRlGonioResolution, RlStInt(data, kShadowType));
    if (type != RlStInt(data, kShadowType)) {
        const LtData v = RlDataNat32(static_cast<LtNat32>(type), LtTypeEnum);
        RlShaderDataSetItem(data, kRlStArgument, kShadowType, &v);
    }
    LtData units{};
    RlShaderDataGetItem(data, kRlStArgument, kUnits, &units);
    if (units.value.n32 > 4) {
        LiDiagnosticBegin(kWarning, 943, kModule);
        LiDiagnosticNat32(units.value.n32);
        LiDiagnosticString("goniometric");
        LiDiagnosticEnd();
        const LtData zero = RlDataNat32(0, LtTypeEnum);
        RlShaderDataSetItem(data, kRlStArgument, kUnits, &zero);
    }
    double location[3];
    RlStTriple(data, kLocation, location);
    LtStatus status = 0;
    if (l) {
        RlStLightShadowFields(l, data, RlStInt(data, kShadows), static_cast<LtNat32>(type),
                              RlStInt(data, kShadowAcceleration), RlStInt(data, kShadowTransparency));
        l->shadowType = type;
        l->fallOffType = RlStInt(data, kFallOff);
        RlStLightFlags(l, RlStInt(data, kScattering) != 0, RlStInt(data, kForwards) != 0, true);
        auto *map = static_cast<RlShadowMap *>(l->shadowMap);
        status |= LiLightOmniShadowMapValidate(map, resolution, location);
        status |= RlStShadowSamplingSet(map, data, kShadowQuality, kShadowSoftness, kShadowTolerance);
    }
    double filter[3], colour[3];
    RlStColour(data, kColourArgument, filter);
    if (double *handle = LiPhotoColourHandle(RlStReal(data, kTemperature), filter)) {
        for (int i = 0; i < 3; ++i)
            colour[i] = handle[i];
        LiPhotoFreeColourHandle(handle);
    } else {
        for (int i = 0; i < 3; ++i)
            colour[i] = filter[i];
    }
    RlStSetTriple(data, kRlGonioColour, LtTypeColour, colour);
    RlStSetTriple(data, kRlGonioGpuColour, LtTypeColour, colour);
    RlStSetTriple(data, kRlGonioGpuPosition, LtTypePoint, location);
    double param[4] = {0, 0, 0, 0};
    RlStSetTriple(data, kRlGonioParam, kRlStTypeHPoint, param);
    BuildMap(data, param);
    RlStSetTriple(data, kRlGonioParam, kRlStTypeHPoint, param);
    RlGonioLight *object = LiGonioLightCreate();
    if (!object)
        return 0;
    if (status == 0 && Orient(data, object) == 0) {
        Load(data, object, colour);
        // The object's axis comes back reversed, from "to" towards
        // "location", as the GPU fragment reads it.
        double direction[3], plane0[4], plane90[4];
        LiGonioLightGetData(object, direction, plane0, plane90, &param[2]);
        RlStSetTriple(data, kRlGonioDirection, LtTypeVector, direction);
        RlStSetTriple(data, kRlGonioPlane0, kRlStTypeHPoint, plane0);
        RlStSetTriple(data, kRlGonioPlane90, kRlStTypeHPoint, plane90);
        RlStSetTriple(data, kRlGonioParam, kRlStTypeHPoint, param);
    }
    LiGonioLightFree(object);
    return 0;
}

LtStatus Prerender(void *data)
{
    SetRenderObject(data, nullptr);
    SetRenderObject(data, RlGonioLightMakeRenderObject(data));
    return 0;
}

LtStatus Postrender(void *data)
{
    SetRenderObject(data, nullptr);
    return 0;
}

LtStatus Illuminate(void *block, RlLightSampleState **state)
{
    *state = nullptr;
    LtGenericLight l = *static_cast<LtGenericLight *>(block);
    void *data = l->instanceData;
    RlGonioLight *object = RenderObject(data);
    if (!object)
        return 0;
    const double *P = RlStLightPoint(l), *N = RlStLightNormal(l);
    double location[3], L[3], I[3];
    RlStTriple(data, kLocation, location);
    for (int i = 0; i < 3; ++i)
        L[i] = location[i] - P[i];
    if (!LiGonioRadiantIntensity(object, P, I))
        return 0;
    double cosine = 1;
    if (N) {
        cosine = N[0] * L[0] + N[1] * L[1] + N[2] * L[2];
        if (!(cosine > 0))
            return 0;
    }
    const double squared = L[0] * L[0] + L[1] * L[1] + L[2] * L[2];
    // A point at the light itself, or at no finite distance, has no
    // direction towards the light.
    if (!(squared > 0) || !std::isfinite(squared))
        return 0;
    LtLightSample s = RlStLightSample(l);
    if (!s)
        return 0;
    const double d = std::sqrt(squared), inverse = 1 / d;
    for (int i = 0; i < 3; ++i) {
        s->direction[i] = L[i] * inverse;
        s->colour[i] = I[i];
    }
    if (N)
        cosine *= inverse;
    else
        for (int i = 0; i < 3; ++i)
            l->state.normal[i] = s->direction[i];
    s->diffuse = cosine;
    s->distance[0] = d;
    s->distance[1] = squared;
    *state = RlStLightLit(s);
    return 0;
}

LtStatus Power(LtGenericLight l, double *colour, LtNat32 *mark)
{
    if (!l)
        return RlStLightNoPower(colour, mark, 0);
    if (mark)
        *mark = 0;
    RlGonioLight *object = RenderObject(l->instanceData);
    if (!object) {
        colour[0] = colour[1] = colour[2] = 0;
        return 0x40000002;
    }
    double c[3];
    RlStUniformTriple(l->instanceData, kRlGonioColour, c);
    const double power = LiGonioLightPower(object);
    for (int i = 0; i < 3; ++i)
        colour[i] = power * c[i];
    return 0;
}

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
    status |= RlStShadowSamplingSet(map, data, kShadowQuality, kShadowSoftness, kShadowTolerance);
    return status;
}

LtStatus IlluminateRay(LtGenericLight l, const double *origin, const double *direction, double t0, double t1,
                       LtLightMedium medium, double q1, double q2, double threshold, double *colour)
{
    double location[3];
    RlStTriple(l->instanceData, kLocation, location);
    return LiLightOmniIlluminateRay(l, location, origin, direction, t0, t1, medium, q1, q2, threshold,
                                    colour);
}

void ClearCallerPointers(void *data)
{
    for (LtNat32 i : {kData, kEmission, kNormalise, kFree})
        SetPointer(data, kRlStArgument, i, nullptr);
}

LtStatus SetMethods(void *data)
{
    // Pointer arguments are never taken over from a document.
    ClearCallerPointers(data);
    RlStShadowingLightSetMethods(data, reinterpret_cast<LtFunc>(Illuminate), reinterpret_cast<LtFunc>(Power),
                                 reinterpret_cast<LtFunc>(ShadowCreate), kRlStPointMask);
    LtStatus status = 0;
    if (LtGenericLight l = RlStLightOfData(data).record)
        status = LiLightSetMethod(l, 20, reinterpret_cast<LtFunc>(IlluminateRay));
    const LtData resolution =
        RlDataNat32(static_cast<LtNat32>(RlStInt(data, kShadowResolution)), LtTypeInt32);
    RlShaderDataSetItem(data, kRlStUniform, kRlGonioResolution, &resolution);
    SetPointer(data, kRlStUniform, kRlGonioMapInfo, LiTextureInfoCreate());
    AddInstance(data);
    return status;
}

LtStatus Release(void *data)
{
    if (auto *info = static_cast<RlTextureInfo *>(Pointer(data, kRlStUniform, kRlGonioMapInfo)))
        LiTextureInfoDestroy(info, 0);
    SetPointer(data, kRlStUniform, kRlGonioMapInfo, nullptr);
    DropMap(data);
    SetRenderObject(data, nullptr);
    // Caller data with a free function is freed by the last instance
    // that holds it.
    void *userData = Pointer(data, kRlStArgument, kData);
    if (RemoveInstance(data, userData) && userData)
        if (RlGonioFreeFunc free = Function<RlGonioFreeFunc>(data, kFree))
            free(userData);
    SetPointer(data, kRlStArgument, kData, nullptr);
    SetPointer(data, kRlStArgument, kFree, nullptr);
    return 0;
}

RlStArgument Own(LtNat32 id, const char *name, LtData fallback, const RlStRange *limits = nullptr,
                 const RlStRange *second = nullptr)
{
    return {.kind = RlStKind::Own,
            .id = id,
            .name = name,
            .fallback = fallback,
            .version = kRlVersion56,
            .limits = limits,
            .second = second};
}

RlStArgument Pointer(LtNat32 id, const char *name, LtNat32 version = kRlVersion56)
{
    return {.kind = RlStKind::Own, .id = id, .name = name, .type = LtTypeGenericPtr, .version = version};
}

RlStArgument Place(LtNat32 id, const char *name, double x, double y, double z, bool current)
{
    return RlStLightPlace(id, name, x, y, z, current);
}

} // namespace

RlGonioLight *RlGonioLightMakeRenderObject(void *data)
{
    RlGonioLight *object = data ? LiGonioLightCreate() : nullptr;
    if (!object)
        return nullptr;
    if (Orient(data, object) != 0) {
        LiGonioLightFree(object);
        return nullptr;
    }
    double colour[3];
    RlStUniformTriple(data, kRlGonioColour, colour);
    if (Load(data, object, colour) != 0) {
        // The object's default state shines isotropically: the render goes
        // on with it and the failure is reported.
        LiDiagnosticBegin(kWarning, 1018, kModule);
        LtGenericLight l = RlStLightOfData(data).record;
        LiDiagnosticGenericPtr(l ? l->shader : nullptr);
        LiDiagnosticEnd();
    }
    return object;
}


LtStatus rls_goniometric_light(void)
{
    static constexpr RlStRange kUnitRange = RlStBetween(0, 1);
    static constexpr LtNat32 kUnitValues[] = {0, 1, 2, 3, 4};
    RlStArgument units = RlStLightUnits(40, false);
    units.limitValues = kUnitValues;
    const RlStArgument arguments[kRlGonioArgumentCount] = {
        {.kind = RlStKind::Dictionary, .id = 10017, .version = kRlVersion60},
        RlStLightColourArgument(24),
        RlStLightColourTemperature(25),
        Place(26, "location", 0, 0, 1, true),
        Place(27, "to", 0, 0, 0, true),
        Place(28, "equator zero", 1, 0, 1, true),
        RlStLightFallOff(29),
        {.kind = RlStKind::Dictionary, .id = 10024, .version = kRlVersion60},
        RlStLightShadowType(31),
        RlStLightShadowTransparency(32),
        RlStLightShadowAcceleration(33),
        RlStLightShadowResolution(34),
        RlStLightShadowQuality(35, true),
        RlStLightShadowSoftness(36),
        RlStLightShadowTolerance(37, true),
        {.kind = RlStKind::Dictionary, .id = 10062, .version = 0x07040300},
        Own(39, "file name", RlDataText("")),
        units,
        RlStLightBoolean(41, "scattering"),
        RlStLightBoolean(42, "forwards"),
        Own(43, "power from file", RlDataReal(0, LtTypeFloat)),
        Pointer(44, "data"),
        Pointer(45, "emission"),
        Pointer(46, "normalise"),
        Pointer(47, "free"),
        [] {
            RlStArgument a = Own(54, "shadow tolerance", RlDataReal(0, LtTypeFloat), &kUnitRange);
            return a;
        }(),
        Place(48, "location", 0, 0, 1, false),
        Place(49, "to", 0, 0, 0, false),
        Place(50, "equator zero", 1, 0, 1, false),
        RlStLightIntensityOlder(51, 1.0, true),
        RlStLightShadowsOlder(52),
        RlStLightShadowQuality(53, false),
    };
    static const RlStHistory kHistories[] = {{0, 29}, {3, 26}, {4, 27}, {5, 28}, {7, 30}, {12, 31}, {14, 25}};
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeColour, 0x100},
        {"Unnamed", LtTypeInt32, 0x100, 0,
         [] {
             LtData d{};
             d.type = LtTypeInt32;
             d.value.i32 = 256;
             return d;
         }()},
        {"Unnamed", LtTypeGenericPtr, 0x100},
        {"Unnamed", LtTypeGenericPtr, 0x100},
        {"Colour", LtTypeColour, 0x300},
        {"Position", LtTypePoint, 0x300},
        {"GonioMap", LtTypeGenericPtr, 0xB00},
        {"Param", kRlStTypeHPoint, 0x300},
        {"Plane0_180", kRlStTypeHPoint, 0x300},
        {"Plane90_270", kRlStTypeHPoint, 0x300},
        {"Direction", LtTypeVector, 0x300},
    };
    return RlStConstruct({
        .shaderClass = kRlStLightClass,
        .name = "goniometric",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .defaultFlags = {0, 0, 4, 0x440023, 0, 0, 0, 0},
        .prepare = Prepare,
        .setFlags = SetMethods,
        .release = RlProOnRelease<Release>,
        .gpuText =
            "  float3 L = normalize(Position - Pw);  float3 H = normalize(-UnitI + L);  float4 lighting = "
            "lit(dot(L, N), dot(H, N), SpecExp);  float cosPhi = dot(L, Direction);  float phi = cosPhi > "
            "1 ? 0 : (cosPhi < -1 ? 3.14159265 : acos(cosPhi));  float s = phi * Param.x / 3.14159265;  "
            "float d1 = dot(Plane0_180.xyz, Pw) + Plane0_180.w;  float d2 = dot(Plane90_270.xyz, Pw) + "
            "Plane90_270.w;  float theta = atan2(d1, d2);  if (theta < 0) theta += 6.283185;  float t = "
            "theta * Param.y / 6.283185;  float gonio = texRECT(GonioMap, float2(s, t)).a * Param.z;  "
            "Diffuse += lighting.y * gonio * Colour;  Specular += lighting.z * gonio * Colour;",
        .lightData = kRlStPointData,
        .prerender = RlProOnFirstPrerender<Prerender>,
        .postrender = RlProOnLastPostrender<Postrender>,
    });
}
