// POV-Ray as the outside renderer of a scene of triangle meshes: the scene
// written as POV-Ray text (each mesh a mesh2 with our own vertex normals,
// an explicit pinhole camera, point and parallel lights, meshes that cast no
// shadows, linear
// colours, no anti-aliasing), rendered by the povray program into a folder
// of its own and read back through the PNG reader; and the same scene
// traced by our own pixel loop, which intersects the meshes and hands each
// hit to a shading function, so the two pictures meet pixel for pixel.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

using PovVector = std::array<double, 3>;

struct PovMesh
{
    std::vector<PovVector> vertices, normals;
    std::vector<std::array<int, 3>> faces;
    PovVector colour{1, 1, 1};
    // The POV-Ray finish of the mesh, and which of the scene's materials
    // our renderer shades it with.
    std::string finish;
    int material = 0;
    // A POV-Ray pigment in place of the plain colour, when given (the
    // text inside "pigment { }").
    std::string pigment;
};

struct PovLight
{
    enum Kind
    {
        Point,
        Parallel
    } kind = Point;
    PovVector location{}, pointAt{}, colour{1, 1, 1};
    // POV-Ray's light fading, none when the distance is 0: the light's
    // colour times 2 / (1 + (d / distance)^power).
    double fadeDistance = 0, fadePower = 0;
};

struct PovCamera
{
    PovVector location{0, 0, 4}, lookAt{0, 0, 0}, up{0, 1, 0};
    // The field of view across the width, in degrees.
    double angle = 40;
    int width = 160, height = 120;
};

struct PovScene
{
    PovCamera camera;
    std::vector<PovLight> lights;
    std::vector<PovMesh> meshes;
    PovVector ambient{0.1, 0.1, 0.1};
    // POV-Ray's adaptive anti-aliasing at threshold 0 (every pixel
    // supersampled, by a grid of depth x depth samples) in place of one
    // sample per pixel.
    bool antialias = false;
    int antialiasDepth = 4;
    // Further POV-Ray text written after the meshes (a fog, say).
    std::string extra;
};

// A globe of slices x stacks quadrilaterals (two triangles each, fans at
// the poles) whose normals are the unit radii.
PovMesh PovSphere(const PovVector &centre, double radius, int slices, int stacks);
// A torus about the y axis through the origin, of radius R to the tube's
// centre and tube radius r: slices around the axis by stacks around the
// tube, quads of two triangles with the surface's own normals.
PovMesh PovTorus(double R, double r, int slices, int stacks);
// A square of two triangles at height y, facing up.
PovMesh PovFloor(double y, double half);

std::string PovSceneText(const PovScene &scene);

// Linear RGB pixels, row by row from the top, three floats each.
struct PovPicture
{
    int width = 0, height = 0;
    std::vector<float> rgb;
};

// Renders the scene with povray into a new folder under /tmp, reads the
// PNG back; the folder is kept in folder (the caller removes it with
// PovRemoveFolder). An empty picture when povray or the reader failed
// (the log says why).
PovPicture PovRender(const PovScene &scene, std::string *folder, std::string *log);
void PovRemoveFolder(const std::string &folder);

// What our renderer hands the shading function for a hit.
struct PovHit
{
    PovVector point, normal, incident;
    const PovMesh *mesh;
};
// The unit direction of the camera's ray through the centre of pixel
// (x, y), counted from the top left, as PovTrace and POV-Ray cast it.
PovVector PovCameraRay(const PovCamera &camera, int x, int y);
// Traces one ray per pixel centre through the camera; the nearest hit is
// shaded, a miss is black.
PovPicture PovTrace(const PovScene &scene, const std::function<PovVector(const PovHit &)> &shade);

// Writes the picture as an 8-bit binary PPM (rounded, clipped to [0, 1]).
bool PovWritePpm(const PovPicture &picture, const std::string &path);
// The largest channel difference of pixel i (the place of its first
// channel) between ours, rounded to 8 bits as the PPM writer rounds it, and
// theirs; each picture's channels are added to its sums.
double PovPixelDifference(const PovPicture &ours, const PovPicture &theirs, size_t i, double sumOurs[3],
                          double sumTheirs[3]);
// Whether any channel of pixel i is above black.
bool PovPixelLit(const PovPicture &picture, size_t i);
// ImageMagick's normalised RMSE of two picture files ("compare -metric
// RMSE"), or -1 when compare gave no figure.
double PovCompareRmse(const std::string &a, const std::string &b);
// ImageMagick's count of pixels that differ between two picture files
// ("compare -metric AE"), or -1 when compare gave no figure.
long PovCompareAbsoluteError(const std::string &a, const std::string &b);
