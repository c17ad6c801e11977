// Primitive shapes: the tessellation tables, and the pixels the shapes cover
// on a real off-screen context compared with the areas of their projections.
// Back faces are culled in every drawing, so a triangle facing inward shows
// as a hole and a shape whose far side is drawn shows where it should not.

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>
#include <sys/stat.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "context/ZuglImage.h"
#include "context/ZuglOffscreenContext.h"
#include "primitive/ZuglPrim.h"

namespace
{

const double kPi = 3.14159265358979323846;

// Where the tests leave their pictures for a person to look at.
std::string PicturePath(const std::string &name)
{
    std::string folder = std::string(TK_BINARY_DIR) + "/test-pictures";
    mkdir(folder.c_str(), 0755);
    return folder + "/" + name + ".png";
}

// Pixels that are not the black clear colour.
int CountLit(const ZuglImage &image)
{
    int lit = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            const unsigned char *p = image.GetPixel(x, y);
            if (p[0] || p[1] || p[2])
                ++lit;
        }
    return lit;
}

} // namespace

TEST(ZuglPrim, BuildsTheOctantAndQuarterCircleTables)
{
    EXPECT_EQ(ZuglPrim::GetOctantTable(), nullptr);
    ASSERT_TRUE(ZuglPrim::Initialise());
    const LcLVec3f *octant = ZuglPrim::GetOctantTable();
    const LcLVec2f *quarter = ZuglPrim::GetQuarterCircleTable();
    ASSERT_NE(octant, nullptr);
    ASSERT_NE(quarter, nullptr);

    int total = 0;
    const int lengths[8] = {17, 15, 13, 11, 9, 7, 5, 3};
    for (int c = 0; c < ZuglPrim::kOctantStrips; ++c) {
        EXPECT_EQ(ZuglPrim::GetStripLength(c), lengths[c]);
        total += lengths[c];
    }
    EXPECT_EQ(total, ZuglPrim::kOctantVertices);

    // Every vertex lies on the unit sphere in the octant, on the grid
    // direction (i, j, k)/8 with i + j + k = 8.
    for (int v = 0; v < ZuglPrim::kOctantVertices; ++v) {
        const LcLVec3f &p = octant[v];
        EXPECT_NEAR(p.Length(), 1.0, 1e-12) << v;
        double sum = p[0] + p[1] + p[2];
        for (int a = 0; a < 3; ++a) {
            EXPECT_GE(p[a], 0.0);
            double grid = 8.0 * p[a] / sum;
            EXPECT_NEAR(grid, std::round(grid), 1e-9) << v;
        }
    }
    // Every triangle of every strip faces outward, counting the alternating
    // winding of a strip.
    const LcLVec3f *strip = octant;
    for (int c = 0; c < ZuglPrim::kOctantStrips; ++c) {
        int n = ZuglPrim::GetStripLength(c);
        for (int t = 0; t + 2 < n; ++t) {
            LcLVec3f a = strip[t], b = strip[t + 1], d = strip[t + 2];
            if (t % 2)
                std::swap(a, b);
            LcLVec3f normal = (b - a).Cross(d - a);
            LcLVec3f centroid = a + b + d;
            EXPECT_GT(normal.Dot(centroid), 0.0) << "strip " << c << " triangle " << t;
        }
        strip += n;
    }
    // The last strip is the single triangle at the pole.
    EXPECT_NEAR(octant[79][1], 1.0, 1e-12);

    // The quarter circle runs from (1, 0) to (0, 1) on the unit circle.
    EXPECT_DOUBLE_EQ(quarter[0][0], 1.0);
    EXPECT_DOUBLE_EQ(quarter[0][1], 0.0);
    EXPECT_DOUBLE_EQ(quarter[8][0], 0.0);
    EXPECT_DOUBLE_EQ(quarter[8][1], 1.0);
    for (int e = 0; e < ZuglPrim::kQuarterPoints; ++e) {
        EXPECT_NEAR(quarter[e][0] * quarter[e][0] + quarter[e][1] * quarter[e][1], 1.0, 1e-12);
        if (e) {
            EXPECT_LT(quarter[e][0], quarter[e - 1][0]);
        }
    }
    ZuglPrim::Terminate();
    EXPECT_EQ(ZuglPrim::GetOctantTable(), nullptr);
}

class ZuglPrimDrawTest : public ::testing::Test
{
protected:
    static constexpr int kSize = 256;

    static void SetUpTestSuite()
    {
        ZuglOffscreenContext::Initialise();
        ZuglPrim::Initialise();
    }
    static void TearDownTestSuite()
    {
        ZuglPrim::Terminate();
        ZuglOffscreenContext::Terminate();
    }

    void SetUp() override
    {
        if (!m_context.Create(kSize, kSize))
            GTEST_SKIP() << "no off-screen OpenGL context: " << m_context.GetErrorText();
    }

    // Clears to black and sets an orthographic view of the cube [-1, 1]³
    // looking down -z, flat white, back faces culled.
    void Begin()
    {
        glViewport(0, 0, kSize, kSize);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1, 1, -1, 1, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
        glColor3f(1, 1, 1);
    }

    // Reads the picture back, saves it under name and counts its lit pixels.
    int Finish(const std::string &name)
    {
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << name;
        ZuglImage image;
        EXPECT_EQ(m_context.ReadPixels(ZuglOffscreenContext::eBACK, &image), 1);
        image.WritePNG(PicturePath("prim-" + name).c_str());
        return CountLit(image);
    }

    // Pixels of an area given in view units (the view is 2 units wide).
    static double Pixels(double area) { return area * (kSize / 2.0) * (kSize / 2.0); }

    ZuglOffscreenContext m_context;
};

TEST_F(ZuglPrimDrawTest, SphereCoversItsProjectedDisc)
{
    struct Case
    {
        const char *name;
        double radius;
        unsigned octants;
        double rotateX;  // degrees about x before drawing
        double fraction; // of the disc π r² that must be lit
    } cases[] = {
        {"sphere-whole", 0.8, 255, 0, 1.0},
        {"sphere-small", 0.3, 255, 0, 1.0},
        {"sphere-tilted", 0.8, 255, 37, 1.0},
        // The four octants facing the viewer (z ≥ 0) fill the whole disc,
        // those facing away are culled: the mirrored octants face outward too.
        {"sphere-front-octants", 0.8, 0x0F, 0, 1.0},
        {"sphere-back-octants", 0.8, 0xF0, 0, 0.0},
        // One octant in each mirror class: a quarter disc each.
        {"sphere-octant-0", 0.8, 0x01, 0, 0.25},
        {"sphere-octant-1", 0.8, 0x02, 0, 0.25},
        {"sphere-octant-3", 0.8, 0x08, 0, 0.25},
        // The upper half (y ≥ 0) seen from the side: a half disc.
        {"sphere-upper-half", 0.8, 0x33, 0, 0.5},
    };
    for (const Case &c : cases) {
        Begin();
        glRotated(c.rotateX, 1, 0, 0);
        ZuglPrim::Sphere(LcLPos3f(0, 0, 0), c.radius, c.octants);
        int lit = Finish(c.name);
        double expected = c.fraction * Pixels(kPi * c.radius * c.radius);
        if (c.fraction == 0.0)
            EXPECT_EQ(lit, 0) << c.name;
        else
            EXPECT_NEAR(lit, expected, 0.03 * expected) << c.name;
    }
}

TEST_F(ZuglPrimDrawTest, SphereNormalsPointOutward)
{
    // Lit by a light behind the viewer, a diffuse sphere is as bright as the
    // cosine of its normal to the view axis: sqrt(1 - (d/r)²) at distance d
    // from its centre, in every octant alike.
    Begin();
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
    const GLfloat direction[4] = {0, 0, 1, 0};
    const GLfloat white[4] = {1, 1, 1, 1};
    const GLfloat black[4] = {0, 0, 0, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, direction);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_AMBIENT, black);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
    ZuglPrim::Sphere(LcLPos3f(0, 0, 0), 0.8, 255);
    ZuglImage image;
    ASSERT_EQ(m_context.ReadPixels(ZuglOffscreenContext::eBACK, &image), 1);
    image.WritePNG(PicturePath("prim-sphere-lit").c_str());
    glDisable(GL_LIGHTING);
    const double radius = 0.8 * kSize / 2.0;
    for (double f : {0.0, 0.3, 0.6, 0.85})
        for (int q = 0; q < 8; ++q) {
            double angle = (q + 0.3) * kPi / 4.0;
            int x = int(std::lround(128 + f * radius * std::cos(angle)));
            int y = int(std::lround(128 + f * radius * std::sin(angle)));
            double expected = 255.0 * std::sqrt(1.0 - f * f);
            EXPECT_NEAR(image.GetPixel(x, y)[0], expected, 0.06 * 255)
                << "f " << f << " at " << x << "," << y;
        }
}

TEST_F(ZuglPrimDrawTest, SphereIsCentredWhereAsked)
{
    Begin();
    ZuglPrim::Sphere(LcLPos3f(0.5, -0.5, 0), 0.25, 255);
    ZuglImage image;
    ASSERT_EQ(m_context.ReadPixels(ZuglOffscreenContext::eBACK, &image), 1);
    // (0.5, -0.5) is pixel (192, 192) counted from the top.
    EXPECT_EQ(image.GetPixel(192, 192)[0], 255);
    EXPECT_EQ(image.GetPixel(192, 192 - 40)[0], 0);
    EXPECT_EQ(image.GetPixel(64, 64)[0], 0);
    EXPECT_NEAR(CountLit(image), Pixels(kPi * 0.25 * 0.25), 0.03 * Pixels(kPi * 0.25 * 0.25));
}

TEST_F(ZuglPrimDrawTest, CylinderBoxAndCircleCoverTheirProjections)
{
    struct Case
    {
        const char *name;
        int kind; // 0 cylinder, 1 box, 2 circle seen from above
        LcLPos3f from, to;
        double radius;
        ZuglPrim::Caps caps;
        double area; // of the projection, in view units
    } cases[] = {
        // Along x, seen from the side: a rectangle, plus a disc for round caps.
        {"cylinder-x-flat", 0, {-0.6, 0, 0}, {0.6, 0, 0}, 0.3, ZuglPrim::eFLAT_CAPS, 1.2 * 0.6},
        {"cylinder-x-round",
         0,
         {-0.6, 0, 0},
         {0.6, 0, 0},
         0.3,
         ZuglPrim::eROUND_CAPS,
         1.2 * 0.6 + kPi * 0.09},
        // Along y both ways: the rotation is none, or a half turn.
        {"cylinder-up", 0, {0, 0.5, 0}, {0, -0.5, 0}, 0.25, ZuglPrim::eFLAT_CAPS, 1.0 * 0.5},
        {"cylinder-down", 0, {0, -0.5, 0}, {0, 0.5, 0}, 0.25, ZuglPrim::eFLAT_CAPS, 1.0 * 0.5},
        // Along z, seen end on: its caps cover a disc.
        {"cylinder-z-toward", 0, {0, 0, 0.5}, {0, 0, -0.5}, 0.4, ZuglPrim::eFLAT_CAPS, kPi * 0.16},
        {"cylinder-z-away", 0, {0, 0, -0.5}, {0, 0, 0.5}, 0.4, ZuglPrim::eFLAT_CAPS, kPi * 0.16},
        {"cylinder-z-round", 0, {0, 0, -0.5}, {0, 0, 0.5}, 0.4, ZuglPrim::eROUND_CAPS, kPi * 0.16},
        // Diagonal in the view plane.
        {"cylinder-diagonal",
         0,
         {-0.4, -0.4, 0},
         {0.4, 0.4, 0},
         0.2,
         ZuglPrim::eFLAT_CAPS,
         std::sqrt(2.0) * 0.8 * 0.4},
        {"box", 1, {-0.5, -0.25, -0.1}, {0.3, 0.5, 0.2}, 0, ZuglPrim::eNO_CAPS, 0.8 * 0.75},
        {"circle", 2, {0.1, 0.3, -0.2}, {}, 0.6, ZuglPrim::eNO_CAPS, kPi * 0.36},
    };
    for (const Case &c : cases) {
        Begin();
        if (c.kind == 0) {
            ZuglPrim::Cylinder(c.from, c.to, c.radius, c.caps);
        } else if (c.kind == 1) {
            ZuglPrim::Box(LcLBox3f(c.from, c.to), ZuglPrim::eFILLED);
        } else {
            // Looking down -y: the circle's +y face turns toward the viewer.
            glRotated(90, 1, 0, 0);
            ZuglPrim::Circle(c.from, c.radius, ZuglPrim::eFILLED);
        }
        int lit = Finish(c.name);
        double expected = Pixels(c.area);
        EXPECT_NEAR(lit, expected, 0.03 * expected) << c.name;
    }
}

TEST_F(ZuglPrimDrawTest, CylinderRunsFromOnePointToTheOther)
{
    Begin();
    // Without caps, the ends are open: seen from the side it is a band from
    // (-0.75, 0.25) to (0.25, 0.25) and nothing beyond.
    ZuglPrim::Cylinder(LcLPos3f(-0.75, 0.25, 0), LcLPos3f(0.25, 0.25, 0), 0.1, ZuglPrim::eNO_CAPS);
    ZuglImage image;
    ASSERT_EQ(m_context.ReadPixels(ZuglOffscreenContext::eBACK, &image), 1);
    image.WritePNG(PicturePath("prim-cylinder-open").c_str());
    int row = 128 - 32;                              // y = 0.25
    EXPECT_NE(image.GetPixel(128 - 90, row)[0], 0);  // x = -0.7
    EXPECT_NE(image.GetPixel(128 + 28, row)[0], 0);  // x = 0.22
    EXPECT_EQ(image.GetPixel(128 - 100, row)[0], 0); // x = -0.78
    EXPECT_EQ(image.GetPixel(128 + 36, row)[0], 0);  // x = 0.28
    EXPECT_EQ(image.GetPixel(128, row - 16)[0], 0);  // y = 0.375
}

TEST_F(ZuglPrimDrawTest, OutlinesAndEmptyShapes)
{
    glDisable(GL_CULL_FACE);
    Begin();
    glDisable(GL_CULL_FACE);
    // An empty box draws nothing.
    ZuglPrim::Box(LcLBox3f(LcLPos3f(1, 0, 0), LcLPos3f(0, 1, 1)), ZuglPrim::eFILLED);
    EXPECT_EQ(Finish("box-empty"), 0);

    // Outlines light their edges only: the inside stays dark.
    Begin();
    ZuglPrim::Box(LcLBox3f(LcLPos3f(-0.5, -0.5, -0.5), LcLPos3f(0.5, 0.5, 0.5)), ZuglPrim::eOUTLINE);
    ZuglImage image;
    ASSERT_EQ(m_context.ReadPixels(ZuglOffscreenContext::eBACK, &image), 1);
    image.WritePNG(PicturePath("prim-box-outline").c_str());
    EXPECT_EQ(image.GetPixel(128, 128)[0], 0);
    int lit = CountLit(image);
    EXPECT_GT(lit, 4 * 120);
    EXPECT_LT(lit, 4 * 140);

    Begin();
    glRotated(90, 1, 0, 0);
    ZuglPrim::Circle(LcLPos3f(0, 0, 0), 0.5, ZuglPrim::eOUTLINE);
    ASSERT_EQ(m_context.ReadPixels(ZuglOffscreenContext::eBACK, &image), 1);
    image.WritePNG(PicturePath("prim-circle-outline").c_str());
    EXPECT_EQ(image.GetPixel(128, 128)[0], 0);
    lit = CountLit(image);
    // A one-pixel line lights max(|dx|, |dy|) pixels: 2√2/π of its length
    // on average around a circle.
    double expected = 2 * std::sqrt(2.0) / kPi * 2 * kPi * 64;
    EXPECT_NEAR(lit, expected, 0.1 * expected);
}

TEST_F(ZuglPrimDrawTest, SendsTheVerticesOfTheCircle)
{
    // Pipeline statistics count what OpenGL received.
    if (!m_context.HasExtension("GL_ARB_pipeline_statistics_query"))
        GTEST_SKIP() << "no pipeline statistics queries";
    auto genQueries = reinterpret_cast<PFNGLGENQUERIESPROC>(m_context.GetProcAddress("glGenQueries"));
    auto deleteQueries =
        reinterpret_cast<PFNGLDELETEQUERIESPROC>(m_context.GetProcAddress("glDeleteQueries"));
    auto beginQuery = reinterpret_cast<PFNGLBEGINQUERYPROC>(m_context.GetProcAddress("glBeginQuery"));
    auto endQuery = reinterpret_cast<PFNGLENDQUERYPROC>(m_context.GetProcAddress("glEndQuery"));
    auto getResult =
        reinterpret_cast<PFNGLGETQUERYOBJECTUIVPROC>(m_context.GetProcAddress("glGetQueryObjectuiv"));
    ASSERT_TRUE(genQueries && deleteQueries && beginQuery && endQuery && getResult);
    Begin();
    glDisable(GL_CULL_FACE);
    glRotated(90, 1, 0, 0);
    struct Case
    {
        ZuglPrim::Style style;
        unsigned vertices;
        unsigned primitives;
    } cases[] = {
        // The centre and 34 rim points: 33 triangles of the fan.
        {ZuglPrim::eFILLED, 35, 33},
        // 35 points in a loop, the first sent three times: 35 segments.
        {ZuglPrim::eOUTLINE, 35, 35},
    };
    GLuint queries[2] = {};
    genQueries(2, queries);
    for (const Case &c : cases) {
        beginQuery(GL_VERTICES_SUBMITTED_ARB, queries[0]);
        beginQuery(GL_PRIMITIVES_SUBMITTED_ARB, queries[1]);
        ZuglPrim::Circle(LcLPos3f(0, 0, 0), 0.5, c.style);
        endQuery(GL_PRIMITIVES_SUBMITTED_ARB);
        endQuery(GL_VERTICES_SUBMITTED_ARB);
        GLuint vertices = 0, primitives = 0;
        getResult(queries[0], GL_QUERY_RESULT, &vertices);
        getResult(queries[1], GL_QUERY_RESULT, &primitives);
        EXPECT_EQ(vertices, c.vertices) << c.style;
        EXPECT_EQ(primitives, c.primitives) << c.style;
    }
    deleteQueries(2, queries);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
