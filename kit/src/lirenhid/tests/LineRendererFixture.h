// A kit with the memory, driver, transforms, polygon, geometry and view
// modules and the two line renderers, a perspective view of W x H pixels
// looking down -z from 10 above the origin, the image-drawing driver
// "lidrvimg" current, and a recorder in the driver's slots that keeps
// every call the renderers make: image begin and end, polylines, line
// primitives (screen points divided by w), edge flags and the geometry
// reports. Scenes are meshes given as positions and faces.
#pragma once

#include "KitTestFixture.h"
#include "dr_drivr.h"
#include "dr_image.h"
#include "ligeom.h"
#include "lipoly.h"
#include "liview.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

LI_EXPORT LtStatus LiEntryTransforms(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryWireframe(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryHiddenLine(LtNat32 query, LtData *answer);

struct LineEvent
{
    // 'B' image begin, 'E' image end, '(' polyline begin, ')' polyline end,
    // 'L' a line, 'Y' a polyline of more than two points, 'C' a circle, 'A'
    // an arc, 'F' an edge flag, 'P' primitive geometry, 'G' edge geometry.
    char kind;
    std::array<double, 8> values{};
    LtNat32 code = 0;
    std::array<double, 4> parameters{};
    // Every point of a line or polyline: x, y, z (screen points divided
    // by their w).
    std::vector<double> points{};
    // The parameter pair of every point, when they are carried.
    std::vector<double> pointParameters{};
};

inline std::vector<LineEvent> &LineEvents()
{
    static std::vector<LineEvent> events;
    return events;
}

inline int &LineInterruptAfter()
{
    static int after = -1;
    return after;
}

namespace linerec
{
inline LtStatus ImageBegin(LtInt32 x0, LtInt32 x1, LtInt32 y0, LtInt32 y1)
{
    LineEvents().push_back({'B', {double(x0), double(x1), double(y0), double(y1)}});
    return 0;
}
inline LtStatus ImageEnd()
{
    LineEvents().push_back({'E', {}});
    return 0;
}
inline LtStatus PolylineBegin(LtNat32 word)
{
    LineEvents().push_back({'(', {double(word)}});
    return 0;
}
inline LtStatus PolylineEnd()
{
    LineEvents().push_back({')', {}});
    return 0;
}
// The hidden-line renderer's record: after the image and screen points,
// the parameter and world point pointers.
struct LinePrimitiveRecord
{
    LtInt32 **image;
    double **screen;
    double **parameters;
    double **world;
};
inline LtStatus Primitive(LtNat32 flags, LtNat32 count, const LtDriverPointList *points)
{
    if ((flags & 0x5FF3) == 0 && (flags & 0xA000) && count == 1 && points) {
        // A circle (centre, a point of it, radius) or an arc (centre, start,
        // end, radius): x and y of each point, then the radius.
        const auto *round = reinterpret_cast<const LinePrimitiveRecord *>(points);
        double **p = (flags & 0x8) ? round->world : round->screen;
        const int n = (flags & 0x2000) ? 2 : 3;
        LineEvent e{(flags & 0x2000) ? 'C' : 'A', {}, flags};
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < 2; ++k)
                e.values[2 * i + k] = p[i][k];
        e.values[2 * n] = *p[n];
        LineEvents().push_back(e);
        return 0;
    }
    if ((flags & 0xEFF3) != 0x400 || count < 2 || !points)
        return 0x20000012;
    const auto *record = reinterpret_cast<const LinePrimitiveRecord *>(points);
    LineEvent e{count == 2 ? 'L' : 'Y', {}, flags};
    const bool world = (flags & 0x8) != 0;
    for (LtNat32 i = 0; i < count; ++i)
        for (int k = 0; k < 3; ++k)
            e.points.push_back(world ? record->world[i][k] : record->screen[i][k] / record->screen[i][3]);
    if (flags & 0x1000)
        for (LtNat32 i = 0; i < count; ++i)
            e.pointParameters.insert(e.pointParameters.end(), record->parameters[i],
                                     record->parameters[i] + 2);
    if (count != 2) {
        LineEvents().push_back(e);
        return 0;
    }
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < (world ? 3 : 4); ++k)
            e.values[4 * i + k] = world ? record->world[i][k] : record->screen[i][k];
    if (flags & 0x1000)
        for (int i = 0; i < 2; ++i)
            for (int k = 0; k < 2; ++k)
                e.parameters[2 * i + k] = record->parameters[i][k];
    LineEvents().push_back(e);
    return 0;
}
inline LtStatus EdgeFlag(LtNat32 flags)
{
    LineEvents().push_back({'F', {double(flags)}});
    return 0;
}
inline LtStatus PrimGeometry(LtNat32 word)
{
    LineEvents().push_back({'P', {double(word)}});
    return 0;
}
inline LtStatus EdgeGeometry(LtNat32 a, LtNat32 b)
{
    LineEvents().push_back({'G', {double(a), double(b)}});
    return 0;
}
inline LtStatus Interrupt()
{
    int &n = LineInterruptAfter();
    if (n < 0)
        return 0;
    if (n == 0)
        return 1;
    --n;
    return 0;
}
} // namespace linerec

class LineRendererTest : public ::testing::Test
{
protected:
    static constexpr LtNat32 W = 200, H = 150;

    // Modules a fixture starts besides the renderers' own.
    virtual std::vector<LtEntryFunc> MoreModules() const { return {}; }

    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        for (LtEntryFunc entry : {LiEntryMemory, LiEntryDriver, LiEntryTransforms, LiEntryPolygons,
                                  LiEntryGeometry, LiEntryView, LiEntryWireframe, LiEntryHiddenLine})
            ASSERT_EQ(LiInstallModule(entry), 0u);
        for (LtEntryFunc entry : MoreModules())
            ASSERT_EQ(LiInstallModule(entry), 0u);
        RecordDiagnostics();
        ASSERT_EQ(LiSystemStart(), 0u);
        Recorded().clear();
        const double eye[3] = {0, 0, 10}, at[3] = {0, 0, 0}, up[3] = {0, 1, 0};
        ASSERT_EQ(LiViewSetPinhole(nullptr, eye, at, up, 2, 90), 0u);
        ASSERT_EQ(LiViewSetResolution(nullptr, W, H, 1.0), 0u);
        ASSERT_EQ(LiViewSetClipping(nullptr, 1, 100), 0u);
        driver_ = LiDriverFindFromName("lidrvimg");
        ASSERT_NE(driver_, nullptr);
        ASSERT_EQ(LiDriverSet(driver_), 0u);
        Record();
        LineEvents().clear();
        LineInterruptAfter() = -1;
    }

    // Puts the recorder into the current driver's slots.
    static void Record(bool lines = true)
    {
        auto put = [](LtNat32 slot, auto f) {
            ASSERT_EQ(LiCallBackSet(slot, reinterpret_cast<LtFunc>(f)), 0u);
        };
        put(kRlDrvImageBegin, linerec::ImageBegin);
        put(kRlDrvImageEnd, linerec::ImageEnd);
        put(kRlDrvPolylineBegin, linerec::PolylineBegin);
        put(kRlDrvPolylineEnd, linerec::PolylineEnd);
        if (lines)
            put(kRlDrvImagePrimitive, linerec::Primitive);
        put(kRlDrvEdgeFlag, linerec::EdgeFlag);
        put(kRlDrvPrimGeometry, linerec::PrimGeometry);
        put(kRlDrvEdgeGeometry, linerec::EdgeGeometry);
        put(kRlDrvCheckInterrupt, linerec::Interrupt);
    }

    void TearDown() override
    {
        LiPrimitiveListSet(nullptr);
        if (input_)
            LiPrimitiveReferenceDestroy(input_, 0);
        for (LtPrimitive p : made_)
            LiPrimitiveDestroy(p);
        if (g_rlRegistry)
            LiSystemTerminate();
    }

    static std::string Kinds()
    {
        std::string out;
        for (const LineEvent &e : LineEvents())
            out += e.kind;
        return out;
    }
    static size_t Count(char kind)
    {
        size_t n = 0;
        for (const LineEvent &e : LineEvents())
            n += e.kind == kind;
        return n;
    }
    // The lines in pixels: x0, y0, x1, y1.
    static std::vector<std::array<double, 4>> Lines()
    {
        std::vector<std::array<double, 4>> out;
        for (const LineEvent &e : LineEvents())
            if (e.kind == 'L') {
                const auto &v = e.values;
                out.push_back({v[0] / v[3] * W, v[1] / v[3] * H, v[4] / v[7] * W, v[5] / v[7] * H});
            }
        return out;
    }

    // A mesh of the faces (corner indices into the positions, three
    // doubles a vertex).
    LtPrimitive Mesh(const std::vector<double> &positions, const std::vector<std::vector<LtNat32>> &faces)
    {
        std::vector<LtNat32> counts, indices;
        for (const auto &f : faces) {
            counts.push_back(LtNat32(f.size()));
            indices.insert(indices.end(), f.begin(), f.end());
        }
        const LtNat32 ids[1] = {LI_PROP_VERT_WORLD};
        const double *data[1] = {positions.data()};
        LtPrimitive p = LiPrimitiveCreateMesh(LtNat32(faces.size()), nullptr, counts.data(), indices.data(),
                                              1, ids, data);
        if (p)
            made_.push_back(p);
        return p;
    }

    void SetList(const std::vector<LtPrimitive> &list)
    {
        LiPrimitiveListSet(nullptr);
        if (input_)
            LiPrimitiveReferenceDestroy(input_, 0);
        std::vector<LtPrimitive> copy = list;
        input_ = LiPrimitiveListCreate(LtNat32(copy.size()), copy.data());
        ASSERT_EQ(LiPrimitiveListSet(input_), 0u);
    }

    // A cube of edge 2s centred on c.
    static std::vector<double> CubePositions(const double *c, double s)
    {
        std::vector<double> p;
        for (int i = 0; i < 8; ++i) {
            p.push_back(c[0] + ((i & 1) ? s : -s));
            p.push_back(c[1] + ((i & 2) ? s : -s));
            p.push_back(c[2] + ((i & 4) ? s : -s));
        }
        return p;
    }
    static std::vector<std::vector<LtNat32>> CubeFaces()
    {
        return {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    }

    static LtStatus SetControl(LtNat32 code, LtData value) { return LiControlSet(code, &value); }

    _LtDriver *driver_ = nullptr;
    LtReference *input_ = nullptr;
    std::vector<LtPrimitive> made_;
};
