// TkPlantBuilder: a synthetic process plant built in memory as a scene graph
// that a published document stores: storeys of square bays, each bay a
// named group placed by its own transform and holding named items - steel
// beams and columns (boxes), pipes (open cylinders along any axis) and
// vessels (upright capped cylinders) - each item one geometry node with
// its own colour and normals. Storeys, bays and items carry their names as
// their user names, as a document's items do: the tree, the attribute bar,
// find and scripts read them there.
//
// The plant is deterministic: the same triangle count always gives the same
// model. Bays are added until the count is reached, laid out on a square
// footprint sized for it, three storeys high (more when the count asks).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "vector/LcLPos3f.h"
#include "vector/LcLVec3f.h"

class LcOaExGeometry;
class LcOaExGroup;
class LcOaGeometryImpl;
class LcOaPartition;

class TkPlantBuilder
{
public:
    // Bay size and storey height in metres.
    static constexpr double kBay = 20.0;
    static constexpr double kStorey = 6.0;
    static constexpr int kStoreys = 3;

    explicit TkPlantBuilder(std::uint64_t seed = 42) : m_state(seed) {}

    // A new root partition (one reference, the caller's) holding the plant
    // of at least triangles triangles, standing on the z axis (its up
    // vector); not yet updated.
    LcOaPartition *Build(std::uint64_t triangles);

    // Each triangle the plant gets, in world coordinates with its corners'
    // normals and its item's colour, for another renderer to be given the
    // same meshes; set before Build.
    using TriangleSink = std::function<void(const LcLPos3f (&corners)[3], const LcLVec3f (&normals)[3],
                                            const LcLVec3f &colour)>;
    void SetTriangleSink(TriangleSink sink) { m_sink = std::move(sink); }

    std::uint64_t GetTriangles() const { return m_triangles; }
    unsigned GetItems() const { return m_items; }
    unsigned GetBays() const { return m_bays; }

private:
    // Adds the items of the bay at grid cell (x, y) of storey level.
    void AddBay(LcOaExGroup *storey, int x, int y, int level);
    // One item: a geometry node named name in colour, filled by fill.
    template <class Fill>
    LcOaExGeometry *Item(const std::u16string &name, const LcLVec3f &colour, Fill fill);
    // Geometry into an open store in the current colour.
    void Box(LcOaGeometryImpl *store, const LcLPos3f &centre, const LcLVec3f &size);
    void Cylinder(LcOaGeometryImpl *store, const LcLPos3f &centre, double radius, double length, int axis,
                  int segments, int caps);

    // One corner of a triangle into the store (and the sink).
    void Vertex(LcOaGeometryImpl *store, const LcLVec3f &normal, const LcLPos3f &at);

    // Uniform in [a, b).
    double Uniform(double a, double b);
    // 0 .. n - 1.
    int Pick(int n);

    std::uint64_t m_state;
    std::uint64_t m_triangles = 0;
    unsigned m_items = 0;
    unsigned m_bays = 0;
    unsigned m_beams = 0;
    unsigned m_columns = 0;
    unsigned m_pipes = 0;
    unsigned m_vessels = 0;
    LcLVec3f m_colour;
    // The bay's place, and the corners of the triangle being made.
    LcLVec3f m_offset;
    TriangleSink m_sink;
    LcLPos3f m_corners[3];
    LcLVec3f m_normals[3];
    int m_corner = 0;
};
