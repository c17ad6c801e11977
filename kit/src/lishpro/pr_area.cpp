// The area light's render data: its arguments, and the prerender that
// copies the emitting primitive, triangulates it where needed, makes one
// root patch per polygon and works out the exitance and power (see
// pr_area.h).
#include "pr_area.h"
#include "pr_arealt.h"
#include "ge_model.h"
#include "ligeom.h"
#include "ligeops.h"
#include "liphoto.h"
#include "lishader.h"
#include "si_ray.h"
#include "sh_light.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_set>
#include <new>
#include <vector>

namespace
{

constexpr LtNat32 kMessageNoMemory = 910, kMessageBuild = 912, kMessageUnits = 943, kMessageUnitsType = 944;
constexpr LtNat32 kGeometryBitsControl = 0x20009, kRecordAncestors = 0x8000;
constexpr LtStatus kBadUnits = 258;
constexpr double kSquareFoot = 10.76391042;

// The geometry control that makes expansions record where their results
// came from is raised while any area light's copy lives: one count and one
// saved value for the kit, kept under a lock so that render data made and
// destroyed on different threads keep them consistent.
std::mutex g_controlLock;
// Counts the records holding the control. g_savedBits is meaningful only while this is above zero,
// and both are touched only under g_controlLock.
LtNat32 g_controlHolders = 0;
LtData g_savedBits{};

void RaiseControl(RlAreaRenderData *data)
{
    std::lock_guard<std::mutex> hold(g_controlLock);
    // Only the first holder saves and changes the control. A later one would otherwise save the
    // raised value, and the last release would then leave the bit set.
    if (g_controlHolders++ == 0) {
        g_savedBits = LtData{};
        // If the control cannot be read, an empty bitfield stands in for the saved value, and that
        // is what the last holder writes back.
        if (LiControlGet(kGeometryBitsControl, &g_savedBits) != 0) {
            g_savedBits.type = LtTypeBitfield;
            g_savedBits.value.n32 = 0;
        }
        LtData set = g_savedBits;
        set.type = LtTypeBitfield;
        // The bit is added to those already set, so a saved 0x3 becomes 0x8003 and other settings
        // stay in force.
        set.value.n32 |= kRecordAncestors;
        LiControlSet(kGeometryBitsControl, &set);
    }
    data->holdsControl = 1;
}

void LowerControl(RlAreaRenderData *data)
{
    if (!data->holdsControl)
        return;
    // The record's own mark makes a repeated call harmless: after a failed expansion has lowered
    // the control, the destroy that follows does not count down again.
    data->holdsControl = 0;
    std::lock_guard<std::mutex> hold(g_controlLock);
    if (g_controlHolders > 0 && --g_controlHolders == 0)
        LiControlSet(kGeometryBitsControl, &g_savedBits);
}

void Post(LtNat32 level, LtNat32 message)
{
    LiDiagnosticBegin(level, message, kRlProModule);
    LiDiagnosticEnd();
}

double Dot(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

std::vector<LtPrimitive> RingPrimitives(LtReference *ring)
{
    std::vector<LtPrimitive> out;
    RlGenericReference *r = RlRing(ring);
    if (!r)
        return out;
    // Walks from the entry after r round to r itself. Testing at the end of the loop lets a ring
    // of one entry yield that entry.
    RlGenericReference *n = r->next;
    do {
        out.push_back(static_cast<LtPrimitive>(n->data));
        n = n->next;
    } while (n != r->next);
    return out;
}

// Lists a polygon's vertices in ring order, on which the direction of its normal depends. The size
// test ends the walk after at most 4097 entries, should a ring fail to come back to its start.
std::vector<void *> Corners(LtPrimitive p, void *polygon)
{
    std::vector<void *> out;
    RlGenericReference *ring = RlPolygonRing(p, polygon);
    if (!ring)
        return out;
    RlGenericReference *n = ring->next;
    do {
        out.push_back(n->data);
        n = n->next;
    } while (n != ring->next && out.size() <= 4096);
    return out;
}

// The chain may end in null or lead back to the first polygon; both stop the loop. The list is a
// snapshot, so it has to be taken again after a triangulation.
std::vector<void *> Polygons(LtPrimitive p)
{
    std::vector<void *> out;
    void *first = RlModelFirst(p, LI_PROP_PRIM_POLYS);
    for (void *r = first; r;) {
        out.push_back(r);
        r = RlModelNext(p, r, LI_PROP_POLY_NEXT);
        if (r == first)
            break;
    }
    return out;
}

const double *Position(LtPrimitive p, void *vertex)
{
    static const double kOrigin[3] = {0, 0, 0};
    // World positions are used, so areas, angles and planes already include the primitive's
    // placement. A vertex without one counts as lying at the origin.
    const double *w = RlModelDoubles(p, vertex, LI_PROP_VERT_WORLD);
    return w ? w : kOrigin;
}

// A polygon's plane (unit normal by Newell's rule, offset) and area.
double PolygonPlane(LtPrimitive p, const std::vector<void *> &corners, double plane[4])
{
    double n[3] = {0, 0, 0};
    // Sums over the edges, the last joining back to the first corner. The unit square (0,0),
    // (1,0), (1,1), (0,1) at z = 0 gives n = (0, 0, 2): normal +z, and half the length is the
    // area, 1.
    for (size_t i = 0; i < corners.size(); ++i) {
        const double *a = Position(p, corners[i]), *b = Position(p, corners[(i + 1) % corners.size()]);
        n[0] += (a[1] - b[1]) * (a[2] + b[2]);
        n[1] += (a[2] - b[2]) * (a[0] + b[0]);
        n[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
    const double length = std::sqrt(Dot(n, n));
    // Collapsed polygons, and corners whose sums overflow or are undefined, get a zero plane and
    // area 0, which BuildRoots then passes over.
    if (!(length > 0) || !std::isfinite(length)) {
        std::memset(plane, 0, 4 * sizeof(double));
        return 0;
    }
    for (int i = 0; i < 3; ++i)
        plane[i] = n[i] / length;
    // The offset makes normal · x + offset zero on the plane: a polygon at z = 3 facing +z has
    // offset -3.
    plane[3] = corners.empty() ? 0 : -Dot(plane, Position(p, corners[0]));
    return length / 2;
}

// Four corners whose angles all lie between 60 and 120 degrees.
bool WellShapedQuadrilateral(LtPrimitive p, const std::vector<void *> &corners)
{
    if (corners.size() != 4)
        return false;
    // Each corner is measured between the edges to its neighbours; (i + 3) % 4 is the previous
    // corner, without going below zero.
    for (size_t i = 0; i < 4; ++i) {
        const double *c = Position(p, corners[i]), *a = Position(p, corners[(i + 3) % 4]),
                     *b = Position(p, corners[(i + 1) % 4]);
        double u[3], v[3];
        for (int k = 0; k < 3; ++k)
            u[k] = a[k] - c[k], v[k] = b[k] - c[k];
        const double lu = std::sqrt(Dot(u, u)), lv = std::sqrt(Dot(v, v));
        if (!(lu > 0) || !(lv > 0))
            return false;
        const double cosine = Dot(u, v) / (lu * lv);
        // The cosines of 60 and 120 degrees are 0.5 and -0.5. A 45 degree corner gives about 0.71
        // and fails, and so does an undefined cosine, because the test is written as a negation.
        if (!(cosine >= -0.5 && cosine <= 0.5))
            return false;
    }
    return true;
}

LtContents WithNormals(LtContents contents, bool colours)
{
    // The order matters, because a count of 1 takes the normal alone. The other three are added
    // for colour filtering, where a patch's colour is evaluated from the material.
    LtNat32 ids[4] = {LI_PROP_VERT_NORMAL, LI_PROP_PRIM_MATERIAL, LI_PROP_PRIM_TEXSPACE,
                      LI_PROP_PRIM_TRANSFORM};
    return LiContentsUnion(contents, colours ? 4 : 1, ids);
}

// Normals for every vertex, triangulation where the primitive's polygons
// are not one well-shaped quadrilateral.
LtStatus PreparePrimitive(LtPrimitive p)
{
    LtContents contents = LiPrimitiveGetContents(p);
    // A negative offset means the primitive has no room for vertex normals. The contents must be
    // widened before the reset below, which needs somewhere to put them.
    if (contents && LiContentsFindOffset(contents, LI_PROP_VERT_NORMAL) < 0) {
        LtContents wider = WithNormals(contents, false);
        if (!wider)
            return kRlProSetNoMemory;
        if (LtStatus status = LiPrimitiveSetContents(p, wider))
            return status;
    }
    if (void *first = RlModelFirst(p, LI_PROP_PRIM_VERTS))
        LiVertexResetProperty(p, first, LI_PROP_VERT_NORMAL);
    const LtNat32 flags = LiPrimitiveGetFlags(p);
    if (flags & 0x80)
        return 0;
    const std::vector<void *> polygons = Polygons(p);
    // One well-shaped quadrilateral stays whole and becomes a single patch with four corners.
    // Several polygons are split unless each is already a triangle, even if they are all good
    // quadrilaterals.
    const bool single = (flags & 0xF) == LI_PRIM_TYPE_POLYGON || polygons.size() == 1;
    if (single && !polygons.empty() && WellShapedQuadrilateral(p, Corners(p, polygons[0])))
        return 0;
    bool triangles = true;
    for (void *polygon : polygons)
        triangles = triangles && Corners(p, polygon).size() == 3;
    if (triangles)
        return 0;
    return LiPrimitiveTriangulate(p, 0);
}

LtStatus BuildRoots(RlAreaRenderData *data, const std::vector<LtPrimitive> &primitives)
{
    // Every primitive is prepared before any polygon is counted, since triangulation changes the
    // number of polygons and the root array is sized from that count.
    for (LtPrimitive p : primitives)
        if (LtStatus status = PreparePrimitive(p))
            return status;
    size_t counted = 0;
    for (LtPrimitive p : primitives)
        counted += Polygons(p).size();
    // At least one entry is requested, as calloc may return null for a size of zero and that would
    // be taken for lack of memory. Polygons passed over below leave entries at the end unused, so
    // rootCount is the valid length.
    data->roots =
        static_cast<RlAreaPatch **>(std::calloc(std::max<size_t>(counted, 1), sizeof(RlAreaPatch *)));
    if (!data->roots)
        return kRlProNoMemory;
    data->rootCount = 0;
    data->totalArea = 0;
    for (LtPrimitive p : primitives) {
        const bool colours = RlModelStores(p, LI_PROP_VERT_COLOUR);
        const bool normals = RlModelStores(p, LI_PROP_VERT_NORMAL);
        // A filtering light over a primitive without vertex colours takes
        // each patch's colour from the primitive's material, its texture
        // space and material readied once a render.
        LtMaterial material = nullptr;
        // Vertex colours take precedence: the material is consulted only where the primitive
        // stores none. The texture space is reset before the material, and a material that fails
        // its reset is dropped.
        if (data->colourFiltering && !colours) {
            if (LtShader space = LiPrimitiveGetTextureSpace(p))
                LiShaderReset(space);
            material = LiPrimitiveGetMaterial(p);
            if (material && LiMaterialReset(material) != 0)
                material = nullptr;
        }
        for (void *polygon : Polygons(p)) {
            const std::vector<void *> corners = Corners(p, polygon);
            // Patches have three or four corners: a larger polygon of a
            // primitive marked triangulated emits nothing.
            if (corners.size() < 3 || corners.size() > 4)
                continue;
            double plane[4];
            LtFloat area = PolygonPlane(p, corners, plane);
            // Corners out of range (an overflowing or undefined area) emit
            // nothing rather than an infinite light.
            if (!(area > 1e-10) || !std::isfinite(area))
                continue;
            // The scaling comes after the size test, so the 1e-10 threshold applies to the area in
            // unscaled world units.
            LiUnitsSquareScale(&area);
            RlAreaVertexSample *samples[4] = {};
            double filter[3] = {0, 0, 0};
            bool made = true;
            for (size_t i = 0; i < corners.size(); ++i) {
                const double *normal = normals ? RlModelDoubles(p, corners[i], LI_PROP_VERT_NORMAL) : nullptr;
                // A vertex normal turned away from the polygon's front (the
                // side its corner order faces) would darken the corner: the
                // plane's normal stands in for it.
                if (!normal || !(Dot(normal, plane) > 0))
                    normal = plane;
                const double *colour = colours ? RlModelDoubles(p, corners[i], LI_PROP_VERT_COLOUR) : nullptr;
                static const double kWhite[3] = {1, 1, 1};
                if (!colour)
                    colour = kWhite;
                // The filter is the mean of the corner colours: reds of 1, 0.5 and 0 on a triangle
                // give 0.5. Without vertex colours each corner counts as white, leaving the filter
                // at 1.
                for (int k = 0; k < 3; ++k)
                    filter[k] += colour[k] / double(corners.size());
                if (!(samples[i] =
                          RlAreaTreeVertex(data, corners[i], Position(p, corners[i]), normal, colour)))
                    made = false;
            }
            if (!made)
                return kRlProNoMemory;
            // The material's colour over the patch; a material that cannot
            // be evaluated here (no colour shader, no shading context)
            // leaves the patch unfiltered.
            double patchColour[3];
            std::vector<void *> vertices(corners.begin(), corners.end());
            // The order of the tests matters: patchColour is read only after the evaluation has
            // succeeded. One infinite or undefined channel makes the sum non-finite, so a single
            // test covers all three.
            const bool fromMaterial =
                material &&
                LiShadingEvalPatchColour(material, p, static_cast<LtInt32>(vertices.size()), vertices.data(),
                                         plane, patchColour) == 0 &&
                std::isfinite(patchColour[0] + patchColour[1] + patchColour[2]);
            if (fromMaterial)
                std::memcpy(filter, patchColour, sizeof filter);
            RlAreaPatch *root =
                RlAreaTreeRoot(data, samples, static_cast<LtNat32>(corners.size()), plane, area, filter);
            // A polygon whose root is not made adds neither an entry nor area, so totalArea covers
            // exactly the patches in roots.
            if (!root)
                continue;
            root->materialFilter = fromMaterial;
            data->roots[data->rootCount++] = root;
            data->totalArea += area;
        }
    }
    // Failing here also protects WorkOutExitance, which divides by totalArea for some units.
    if (data->rootCount == 0)
        return kRlProBadFile;
    return 0;
}

LtStatus WorkOutExitance(RlAreaRenderData *data)
{
    // Without a handle the light's plain colour is used. Otherwise c points into the handle, which
    // therefore must stay allocated until the conversion is done.
    double *handle = LiPhotoColourHandle(data->temperature, data->colour);
    const double *c = handle ? handle : data->colour;
    LtStatus status = 0;
    double value = data->intensity;
    switch (data->units) {
    // Units 0 take intensity times colour as the exitance itself, channel by channel, and skip the
    // photometric conversion below.
    case 0:
        for (int i = 0; i < 3; ++i)
            data->exitance[i] = data->intensity * c[i];
        break;
    case 3:
        // An amount for the whole light is spread over its surface: 100 over an area of 4 gives
        // 25. Units 4 do the same after multiplying by 1000, so 2 over 4 gives 500.
        value = data->intensity / data->totalArea;
        break;
    case 4:
        value = data->intensity * 1000 / data->totalArea;
        break;
    case 5:
        break;
    case 6:
        value = data->intensity * 1000;
        break;
    case 8:
        // Turns an amount per square foot into one per square metre: 10 becomes about 107.6.
        value = data->intensity * kSquareFoot;
        break;
    default:
        status = kBadUnits;
        break;
    }
    if (status == 0 && data->units != 0)
        status = LiPhotoConvertToRadio(value, c, data->exitance);
    // Released before the status is examined, so unsupported units or a failed conversion do not
    // leak the handle.
    if (handle)
        LiPhotoFreeColourHandle(handle);
    // An exitance out of range (an intensity near the largest double) is
    // no light rather than an infinite one.
    for (double &e : data->exitance)
        if (!std::isfinite(e))
            e = 0;
    if (status)
        return status;
    // Worked out after out-of-range channels have been set to zero, so the power agrees with the
    // exitance that is kept.
    data->totalPower = LiPhotoConvertToPhoto(data->exitance) * data->totalArea;
    if (!std::isfinite(data->totalPower))
        data->totalPower = 0;
    return 0;
}

} // namespace

double RlAreaLodRatio(double m)
{
    // Grows steeply with m: 0 gives 0.125, 1 gives 10 × 1.6 = 16 and 2 gives 100 × 3.075 = 307.5.
    return std::pow(10.0, m) * (1.475 * m + 0.125);
}

RlAreaTypeData *LiLightAreaTypeDataCreate(void)
{
    return static_cast<RlAreaTypeData *>(std::calloc(1, sizeof(RlAreaTypeData)));
}

LtStatus LiLightAreaTypeDataDestroy(RlAreaTypeData *typeData)
{
    std::free(typeData);
    return 0;
}

namespace
{

// The render data records alive, so that a light record's data word is
// taken as one only when it is one.
std::mutex gLiveLock;
std::unordered_set<const RlAreaRenderData *> &Live()
{
    // The set is allocated once and never deleted, so records destroyed while the program shuts
    // down can still be removed from it. Callers hold gLiveLock while using it.
    static auto *live = new std::unordered_set<const RlAreaRenderData *>;
    return *live;
}

} // namespace

RlAreaRenderData *LiLightAreaRenderDataCreate(void)
{
    // Zeroed memory is the starting state the other functions rely on: null pointers mean nothing
    // to release, and holdsControl at 0 means no control to lower.
    auto *data = static_cast<RlAreaRenderData *>(std::calloc(1, sizeof(RlAreaRenderData)));
    if (data) {
        std::lock_guard guard(gLiveLock);
        // The insertion may throw for lack of memory. The record is then given up and null
        // returned, so no caller gets one that the lookup would not recognise.
        try {
            Live().insert(data);
        } catch (const std::bad_alloc &) {
            std::free(data);
            return nullptr;
        }
    }
    return data;
}

const RlAreaRenderData *RlAreaRenderDataOf(const _LtGenericLight *light)
{
    if (!light)
        return nullptr;
    // A light shader's record: its data word is the shader's instance
    // data, under which the shaders file the render data of a render.
    if (const RlAreaRenderData *filed = RlAreaLightRenderData(light))
        return filed;
    if (const RlAreaRenderData *filed = RlAreaGoniometricLightRenderData(light))
        return filed;
    // A record that carries the render data itself.
    const auto *data = static_cast<const RlAreaRenderData *>(light->instanceData);
    // The data word is only compared as an address and not followed, so a word of another kind is
    // harmless. The lock covers the lookup alone; the caller has to keep the record alive while
    // using the result.
    std::lock_guard guard(gLiveLock);
    return data && Live().count(data) ? data : nullptr;
}

LtStatus LiLightAreaRenderDataSetArg(RlAreaRenderData *data, LtNat32 argument, const LtData *value)
{
    if (!data || !value)
        return kRlProBadArgument;
    switch (argument) {
    case kRlAreaArgMinLod:
        // An undefined value fails the comparison and becomes 0, as a negative one does.
        data->minLod = value->value.d > 0 ? value->value.d : 0;
        break;
    case kRlAreaArgMaxLod:
        data->maxLod = value->value.d > 0 ? value->value.d : 0;
        break;
    case kRlAreaArgNoise:
        // std::clamp would pass an undefined value through, hence the separate test. A factor of
        // 1.7 is stored as 1.
        data->noiseFactor = std::isnan(value->value.d) ? 0 : std::clamp(value->value.d, 0.0, 1.0);
        break;
    case kRlAreaArgPrimitive:
        data->primitive = static_cast<LtPrimitive>(value->value.ptr);
        break;
    case kRlAreaArgUnits: {
        const LtNat32 units = value->value.n32;
        // A wrong type or an unlisted number is reported and replaced by units 0, yet the call
        // still returns 0: the caller learns of it only through the diagnostic.
        if (value->type != LtTypeEnum) {
            LiDiagnosticBegin(0x20000000, kMessageUnitsType, kRlProModule);
            LiDiagnosticString("area");
            LiDiagnosticEnd();
            data->units = 0;
        } else if (units == 0 || units == 3 || units == 4 || units == 5 || units == 6 || units == 8) {
            data->units = units;
        } else {
            LiDiagnosticBegin(0x20000000, kMessageUnits, kRlProModule);
            LiDiagnosticNat32(units);
            LiDiagnosticString("area");
            LiDiagnosticEnd();
            data->units = 0;
        }
        break;
    }
    case kRlAreaArgIntensity:
        data->intensity = value->value.d;
        break;
    case kRlAreaArgTemperature:
        data->temperature = value->value.d;
        break;
    case kRlAreaArgColour:
        std::memcpy(data->colour, value->value.v, sizeof data->colour);
        break;
    case kRlAreaArgErrorBound:
        data->errorBound = value->value.d >= 0.001 ? value->value.d : 0.001;
        break;
    case kRlAreaArgColourFiltering:
        data->colourFiltering = value->value.n32 ? 1 : 0;
        break;
    case kRlAreaArgTypeData:
        data->typeData = static_cast<RlAreaTypeData *>(value->value.ptr);
        break;
    default:
        break;
    }
    return 0;
}

LtStatus LiLightAreaRenderDataGetArg(RlAreaRenderData *data, LtNat32 argument, LtData *value)
{
    if (!data || !value)
        return kRlProBadArgument;
    // These helpers set the type together with the value, so the two cannot disagree in the
    // result.
    auto real = [value](double d) {
        value->type = LtTypeFloat;
        value->value.d = d;
    };
    auto pointer = [value](void *p) {
        value->type = LtTypeGenericPtr;
        value->value.ptr = p;
    };
    switch (argument) {
    case kRlAreaArgMinLod:
        real(data->minLod);
        break;
    case kRlAreaArgMaxLod:
        real(data->maxLod);
        break;
    case kRlAreaArgNoise:
        real(data->noiseFactor);
        break;
    case kRlAreaArgPrimitive:
        pointer(data->primitive);
        break;
    case kRlAreaArgUnits:
        value->type = LtTypeEnum;
        value->value.n32 = data->units;
        break;
    case kRlAreaArgIntensity:
        real(data->intensity);
        break;
    case kRlAreaArgTemperature:
        real(data->temperature);
        break;
    case kRlAreaArgColour:
        value->type = LtTypeColour;
        std::memcpy(value->value.v, data->colour, sizeof data->colour);
        break;
    // Can be read but not set: SetArg has no case for it. It is null until the prerender has
    // expanded the copy.
    case kRlAreaArgExpanded:
        pointer(data->expanded);
        break;
    case kRlAreaArgErrorBound:
        real(data->errorBound);
        break;
    case kRlAreaArgColourFiltering:
        value->type = LtTypeBoolean;
        value->value.n32 = data->colourFiltering;
        break;
    case kRlAreaArgTypeData:
        pointer(data->typeData);
        break;
    default:
        break;
    }
    return 0;
}

LtStatus LiLightAreaRenderDataPrerender(RlAreaRenderData *data, _LtGenericLight *)
{
    if (!data)
        return kRlProBadArgument;
    // A record is prerendered once; a second run would overwrite the copy, the expansion and the
    // tree without releasing them.
    if (data->primitiveCopy)
        return kRlProBadArgument;
    if (data->minLod > data->maxLod)
        std::swap(data->minLod, data->maxLod);
    // The two levels count as different only beyond a relative tolerance. For 2 and 2.0003 the gap
    // 0.0003 is below 5.0003 × 0.0001, so there is no range; for 2 and 2.001 there is.
    data->lodRange = std::fabs(data->minLod - data->maxLod) >=
                     (std::fabs(data->minLod) + std::fabs(data->maxLod) + 1) * 0.0001;
    data->minLodRatio = RlAreaLodRatio(data->minLod);
    data->maxLodRatio = RlAreaLodRatio(data->maxLod);
    // The pointer refers to a field of this same record, so a bytewise copy of the record would
    // still point at the original's factor.
    data->noise = data->noiseFactor >= 0.0001 ? &data->noiseFactor : nullptr;
    if (data->errorBound < 0.001)
        data->errorBound = 0.001;

    // Each step yields null when the one before did, so a missing primitive, missing contents and
    // a failed copy all end in the single error branch below.
    LtContents contents = data->primitive ? LiPrimitiveGetContents(data->primitive) : nullptr;
    LtContents wanted = contents ? WithNormals(contents, data->colourFiltering != 0) : nullptr;
    data->primitiveCopy = wanted ? LiPrimitiveCopy(data->primitive, wanted) : nullptr;
    if (!data->primitiveCopy) {
        Post(0x40000006, kMessageNoMemory);
        return kRlProSetNoMemory;
    }
    // Must come before the expansion, which records where its results came from only while the
    // control is raised.
    RaiseControl(data);
    LtReference *ring = LiPrimitiveExpandBase(data->primitiveCopy, wanted, 0x4);
    if (!ring) {
        // With no expansion made, the copy is destroyed without being contracted. Clearing the
        // pointer keeps the destroy function from releasing it again.
        LiPrimitiveDestroy(data->primitiveCopy);
        data->primitiveCopy = nullptr;
        LowerControl(data);
        Post(0x40000006, kMessageNoMemory);
        return kRlProSetNoMemory;
    }
    // Stored before the steps that can still fail. From here on a failure just returns, and
    // LiLightAreaRenderDataDestroy releases whatever has been made.
    data->expanded = ring;
    if (LtStatus status = RlAreaTreeCreate(data)) {
        Post(0x40000006, kMessageNoMemory);
        return status;
    }
    // The roots come first because their total area enters the exitance for units given for the
    // whole light.
    LtStatus status = BuildRoots(data, RingPrimitives(ring));
    if (status == 0)
        status = WorkOutExitance(data);
    if (status) {
        // The top four bits of the status serve as the diagnostic's level. A status without them,
        // such as kBadUnits (258), is posted at 0x20000000.
        LiDiagnosticBegin(status & 0xF0000000 ? status & 0xF0000000 : 0x20000000, kMessageBuild,
                          kRlProModule);
        LiDiagnosticNat32(status);
        LiDiagnosticEnd();
    }
    return status;
}

LtStatus LiLightAreaRenderDataDestroy(RlAreaRenderData *data)
{
    if (!data)
        return 0;
    {
        // Taken off the live set before anything is released, so RlAreaRenderDataOf cannot find a
        // half-destroyed record through a light's data word.
        std::lock_guard guard(gLiveLock);
        Live().erase(data);
    }
    RlAreaTreeDestroy(data);
    // This frees the array of pointers only, not the patches they point to.
    std::free(data->roots);
    // Taken down in the reverse of the order it was built: the references to the expansion, the
    // expansion itself, the copy, and last the control raised for it.
    if (data->expanded)
        LiPrimitiveReferenceDestroy(static_cast<LtReference *>(data->expanded), 0);
    if (data->primitiveCopy) {
        LiPrimitiveContract(data->primitiveCopy);
        LiPrimitiveDestroy(data->primitiveCopy);
    }
    LowerControl(data);
    std::free(data);
    return 0;
}

LtStatus LiLightAreaEvaluatePower(_LtGenericLight *light, double power[3])
{
    if (!power)
        return kRlProBadArgument;
    const RlAreaRenderData *data = RlAreaRenderDataOf(light);
    // Exitance times area for each channel: 25 over an area of 4 gives 100. A light with no render
    // data, or a null light, reports zero power and still succeeds.
    for (int i = 0; i < 3; ++i)
        power[i] = data ? data->totalArea * data->exitance[i] : 0;
    return 0;
}
