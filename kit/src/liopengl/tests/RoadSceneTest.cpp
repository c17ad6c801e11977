// The picture tests' scene: its meshes are closed where they should be,
// wound outward and made into kit primitives with their bounds; its view
// becomes the renderer's; and POV-Ray reads the same meshes and camera.
#include "OpenGLFixture.h"
#include "RoadScene.h"

#include "TkTestRunProgram.h"

#include <GL/gl.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

namespace
{

// Scene geometry is followed through three stages: the raw mesh arrays, the kit primitives built
// from them and the picture POV-Ray makes of their text form. One table of mesh makers with
// expected face and vertex counts drives both the winding test and the bounds test, so a mesh
// added there gets both. The view test reads back what the renderer holds after the view is set.
// The last test runs povray as a child process on a temporary scene and samples pixels of its
// image.
struct MeshCase
{
    RoadMesh (*make)();
    size_t faces, vertices;
};
// The box's 24 vertices are 6 faces × 4, so corners are not shared between faces; the grid of 4
// has 4 × 4 = 16 faces over 5 × 5 = 25 vertices. The lambda captures nothing, which lets it
// convert to the plain function pointer.
const MeshCase kMeshes[] = {
    {RoadBox, 6, 24}, {RoadSphere, 2048, 1986}, {RoadFloor, 1, 4}, {[] { return RoadFloorGrid(4); }, 16, 25}};

TEST(RoadScene, MeshesAreWoundOutwardWithTheirNormals)
{
    for (const MeshCase &c : kMeshes) {
        const RoadMesh m = c.make();
        EXPECT_EQ(m.counts.size(), c.faces) << m.name;
        EXPECT_EQ(m.positions.size(), 3 * c.vertices) << m.name;
        EXPECT_EQ(m.normals.size(), m.positions.size()) << m.name;
        // Start of the current face within the indices; it advances by the face's own count, so
        // faces may differ in size.
        size_t at = 0;
        for (LtNat32 count : m.counts) {
            // Newell's normal of the face against its vertices' normals.
            double n[3] = {}, average[3] = {};
            for (LtNat32 k = 0; k < count; ++k) {
                const double *p = &m.positions[3 * m.indices[at + k]];
                // The modulo closes the polygon: with 4 corners, k = 3 pairs the last with corner
                // 0.
                const double *q = &m.positions[3 * m.indices[at + (k + 1) % count]];
                // The sum is twice the face's area along its normal. A unit square at z = 0 taken
                // counter-clockwise from (0, 0) gives n[2] = 2, and the reverse order gives -2.
                n[0] += (p[1] - q[1]) * (p[2] + q[2]);
                n[1] += (p[2] - q[2]) * (p[0] + q[0]);
                n[2] += (p[0] - q[0]) * (p[1] + q[1]);
                for (int i = 0; i < 3; ++i)
                    average[i] += m.normals[3 * m.indices[at + k] + i];
            }
            // The sign alone matters, so neither vector is normalised; a face without area gives 0
            // and fails too.
            const double dot = n[0] * average[0] + n[1] * average[1] + n[2] * average[2];
            EXPECT_GT(dot, 0) << m.name << " face at " << at;
            at += count;
        }
        EXPECT_EQ(at, m.indices.size()) << m.name;
    }
}

TEST(RoadScene, TheSphereLiesOnItsUnitSphere)
{
    const RoadMesh m = RoadSphere();
    for (size_t v = 0; v < m.positions.size(); v += 3) {
        // Offset from the centre (1.2, 1, 0). With radius 1 it is also the expected unit normal.
        const double d[3] = {m.positions[v] - 1.2, m.positions[v + 1] - 1, m.positions[v + 2]};
        EXPECT_NEAR(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 1, 1e-12);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(m.normals[v + i], d[i], 1e-12);
    }
}

TEST_F(OpenGLModuleTest, RoadMeshesBecomeKitPrimitivesWithTheirBounds)
{
    for (const MeshCase &c : kMeshes) {
        const RoadMesh m = c.make();
        LtPrimitive p = RoadPrimitive(m);
        ASSERT_NE(p, nullptr) << m.name;
        // Minimum and maximum alternate per axis, seeded inside out so that the first vertex
        // replaces both.
        double expected[6] = {1e300, -1e300, 1e300, -1e300, 1e300, -1e300};
        for (size_t v = 0; v < m.positions.size(); v += 3)
            for (int i = 0; i < 3; ++i) {
                expected[2 * i] = std::fmin(expected[2 * i], m.positions[v + i]);
                expected[2 * i + 1] = std::fmax(expected[2 * i + 1], m.positions[v + i]);
            }
        double bounds[6] = {};
        ASSERT_EQ(LiPrimitiveGetBounds(p, bounds), 0u) << m.name;
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(bounds[i], expected[i], 1e-12) << m.name << " " << i;
        LiPrimitiveDestroy(p);
    }
}

TEST_F(OpenGLDrawTest, TheRoadViewBecomesTheRenderersView)
{
    LtView view = RoadViewCreate();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(LiOpenGLViewSet(view), 0u);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 320);
    EXPECT_EQ(viewport[3], 240);
    // From (0, 2, 6) to (0, 0.5, 0) is (0, -1.5, -6), about 6.185 long, so the direction is near
    // (0, -0.243, -0.970).
    const double length = std::sqrt(1.5 * 1.5 + 36);
    EXPECT_NEAR(State().eye[1], 2, 1e-15);
    EXPECT_NEAR(State().direction[1], -1.5 / length, 1e-15);
    EXPECT_NEAR(State().direction[2], -6 / length, 1e-15);
    // 90 degrees across the height: the frustum's top is its near distance.
    LtNat32 projection = 0;
    double v[6];
    ASSERT_EQ(LiViewGetOpenGLViewingVolume(view, &projection, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]), 0u);
    EXPECT_NEAR(v[3], v[4], 1e-9 * v[4]);
    // The right edge follows from the top by the aspect 320 / 240 = 4 / 3; the tolerance scales
    // with the near distance.
    EXPECT_NEAR(v[1], v[4] * 4 / 3, 1e-9 * v[4]);
    LiViewDestroy(view);
}


// One channel of a P6 image's pixel.
int Channel(const std::string &ppm, int width, int x, int y, int channel)
{
    // Rows follow one another at three bytes a pixel: x = 1, y = 1, channel 2 at width 80 lies 3 ×
    // 81 + 2 = 245 bytes past the header.
    const size_t pixel = RoadPpmPixelStart(ppm) + 3 * (static_cast<size_t>(y) * width + x) + channel;
    // A short image yields -1, which fails the comparisons below instead of reading past the end.
    return pixel < ppm.size() ? static_cast<unsigned char>(ppm[pixel]) : -1;
}

TEST(RoadScene, PovRayRendersTheSameMeshesThroughTheSameCamera)
{
    char folder[] = "/tmp/ogla-pov.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string scene = std::string(folder) + "/scene.pov", image = std::string(folder) + "/scene.ppm";
    {
        // The enclosing block closes the stream, so the scene is fully written before povray opens
        // it.
        std::ofstream out(scene);
        out << "#version 3.7;\nglobal_settings { assumed_gamma 1.0 }\nbackground { rgb <0, 0, 1> }\n"
            << RoadCameraToPov(RoadCamera{}) << "light_source { <0, 10, 10> rgb 1 shadowless }\n"
            << RoadMeshToPov(RoadSphere(),
                             "texture { pigment { rgb <1, 0, 0> } finish { ambient 1 diffuse 0 } }")
            << RoadMeshToPov(RoadBox(),
                             "texture { pigment { rgb <0, 1, 0> } finish { ambient 1 diffuse 0 } }");
    }
    std::string out;
    // 80 × 60 keeps the 4 : 3 shape of the 320 × 240 view.
    const int status = TkTestRunProgram(
        {"povray", "+I" + scene, "+O" + image, "+FP", "+W80", "+H60", "-D", "-V", "+A0.0", "-GA"}, &out);
    std::ifstream in(image, std::ios::binary);
    const std::string ppm((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Clean-up comes before the checks, because a fatal one returns from the test at once.
    unlink(scene.c_str());
    unlink(image.c_str());
    rmdir(folder);
    if (status == -1)
        FAIL() << "povray cannot be run here";
    ASSERT_EQ(status, 0) << out;
    ASSERT_GT(ppm.size(), 80u * 60 * 3);
    // The background (blue) in the top corners; the sphere (red) right of
    // the centre, the box (green) left, as the camera at (0, 2, 6) looking
    // at (0, 0.5, 0) sees them with x to the right.
    EXPECT_EQ(Channel(ppm, 80, 1, 1, 2), 255);
    EXPECT_EQ(Channel(ppm, 80, 78, 1, 2), 255);
    // Index 0 counts the left half, columns 0 to 39, and index 1 the right half, along the middle
    // row.
    int red[2] = {}, green[2] = {};
    for (int x = 0; x < 80; ++x) {
        red[x >= 40] += Channel(ppm, 80, x, 30, 0) > 200;
        green[x >= 40] += Channel(ppm, 80, x, 30, 1) > 200;
    }
    EXPECT_EQ(red[0], 0);
    EXPECT_GT(red[1], 5);
    EXPECT_GT(green[0], 5);
    EXPECT_EQ(green[1], 0);
}

} // namespace
