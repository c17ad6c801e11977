// Hatch segments of the continuous style: they are not chained but filed
// in groups by the polygon of their source edge and their flags, and drawn
// after the chains as two-point lines in screen coordinates, each with its
// primitive announced and its flags sent.
#include "hl_state.h"

#include "ge_model.h"

#include <new>

namespace
{

// The record the image-primitive callback receives (screen points only).
struct LineRecord
{
    LtInt32 **image;
    double **screen;
    double **parameters;
    double **world;
};

} // namespace

LtStatus RlHiddenLineHatchAddSegment(RlHlScene &scene, uint32_t index)
{
    const RlHlSegment &s = scene.segments[index];
    try {
        for (RlHlScene::HatchGroup &g : scene.hatchGroups)
            if (g.polygon == s.polygon && g.flags == s.flags) {
                g.segments.push_back(index);
                return 0;
            }
        scene.hatchGroups.push_back({s.polygon, s.flags, {index}});
    } catch (const std::bad_alloc &) {
        return kRlHlNoMemory;
    }
    return 0;
}

LtStatus RlHiddenLineHatchOutput(RlHlScene &scene)
{
    RlHiddenLineState *st = RlHiddenLineStateGet();
    LtStatus status = 0;
    for (auto g = scene.hatchGroups.rbegin(); g != scene.hatchGroups.rend(); ++g)
        for (auto it = g->segments.rbegin(); it != g->segments.rend(); ++it) {
            if (LtStatus i = RlHiddenLineInterrupted())
                return status | i;
            const RlHlSegment &h = scene.segments[*it];
            double ends[2][4];
            for (int e = 0; e < 2; ++e) {
                for (int k = 0; k < 3; ++k)
                    ends[e][k] = h.end[e][k] * h.end[e][3];
                ends[e][3] = h.end[e][3];
            }
            if (st->driver.primGeometry)
                st->driver.primGeometry(h.primitive ? h.primitive->selfKey : 0);
            if (st->driver.edgeFlag) {
                st->driver.edgeFlag(h.flags);
                st->lastEdgeFlags = h.flags;
            }
            if (!st->driver.polylineBegin || !st->driver.imagePrimitive || !st->driver.polylineEnd)
                st->missingCallback = true;
            if (st->driver.polylineBegin)
                st->driver.polylineBegin(0);
            double *points[2] = {ends[0], ends[1]};
            LineRecord record{nullptr, points, nullptr, nullptr};
            if (st->driver.imagePrimitive)
                status |=
                    st->driver.imagePrimitive(0x404, 2, reinterpret_cast<const LtDriverPointList *>(&record));
            if (st->driver.polylineEnd)
                st->driver.polylineEnd();
        }
    scene.hatchGroups.clear();
    return status;
}
