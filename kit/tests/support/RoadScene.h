// The scene of the OpenGL renderer's picture tests and benchmark: a box, a
// sphere of 64 slices by 32 stacks and a floor, as plain meshes (positions,
// normals, faces wound counter-clockwise seen from outside), the kit
// primitives made from them, the same meshes as POV-Ray 3.7 "mesh2" text,
// and the view both renderers look through: a pinhole from (0, 2, 6) at
// (0, 0.5, 0), y up, 90 degrees across the smaller side of 320 by 240.
#pragma once

#include "lisystem.h"

#include <string>
#include <vector>

struct _LtPrimitive;
struct _LtView;

struct RoadMesh
{
    const char *name;
    // Three doubles a vertex.
    std::vector<double> positions;
    std::vector<double> normals;
    // Corners of each face, then each corner's vertex index.
    std::vector<LtNat32> counts;
    std::vector<LtNat32> indices;
};

// A cube of edge 1 centred on (-1.2, 0.5, 0): one quad a face, each with
// its own four vertices so that normals stay flat.
RoadMesh RoadBox();
// A unit sphere centred on (1.2, 1, 0): 64 slices, 32 stacks, a triangle
// fan at each pole and quads between, smooth normals.
RoadMesh RoadSphere();
// The same sphere of the given slices and stacks (at least 3 and 2).
RoadMesh RoadSphere(int slices, int stacks);
// A square of side 10 at y = 0, facing up.
RoadMesh RoadFloor();
// The same square cut into `cells` by `cells` quads, for renderers that
// light per vertex: one quad of 10 by 10 under a point light would take
// the light's fall across it from its four corners alone.
RoadMesh RoadFloorGrid(int cells);

// The mesh as a kit primitive (positions and normals), owned by the
// caller; none when the kit cannot make it.
_LtPrimitive *RoadPrimitive(const RoadMesh &mesh);

// The mesh as POV-Ray "mesh2" text (faces split into triangles), the
// given texture text inside it.
std::string RoadMeshToPov(const RoadMesh &mesh, const std::string &texture);

// The view of the scene.
struct RoadCamera
{
    double from[3] = {0, 2, 6};
    double to[3] = {0, 0.5, 0};
    double up[3] = {0, 1, 0};
    // Degrees across the smaller side of the image.
    double angle = 90;
    LtNat32 width = 320, height = 240;
};
// A new kit view of the camera (perspective), owned by the caller.
_LtView *RoadViewCreate(const RoadCamera &camera = RoadCamera{});
// POV-Ray's camera for it: "angle" is across the width, and "right -x*4/3"
// keeps the kit's right-handed frame.
std::string RoadCameraToPov(const RoadCamera &camera = RoadCamera{});

// Where a binary PPM (P6) image's pixels start: after "P6", width, height
// and the largest value, with comment lines ("# ...") between them skipped.
size_t RoadPpmPixelStart(const std::string &ppm);
