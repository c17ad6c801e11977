/*
 * Builds the road scene's meshes and turns them, with the camera, into kit objects and POV-Ray
 * text, so that two renderers can be given the same geometry. The mesh builders fill flat arrays
 * in which vertex v takes elements 3v to 3v+2 of both positions and normals, and the faces'
 * corners follow one another in one index list. RoadPrimitive hands those arrays to the kit, while
 * RoadMeshToPov writes them out as triangles. RoadPpmPixelStart serves the way back, finding the
 * pixels in a rendered picture.
 */
#include "RoadScene.h"

#include "ligeom.h"
#include "lipoly.h"
#include "liview.h"

#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdio>

namespace
{

constexpr double kPi = 3.14159265358979323846;
constexpr int kSlices = 64, kStacks = 32;

void Add(std::vector<double> &to, double x, double y, double z)
{
    to.push_back(x);
    to.push_back(y);
    to.push_back(z);
}

// A number in C notation whatever the locale: POV-Ray reads dots.
std::string Number(double v)
{
    char text[64];
    // Seventeen significant digits are enough to restore a double exactly, so the text carries the
    // same coordinates as the mesh. Under a locale with a decimal comma 0.5 prints as "0,5", which
    // the loop below turns into "0.5"; left alone, the comma would split a vector's component in
    // two.
    std::snprintf(text, sizeof text, "%.17g", v);
    for (char *c = text; *c; ++c)
        if (*c == ',')
            *c = '.';
    return text;
}

std::string Vector(const double *v)
{
    return "<" + Number(v[0]) + "," + Number(v[1]) + "," + Number(v[2]) + ">";
}

} // namespace

RoadMesh RoadBox()
{
    RoadMesh m{"box", {}, {}, {}, {}};
    const double centre[3] = {-1.2, 0.5, 0};
    // Each face: its normal and two in-plane axes, u x v = normal.
    const double faces[6][3][3] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    // Counter-clockwise in the (u, v) plane, which with u x v = normal makes each face
    // counter-clockwise seen from outside. The first corner of the +x face is (-1.2 + 0.5, 0.5 -
    // 0.5, 0 + 0.5) = (-0.7, 0, 0.5).
    const double corners[4][2] = {{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}};
    for (const auto &f : faces) {
        // Taken before the face's vertices are added, so it is the index of the first of them.
        const LtNat32 first = static_cast<LtNat32>(m.positions.size() / 3);
        for (const auto &c : corners) {
            double p[3];
            for (int i = 0; i < 3; ++i)
                p[i] = centre[i] + 0.5 * f[0][i] + c[0] * f[1][i] + c[1] * f[2][i];
            Add(m.positions, p[0], p[1], p[2]);
            Add(m.normals, f[0][0], f[0][1], f[0][2]);
        }
        m.counts.push_back(4);
        for (LtNat32 i = 0; i < 4; ++i)
            m.indices.push_back(first + i);
    }
    return m;
}

RoadMesh RoadSphere()
{
    return RoadSphere(kSlices, kStacks);
}

// The normals are made first and, the radius being 1, each position is the centre plus its normal.
// There are 2 + (stacks - 1) * slices vertices: 1986 for 64 by 32.
RoadMesh RoadSphere(int slices, int stacks)
{
    RoadMesh m{"sphere", {}, {}, {}, {}};
    const double centre[3] = {1.2, 1, 0};
    // The poles, then rings 1 to stacks - 1 from the top down.
    Add(m.normals, 0, 1, 0);
    Add(m.normals, 0, -1, 0);
    for (int ring = 1; ring < stacks; ++ring) {
        const double theta = kPi * ring / stacks;
        for (int slice = 0; slice < slices; ++slice) {
            const double phi = 2 * kPi * slice / slices;
            Add(m.normals, std::sin(theta) * std::cos(phi), std::cos(theta),
                -std::sin(theta) * std::sin(phi));
        }
    }
    for (size_t i = 0; i < m.normals.size(); i += 3)
        Add(m.positions, centre[0] + m.normals[i], centre[1] + m.normals[i + 1],
            centre[2] + m.normals[i + 2]);
    // Index of a ring's vertex, past the two poles. The modulo closes the ring: with 64 slices
    // at(1, 64) is at(1, 0), index 2, so no seam vertices are needed.
    auto at = [slices](int ring, int slice) {
        return static_cast<LtNat32>(2 + (ring - 1) * slices + slice % slices);
    };
    // Seen from outside, phi grows counter-clockwise about +y.
    for (int slice = 0; slice < slices; ++slice) {
        m.counts.push_back(3);
        m.indices.insert(m.indices.end(), {0u, at(1, slice), at(1, slice + 1)});
    }
    // Quads join ring to ring + 1, so the last ring has none below it; with 2 stacks the loop does
    // nothing and both fans share ring 1.
    for (int ring = 1; ring + 1 < stacks; ++ring)
        for (int slice = 0; slice < slices; ++slice) {
            m.counts.push_back(4);
            m.indices.insert(m.indices.end(), {at(ring, slice), at(ring + 1, slice), at(ring + 1, slice + 1),
                                               at(ring, slice + 1)});
        }
    for (int slice = 0; slice < slices; ++slice) {
        m.counts.push_back(3);
        // The slices run the other way round than in the top fan, because this pole is seen from
        // below.
        m.indices.insert(m.indices.end(), {1u, at(stacks - 1, slice + 1), at(stacks - 1, slice)});
    }
    return m;
}

RoadMesh RoadFloor()
{
    RoadMesh m{"floor", {}, {}, {4}, {0, 1, 2, 3}};
    Add(m.positions, -5, 0, 5);
    Add(m.positions, 5, 0, 5);
    Add(m.positions, 5, 0, -5);
    Add(m.positions, -5, 0, -5);
    for (int i = 0; i < 4; ++i)
        Add(m.normals, 0, 1, 0);
    return m;
}

// Vertices are shared between neighbouring quads, (cells + 1) squared in all. A count below 1
// gives the single square, which also keeps the divisions by cells away from zero.
RoadMesh RoadFloorGrid(int cells)
{
    RoadMesh m{"floor", {}, {}, {}, {}};
    if (cells < 1)
        return RoadFloor();
    const int n = cells + 1;
    // Rows from z = 5 to z = -5, x from -5 to 5, so that each quad is wound
    // counter-clockwise seen from above as the single square is.
    for (int row = 0; row < n; ++row)
        for (int column = 0; column < n; ++column) {
            Add(m.positions, -5 + 10.0 * column / cells, 0, 5 - 10.0 * row / cells);
            Add(m.normals, 0, 1, 0);
        }
    for (int row = 0; row < cells; ++row)
        for (int column = 0; column < cells; ++column) {
            // Near left corner of the quad. With 2 cells a row has 3 vertices, so row 1, column 0
            // gives the quad 3, 4, 7, 6.
            const LtNat32 at = LtNat32(row * n + column);
            m.counts.push_back(4);
            for (LtNat32 v : {at, at + 1, at + 1 + LtNat32(n), at + LtNat32(n)})
                m.indices.push_back(v);
        }
    return m;
}

_LtPrimitive *RoadPrimitive(const RoadMesh &mesh)
{
    // The ids and the data pointers below are matched by position, so their order must stay the
    // same.
    const LtNat32 ids[2] = {LI_PROP_VERT_WORLD, LI_PROP_VERT_NORMAL};
    const double *data[2] = {mesh.positions.data(), mesh.normals.data()};
    return LiPrimitiveCreateMesh(static_cast<LtNat32>(mesh.counts.size()), nullptr, mesh.counts.data(),
                                 mesh.indices.data(), 2, ids, data);
}

std::string RoadMeshToPov(const RoadMesh &mesh, const std::string &texture)
{
    const size_t vertices = mesh.positions.size() / 3;
    std::string text = "mesh2 {\n  vertex_vectors { " + std::to_string(vertices);
    for (size_t v = 0; v < vertices; ++v)
        text += ",\n    " + Vector(&mesh.positions[3 * v]);
    text += "\n  }\n  normal_vectors { " + std::to_string(vertices);
    for (size_t v = 0; v < vertices; ++v)
        text += ",\n    " + Vector(&mesh.normals[3 * v]);
    // Collected apart because the number of triangles has to be written before them.
    std::string faces;
    size_t triangles = 0, at = 0;
    for (LtNat32 count : mesh.counts) {
        // Fans each face from its first corner: a quad 0, 1, 2, 3 becomes <0,1,2> and <0,2,3>,
        // keeping the winding. This holds for convex faces. Writing k + 1 < count avoids an
        // unsigned wrap when count is 0.
        for (LtNat32 k = 1; k + 1 < count; ++k, ++triangles)
            faces += ",\n    <" + std::to_string(mesh.indices[at]) + "," +
                     std::to_string(mesh.indices[at + k]) + "," + std::to_string(mesh.indices[at + k + 1]) +
                     ">";
        at += count;
    }
    text += "\n  }\n  face_indices { " + std::to_string(triangles) + faces + "\n  }\n  " + texture + "\n}\n";
    return text;
}

_LtView *RoadViewCreate(const RoadCamera &camera)
{
    LtView view = LiViewCreate();
    if (!view)
        return nullptr;
    if (LiViewSetPinhole(view, camera.from, camera.to, camera.up, 2, camera.angle) != 0 ||
        LiViewSetResolution(view, camera.width, camera.height, 1.0) != 0) {
        LiViewDestroy(view);
        return nullptr;
    }
    return view;
}

std::string RoadCameraToPov(const RoadCamera &camera)
{
    const double smaller = camera.width < camera.height ? camera.width : camera.height;
    // The angle spans the smaller side, so its half tangent is scaled up to the width. For 90
    // degrees at 320 by 240 that is 1 * 320 / 240 = 1.333, and the line below gives about 106.26
    // degrees across.
    const double half = std::tan(camera.angle * kPi / 360.0) * camera.width / smaller;
    const double across = 360.0 / kPi * std::atan(half);
    const std::string aspect = Number(static_cast<double>(camera.width) / camera.height);
    // look_at stays last, since POV-Ray turns the camera by the vectors given before it.
    return "camera {\n  perspective\n  location " + Vector(camera.from) + "\n  sky " + Vector(camera.up) +
           "\n  up y\n  right -x*" + aspect + "\n  angle " + Number(across) + "\n  look_at " +
           Vector(camera.to) + "\n}\n";
}

// For "P6\n320 240\n255\n" the third field ends at 14 and the result is 15. Empty text gives 3,
// past its end, so compare the result with the size before reading pixels.
size_t RoadPpmPixelStart(const std::string &ppm)
{
    size_t at = 2;
    for (int fields = 0; fields < 3 && at < ppm.size();) {
        while (at < ppm.size() && std::isspace(static_cast<unsigned char>(ppm[at])))
            ++at;
        if (at < ppm.size() && ppm[at] == '#') {
            // A comment is not counted as a field; the scan resumes at its line end.
            at = ppm.find('\n', at);
            continue;
        }
        while (at < ppm.size() && !std::isspace(static_cast<unsigned char>(ppm[at])))
            ++at;
        ++fields;
    }
    // Exactly one whitespace byte follows the largest value. Skipping more could swallow pixels
    // whose bytes happen to equal a space or a newline.
    return at + 1;
}
