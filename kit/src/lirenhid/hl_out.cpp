// Line output of the hidden-line renderer: the image framing, the
// per-item notifications (primitive and edge geometry, edge flags) and the
// line primitive in screen or world coordinates, for classified spans and
// for the edges that need no visibility test. Every end record is copied
// before it is scaled by w, so an edge output twice gives the same points.
#include "hl_state.h"

#include "ge_model.h"
#include "ligeom.h"
#include "liview.h"

#include <cmath>
#include <cstring>

namespace
{

constexpr LtNat32 kLine = 0x400, kScreen = 0x4, kWorld = 0x8, kParameters = 0x1000;

// The record the image-primitive callback receives: an integer 0, then the
// screen, parameter and world point pointers.
struct PrimitiveRecord
{
    LtInt32 **image;
    double **screen;
    double **parameters;
    double **world;
};

void Notify(_LtPrimitive *primitive, LtNat32 edge, LtNat32 flags)
{
    RlHiddenLineState *s = RlHiddenLineStateGet();
    const LtNat32 key = primitive ? primitive->selfKey : 0;
    if (s->reportPrimitive && s->driver.primGeometry)
        s->driver.primGeometry(key);
    if (s->reportEdge && s->driver.edgeGeometry)
        s->driver.edgeGeometry(key, edge);
    if (flags != s->lastEdgeFlags && s->driver.edgeFlag) {
        s->lastEdgeFlags = flags;
        s->driver.edgeFlag(flags);
    }
}

// The world point at a screen parameter of the edge: the screen parameter
// maps to the world one through the two ends' w.
void WorldAt(const RlHlEdge &e, double s, double *out)
{
    const double w0 = e.screen[0][3], w1 = e.screen[1][3];
    const double denominator = s * w0 + (1 - s) * w1;
    const double t = denominator != 0 ? s * w0 / denominator : s;
    for (int k = 0; k < 3; ++k)
        out[k] = (1 - t) * e.world[0][k] + t * e.world[1][k];
}

} // namespace

LtStatus RlHiddenLineImageBegin()
{
    RlHiddenLineState *s = RlHiddenLineStateGet();
    const LtNat32 *r = s->imageRectangle;
    if (!s->driver.imageBegin || !r)
        return 0;
    return s->driver.imageBegin(LtInt32(r[0]), LtInt32(r[1]), LtInt32(r[2]), LtInt32(r[3]));
}

LtStatus RlHiddenLineImageEnd()
{
    RlHiddenLineState *s = RlHiddenLineStateGet();
    return s->driver.imageEnd ? s->driver.imageEnd() : 0;
}

LtStatus RlHiddenLineOutputLine(_LtPrimitive *primitive, LtNat32 edge, LtNat32 flags,
                                const double *parameters0, const double *parameters1, const double *end0,
                                const double *end1)
{
    RlHiddenLineState *s = RlHiddenLineStateGet();
    if (!(flags & s->outputMask) && !s->classifyAll)
        return 0;
    Notify(primitive, edge, flags);
    // A driver without one of the three calls gets none of that one; the
    // run says so once in its status.
    if (!s->driver.polylineBegin || !s->driver.imagePrimitive || !s->driver.polylineEnd)
        s->missingCallback = true;
    if (s->driver.polylineBegin)
        s->driver.polylineBegin(0);
    double a[4], b[4];
    std::memcpy(a, end0, sizeof a);
    std::memcpy(b, end1, sizeof b);
    double *points[2] = {a, b};
    double p0[2] = {0, 0}, p1[2] = {0, 0};
    double *parameters[2] = {p0, p1};
    PrimitiveRecord record{nullptr, nullptr, nullptr, nullptr};
    LtNat32 code = kLine;
    if (s->worldOutput) {
        code |= kWorld;
        record.world = points;
    } else {
        for (double *p : points)
            for (int k = 0; k < 3; ++k)
                p[k] *= p[3];
        code |= kScreen;
        record.screen = points;
    }
    if (parameters0 && parameters1) {
        std::memcpy(p0, parameters0, sizeof p0);
        std::memcpy(p1, parameters1, sizeof p1);
        record.parameters = parameters;
        code |= kParameters;
    }
    LtStatus status = 0;
    if (s->driver.imagePrimitive)
        status = s->driver.imagePrimitive(code, 2, reinterpret_cast<const LtDriverPointList *>(&record));
    if (s->driver.polylineEnd)
        s->driver.polylineEnd();
    return status;
}

LtStatus RlHiddenLineOutputSpan(const RlHlScene &scene, const RlHlEdge &e, LtNat32 flags, double t0,
                                double t1)
{
    RlHiddenLineState *s = RlHiddenLineStateGet();
    double ends[2][4];
    const double ts[2] = {t0, t1};
    // The continuous style keeps the ends in world form only when its
    // segments are asked to hold world coordinates.
    const bool continuous = s->style == 2;
    const bool world = continuous ? s->segmentWorld != 0 : s->worldOutput != 0;
    for (int k = 0; k < 2; ++k) {
        const bool whole = ts[k] == double(k) && e.whole[k];
        const double t = ts[k];
        if (world) {
            if (ts[k] == double(k))
                std::memcpy(ends[k], e.world[k], 3 * sizeof(double));
            else
                WorldAt(e, t, ends[k]);
            ends[k][3] = (1 - t) * e.screen[0][2] + t * e.screen[1][2];
        } else {
            for (int j = 0; j < 3; ++j)
                ends[k][j] = (1 - t) * e.screen[0][j] + t * e.screen[1][j];
            ends[k][3] = whole || ts[k] == double(k) ? e.screen[k][3] : 1;
        }
    }
    const RlHlPrimitive &p = scene.primitives[e.primitive];
    auto out = continuous ? RlHiddenLineCollectSegment : RlHiddenLineOutputLine;
    s->collectPolygon = e.side[0] >= 0 ? e.side[0] : e.side[1];
    if (s->parameters) {
        // Vertex parameters are carried at the ends the edge keeps; cut
        // ends take the world interpolation of the two.
        double q[2][2] = {{t0, 0}, {t1, 0}};
        return out(p.primitive, e.sourceEdge, flags, q[0], q[1], ends[0], ends[1]);
    }
    return out(p.primitive, e.sourceEdge, flags, nullptr, nullptr, ends[0], ends[1]);
}

LtStatus RlHiddenLineOutputFlagged(RlHlScene &scene)
{
    RlHiddenLineState *s = RlHiddenLineStateGet();
    LtStatus status = 0;
    for (uint32_t index : scene.noTest) {
        const RlHlEdge &e = scene.edges[index];
        const LtNat32 flags = (e.flags & ~LtNat32(kRlHlVisible)) | kRlHlHidden;
        if (s->classifyAll || (flags & s->outputMask))
            status |= RlHiddenLineOutputSpan(scene, e, flags, 0, 1);
    }
    return status;
}

LtStatus RlHiddenLineOutputPolyline(_LtPrimitive *primitive, LtNat32 edge, LtNat32 flags,
                                    const std::vector<const double *> &points,
                                    const std::vector<const double *> &parameters,
                                    const std::vector<RlHlSegment> *segmentCopies, const RlHlSegment *source)
{
    RlHiddenLineState *s = RlHiddenLineStateGet();
    if (!(flags & s->outputMask) && !s->classifyAll)
        return 0;
    Notify(primitive, edge, flags);
    if (auto item =
            reinterpret_cast<LtStatus (*)(const RlHlSegment *)>(s->slots[LI_CALLBACK_HL_ITEM - 0x190001]);
        item && source && s->classifyAll)
        item(source);
    if (!s->driver.polylineBegin || !s->driver.imagePrimitive || !s->driver.polylineEnd)
        s->missingCallback = true;
    if (s->driver.polylineBegin)
        s->driver.polylineBegin(0);
    // The points go out as copies: homogeneous screen points (x w, y w,
    // z w, w), or world points.
    std::vector<double> copies(4 * points.size());
    std::vector<double *> pointers(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        double *c = &copies[4 * i];
        if (s->worldOutput) {
            if (s->segmentWorld)
                std::memcpy(c, points[i], 3 * sizeof(double));
            else
                LiViewProjectScreenToWorld(points[i], c);
        } else {
            for (int k = 0; k < 3; ++k)
                c[k] = points[i][k] * points[i][3];
            c[3] = points[i][3];
        }
        pointers[i] = c;
    }
    std::vector<double *> parameterPointers;
    PrimitiveRecord record{nullptr, nullptr, nullptr, nullptr};
    LtNat32 code = kLine | (s->worldOutput ? kWorld : kScreen);
    (s->worldOutput ? record.world : record.screen) = pointers.data();
    if (s->parameters && parameters.size() == points.size()) {
        for (const double *q : parameters)
            parameterPointers.push_back(const_cast<double *>(q));
        record.parameters = parameterPointers.data();
        code |= kParameters;
    }
    LtStatus status = 0;
    auto segments = reinterpret_cast<LtStatus (*)(LtNat32, const RlHlSegment *)>(
        s->slots[LI_CALLBACK_HL_POLYLINE_SEGMENTS - 0x190001]);
    if (segments && segmentCopies && !segmentCopies->empty())
        segments(LtNat32(segmentCopies->size() - 1), segmentCopies->data());
    if (s->driver.imagePrimitive && !points.empty())
        status = s->driver.imagePrimitive(code, LtNat32(points.size()),
                                          reinterpret_cast<const LtDriverPointList *>(&record));
    if (s->driver.polylineEnd)
        s->driver.polylineEnd();
    return status;
}

namespace
{

// A circle (two points) or an arc (three points) with its radius: the
// record's point pointers hold the points, then the radius. Screen points
// go as they are (x, y, z, w); world output converts them, and the radius
// becomes the world distance from the centre to the first point after it.
LtStatus OutputRound(_LtPrimitive *primitive, LtNat32 edge, LtNat32 flags, LtNat32 kind, double (*points)[4],
                     int count, double radius, const RlHlSegment *owners)
{
    RlHiddenLineState *s = RlHiddenLineStateGet();
    if (!(flags & s->outputMask) && !s->classifyAll)
        return 0;
    Notify(primitive, edge, flags);
    if (auto item =
            reinterpret_cast<LtStatus (*)(const RlHlSegment *)>(s->slots[LI_CALLBACK_HL_ITEM - 0x190001]);
        item && owners && s->classifyAll)
        item(owners);
    if (!s->driver.polylineBegin || !s->driver.imagePrimitive || !s->driver.polylineEnd)
        s->missingCallback = true;
    if (s->driver.polylineBegin)
        s->driver.polylineBegin(0);
    double converted[3][4] = {};
    double r = radius;
    for (int i = 0; i < count; ++i) {
        if (s->worldOutput && !s->segmentWorld)
            LiViewProjectScreenToWorld(points[i], converted[i]);
        else
            std::memcpy(converted[i], points[i], sizeof converted[i]);
    }
    if (s->worldOutput && !s->segmentWorld)
        r = std::sqrt((converted[1][0] - converted[0][0]) * (converted[1][0] - converted[0][0]) +
                      (converted[1][1] - converted[0][1]) * (converted[1][1] - converted[0][1]) +
                      (converted[1][2] - converted[0][2]) * (converted[1][2] - converted[0][2]));
    double *pointers[4] = {converted[0], converted[1], converted[2], &r};
    pointers[count] = &r;
    PrimitiveRecord record{nullptr, nullptr, nullptr, nullptr};
    (s->worldOutput ? record.world : record.screen) = pointers;
    LtStatus status = 0;
    if (s->driver.imagePrimitive)
        status = s->driver.imagePrimitive(kind | (s->worldOutput ? kWorld : kScreen), 1,
                                          reinterpret_cast<const LtDriverPointList *>(&record));
    if (s->driver.polylineEnd)
        s->driver.polylineEnd();
    return status;
}

} // namespace

LtStatus RlHiddenLineOutputCircle(_LtPrimitive *primitive, LtNat32 edge, LtNat32 flags, const double *centre,
                                  double radius, const RlHlSegment *owners)
{
    double points[2][4];
    std::memcpy(points[0], centre, sizeof points[0]);
    std::memcpy(points[1], centre, sizeof points[1]);
    points[1][0] += radius;
    return OutputRound(primitive, edge, flags, 0x2000, points, 2, radius, owners);
}

LtStatus RlHiddenLineOutputArc(_LtPrimitive *primitive, LtNat32 edge, LtNat32 flags, const double *centre,
                               double radius, double start, double end, const RlHlSegment *owners)
{
    double points[3][4];
    for (double *p : points)
        std::memcpy(p, centre, 4 * sizeof(double));
    points[1][0] += radius * std::cos(start);
    points[1][1] += radius * std::sin(start);
    points[2][0] += radius * std::cos(end);
    points[2][1] += radius * std::sin(end);
    return OutputRound(primitive, edge, flags, 0x8000, points, 3, radius, owners);
}
