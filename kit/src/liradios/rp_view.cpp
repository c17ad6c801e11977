// The view record and the eye's visibility rays.
#include "rp_view.h"

#include "ligeom.h"
#include "limemman.h"
#include "liview.h"
#include "rc_api.h"

#include <cmath>
#include <cstring>

namespace
{

constexpr LtStatus kBadGeometry = 0x40000002;
// Primitive flag: the primitive does not hide what lies behind it from the
// eye.
constexpr LtNat32 kSeeThroughFlag = 0x4000;
// Hits a visibility ray goes on past at most: a ray core that keeps
// answering the same see-through surface cannot hold the meshing for ever.
constexpr int kMostSeeThroughHits = 256;

RlRadiosityViewRecord *g_record = nullptr;

double Dot(const double a[3], const double b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The plane through a, b and c; false when it has no normal.
bool Plane(const double a[3], const double b[3], const double c[3], double plane[4])
{
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double length = std::sqrt(Dot(n, n));
    if (!(length > 1e-15) || !std::isfinite(length))
        return false;
    for (int i = 0; i < 3; ++i)
        plane[i] = n[i] / length;
    const double centre[3] = {(a[0] + b[0] + c[0]) / 3, (a[1] + b[1] + c[1]) / 3, (a[2] + b[2] + c[2]) / 3};
    plane[3] = -Dot(plane, centre);
    return true;
}

} // namespace

LtStatus RlRadiosityViewInstall()
{
    RlRadiosityViewFree();
    LtView view = LiViewGet();
    if (!view || LiViewEvaluate(view))
        return kBadGeometry;
    auto *r = static_cast<RlRadiosityViewRecord *>(LiAllocate(sizeof(RlRadiosityViewRecord)));
    if (!r)
        return 0x40000006;
    std::memset(r, 0, sizeof *r);
    // The corners of the unit view volume, corner k at x = k & 1,
    // y = k >> 1 & 1, z = k >> 2 & 1.
    double corner[8][3];
    bool sound = true;
    for (int k = 0; k < 8 && sound; ++k) {
        const double screen[4] = {double(k & 1), double(k >> 1 & 1), double(k >> 2 & 1), 1.0};
        double world[4] = {0, 0, 0, 1};
        sound = LiViewProjectScreenToWorld(screen, world) == 0;
        for (int i = 0; i < 3 && sound; ++i) {
            corner[k][i] = world[i];
            sound = std::isfinite(world[i]);
        }
    }
    // Near, far, left, right, bottom, top.
    static constexpr int kFaces[6][3] = {{0, 2, 1}, {4, 5, 6}, {0, 4, 2}, {1, 3, 5}, {0, 1, 4}, {2, 6, 3}};
    for (int f = 0; f < 6 && sound; ++f)
        sound = Plane(corner[kFaces[f][0]], corner[kFaces[f][1]], corner[kFaces[f][2]], r->planes[f]);
    LtData from{};
    if (sound)
        sound = LiViewGetParameter(view, 4, &from) == 0 && from.value.ptr;
    if (!sound) {
        LiDeallocate(r);
        return kBadGeometry;
    }
    std::memcpy(r->eye, from.value.ptr, sizeof r->eye);
    g_record = r;
    return 0;
}

const RlRadiosityViewRecord *RlRadiosityViewRecordGet()
{
    return g_record;
}

void RlRadiosityViewFree()
{
    if (g_record)
        LiDeallocate(g_record);
    g_record = nullptr;
}

bool RlRadiosityViewSees(const double at[3])
{
    if (!g_record)
        return true;
    double origin[3], direction[3];
    std::memcpy(origin, g_record->eye, sizeof origin);
    for (int i = 0; i < 3; ++i)
        direction[i] = at[i] - origin[i];
    const double length = std::sqrt(Dot(direction, direction));
    if (!(length > 0) || !std::isfinite(length))
        return true;
    for (double &c : direction)
        c /= length;
    int axis = 0;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(direction[i]) > std::fabs(direction[axis]))
            axis = i;
    void *previous = nullptr;
    for (int hits = 0; hits < kMostSeeThroughHits; ++hits) {
        const double distance = (at[axis] - origin[axis]) / direction[axis] - 0.001;
        if (!(distance > 0.001))
            return true;
        void *hit = LiRayTraceVisibility(origin, direction, 0.001, distance, previous);
        if (!hit)
            return true;
        _LtPrimitive *primitive = nullptr;
        void *polygon = nullptr;
        double point[3] = {0, 0, 0};
        LiRayTraceIntersect(&primitive, &polygon, point);
        if (!primitive || !(LiPrimitiveGetFlags(primitive) & kSeeThroughFlag))
            return false;
        std::memcpy(origin, point, sizeof origin);
        previous = hit;
    }
    return false;
}
