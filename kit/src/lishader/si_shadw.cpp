// Shadow maps of lights: the shadow bounds, the screen axes of a light,
// depth renders from the light through the advanced renderer, packing of
// the depth faces to the rectangles that hold surfaces, validation and
// destruction; then the shadow methods of lights: map filtering, the ray
// core's occlusion test and the trace through transparent occluders.
#include "si_shadw.h"
#include "liiomgr.h"
#include "limemman.h"
#include "sh_pipe.h"
#include "sh_pspan.h"
#include "si_aautl.h"
#include "si_light.h"
#include "si_vars.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <vector>

struct _LtView;
typedef _LtView *LtView;

// Views, the scene bounds and the advanced renderer's services, when
// their modules are present.
LI_EXPORT LtView LiViewGet(void);
LI_EXPORT LtStatus LiViewSet(LtView view);
LI_EXPORT LtView LiViewCreate();
LI_EXPORT LtView LiViewCopy(LtView view);
LI_EXPORT LtStatus LiViewDestroy(LtView view);
LI_EXPORT LtStatus LiViewSetPinhole(LtView view, const double *eye, const double *at, const double *up,
                                    LtNat32 projection, double fieldOfView);
LI_EXPORT LtStatus LiViewSetResolution(LtView view, LtNat32 width, LtNat32 height, double aspect);
LI_EXPORT LtStatus LiViewAutoClipping(LtView view);
LI_EXPORT LtStatus LiViewSetClipping(LtView view, double nearDistance, double farDistance);
LI_EXPORT LtStatus LiViewGetClipping(LtView view, double *nearDistance, double *farDistance);
LI_EXPORT LtStatus LiBoundsSet(const double *bounds);
LI_EXPORT LtStatus LiBoundsGet(double *bounds);
// The occluder's polygon and vertices, from the primitive model.
struct _LtPrimitive;
struct _LtContents;
LI_EXPORT LtStatus LiPolygonGetProperty(_LtPrimitive *primitive, void *polygon, LtNat32 id, LtData *value);
LI_EXPORT void *LiVertexCreate(_LtPrimitive *primitive);
LI_EXPORT LtStatus LiVertexDestroy(_LtPrimitive *primitive, void *vertex);
LI_EXPORT LtStatus LiVertexInterpolate(_LtPrimitive *primitive, _LtContents *sourceContents, LtNat32 count,
                                       void *const *sources, const double *weights, void *dest);
struct _LtGeometryState;
LI_EXPORT LtStatus LiGeometryStateSetContext(_LtGeometryState *state, LtNat32 context);
LI_EXPORT LtStatus LiGeometryStateGetContext(_LtGeometryState *state, LtNat32 *context);

namespace
{

constexpr LtStatus kBad = 0x20000012, kNoMemory = 0x20000006, kInterrupted = 0x40, kNoWidth = 2;
constexpr LtNat32 kScanLineCallback = 0xC0001, kDepthRender = 0x200003, kRenderControl = 0x1000B;
// The geometry-state context whose render list the depth renders draw.
constexpr LtNat32 kShadowGeometryContext = 1;
constexpr double kPi = 3.14159265358979323846;

// These small helpers work on plain arrays of three doubles; callers pass positions, directions
// and map axes alike, so nothing here checks for null or length.
double Dot(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The product is built in a local array before it is copied out, so "out" may be the same array as
// "a" or "b".
void Cross(const double *a, const double *b, double *out)
{
    const double r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    std::memcpy(out, r, sizeof r);
}

// A vector of zero length, or one whose length is not a number, fails the test and is left as it
// is, so no division by zero spreads through the map axes.
void Normalise(double *v)
{
    const double l = std::sqrt(Dot(v, v));
    if (l > 0)
        for (int i = 0; i < 3; ++i)
            v[i] /= l;
}

bool Finite(const double *v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

// The comparison is exact, with no tolerance: a light moved by the smallest step counts as moved,
// and a coordinate that is not a number makes the test false. The validators rely on this to drop
// a map rather than keep a stale one.
bool Same(const double *a, const double *b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// Where the scan-line callback writes the rows of the render in progress.
struct RowCursor
{
    // "next" is where the coming row goes and "end" is one past the room for it; both are reset by
    // RenderFaces for the face in progress, so surplus rows of one face cannot run into the next.
    // "rowSize" counts doubles, not bytes.
    double *next;
    double *end;
    LtInt32 rowSize;
};

// The renderer hands over a row alone, so the cursor is found through the shading context, where
// RenderScope::InstallRows put it. The return value is 0 even for a dropped row, so the render
// goes on.
LtStatus ReceiveRow(void *, const double *row)
{
    RlShadingContext *c = RlShadingContextGet();
    auto *cursor = c ? static_cast<RowCursor *>(c->shadowState[0]) : nullptr;
    // Rows beyond the faces' room are dropped rather than written past it.
    if (!cursor || !row || cursor->next + cursor->rowSize > cursor->end)
        return 0;
    std::memcpy(cursor->next, row, sizeof(double) * static_cast<size_t>(cursor->rowSize));
    cursor->next += cursor->rowSize;
    return 0;
}

// One face's view of a render: eye, the point looked at, the up vector,
// the projection (1 orthographic, 2 perspective) and its size.
struct FaceView
{
    double eye[3], at[3], up[3];
    LtNat32 projection;
    double size;
};

// The kept rectangle of face f of a full render; false when the face holds
// no surface.
bool KeptRectangle(const double *face, LtInt32 res, RlShadowFace &out)
{
    // The bounds start inside out, so the first surface texel sets all four, and r1 still at -1
    // afterwards means that no texel held a surface. With surfaces at row 1, column 2 and row 2,
    // column 0 of a 4 by 4 face, the result is rows 1 to 2 and columns 0 to 2.
    LtInt32 r0 = res, r1 = -1, c0 = res, c1 = -1;
    for (LtInt32 r = 0; r < res; ++r)
        for (LtInt32 col = 0; col < res; ++col)
            if (face[static_cast<size_t>(r) * res + col] < kRlShadowNoSurface) {
                r0 = std::min(r0, r), r1 = std::max(r1, r);
                c0 = std::min(c0, col), c1 = std::max(c1, col);
            }
    if (r1 < 0)
        return false;
    out.firstRow = r0, out.lastRow = r1, out.firstColumn = c0, out.lastColumn = c1;
    return true;
}

// Keeps only the rectangles of the faces that hold surfaces, one after
// another at the start of the buffer; false when no face holds any.
LtStatus Pack(RlShadowMap *m, int faces)
{
    const LtInt32 res = m->resolution;
    const size_t faceSize = static_cast<size_t>(res) * res;
    size_t written = 0;
    bool any = false;
    // Stays true while the faces met so far were kept whole, which means the next face already
    // lies where it would be packed to. One empty or trimmed face ends this, and later faces have
    // to be moved even when they are whole.
    bool inPlace = true;
    size_t offsets[6] = {};
    bool kept[6] = {};
    for (int f = 0; f < faces; ++f) {
        RlShadowFace &face = m->faces[f];
        face = RlShadowFace{};
        const double *source = m->depthData + faceSize * f;
        if (!KeptRectangle(source, res, face)) {
            inPlace = false;
            continue;
        }
        any = kept[f] = true;
        const LtInt32 width = face.lastColumn - face.firstColumn + 1;
        const bool whole = width == res && face.firstRow == 0 && face.lastRow == res - 1;
        // The offset is noted rather than a pointer, because the block may move when it is shrunk
        // below. For two 4 by 4 faces where the first keeps 2 rows of 3 columns, the first starts
        // at 0, the second at 6, and 22 of the 32 doubles stay in use.
        offsets[f] = written;
        if (whole && inPlace) {
            written += faceSize;
            continue;
        }
        inPlace = false;
        for (LtInt32 r = face.firstRow; r <= face.lastRow; ++r) {
            // Source and destination may overlap within the same buffer, hence memmove. Going
            // forward is enough: what has been written can't pass the row being read, since an
            // earlier face gave at most its own size.
            std::memmove(m->depthData + written, source + static_cast<size_t>(r) * res + face.firstColumn,
                         sizeof(double) * static_cast<size_t>(width));
            written += static_cast<size_t>(width);
        }
    }
    // An empty render is no error: the status is 0, but the map is left without data and not
    // valid. The light functions then find no usable map and take the light as unshadowed.
    if (!any) {
        LiDeallocate(m->depthData);
        m->depthData = nullptr;
        m->valid = 0;
        return 0;
    }
    if (written < faceSize * faces) {
        auto *shrunk = static_cast<double *>(LiReallocate(m->depthData, written * sizeof(double)));
        // m->depthData is replaced only on success, so after a failure it still holds the earlier
        // pointer, which RenderFaces releases in its own clean-up.
        if (!shrunk) {
            m->valid = 0;
            return kNoMemory;
        }
        m->depthData = shrunk;
    }
    // The face pointers can be set only now, after the block has reached its final address. Faces
    // that kept nothing stay with a null pointer, which HasData tests.
    for (int f = 0; f < faces; ++f)
        if (kept[f])
            m->faces[f].data = m->depthData + offsets[f];
    m->valid = 1;
    return 0;
}

// Everything a depth render changes, saved to be put back exactly once.
struct RenderScope
{
    // Each step that Begin, PushView and InstallRows complete sets its own flag, and End looks at
    // the flags. End can therefore follow a start that stopped half way, and undoes just what was
    // really done.
    RlShadingContext *context = nullptr;
    LtData control{};
    bool controlSaved = false;
    bool globalsPushed = false;
    bool boundsSet = false;
    double sceneBounds[6] = {};
    // The current geometry state's context, switched to the shadow
    // geometry context for the depth renders.
    bool geometrySwitched = false;
    LtNat32 geometryContext = 0;
    bool lightsSaved = false;
    LtShaderReference *lights = nullptr;
    LtView savedView = nullptr, workView = nullptr;
    bool viewPushed = false;
    bool callbackSet = false;
    LtFunc savedCallback = nullptr;
    RowCursor cursor{};
    void *savedState = nullptr;

    // Prepares the shared state for a depth render: interrupt flag, render control, shader
    // environment, geometry context, bounds and light list. A result other than 0 does not mean
    // that nothing was changed, so the caller has to run End in any case.
    LtStatus Begin()
    {
        context = RlShadingContextGet();
        if (!context)
            return kBad;
        // A leftover interrupt from earlier work would otherwise be read as an interrupt of this
        // render, both at the end of Begin and after each face.
        if (context->interruptFlags)
            *context->interruptFlags &= ~kInterrupted;
        controlSaved = LiControlGet(kRenderControl, &control) == 0;
        if (controlSaved) {
            const LtData one = RlDataNat32(1, LtTypeNat32);
            LiControlSet(kRenderControl, &one);
        }
        globalsPushed = LiShaderPushEnvironment() == 0;
        RlShadowBounds *b = RlShadowBoundsRecord();
        // The bounds are exchanged only when shadow bounds were set and the scene's own could be
        // read. Without the scene's there would be nothing to put back in End.
        const bool saveBounds = b && b->valid && LiBoundsGet(sceneBounds) == 0;
        // Selecting a context drops the kept scene bounds, so the scene's
        // are read before and the shadow bounds set after.
        geometrySwitched = LiGeometryStateGetContext(nullptr, &geometryContext) == 0 &&
                           LiGeometryStateSetContext(nullptr, kShadowGeometryContext) == 0;
        if (saveBounds)
            boundsSet = LiBoundsSet(b->bounds) == 0;
        // The light list is taken out while the depths render and is kept here for End. The flag
        // is needed beside the pointer because a null list is a proper value to restore.
        lights = LiLightListGet();
        lightsSaved = true;
        LiLightListSet(nullptr);
        if (context->interruptFlags && (*context->interruptFlags & kInterrupted))
            return kInterrupted;
        return 0;
    }

    // The render works on a copy of the current view, or on a new one if there is none, so
    // resolution, pinhole and clipping changes do not touch the caller's view. If no view can be
    // made, viewPushed stays false and End leaves the current one in force.
    LtStatus PushView()
    {
        savedView = LiViewGet();
        workView = savedView ? LiViewCopy(savedView) : (LiViewCreate());
        if (!workView)
            return kNoMemory;
        LiViewSet(workView);
        viewPushed = true;
        return 0;
    }

    // The cursor is a member of the scope and its address is published before the callback is
    // installed, so a row that arrives finds it. The scope must outlive the render for the same
    // reason. "count" is in doubles and covers the whole buffer until RenderFaces narrows it to
    // one face.
    LtStatus InstallRows(double *buffer, size_t count, LtInt32 rowSize)
    {
        cursor = {buffer, buffer + count, rowSize};
        savedState = context->shadowState[0];
        context->shadowState[0] = &cursor;
        savedCallback = LiCallBackGet(kScanLineCallback);
        const LtStatus status = LiCallBackSet(kScanLineCallback, reinterpret_cast<LtFunc>(ReceiveRow));
        callbackSet = status == 0;
        return status;
    }

    // Undoes every started step once, in reverse order.
    void End()
    {
        if (!context)
            return;
        if (callbackSet)
            LiCallBackSet(kScanLineCallback, savedCallback);
        callbackSet = false;
        context->shadowState[0] = savedState;
        // The caller's view is put back before the working copy is destroyed, so that the current
        // view never points at a destroyed one.
        if (viewPushed) {
            LiViewSet(savedView);
            LiViewDestroy(workView);
            viewPushed = false;
        }
        // The context goes back before the scene bounds do, because selecting a context drops the
        // bounds; the other order would lose those just restored.
        if (geometrySwitched)
            LiGeometryStateSetContext(nullptr, geometryContext);
        geometrySwitched = false;
        if (boundsSet)
            LiBoundsSet(sceneBounds);
        boundsSet = false;
        // The list counts as restored when it is in force again, whatever
        // the light groups' refresh answered.
        if (lightsSaved && (LiLightListSet(lights), LiLightListGet() != lights)) {
            // Reached when reading the list back does not give the saved one. The failure is
            // reported and the list is emptied, rather than leaving an unexpected list in force.
            LiDiagnosticBegin(0x20000002, 991, 5);
            LiDiagnosticEnd();
            LiLightListSet(nullptr);
        }
        lightsSaved = false;
        if (controlSaved)
            LiControlSet(kRenderControl, &control);
        controlSaved = false;
        if (globalsPushed)
            LiShaderPopEnvironment();
        globalsPushed = false;
    }
};

// Renders the faces of m from the views given and packs them. On failure
// the depth data are freed and m is invalid.
LtStatus RenderFaces(RlShadowMap *m, const FaceView *views, int faces, bool clipped, double nearDistance,
                     double farDistance)
{
    // The scope has no destructor that restores anything, so this function must not return before
    // scope.End() below; that is why the steps are chained on "status" instead of leaving early.
    RenderScope scope;
    LtStatus status = scope.Begin();
    if (status == 0)
        status = scope.PushView();
    // The old depths go first, even when the scope failed to start, and the faces are cleared with
    // them because their pointers lead into that block.
    LiDeallocate(m->depthData);
    m->depthData = nullptr;
    m->valid = 0;
    std::memset(m->faces, 0, sizeof m->faces);
    if (status == 0) {
        // The size is worked out in floating point, so that a large resolution cannot wrap round
        // before it is compared with the limit. A cube map of 1024 texels gives 1024 * 1024 * 6 =
        // 6291456 texels, or 50331648 bytes at 8 bytes each.
        const double texels = static_cast<double>(m->resolution) * m->resolution * faces;
        if (texels * sizeof(double) > kRlShadowMaxBytes)
            status = kNoMemory;
        else
            m->depthData = static_cast<double *>(LiAllocate(static_cast<size_t>(texels) * sizeof(double)));
        if (status == 0 && !m->depthData)
            status = kNoMemory;
    }
    const size_t faceSize = static_cast<size_t>(m->resolution) * m->resolution;
    if (status == 0) {
        // Texels no row reaches hold no surface.
        for (size_t i = 0; i < faceSize * faces; ++i)
            m->depthData[i] = kRlShadowNoSurface;
        // This is the working copy that PushView made current. The aspect of 1.0 goes with the
        // square faces, whose width and height are both the resolution.
        LtView v = LiViewGet();
        status = LiViewSetResolution(v, static_cast<LtNat32>(m->resolution),
                                     static_cast<LtNat32>(m->resolution), 1.0);
        if (status == 0)
            status = scope.InstallRows(m->depthData, faceSize * faces, m->resolution);
        for (int f = 0; f < faces && status == 0; ++f) {
            // The cursor is set to the face's own slot before its render. A face that delivers
            // fewer rows than expected keeps its filler at the end, and the next face still begins
            // at its right place.
            scope.cursor.next = m->depthData + faceSize * f;
            scope.cursor.end = scope.cursor.next + faceSize;
            status = LiViewSetPinhole(v, views[f].eye, views[f].at, views[f].up, views[f].projection,
                                      views[f].size);
            if (status == 0) {
                // The unclipped variants ask with near and far both 0, which fails this test and
                // selects automatic clipping. A reversed or empty range is treated the same way.
                if (clipped && farDistance > nearDistance)
                    status = LiViewSetClipping(v, nearDistance, farDistance);
                else
                    status = LiViewAutoClipping(v);
            }
            // Parallel maps need the near distance that was really used, because
            // LiLightPointToPointSoftShadow subtracts it from the distance along the axis before
            // comparing. The other kinds compare squared distances from the light and have no use
            // for it.
            if (status == 0 && m->mapType == 3) {
                double n = 0, fa = 0;
                if (LiViewGetClipping(v, &n, &fa) == 0)
                    m->nearUsed = n;
                else
                    m->nearUsed = clipped && farDistance > nearDistance ? nearDistance : 0;
            }
            if (status == 0)
                status = LiExecute(kDepthRender);
            const RlShadingContext *c = scope.context;
            // Checked after each face, so an interrupted cube map stops there and its half-filled
            // buffer is never packed or marked valid.
            if (status == 0 && c->interruptFlags && (*c->interruptFlags & kInterrupted))
                status = kInterrupted;
        }
    }
    if (status == 0)
        status = Pack(m, faces);
    // The shared state is restored on success and failure alike, before the failed map's data are
    // released.
    scope.End();
    if (status != 0) {
        LiDeallocate(m->depthData);
        m->depthData = nullptr;
        std::memset(m->faces, 0, sizeof m->faces);
        m->valid = 0;
    }
    return status;
}

// Renders the one face of a directed map seen from `eye` along `direction`
// (projection 2 perspective with `size` the angle, 1 parallel with `size`
// the width) and hands the map out; a failed render destroys it.
LtStatus RenderDirected(RlShadowMap *m, const double *eye, const double *direction, const double *up,
                        LtNat32 projection, double size, double nearDistance, double farDistance,
                        RlShadowMap **map)
{
    FaceView view{};
    // The point looked at is the eye plus the direction, so the direction need not have unit
    // length here; it only has to differ from zero.
    for (int i = 0; i < 3; ++i)
        view.eye[i] = eye[i], view.at[i] = eye[i] + direction[i], view.up[i] = up[i];
    view.projection = projection;
    view.size = size;
    const LtStatus status = RenderFaces(m, &view, 1, true, nearDistance, farDistance);
    if (status != 0) {
        // The map belongs to this function until the render succeeds. On failure it is destroyed
        // and "*map" is not written, so the caller keeps the null it stored there before.
        LiLightShadowMapDestroy(m);
        return status;
    }
    *map = m;
    return 0;
}

// A directed map keeps what it was asked for, so that a later request can
// tell whether the map still answers it.
void KeepRequest(RlShadowMap *m, const double *position, const double *direction, const double *up,
                 double size, double nearDistance, double farDistance)
{
    // The values are kept as they were asked for, before any clamping or fitting. A spot map asked
    // for with 200 degrees is rendered with 179 but remembers 200, so the same request finds it
    // again.
    std::memcpy(m->position, position, sizeof m->position);
    std::memcpy(m->direction, direction, sizeof m->direction);
    std::memcpy(m->up, up, sizeof m->up);
    m->requestedSize = size;
    m->requestedNear = nearDistance;
    m->requestedFar = farDistance;
}

// A directed map stays valid only when asked again for the same kind, size,
// clipping, place and axes (resolution 0 takes the one it has).
void KeepIfRequestedAgain(RlShadowMap *map, LtInt32 type, LtInt32 resolution, const double *position,
                          const double *direction, const double *up, double size, double nearDistance,
                          double farDistance)
{
    if (!map)
        return;
    // The flag can only go from valid to invalid here: a map that was already invalid stays so
    // even if the request matches. The resolution is compared with the requested one, since the
    // one in use may have been cut to the maximum.
    map->valid = map->valid && map->mapType == type &&
                         (resolution == 0 || resolution == map->requestedResolution) &&
                         map->requestedSize == size && map->requestedNear == nearDistance &&
                         map->requestedFar == farDistance && Same(map->position, position) &&
                         Same(map->direction, direction) && Same(map->up, up)
                     ? 1
                     : 0;
}

// Makes an empty map owned by the caller, or returns null. Zero filling leaves it invalid, with no
// depths and no faces. The filter grid is zero as well, so LiLightShadowMapSetSampling has to run
// before the kernel takes samples.
RlShadowMap *NewMap(LtInt32 resolution, LtInt32 type)
{
    auto *m = static_cast<RlShadowMap *>(LiAllocate(sizeof(RlShadowMap)));
    if (!m)
        return nullptr;
    std::memset(m, 0, sizeof *m);
    m->mapType = type;
    m->requestedResolution = resolution;
    m->resolution = std::min(resolution, kRlShadowMaxResolution);
    m->sampleCount = 1;
    m->softness = 1;
    m->biasFactor = m->biasFactorSquared = 1;
    return m;
}

// A map of 0 or fewer texels, or positions and directions that are not
// finite, cannot be rendered.
bool BadRequest(LtInt32 resolution, const double *position, const double *direction, const double *up)
{
    // A missing direction or up vector passes, because a cube map has neither; functions that make
    // directed maps must be given both. A resolution of 0 is refused here, although the validators
    // read 0 as "whatever the map has".
    if (resolution <= 0 || !position || !Finite(position, 3))
        return true;
    if (direction && !Finite(direction, 3))
        return true;
    return up && !Finite(up, 3);
}

} // namespace

// The bounds live in raw storage inside the shading context, so they are shared by whatever runs
// on that context. The assertion stops the build if the record outgrows that storage. Without a
// context there is no record, and the result is null.
RlShadowBounds *RlShadowBoundsRecord(void)
{
    RlShadingContext *c = RlShadingContextGet();
    static_assert(sizeof(RlShadowBounds) <= sizeof(c->shadowBounds));
    return c ? reinterpret_cast<RlShadowBounds *>(c->shadowBounds) : nullptr;
}

// Takes six doubles, low and high for x, y and z in turn, as the corner loop of the parallel map
// reads them. A null argument leaves the earlier bounds in force; LiShadowBoundsReset is the way
// to drop them.
void LiShadowBoundsSet(const double *bounds)
{
    RlShadowBounds *b = RlShadowBoundsRecord();
    if (!b || !bounds)
        return;
    std::memcpy(b->bounds, bounds, sizeof b->bounds);
    b->valid = 1;
}

// Returns 2 when no bounds are set, leaving "bounds" untouched. A null argument is allowed and
// turns the call into a plain question whether bounds exist.
LtStatus LiShadowBoundsGet(double *bounds)
{
    RlShadowBounds *b = RlShadowBoundsRecord();
    if (!b || !b->valid)
        return 2;
    if (bounds)
        std::memcpy(bounds, b->bounds, sizeof b->bounds);
    return 0;
}

void *LiShadowBoundsReset(void)
{
    if (RlShadowBounds *b = RlShadowBoundsRecord())
        b->valid = 0;
    return nullptr;
}

LtStatus LiLightCalculateUpVector(const double *direction, double *up)
{
    // An up vector along the direction would make the cross product zero and leave the map without
    // screen axes. So a nearly vertical light takes y as up and others take z: direction (0, 0,
    // -1) gives (0, 1, 0), and (0.6, 0, -0.8) gives (0, 0, 1). The limits are absolute and suit
    // directions of about unit length.
    const bool vertical = std::fabs(direction[0]) < 0.001 && std::fabs(direction[1]) < 0.001;
    up[0] = 0;
    up[1] = vertical ? 1 : 0;
    up[2] = vertical ? 0 : 1;
    return 0;
}

LtStatus LiLightCalculateScreen(const double *direction, const double *up, double *screenX, double *screenY)
{
    // The y axis comes out against the up vector, so rows count downwards. For direction (0, 0,
    // -1) and up (0, 1, 0), x is (1, 0, 0) and y is (0, -1, 0). The results are copied out last,
    // so an output may share storage with an input.
    double x[3], y[3];
    Cross(direction, up, x);
    Normalise(x);
    Cross(direction, x, y);
    Normalise(y);
    std::memcpy(screenX, x, sizeof x);
    std::memcpy(screenY, y, sizeof y);
    return 0;
}

LtStatus LiLightCalculateShadowType(LtInt32 wanted, LtInt32 *remembered, LtInt32 *type)
{
    // With nothing wanted the type is 2 and the memory is cleared. Otherwise the type becomes 1
    // only on the first request after such a clearing; later requests leave "*type" alone, so the
    // caller must have set it beforehand.
    if (!wanted) {
        *type = 2;
        *remembered = 0;
        return 0;
    }
    if (*remembered == 0)
        *type = 1;
    *remembered = wanted;
    return 0;
}

LtStatus LiLightClippedSpotShadowMapCreate(LtInt32 resolution, const double *position,
                                           const double *direction, const double *up, double angle,
                                           double nearDistance, double farDistance, RlShadowMap **map)
{
    if (!map)
        return kBad;
    *map = nullptr;
    if (BadRequest(resolution, position, direction, up) || !std::isfinite(angle) ||
        !std::isfinite(nearDistance) || !std::isfinite(farDistance))
        return kBad;
    RlShadowMap *m = NewMap(resolution, 1);
    // When no map can be allocated the status is still 0 and "*map" stays null. Callers therefore
    // have to look at the map as well as at the status.
    if (!m)
        return 0;
    KeepRequest(m, position, direction, up, angle, nearDistance, farDistance);
    // At 180 degrees the view plane would be infinitely wide and the tangent below would have no
    // finite value, so the angle used stops at 179.
    const double used = std::clamp(angle, 0.0, 179.0);
    double dir[3] = {direction[0], direction[1], direction[2]};
    Normalise(dir);
    std::memcpy(m->axisDirection, dir, sizeof dir);
    LiLightCalculateScreen(dir, up, m->axisX, m->axisY);
    const double half = used * kPi / 360.0;
    // The axes are scaled in advance so that evaluation needs one division by the distance ahead.
    // At 90 degrees the half angle is 45, its tangent 1 and the scale 0.5: a point as far aside as
    // ahead gets 0.5 * 1 + 0.5 = 1, the edge of the map. An angle near zero gets scale 0, which
    // puts all points at the middle.
    const double scale = half < 0.001 ? 0.0 : 0.5 / std::tan(half);
    for (int i = 0; i < 3; ++i)
        m->axisX[i] *= scale, m->axisY[i] *= scale;
    return RenderDirected(m, position, direction, up, 2, used, nearDistance, farDistance, map);
}

LtStatus LiLightSpotShadowMapCreate(LtInt32 resolution, const double *position, const double *direction,
                                    const double *up, double angle, RlShadowMap **map)
{
    // Near and far of 0 make RenderFaces choose the clipping itself, and they are also what the
    // matching validator compares with.
    return LiLightClippedSpotShadowMapCreate(resolution, position, direction, up, angle, 0, 0, map);
}

LtStatus LiLightOmniShadowMapCreate(LtInt32 resolution, const double *position, RlShadowMap **map)
{
    if (!map)
        return kBad;
    *map = nullptr;
    if (BadRequest(resolution, position, nullptr, nullptr))
        return kBad;
    RlShadowMap *m = NewMap(resolution, 0);
    if (!m)
        return 0;
    std::memcpy(m->position, position, sizeof m->position);
    // The order +x, -x, +y, -y, +z, -z is shared with CubeFace and CubeCoordinates; changing it
    // here alone would make lookups read the wrong face.
    static constexpr double kAxes[6][3] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                           {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
    FaceView views[6]{};
    for (int f = 0; f < 6; ++f) {
        for (int i = 0; i < 3; ++i)
            views[f].eye[i] = position[i], views[f].at[i] = position[i] + kAxes[f][i];
        // The first four faces look sideways and take z as up. The last two look along z, where
        // that would be parallel to the view, so they take x. The signs in CubeCoordinates depend
        // on this choice.
        if (f < 4)
            views[f].up[2] = 1;
        else
            views[f].up[0] = 1;
        views[f].projection = 2;
        // Six views of 90 degrees meet exactly at their edges and cover the whole sphere round the
        // light without overlap.
        views[f].size = 90;
    }
    const LtStatus status = RenderFaces(m, views, 6, false, 0, 0);
    if (status != 0) {
        LiLightShadowMapDestroy(m);
        return status;
    }
    *map = m;
    return 0;
}

LtStatus LiLightClippedOrthoShadowMapCreate(LtInt32 resolution, const double *position,
                                            const double *direction, const double *up, double width,
                                            double nearDistance, double farDistance, RlShadowMap **map)
{
    if (!map)
        return kBad;
    *map = nullptr;
    // An infinite width is let through, unlike infinite clipping distances, because fitting to the
    // bounds below can still bring it down to a finite one.
    if (BadRequest(resolution, position, direction, up) || std::isnan(width) ||
        !std::isfinite(nearDistance) || !std::isfinite(farDistance))
        return kBad;
    RlShadowMap *m = NewMap(resolution, 3);
    if (!m)
        return 0;
    KeepRequest(m, position, direction, up, width, nearDistance, farDistance);
    double dir[3] = {direction[0], direction[1], direction[2]};
    Normalise(dir);
    double sx[3], sy[3];
    Cross(dir, up, sx);
    Normalise(sx);
    // This axis needs no normalising: it is the product of two unit vectors at right angles.
    Cross(dir, sx, sy);
    std::memcpy(m->axisDirection, dir, sizeof dir);
    std::memcpy(m->axisX, sx, sizeof sx);
    std::memcpy(m->axisY, sy, sizeof sy);
    // Fit the view to the shadow bounds, or else the scene's.
    double bounds[6];
    // The shadow bounds win when they are set; otherwise the scene's are read into the same array.
    // If neither is there, the width and position are used as given.
    bool haveBounds = LiShadowBoundsGet(bounds) == 0 || LiBoundsGet(bounds) == 0;
    double used = width;
    double eye[3] = {position[0], position[1], position[2]};
    if (haveBounds) {
        double lo[2] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
        double hi[2] = {-lo[0], -lo[1]};
        for (int k = 0; k < 8; ++k) {
            // The three bits of k choose low or high for x, y and z. For k = 5 they are 1, 0, 1,
            // which takes bounds[1], bounds[2] and bounds[5]: high x, low y, high z.
            const double p[3] = {bounds[k & 1], bounds[2 + ((k >> 1) & 1)], bounds[4 + ((k >> 2) & 1)]};
            const double d[3] = {p[0] - position[0], p[1] - position[1], p[2] - position[2]};
            const double s[2] = {Dot(d, sx), Dot(d, sy)};
            for (int a = 0; a < 2; ++a)
                lo[a] = std::min(lo[a], s[a]), hi[a] = std::max(hi[a], s[a]);
        }
        // The eye slides within the map plane to the middle of the projected box, so the map is
        // centred on what casts shadows. It does not move along the direction, so distances along
        // the axis stay the same.
        const double mx = 0.5 * (lo[0] + hi[0]), my = 0.5 * (lo[1] + hi[1]);
        for (int i = 0; i < 3; ++i)
            eye[i] += mx * sx[i] + my * sy[i];
        // The map gets the larger of the two projected extents, as it is square, but no more than
        // was asked for. Extents of 4 and 6 with a width of 1e20 give 6; with a width of 3 they
        // give 3.
        used = std::min(width, std::max(hi[0] - lo[0], hi[1] - lo[1]));
    }
    // Written as a negated comparison so that a value that is not a number is refused too. An
    // infinite width with no bounds to fit, or bounds that shrink to a point in projection, end
    // here.
    if (!(used > 0) || !std::isfinite(used)) {
        LiLightShadowMapDestroy(m);
        return kNoWidth;
    }
    m->width = used;
    m->inverseWidth = 1.0 / used;
    // The shifted eye becomes the centre from which evaluation measures, while m->position keeps
    // the requested place for validation.
    std::memcpy(m->centre, eye, sizeof eye);
    return RenderDirected(m, eye, direction, up, 1, used, nearDistance, farDistance, map);
}

LtStatus LiLightOrthoShadowMapCreate(LtInt32 resolution, const double *position, const double *direction,
                                     const double *up, double width, RlShadowMap **map)
{
    return LiLightClippedOrthoShadowMapCreate(resolution, position, direction, up, width, 0, 0, map);
}

LtStatus LiLightDistantShadowMapCreate(LtGenericLight, const double *, const double *)
{
    return 0;
}

// The faces point into the one depth block and own nothing, so freeing the block and the record is
// enough. The null result lets a caller clear its pointer in the same statement.
void *LiLightShadowMapDestroy(RlShadowMap *map)
{
    if (map) {
        LiDeallocate(map->depthData);
        LiDeallocate(map);
    }
    return nullptr;
}

LtStatus LiLightShadowMapSetValid(RlShadowMap *map, LtInt32 flag)
{
    if (map)
        map->valid = flag;
    return 0;
}

// Gives the map whether or not it is valid. MapOf, further down, is the one that filters out
// invalid maps for shading.
RlShadowMap *RlLightShadowMapOf(LtShader light)
{
    LtGenericLight l = light ? LiLightAliasGetLight(light) : nullptr;
    return l ? static_cast<RlShadowMap *>(l->shadowMap) : nullptr;
}

LtStatus LiLightShadowMapGetValid(RlShadowMap *map, LtInt32 *flag)
{
    // A missing map reads as invalid, so callers need no separate test for it.
    if (flag)
        *flag = map ? map->valid : 0;
    return 0;
}

LtStatus LiLightClippedSpotShadowMapValidate(RlShadowMap *map, LtInt32 resolution, const double *position,
                                             const double *direction, const double *up, double angle,
                                             double nearDistance, double farDistance)
{
    KeepIfRequestedAgain(map, 1, resolution, position, direction, up, angle, nearDistance, farDistance);
    return 0;
}

LtStatus LiLightSpotShadowMapValidate(RlShadowMap *map, LtInt32 resolution, const double *position,
                                      const double *direction, const double *up, double angle)
{
    return LiLightClippedSpotShadowMapValidate(map, resolution, position, direction, up, angle, 0, 0);
}

LtStatus LiLightOmniShadowMapValidate(RlShadowMap *map, LtInt32 resolution, const double *position)
{
    if (!map)
        return 0;
    // A cube map depends on its place and resolution alone, so no axes or clipping are compared.
    // As with the directed maps, an invalid map is not revived by a matching request.
    map->valid = map->valid && map->mapType == 0 &&
                         (resolution == 0 || resolution == map->requestedResolution) &&
                         Same(map->position, position)
                     ? 1
                     : 0;
    return 0;
}

LtStatus LiLightClippedOrthoShadowMapValidate(RlShadowMap *map, LtInt32 resolution, const double *position,
                                              const double *direction, const double *up, double width,
                                              double nearDistance, double farDistance)
{
    KeepIfRequestedAgain(map, 3, resolution, position, direction, up, width, nearDistance, farDistance);
    return 0;
}

LtStatus LiLightOrthoShadowMapValidate(RlShadowMap *map, LtInt32 resolution, const double *position,
                                       const double *direction, const double *up)
{
    // The width compared is 1e20 with near and far 0, so a map passes only if it was asked for
    // with exactly those values. The stored width request is compared, not the narrower width the
    // fitting chose.
    return LiLightClippedOrthoShadowMapValidate(map, resolution, position, direction, up, 1e20, 0, 0);
}

LtStatus LiLightDistantShadowMapValidate(LtGenericLight, const double *, const double *)
{
    return 0;
}

// Shadow evaluation: percentage-closer filtering of the maps over a
// jittered grid, cube and area-light sampling, ray occlusion and the
// classification of approximate hard shadows.
namespace
{

// With this flag, samples that fall off the map are left out of the total. That is needed when
// several faces pool their counts, since such samples are found on the neighbouring face.
constexpr LtInt32 kNotCounted = 0x1;

struct Window
{
    // The filter's centre in texels, with the first and last column and row it may touch; both
    // ends are included. "inside" says that the filter with its jitter margin stays on the map.
    double x, y;
    LtInt32 columns[2], rows[2];
    bool inside;
};

Window WindowAt(const RlShadowMap *m, double u, double v)
{
    Window w{};
    const double h = m->filterHalfWidth[0];
    const double res = m->resolution;
    w.x = res * u;
    w.y = res * v;
    auto span = [h](double centre, LtInt32 out[2]) {
        out[0] = static_cast<LtInt32>(std::trunc(centre - h));
        out[1] = static_cast<LtInt32>(std::trunc(centre + h));
        // A narrow filter could start and end in the same texel, which would give the window no
        // area. Centre 10.5 with half width 0.3 gives 10 and 10, and becomes 10 to 11.
        if (out[1] == out[0])
            out[1] += 1;
    };
    span(w.x, w.columns);
    span(w.y, w.rows);
    // Half a grid step is added to the half width because the kernel scales its jitter by that
    // much, so samples can land beyond the plain filter.
    const double wx = h + m->gridHalfStep[0], wy = h + m->gridHalfStep[1];
    w.inside = w.x - wx > 0 && w.x + wx < res && w.y - wy > 0 && w.y + wy < res;
    return w;
}

bool HasData(const RlShadowFace *f)
{
    // A cleared face has all four bounds at 0, but so does one whose only surface is texel (0, 0).
    // The stored depth tells the two apart.
    return f && f->data &&
           (f->firstColumn || f->lastColumn || f->firstRow || f->lastRow || f->data[0] < kRlShadowNoSurface);
}

double StoredDepth(const RlShadowFace *f, LtInt32 column, LtInt32 row)
{
    // Packed faces hold only their rectangle, so the row length is the rectangle's width, not the
    // resolution. With columns 3 to 6 and rows 2 to 4, column 5 of row 3 is entry 1 * 4 + 2 = 6.
    // The texel must lie in the rectangle; callers test InRectangle first.
    const LtInt32 width = f->lastColumn - f->firstColumn + 1;
    return f->data[static_cast<size_t>(row - f->firstRow) * width + (column - f->firstColumn)];
}

bool InRectangle(const RlShadowFace *f, LtInt32 column, LtInt32 row)
{
    return column >= f->firstColumn && column <= f->lastColumn && row >= f->firstRow && row <= f->lastRow;
}

double NextJitter(RlShadingContext *c)
{
    // Without a table the jitter is a constant 0.5, which shifts the whole sample grid evenly.
    if (!c || !c->jitterTable)
        return 0.5;
    const double j = c->jitterTable[c->jitterIndex];
    // The index lives in the shading context and moves on with each call, so results depend on how
    // many samples were drawn before. RlShadingStartJitter resets it to make them repeatable.
    c->jitterIndex = c->jitterIndex >= static_cast<LtInt32>(kRlJitterCount) - 1 ? 0 : c->jitterIndex + 1;
    return j;
}

} // namespace

void RlShadingStartJitter(LtNat32 sample)
{
    // An odd stride walks all 512 entries before one comes again, and puts
    // neighbouring samples far apart in the table.
    constexpr LtNat32 kStride = 331;
    // Sample 1 starts at entry 331 and sample 2 at 662 - 512 = 150. The sample number is reduced
    // before the multiplication so that large numbers cannot overflow it.
    if (RlShadingContext *c = RlShadingContextGet())
        c->jitterIndex = static_cast<LtInt32>((sample % kRlJitterCount) * kStride % kRlJitterCount);
}

namespace
{

// Gives an area without surfaces the number of samples it would have had, in proportion to the
// window's share of the filter. For half width 2 and a 4 by 4 grid, a full window of 4 by 4 texels
// counts 16 and one cut to 2 by 4 counts 8.
LtInt32 EmptyTotal(const RlShadowMap *m, const Window &w)
{
    const double h = m->filterHalfWidth[0];
    const double area = static_cast<double>(w.columns[1] - w.columns[0]) * (w.rows[1] - w.rows[0]);
    return static_cast<LtInt32>(area / (4 * h * h) * m->gridCount[0] * m->gridCount[1]);
}

// Counts the samples of one window on one face: shadowed, total, and the
// code (1 inside, 2 nothing to compare, 3 partly outside the map).
void FaceSample(RlShadowMap *m, const RlShadowFace *face, const Window &w, double depth, LtInt32 *shadowed,
                LtInt32 *total, LtInt32 *code)
{
    *shadowed = 0;
    // No surface on the face means nothing can block the light: no sample is shadowed, but the
    // window still counts towards the total, as CubeSample averages over faces.
    if (!HasData(face)) {
        *total = EmptyTotal(m, w);
        *code = 2;
        return;
    }
    const double wx = m->gridHalfStep[0], wy = m->gridHalfStep[1];
    // The window is widened by half a grid step for the jitter. Only windows that may touch the
    // kept rectangle pay for the kernel; the rest are known to be lit.
    const bool overlaps = w.columns[0] - wx <= face->lastColumn && w.columns[1] + wx >= face->firstColumn &&
                          w.rows[0] - wy <= face->lastRow && w.rows[1] + wy >= face->firstRow;
    if (overlaps) {
        RlShadingContext *c = RlShadingContextGet();
        // A hook in the context may replace the standard kernel. It is called with the same
        // arguments and has to fill the two counts and the code in the same way.
        auto kernel = c && c->shadowMapSampleHook
                          ? reinterpret_cast<RlShadowKernelFunc>(c->shadowMapSampleHook)
                          : RlShadowMapKernel;
        const LtInt32 window[4] = {w.columns[0], w.columns[1], w.rows[0], w.rows[1]};
        kernel(m, face, w.x, w.y, depth, window, shadowed, total, code);
        return;
    }
    *total = EmptyTotal(m, w);
    const LtInt32 res = m->resolution;
    const bool wholly = w.columns[1] < 0 || w.columns[0] >= res || w.rows[1] < 0 || w.rows[0] >= res;
    const bool partly = w.columns[0] < 0 || w.columns[1] > res || w.rows[0] < 0 || w.rows[1] > res;
    *code = wholly ? 2 : partly ? 3 : 1;
}

double Transmission(LtInt32 shadowed, LtInt32 total)
{
    // With no samples at all the point counts as lit, which also avoids dividing by zero.
    return total > 0 ? 1.0 - static_cast<double>(shadowed) / total : 1.0;
}

// The main cube face of q and its coordinates on it.
int CubeFace(const double *q)
{
    // The axis with the largest size decides, and ties go to x before y before z, so a direction
    // along an edge gets one definite face. The numbers match the order in which the faces were
    // rendered.
    const double ax = std::fabs(q[0]), ay = std::fabs(q[1]), az = std::fabs(q[2]);
    if (ax >= ay && ax >= az)
        return q[0] >= 0 ? 0 : 1;
    if (ay >= az)
        return q[1] >= 0 ? 2 : 3;
    return q[2] >= 0 ? 4 : 5;
}

void CubeCoordinates(int face, const double *q, double *u, double *v)
{
    // Each face divides by its own main coordinate, which therefore must not be zero. On face 0, q
    // = (2, 1, 0) gives u = 0.5 - 1/4 = 0.25 and v = 0.5. The signs follow from the up vectors of
    // the six views.
    const double x = q[0], y = q[1], z = q[2];
    switch (face) {
    case 0:
        *u = 0.5 - y / (2 * x), *v = 0.5 - z / (2 * x);
        break;
    case 1:
        *u = 0.5 - y / (2 * x), *v = 0.5 + z / (2 * x);
        break;
    case 2:
        *u = 0.5 + x / (2 * y), *v = 0.5 - z / (2 * y);
        break;
    case 3:
        *u = 0.5 + x / (2 * y), *v = 0.5 + z / (2 * y);
        break;
    case 4:
        *u = 0.5 + y / (2 * z), *v = 0.5 - x / (2 * z);
        break;
    default:
        *u = 0.5 + y / (2 * z), *v = 0.5 + x / (2 * z);
        break;
    }
}

double CubeSample(const RlShadowMap *map, const double *q, double depth)
{
    // The copy takes the flag so that the light's own map stays unchanged. It shares the depth
    // data with the original and must not be destroyed.
    RlShadowMap copy = *map;
    copy.samplingFlags |= kNotCounted;
    const int main = CubeFace(q);
    double u, v;
    CubeCoordinates(main, q, &u, &v);
    int faces[3] = {main, -1, -1};
    if (!WindowAt(&copy, u, v).inside) {
        // The neighbours across the nearer u edge and the nearer v edge.
        static constexpr int kAcrossU[6][2] = {{3, 2}, {2, 3}, {0, 1}, {1, 0}, {2, 3}, {3, 2}};
        static constexpr int kAcrossV[6][2] = {{5, 4}, {5, 4}, {5, 4}, {5, 4}, {1, 0}, {1, 0}};
        // For q = (2, -1.9, 0) the main face is 0 with u = 0.5 + 1.9/4 = 0.975, so the table gives
        // face 3, towards negative y. On that face u is about -0.026, just past the opposite edge,
        // and the filter reaches back over it.
        faces[1] = kAcrossU[main][u > 0.5 ? 0 : 1];
        faces[2] = kAcrossV[main][v > 0.5 ? 0 : 1];
    }
    LtInt32 shadowed = 0, total = 0;
    for (int f : faces) {
        // Half the face number is the index of its axis. A coordinate near zero there would blow
        // up the division in CubeCoordinates, and the direction is nowhere near that face anyway.
        if (f < 0 || std::fabs(q[f / 2]) < 1e-10)
            continue;
        double fu, fv;
        CubeCoordinates(f, q, &fu, &fv);
        Window w = WindowAt(&copy, fu, fv);
        const LtInt32 res = copy.resolution;
        // Clamping cuts the window to the part that lies on this face. An empty face then adds
        // samples only for its share, and a window wholly outside shrinks to nothing and adds
        // none.
        for (LtInt32 *span : {w.columns, w.rows})
            for (int k = 0; k < 2; ++k)
                span[k] = std::clamp(span[k], 0, res);
        LtInt32 s = 0, t = 0, code = 0;
        FaceSample(&copy, &copy.faces[f], w, depth, &s, &t, &code);
        shadowed += s;
        total += t;
    }
    // The counts are pooled before dividing, so each face weighs by the samples it really took and
    // no seam shows along the cube's edges.
    return Transmission(shadowed, total);
}

double AreaSample(const RlShadowMap *map, const double *point, const double *normal)
{
    RlShadowMap copy = *map;
    copy.samplingFlags |= kNotCounted;
    double d[3], q[3], gn[3];
    for (int i = 0; i < 3; ++i)
        d[i] = point[i] - map->centre[i];
    // The normal offset grows with the distance from the light, measured as the sum of the three
    // coordinate sizes, because a texel covers more ground further out.
    const double g = map->normalOffset * (std::fabs(d[0]) + std::fabs(d[1]) + std::fabs(d[2]));
    for (int i = 0; i < 3; ++i)
        gn[i] = g * normal[i], q[i] = d[i] + gn[i];
    const double squared = Dot(q, q);
    const double depth = squared * map->biasFactorSquared;
    const double big = std::sqrt(squared);
    // A point at the light's centre has no direction to look up, and is lit. The negated test also
    // catches values that are not numbers.
    if (!(big > 0))
        return 1.0;
    // The light is treated as a disc of equal area when it is a single polygon, and as a sphere
    // otherwise. An area of 4 pi gives a radius of 2 for the disc and 1 for the sphere.
    const double radius = std::sqrt(map->areaSize / (map->singlePolygon ? kPi : 4 * kPi));
    const int main = CubeFace(q);
    double u, v;
    CubeCoordinates(main, q, &u, &v);
    const RlShadowFace *face = &copy.faces[main];
    double found = 0;
    // Looks for a nearer surface within a tenth of the map round the point. Without one the point
    // is lit and no filtering is done. The distance found is squared, like the depths of this map,
    // and is less than the point's own.
    if (!LiLightGetShadowDistance(u, v, 0.1, &copy, face, squared, &found))
        return 1.0;
    const double b = std::sqrt(found);
    // A surface this close to the light's centre is ignored. With radius 1 and the point at
    // distance 3 the limit is 1 * 3 / 4 = 0.75, so one at 0.7 does not shadow and one at 0.8 does.
    if (b < radius && b < radius * big / (radius + big))
        return 1.0;
    // The offset's size along the ray: a surface facing the light has a
    // negative projection, which would give every point a negative
    // penumbra and leave it lit.
    const double offset = std::fabs(Dot(q, gn)) / big;
    if (offset == 0) {
        // Without a normal offset the penumbra has no finite width: the
        // point takes the plain test of the map's own sampling.
        return LiLightSampleShadow(u, v, depth, &copy, face);
    }
    // The penumbra widens with the light's radius and with the gap between occluder and point.
    // Radius 1, point at 4, occluder at 2 and offset 0.5 give 0.5 / 2 * 256 = 64.
    // LiLightShadowMapSetSampling divides by 256 again, so this is a quarter of the map to each
    // side.
    const double w = radius * (big - b) / big / (2 * b * offset) * 256;
    if (!(w > 0.1))
        return 1.0;
    // The map stores 1 minus the bias, while the sampling call takes the bias itself, so it is
    // turned back here. Only the copy is changed, as the width differs from point to point.
    const double bias = 1 - copy.biasFactor;
    LiLightShadowMapSetSampling(&copy, copy.normalOffset, copy.sampleCount, w * map->softness, bias);
    copy.samplingFlags |= kNotCounted;
    return LiLightSampleShadow(u, v, depth, &copy, face);
}

RlShadowMap *MapOf(LtGenericLight light)
{
    auto *m = light ? static_cast<RlShadowMap *>(light->shadowMap) : nullptr;
    // An invalid map is treated as none, and the light functions then report full light instead of
    // reading outdated depths.
    return m && m->valid ? m : nullptr;
}

// The start distance that the shadow functions' two words carry: the two
// halves of a double, low word first (0, 0 is 0.0), as the ray-trace core's
// shadow queries take it; a value that is not a finite distance of at least
// 0 starts at 0.
double StartOfWords(LtNat32 first, LtNat32 second)
{
    // The words 0 and 0x3FF00000 form the double 1.0. Copying the bytes avoids reading an integer
    // through a pointer to double.
    const uint64_t bits = uint64_t{second} << 32 | first;
    double start = 0;
    std::memcpy(&start, &bits, sizeof start);
    return std::isfinite(start) && start > 0 ? start : 0.0;
}

LtStatus OcclusionTest(void *skip, const double *point, const double *direction, LtNat32 first,
                       LtNat32 second, double distance, double *transmission, int service)
{
    RlShadingContext *c = RlShadingContextGet();
    // If the context or the ray core's service is missing, nothing is counted as blocking and the
    // transmission is 1.
    auto occlusion = c ? reinterpret_cast<RlRayOcclusionFunc>(c->rayCoreServices[service]) : nullptr;
    LiShaderPushEnvironment();
    const double e =
        occlusion ? occlusion(point, direction, StartOfWords(first, second), distance, skip) : 0.0;
    LiShaderPopEnvironment();
    *transmission = std::clamp(1.0 - e, 0.0, 1.0);
    // The transmission is written even when the ray was interrupted; the status tells the caller
    // that it may not be final.
    return c && c->interruptFlags && (*c->interruptFlags & kInterrupted) ? kInterrupted : 0;
}

// Places of the occlusion tests and the last-hit query among the ray-trace
// core's services.
constexpr int kOcclusionService = 3, kContinuedOcclusionService = 4, kLastHitService = 5;
constexpr LtNat32 kPropPolygonPlane = 518;
// Shadow flags: interpolate the occluder's vertex data, run its
// displacement.
constexpr LtNat32 kShadowVertexData = 0x2, kShadowDisplacement = 0x4;
// Reflectance flag (set 1) that takes the transmission weight from the
// shader globals rather than the material.
constexpr LtNat32 kReflectanceOwnWeight = 0x4;
// Transparent occluders followed along one shadow ray at most: past them
// the light is taken as stopped, so a ray core that keeps answering the
// same surface cannot recurse without end.
constexpr int kMostTransparentOccluders = 64;

// Points the anti-aliasing state's shadow light at a sample while a
// method runs, and clears it after.
class ShadowLightScope
{
public:
    // The pointer is cleared afterwards, not set back to an earlier one, so two of these scopes
    // must not be nested. Without a context or anti-aliasing state both ends do nothing.
    explicit ShadowLightScope(LtLightSample sample)
    {
        RlShadingContext *c = RlShadingContextGet();
        m_state = c ? static_cast<RlAAState *>(c->aaState) : nullptr;
        if (m_state)
            m_state->shadowLight = sample;
    }
    ~ShadowLightScope()
    {
        if (m_state)
            m_state->shadowLight = nullptr;
    }
    ShadowLightScope(const ShadowLightScope &) = delete;
    ShadowLightScope &operator=(const ShadowLightScope &) = delete;

private:
    RlAAState *m_state = nullptr;
};

void RunShader(LtShader shader)
{
    if (shader)
        LiShaderExecute(shader);
}

// The distance along the ray from the point to the occluder's polygon
// plane; the distance to the hit point when the polygon has no plane or
// the ray runs in it.
double DistanceToOccluder(_LtPrimitive *p, void *polygon, const double *point, const double *direction,
                          const double *hit)
{
    LtData plane{};
    if (polygon && !(LiPolygonGetProperty(p, polygon, kPropPolygonPlane, &plane) & 2) && plane.value.ptr) {
        const double *q = static_cast<const double *>(plane.value.ptr);
        const double facing = Dot(q, direction);
        // For the plane z = 5, stored as (0, 0, 1, -5), a ray from the origin along z gives |0 -
        // 5| / 1 = 5. The direction should have unit length, since the result is subtracted from
        // the ray's length.
        if (facing != 0 && std::isfinite(facing))
            return std::fabs((Dot(point, q) + q[3]) / facing);
    }
    double d[3];
    for (int i = 0; i < 3; ++i)
        d[i] = hit[i] - point[i];
    return std::sqrt(Dot(d, d));
}

// Shades the occluder at the hit as a shadow sees it: the opacity A, the
// transmitted colour T, the surface colour C and the transmission weight
// v the transparency, colour and reflectance shaders leave.
struct OccluderSurface
{
    double opacity = 1, transmitted[3] = {}, colour[3] = {}, weight = 0;
};

OccluderSurface ShadeOccluder(RlShaderGlobals *g, LtMaterial m, LtNat32 reflectanceFlags, LtNat32 shadowFlags,
                              _LtPrimitive *p, void *polygon, const double *hit)
{
    // Making an interpolated vertex costs a good deal, so it is done only when a vertex stage, the
    // shadow flags or the material ask for it.
    const bool vertexWanted =
        g->stageEntry[kRlStageVertex] || (shadowFlags & kShadowVertexData) || m->needsTextureCoordinates;
    void *vertex = nullptr;
    if (vertexWanted) {
        vertex = LiVertexCreate(p);
        void *sources[4];
        double weights[4];
        // If the weights or the interpolation fail, the vertex is given up and the occluder is
        // shaded without vertex data, rather than with half-filled values.
        if (vertex && (RlPolygonInterpolationWeights(p, polygon, hit, g->Ng, sources, weights) != 0 ||
                       (LiVertexInterpolate(p, nullptr, 4, sources, weights, vertex) & 2))) {
            LiVertexDestroy(p, vertex);
            vertex = nullptr;
        }
    }
    if (vertex) {
        g->vertexData = vertex;
        if (g->stageEntry[kRlStageVertex])
            reinterpret_cast<RlVertexStageFunc>(g->stageEntry[kRlStageVertex])(
                g->stagePrototype[kRlStageVertex], g, g->stageData[kRlStageVertex], vertex);
    }
    // The order matters: texture spaces come first because later shaders may read the coordinates,
    // and displacement comes before the shaders for transparency and colour.
    RunShader(LiPrimitiveGetTextureSpace(p));
    RunShader(m->slots[kRlSlotTextureSpace]);
    if (shadowFlags & kShadowDisplacement)
        RunShader(m->slots[kRlSlotDisplacement]);
    // These are the values of an opaque surface. A material without a transparency shader leaves
    // them alone and so blocks the light.
    g->alpha = 1.0;
    for (double &t : g->To)
        t = 0;
    RunShader(m->slots[kRlSlotTransparency]);
    RunShader(m->slots[kRlSlotColour]);
    if (reflectanceFlags)
        RunShader(m->slots[kRlSlotReflectance]);
    OccluderSurface s;
    s.opacity = g->alpha;
    for (int i = 0; i < 3; ++i) {
        s.transmitted[i] = g->To[i];
        s.colour[i] = g->Co[i];
    }
    s.weight = (reflectanceFlags & kReflectanceOwnWeight) ? g->glob_kt : m->specularTransmission;
    if (vertex) {
        // The globals let go of the vertex before it is destroyed, so that no later shader can
        // follow the pointer.
        g->vertexData = nullptr;
        LiVertexDestroy(p, vertex);
    }
    return s;
}

// One step of the transparent shadow: the occlusion test over the segment,
// and past a transparent occluder the rest of the segment (the continued
// test) filtered by the occluder's surface. `colour` may be null.
double TransparentTrace(RlShadingContext *c, LtNat32 shadowFlags, void *skip, const double *point,
                        const double *direction, LtNat32 first, LtNat32 second, double distance,
                        double *colour, int service, int depth)
{
    auto occlusion = reinterpret_cast<RlRayOcclusionFunc>(c->rayCoreServices[service]);
    // From here on the function must leave through "done", which pops this environment once. A
    // plain return would leave the stack one level too deep for each occluder met.
    LiShaderPushEnvironment();
    RlShaderGlobals *g = c->shaderGlobals;
    const double e =
        occlusion ? occlusion(point, direction, StartOfWords(first, second), distance, skip) : 0.0;
    if (g)
        g->inside_shadow = 1;
    double t = 1.0 - e;
    auto done = [&](double value) {
        LiShaderPopEnvironment();
        return std::clamp(value, 0.0, 1.0);
    };
    // An unblocked segment ends the walk with the full value. When the depth limit is reached, the
    // plain result of this occlusion test stands.
    if (t >= 1.0 || !g || depth >= kMostTransparentOccluders)
        return done(t);
    auto lastHit = reinterpret_cast<RlRayLastHitFunc>(c->rayCoreServices[kLastHitService]);
    _LtPrimitive *p = nullptr;
    void *polygon = nullptr;
    double hit[3] = {};
    // The last hit is read straight after the test it belongs to and kept in local variables,
    // because the recursive call below traces another ray. If it cannot be told what was hit, the
    // occlusion result stands as it is.
    if (!lastHit || lastHit(&p, &polygon, hit) != 0 || !p || !Finite(hit, 3))
        return done(t);
    LtMaterial m = LiPrimitiveGetMaterial(p);
    LtNat32 reflectanceFlags = 0;
    if (m && m->slots[kRlSlotReflectance])
        LiShaderGetFlags(m->slots[kRlSlotReflectance], 1, &reflectanceFlags);
    // An occluder that is not transparent, does not transmit and has no reflectance flags cannot
    // let light through, so it is not shaded.
    if (!m || !(m->transparent || m->transmits || reflectanceFlags))
        return done(t);

    LiShadingInitialisePolygon(p, polygon);
    const double along = DistanceToOccluder(p, polygon, point, direction, hit);
    for (int i = 0; i < 3; ++i)
        g->unitI[i] = direction[i];
    // The globals' own storage takes the hit: what "P" and "Pw" pointed at
    // may belong to the point being lit.
    g->P = g->storageP;
    g->Pw = g->storagePw;
    std::memcpy(g->storageP, hit, sizeof hit);
    std::memcpy(g->storagePw, hit, sizeof hit);

    // The rest of the ray is traced before this occluder is shaded, so no shader runs when
    // something further on blocks the light. With a light 10 away and panes at 4 and 7, the
    // remaining lengths are 6 and then 3.
    const double f = TransparentTrace(c, shadowFlags, skip, hit, direction, first, second, distance - along,
                                      colour, kContinuedOcclusionService, depth + 1);
    if (!(f > 0))
        return done(0.0);
    const OccluderSurface s = ShadeOccluder(g, m, reflectanceFlags, shadowFlags, p, polygon, hit);
    const double a = s.opacity, v = s.weight;
    const double *cs = s.colour, *ts = s.transmitted;
    const bool transmits = ts[0] > 0 || ts[1] > 0 || ts[2] > 0;
    // The surface is shaded, but turns out opaque with no transmission at this point, so the light
    // stops here. "colour" is not scaled, as a transmission of 0 already removes the light.
    if (!(a < 1 || transmits || v > 0))
        return done(0.0);
    // Each occluder multiplies its own factor into the colour, so the caller must fill it with the
    // light's colour first. With a = 0.5, v = 0, surface colour (1, 0, 0) and transmitted colour
    // (1, 1, 1), red is kept whole and green and blue are halved.
    if (colour)
        for (int i = 0; i < 3; ++i)
            colour[i] *= (1 - a) + v * a * cs[i] + a * cs[i] * ts[i];
    const double weighted = v > 0 ? v * (cs[0] + cs[1] + cs[2]) / 3 : 0;
    const double filtered = transmits ? a * (cs[0] * ts[0] + cs[1] * ts[1] + cs[2] * ts[2]) / 3 : 0;
    // The single value uses the mean of the three channels. The same example gives 0.5 + 0.5 *
    // 1/3, about 0.67, times what the rest of the ray let through.
    return done(f * ((1 - a) + weighted + filtered));
}

LtStatus TransparentShadow(LtNat32 shadowFlags, void *skip, const double *point, const double *direction,
                           LtNat32 first, LtNat32 second, double distance, double *transmission,
                           double *colour)
{
    RlShadingContext *c = RlShadingContextGet();
    // Without a shading context there is no ray core to ask, so the light is taken as unblocked
    // and the colour stays as it was.
    if (!c) {
        *transmission = 1.0;
        return 0;
    }
    *transmission = TransparentTrace(c, shadowFlags, skip, point, direction, first, second, distance, colour,
                                     kOcclusionService, 0);
    return c->interruptFlags && (*c->interruptFlags & kInterrupted) ? kInterrupted : 0;
}

} // namespace

LtStatus LiLightShadowMapSetSampling(RlShadowMap *map, double normalOffset, LtInt32 sampleCount,
                                     double softness, double bias)
{
    if (!map)
        return 0;
    map->normalOffset = normalOffset;
    map->sampleCount = sampleCount;
    map->softness = softness;
    // The bias shortens the tested depth: 0.01 gives the factor 0.99. The square is kept as well
    // because cube and spot maps compare squared distances.
    map->biasFactor = 1 - std::clamp(bias, 0.0, 1.0);
    map->biasFactorSquared = map->biasFactor * map->biasFactor;
    const double s = std::max(softness, 1.0);
    // The factor is 1/256, so softness 1 means a filter reaching 1/256 of the map to each side: 2
    // texels at a resolution of 512. Softness below 1 does not narrow it further.
    const double h = map->resolution * 0.00390625 * s;
    map->filterHalfWidth[0] = map->filterHalfWidth[1] = h;
    // Both limits apply per axis, not to the whole grid. One sample or fewer gives a 1 by 1 grid;
    // a count of 9 can give 9 by 9, and counts above 16 act as 16.
    const LtInt32 minimum = sampleCount <= 1 ? 1 : std::min(sampleCount, 16);
    const LtInt32 maximum = sampleCount <= 1 ? 1 : 16;
    auto round = [](double x) { return static_cast<LtInt32>(x + 0.5); };
    // A small filter takes about one sample per texel across: half width 1 gives 2 on each axis,
    // raised to the minimum. From half width 2 on, with more than one sample asked for, the grid
    // starts from 4 by 4.
    if (static_cast<LtInt32>(4 * h * h) < maximum) {
        const LtInt32 n = std::clamp(round(2 * h), minimum, maximum);
        map->gridCount[0] = map->gridCount[1] = n;
    } else {
        map->gridCount[1] = std::clamp(round(std::sqrt(static_cast<double>(maximum))), minimum, maximum);
        map->gridCount[0] =
            std::clamp(round(static_cast<double>(maximum) / map->gridCount[1]), minimum, maximum);
    }
    for (int a = 0; a < 2; ++a) {
        // The steps divide the filter evenly: half width 2 with 4 samples gives steps of 1 and
        // half steps of 0.5. They depend on resolution, softness and count, so they are set
        // together here and should not be changed singly.
        map->gridStep[a] = 2 * h / map->gridCount[a];
        map->gridHalfStep[a] = map->gridStep[a] / 2;
    }
    return 0;
}

LtStatus RlShadowMapKernel(RlShadowMap *map, const RlShadowFace *face, double x, double y, double depth,
                           const LtInt32 window[4], LtInt32 *shadowed, LtInt32 *total, LtInt32 *code)
{
    RlShadingContext *c = RlShadingContextGet();
    const double h = map->filterHalfWidth[0];
    const LtInt32 res = map->resolution;
    LtInt32 s = 0, t = 0;
    *code = 1;
    for (LtInt32 j = 0; j < map->gridCount[1]; ++j)
        for (LtInt32 i = 0; i < map->gridCount[0]; ++i) {
            // Samples sit in the middle of their grid cells before the jitter moves them. With x =
            // 128, half width 2 and step 1 they fall at 126.5, 127.5, 128.5 and 129.5.
            const double gx = x - h + map->gridHalfStep[0] + i * map->gridStep[0];
            const double gy = y - h + map->gridHalfStep[1] + j * map->gridStep[1];
            // Drawn before the tests below, so each sample uses one table entry whether or not it
            // counts, and the sequence does not depend on what the map holds.
            const double jitter = NextJitter(c);
            // Floor, not truncation: a sample half a texel left of the map
            // is outside it, not in column 0.
            const auto column = static_cast<LtInt32>(std::floor(gx + jitter * map->gridHalfStep[0]));
            const auto row = static_cast<LtInt32>(std::floor(gy + jitter * map->gridHalfStep[1]));
            if (column < window[0] || column > window[1] || row < window[2] || row > window[3])
                continue;
            // A sample off the map is lit. For a single map it stays in the total and softens the
            // map's border; with the flag set it is dropped, because a neighbouring face answers
            // for it.
            if (column < 0 || column >= res || row < 0 || row >= res) {
                *code = 3;
                if (!(map->samplingFlags & kNotCounted))
                    ++t;
                continue;
            }
            ++t;
            // Outside the kept rectangle there is no surface, so the sample counts as lit without
            // a lookup. Equal depths are not a shadow.
            if (InRectangle(face, column, row) && depth > StoredDepth(face, column, row))
                ++s;
        }
    *shadowed = s;
    *total = map->samplingFlags & kNotCounted ? t : map->gridCount[0] * map->gridCount[1];
    return 0;
}

double LiLightSampleShadow(double u, double v, double depth, RlShadowMap *map, const RlShadowFace *face)
{
    if (!map)
        return 1.0;
    LtInt32 shadowed = 0, total = 0, code = 0;
    FaceSample(map, face, WindowAt(map, u, v), depth, &shadowed, &total, &code);
    return Transmission(shadowed, total);
}

LtInt32 LiLightGetShadowDistance(double u, double v, double radius, RlShadowMap *map,
                                 const RlShadowFace *face, double depth, double *found)
{
    if (!map || !HasData(face) || !found)
        return 0;
    // The search radius is a fraction of the map's width: 0.1 at a resolution of 256 is 25.6
    // texels.
    const double t = map->resolution * radius;
    const auto cx = static_cast<LtInt32>(std::trunc(map->resolution * u));
    const auto cy = static_cast<LtInt32>(std::trunc(map->resolution * v));
    // A rectangle one texel wide or high is treated as holding no occluder for this search.
    if (face->firstColumn == face->lastColumn || face->firstRow == face->lastRow)
        return 0;
    if (cx + t < face->firstColumn || cx - t > face->lastColumn || cy + t < face->firstRow ||
        cy - t > face->lastRow)
        return 0;
    // The texel under the point is tried first, and a nearer surface there ends the search. Depths
    // and the result have the map's own unit, squared distances for a cube.
    const double candidate = InRectangle(face, cx, cy) ? StoredDepth(face, cx, cy) : kRlShadowNoSurface;
    if (depth > candidate) {
        *found = candidate;
        return 1;
    }
    const auto rings = static_cast<LtInt32>(std::trunc(t)) - 1;
    // Square rings are walked outwards, so the answer is a nearer surface close to the point on
    // the map, not the nearest to the light. For 25.6 texels there are 24 rings.
    for (LtInt32 k = 1; k <= rings; ++k) {
        auto visit = [&](LtInt32 col, LtInt32 row) {
            if (!InRectangle(face, col, row))
                return false;
            const double d = StoredDepth(face, col, row);
            if (d < depth) {
                *found = d;
                return true;
            }
            return false;
        };
        for (LtInt32 i = -k; i <= k; ++i)
            if (visit(cx + i, cy - k) || visit(cx + i, cy + k))
                return 1;
        // The corners were covered by the rows above, so the sides leave them out and no texel is
        // looked at twice.
        for (LtInt32 i = -k + 1; i <= k - 1; ++i)
            if (visit(cx - k, cy + i) || visit(cx + k, cy + i))
                return 1;
    }
    return 0;
}

LtStatus LiLightPointToPointSoftShadow(RlShadowMap *map, const double *point, const double *direction,
                                       const double *normal, double distance, double *transmission)
{
    if (!transmission)
        return kBad;
    *transmission = 1.0;
    if (!map || !point || !direction || !normal)
        return kBad;
    if (map->mapType > 4 || map->mapType < 0)
        return kBad;
    // A map without depths, or input that is not finite, leaves the transmission at 1 and is not
    // reported as an error.
    if (!map->depthData || !Finite(point, 3) || !Finite(direction, 3) || !Finite(normal, 3) ||
        !std::isfinite(distance))
        return 0;
    double q[3];
    switch (map->mapType) {
    case 1:
    case 0: {
        // The direction runs from the point to the light, so the negated product is the vector
        // from the light to the point. The offset along the normal grows with the distance and
        // lifts the point off its own surface.
        for (int i = 0; i < 3; ++i)
            q[i] = -distance * direction[i] + distance * map->normalOffset * normal[i];
        // Cube and spot maps hold squared distances from the light, so the bias factor has to be
        // squared too.
        const double depth = Dot(q, q) * map->biasFactorSquared;
        if (map->mapType == 0) {
            *transmission = CubeSample(map, q, depth);
            return 0;
        }
        const double ahead = Dot(q, map->axisDirection);
        // Points behind the light lie outside its cone.
        if (!(ahead > 0))
            return 0;
        // The axes already carry the scale for the cone's angle, so the edges of the view fall at
        // 0 and 1. Points outside it sample off the map and come out lit.
        const double u = Dot(q, map->axisX) / ahead + 0.5, v = Dot(q, map->axisY) / ahead + 0.5;
        *transmission = LiLightSampleShadow(u, v, depth, map, &map->faces[0]);
        return 0;
    }
    case 4:
        *transmission = AreaSample(map, point, normal);
        return 0;
    default: {
        // Parallel maps measure from the shifted centre, not from the light's requested position.
        // The offset is a fraction of the map's width, as a parallel map has the same texel size
        // at any distance.
        for (int i = 0; i < 3; ++i)
            q[i] = point[i] - map->centre[i] + map->width * map->normalOffset * normal[i];
        const double u = map->inverseWidth * Dot(q, map->axisX) + 0.5;
        const double v = map->inverseWidth * Dot(q, map->axisY) + 0.5;
        // The depth is a plain distance past the near plane, so the bias factor is not squared. A
        // point 12 along the axis with near 2 and factor 0.99 is tested at 9.9.
        const double depth = (Dot(q, map->axisDirection) - map->nearUsed) * map->biasFactor;
        *transmission = LiLightSampleShadow(u, v, depth, map, &map->faces[0]);
        return 0;
    }
    }
}

LtStatus LiLightPointToPointHardShadow(void *skip, const double *point, const double *direction,
                                       LtNat32 first, LtNat32 second, double distance, double *transmission)
{
    if (!transmission || !point || !direction)
        return kBad;
    return OcclusionTest(skip, point, direction, first, second, distance, transmission, kOcclusionService);
}

LtStatus LiLightPointToPointTransparentHardShadow(LtNat32 shadowFlags, void *skip, const double *point,
                                                  const double *direction, LtNat32 first, LtNat32 second,
                                                  double distance, double *transmission, double *colour)
{
    if (!transmission || !point || !direction || !colour)
        return kBad;
    return TransparentShadow(shadowFlags, skip, point, direction, first, second, distance, transmission,
                             colour);
}

LtStatus LiLightEvaluateSoftShadow(LtGenericLight light, void *, LtLightSample sample, LtNat32 *lit)
{
    if (!light || !sample)
        return kBad;
    // A light without a valid map is reported as lit, with status 0; it does not fall back to
    // tracing a ray.
    RlShadowMap *m = MapOf(light);
    double t = 1.0;
    LtStatus status = 0;
    if (m)
        status = LiLightPointToPointSoftShadow(m, light->state.point, sample->direction, light->state.normal,
                                               sample->distance[0], &t);
    sample->shadowFactor = t;
    if (lit)
        *lit = t > 0 ? 1 : 0;
    return status;
}

LtStatus LiLightEvaluateHardShadow(LtGenericLight light, void *, LtLightSample sample, LtNat32 *lit)
{
    if (!light || !sample)
        return kBad;
    double t = 1.0;
    LtStatus status = 0;
    {
        // The inner block ends the scope, and with it the sample's pointer in the anti-aliasing
        // state, before the results are stored.
        ShadowLightScope during(sample);
        status = OcclusionTest(nullptr, light->state.point, sample->direction, 0, 0, sample->distance[0], &t,
                               kOcclusionService);
    }
    sample->shadowFactor = t;
    if (lit)
        *lit = t > 0 ? 1 : 0;
    return status & kInterrupted;
}

LtStatus RlLightApproximateHardShadowState(LtGenericLight light, void *, LtLightSample sample, LtNat32 *lit,
                                           LtInt32 *state)
{
    if (!light || !sample)
        return kBad;
    RlShadowMap *m = MapOf(light);
    double t = 1.0;
    LtInt32 decided = 3;
    LtStatus status = 0;
    // The decision is kept in the light's state and reused while it is not 0. It belongs to one
    // shaded point, so it has to be cleared before the light is used for another.
    if (m && light->state.approximateState) {
        // Decided already for this point (by an earlier sample or method).
        decided = light->state.approximateState;
        t = light->state.approximateTransmission;
    } else if (m) {
        // The coarse test uses its own sampling on a copy: at least 2 samples, softness 1.5 or
        // more and a bias of at most 0.05. The light's settings for its normal soft shadow stay as
        // they are.
        RlShadowMap copy = *m;
        LiLightShadowMapSetSampling(&copy, 0.001, std::max(m->sampleCount, 2), std::max(m->softness, 1.5),
                                    std::min(1 - m->biasFactor, 0.05));
        status = LiLightPointToPointSoftShadow(&copy, light->state.point, sample->direction,
                                               light->state.normal, sample->distance[0], &t);
        // State 1 means settled, 2 nearly dark and 3 undecided. With this flag only full light is
        // settled. So 0.5 gives 3 either way, 0.005 gives 2, and exactly 0 gives 2 with the flag
        // but 1 without it.
        if (light->state.effectiveShadowFlags & 0x1) {
            decided = t == 1.0 ? 1 : t >= 0.01 ? 3 : 2;
        } else {
            // Values strictly between 0.99 and 1 still need the exact test.
            decided = t == 0.0 || t == 1.0 ? 1 : t >= 0.01 ? 3 : 2;
        }
        // A trace of light below 0.01 is rounded down, so the sample counts as unlit.
        if (decided == 2)
            t = 0;
        light->state.approximateState = decided;
        light->state.approximateTransmission = t;
    }
    sample->shadowFactor = t;
    if (lit)
        *lit = t > 0 ? 1 : 0;
    if (state)
        *state = decided;
    return status;
}

LtStatus LiLightApproximateHardShadow(LtGenericLight light, void *context, LtLightSample sample, LtNat32 *lit)
{
    LtInt32 state = 0;
    return RlLightApproximateHardShadowState(light, context, sample, lit, &state);
}

LtStatus LiLightEvaluateTransparentHardShadow(LtGenericLight light, void *, LtLightSample sample,
                                              LtNat32 *lit)
{
    if (!light || !sample)
        return kBad;
    double t = 1.0;
    LtStatus status = 0;
    {
        ShadowLightScope during(sample);
        // The sample's colour is passed in as it stands and multiplied by what each transparent
        // occluder lets through, so a second call on the same sample would filter it twice.
        status = TransparentShadow(light->state.effectiveShadowFlags, nullptr, light->state.point,
                                   sample->direction, 0, 0, sample->distance[0], &t, sample->colour);
    }
    sample->shadowFactor = t;
    if (lit)
        *lit = t > 0 ? 1 : 0;
    return status;
}

LtStatus LiLightEvaluateTransparentSoftShadow(LtGenericLight light, void *context, LtLightSample sample,
                                              LtNat32 *lit)
{
    LtInt32 state = 0;
    LtStatus status = RlLightApproximateHardShadowState(light, context, sample, lit, &state);
    // A settled result saves the ray trace. States 2 and 3 go on to it, since a dark spot on the
    // map may be a transparent surface; so does a light without a map, whose state is 3. The trace
    // then replaces the factor stored by the first step.
    if (status == kBad || state == 1)
        return status;
    return status | LiLightEvaluateTransparentHardShadow(light, context, sample, lit);
}

// Shadows of the lights of a list, made before an image.
struct _LtPrimitive;
struct LtReference;
// The scene's primitives.
LI_EXPORT LtReference *LiPrimitiveListGet(void);
LI_EXPORT LtStatus LiPrimitiveListSet(LtReference *ring);
LI_EXPORT LtNat32 LiPrimitiveGetFlags(_LtPrimitive *primitive);
LI_EXPORT LtStatus LiPrimitiveSetFlags(_LtPrimitive *primitive, LtNat32 flags);
LI_EXPORT LtStatus LiPrimitiveGetProperty(_LtPrimitive *primitive, LtNat32 id, LtData *value);
LI_EXPORT void *RlGeomKeyFind(LtNat32 key, LtNat32 kind);
// The kind of key a pointer-typed primitive property holds.
LtNat32 RlModelKeyKind(LtNat32 id);

namespace
{

constexpr LtNat32 kLightClass = 0x50008, kCreateShadow = 4, kDestroyShadowMethod = 6;
constexpr LtNat32 kShadowControl = 0x2000B, kModule13Control = 0xD0002;

LtGenericLight ShadowLight(LtShader light)
{
    if (!light)
        return nullptr;
    LtNat32 shaderClass = 0, count = 0;
    const char *name = nullptr;
    const char *const *names = nullptr;
    // Names of other classes, or a failed enquiry, give null, so the functions below pass over
    // anything in a light list that is not a light.
    if (LiShaderEnquire(light, &shaderClass, &name, &count, &names) != 0 || shaderClass != kLightClass)
        return nullptr;
    return LiLightAliasGetLight(light);
}

void Post(LtStatus status, LtNat32 message, LtShader light)
{
    LiDiagnosticBegin(status, message, 5);
    LiDiagnosticGenericPtr(light);
    LiDiagnosticEnd();
}

// A boolean control read, changed for the run and put back.
struct HeldControl
{
    LtNat32 code;
    LtData value{};
    // Set only after the control was really switched, so restoring touches no control that was
    // already off or could not be set.
    bool changed = false;
};

constexpr LtNat32 kKeptOutOfShadows = 0x2000, kRetainedList = 297;
constexpr LtNat32 kShadowMade = 0x4000000, kShadowMarked = 0x2000000;
constexpr LtNat32 kLongestList = 1u << 24;

template <typename F>
void EachPrimitive(RlGenericReference *ring, F &&f)
{
    if (!ring)
        return;
    // The list is a ring and the walk starts after the given entry, which is therefore visited
    // last. The count stops a damaged ring that never comes back to its start.
    RlGenericReference *n = ring->next;
    LtNat32 walked = 0;
    do {
        if (n->data)
            f(static_cast<_LtPrimitive *>(n->data));
        n = n->next;
    } while (n && n != ring->next && ++walked < kLongestList);
}

// The primitives a primitive's expansion retained (property 297), when it
// holds any.
RlGenericReference *RetainedOf(_LtPrimitive *p)
{
    LtData value{};
    if (LiPrimitiveGetProperty(p, kRetainedList, &value) & 2)
        return nullptr;
    // The property yields a pointer to a key, not the list itself, and the key 0 means that
    // nothing was retained.
    const auto *word = static_cast<const LtNat32 *>(value.value.ptr);
    return word && *word
               ? static_cast<RlGenericReference *>(RlGeomKeyFind(*word, RlModelKeyKind(kRetainedList)))
               : nullptr;
}

} // namespace

LtStatus LiLightCreateShadow(LtShader light)
{
    LtGenericLight l = ShadowLight(light);
    if (!l || !l->methods[kCreateShadow])
        return 0;
    Post(0x8000000, 454, light);
    LiShaderReset(light);
    LtStatus status = 0;
    auto *map = static_cast<RlShadowMap *>(l->shadowMap);
    // A map that is still valid is kept and not rendered again. Changing a light therefore shows
    // in its shadow only after its map has been marked invalid.
    if (!map || !map->valid) {
        // The old map is given up before a new one is made, so the light does not hold two at
        // once.
        if (l->methods[kDestroyShadowMethod])
            reinterpret_cast<RlLightDestroyShadowFunc>(l->methods[kDestroyShadowMethod])(l);
        status = reinterpret_cast<RlLightDestroyShadowFunc>(l->methods[kCreateShadow])(l);
    }
    Post(0x8000000, 455, light);
    if (status & 0x4)
        Post(status, 456, light);
    return status;
}

LtStatus LiLightDestroyShadow(LtShader light)
{
    LtGenericLight l = ShadowLight(light);
    if (l && l->methods[kDestroyShadowMethod])
        reinterpret_cast<RlLightDestroyShadowFunc>(l->methods[kDestroyShadowMethod])(l);
    // The pointer is cleared even if the light has no method to destroy its map, so later shading
    // finds none.
    if (l)
        l->shadowMap = nullptr;
    return 0;
}

LtStatus LiLightListCreateShadows(LtShaderReference *list)
{
    RlShadingContext *c = RlShadingContextGet();
    // The lights' create-shadow methods may change the scene's list: it is
    // put back at the end.
    LtReference *scene = LiPrimitiveListGet();
    if (c && c->interruptFlags)
        *c->interruptFlags &= ~kInterrupted;
    if (!list)
        return 0;
    HeldControl held[2] = {{kShadowControl}, {kModule13Control}};
    // The second control is touched only when module 13 is running; otherwise the count of 1 keeps
    // both loops away from it.
    const int controls = LiModuleIsInitialised(13, 0) == 0 ? 2 : 1;
    // Both controls are read before either is changed, so leaving here needs no restoring.
    for (int i = 0; i < controls; ++i)
        if (LtStatus status = LiControlGet(held[i].code, &held[i].value))
            return status;
    auto restore = [&held] {
        for (HeldControl &h : held)
            if (h.changed)
                LiControlSet(h.code, &h.value);
    };
    // Both switches are off while the maps render; the second only when
    // the first is on.
    if (held[0].value.value.n32) {
        for (int i = 0; i < controls; ++i) {
            if (!held[i].value.value.n32)
                continue;
            const LtData off = RlDataNat32(0, LtTypeBoolean);
            // If one switch cannot be turned off, the one changed before it is put back before
            // leaving.
            if (LtStatus status = LiControlSet(held[i].code, &off)) {
                restore();
                return status;
            }
            held[i].changed = true;
        }
    }
    // With the switch on, the scene's primitives not kept out of shadows
    // are noted now, before the maps render.
    std::vector<_LtPrimitive *> noted;
    if (held[0].value.value.n32)
        EachPrimitive(reinterpret_cast<RlGenericReference *>(scene), [&noted](_LtPrimitive *p) {
            if (!(LiPrimitiveGetFlags(p) & kKeptOutOfShadows))
                noted.push_back(p);
        });
    LtStatus status = 0;
    LtNat32 failed = 0;
    if (auto *ring = reinterpret_cast<RlGenericReference *>(list)) {
        RlGenericReference *n = ring->next;
        do {
            // One light's failure does not stop the rest: the failures are counted for one message
            // at the end, and their status bits are collected.
            if (const LtStatus one = LiLightCreateShadow(static_cast<LtShader>(n->data))) {
                ++failed;
                status |= one;
            }
            if (c && c->interruptFlags && (*c->interruptFlags & kInterrupted)) {
                status |= kInterrupted;
                break;
            }
            // The walk begins after the head and ends once the head itself has been handled, so a
            // ring with a single light is handled once.
            if (n == ring)
                break;
            n = n->next;
        } while (true);
    }
    if (failed) {
        LiDiagnosticBegin(0x20000000, 1231, 5);
        LiDiagnosticNat32(failed);
        LiDiagnosticEnd();
    }
    // The switches go back before the primitives are marked, and this line is reached after an
    // interrupt as well.
    restore();
    // The primitives the noted ones' expansions retained that were made for
    // shadows are marked so.
    for (_LtPrimitive *p : noted)
        EachPrimitive(RetainedOf(p), [](_LtPrimitive *made) {
            const LtNat32 flags = LiPrimitiveGetFlags(made);
            if (flags & kShadowMade)
                LiPrimitiveSetFlags(made, flags | kShadowMarked);
        });
    // The scene's list is put back last, and a failure to do so is added to the status of the
    // lights.
    status |= LiPrimitiveListSet(scene);
    return status;
}

void *LiLightListDestroyShadows(LtShaderReference *list)
{
    if (auto *ring = reinterpret_cast<RlGenericReference *>(list)) {
        RlGenericReference *n = ring->next;
        do {
            LiLightDestroyShadow(static_cast<LtShader>(n->data));
            if (n == ring)
                break;
            n = n->next;
        } while (true);
    }
    return nullptr;
}

// Pictures of maps, when the image and colour modules are present.
LI_EXPORT LtStatus LiColourHLSToRGBFloat(const double hls[3], double rgb[3]);


_LtImage *LiShadowMapToImage(LtShader light, LtInt32 faceNumber)
{
    LtGenericLight l = light ? LiLightAliasGetLight(light) : nullptr;
    auto *m = l ? static_cast<RlShadowMap *>(l->shadowMap) : nullptr;
    if (!m || faceNumber < 0 || faceNumber > 5 || !LiImageCreate || !LiImageAllocateData ||
        !RlImageGetFields || !RlImageSetFields || !RlImageGetPixelBuffer)
        return nullptr;
    const RlShadowFace &f = m->faces[faceNumber];
    // A face whose rectangle is just texel (0, 0) looks the same as an empty one here and gives no
    // picture.
    if (!f.data || (f.firstColumn < 1 && f.lastColumn < 1 && f.firstRow < 1 && f.lastRow < 1))
        return nullptr;
    const LtInt32 res = m->resolution;
    double lo = std::numeric_limits<double>::max(), hi = -lo;
    for (LtInt32 r = f.firstRow; r <= f.lastRow; ++r)
        for (LtInt32 c = f.firstColumn; c <= f.lastColumn; ++c) {
            const double d = StoredDepth(&f, c, r);
            lo = std::min(lo, d);
            // Texels inside the rectangle may still hold no surface. Their huge filler depth is
            // kept out of the maximum, as it would squeeze the real depths into one colour.
            if (d <= 1e19)
                hi = std::max(hi, d);
        }
    // When all surfaces have the same depth the range is zero, and 1 is used to avoid dividing by
    // it.
    const double scale = hi > lo ? hi - lo : 1;
    LtImage image = LiImageCreate();
    if (!image)
        return nullptr;
    LtImageFields fields{};
    // The fields are read first and only some are changed, so the rest keep the values the image
    // was created with. The row offset is in bytes, three for each pixel.
    RlImageGetFields(image, &fields);
    fields.width = fields.height = static_cast<LtNat32>(res);
    fields.bitsPerPixel = 24;
    fields.rowOffset = static_cast<LtNat32>(res) * 3;
    fields.xMax = fields.yMax = static_cast<LtNat32>(res - 1);
    fields.samples = nullptr;
    fields.sampleCount = 0;
    if (RlImageSetFields(image, &fields) != 0 || LiImageAllocateData(image) != 0) {
        // From here on the image belongs to this function until it is returned, so each failing
        // step has to destroy it.
        LiImageDestroy(image);
        return nullptr;
    }
    auto *pixels = static_cast<unsigned char *>(RlImageGetPixelBuffer(image));
    if (!pixels) {
        LiImageDestroy(image);
        return nullptr;
    }
    for (LtInt32 r = 0; r < res; ++r)
        for (LtInt32 c = 0; c < res; ++c) {
            unsigned char *p = pixels + (static_cast<size_t>(r) * res + c) * 3;
            p[0] = p[1] = p[2] = 0;
            // Pixel (r, c) shows texel column r, row c.
            if (!InRectangle(&f, r, c))
                continue;
            const double d = StoredDepth(&f, r, c);
            // Texels without a surface stay black, like those outside the rectangle.
            if (d > hi)
                continue;
            // The nearest depth gets hue 0 and the farthest 300, stopping short of a full turn so
            // that the two ends do not share a colour. With depths from 2 to 6, a depth of 4 gets
            // hue 150.
            const double hls[3] = {300 * (d - lo) / scale, 0.5, 1.0};
            double rgb[3];
            LiColourHLSToRGBFloat(hls, rgb);
            for (int i = 0; i < 3; ++i)
                p[i] = static_cast<unsigned char>(std::clamp(rgb[i], 0.0, 1.0) * 255);
        }
    return image;
}
