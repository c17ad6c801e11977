// Triangle strips in the renderer: a triangulated primitive with vertex
// normals gets its triangle mesh on its first draw and is drawn strip by
// strip, in direct drawing and in vertex-array mode, covering exactly the
// pixels the polygon walk covers with back faces culled (a strip drawn
// with the wrong winding would be culled away); the no-strips mode draws by
// the polygon walk and builds no mesh.
#include "PrimitiveDrawFixture.h"
#include "gp_mesh.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

class StripDraw : public PrimitiveDrawTest
{
protected:
    // A sheet of nu x nv cells over -0.9..0.9 facing +z, two triangles a
    // cell, whose vertices carry their normals: seen from +z with back
    // faces culled, a triangle drawn with the wrong winding leaves a hole.
    LtPrimitive Sheet(int nu, int nv)
    {
        const LtNat32 normal = LI_PROP_VERT_NORMAL;
        LtContents contents = LiContentsUnion(LiPrimTypeGetDefaultContents(3), 1, &normal);
        std::vector<Point> points;
        for (int j = 0; j <= nv; ++j)
            for (int i = 0; i <= nu; ++i)
                points.push_back({-0.9 + 1.8 * i / nu, -0.9 + 1.8 * j / nv, 0});
        std::vector<std::vector<int>> faces;
        for (int j = 0; j < nv; ++j)
            for (int i = 0; i < nu; ++i) {
                const int a = j * (nu + 1) + i, b = a + 1, c = a + nu + 2, d = a + nu + 1;
                faces.push_back({a, b, c});
                faces.push_back({a, c, d});
            }
        LtPrimitive p = Mesh(points, faces, contents);
        if (!p)
            return nullptr;
        for (void *v = RlModelFirst(p, LI_PROP_PRIM_VERTS), *first = v; v;) {
            double *n = RlModelDoubles(p, v, LI_PROP_VERT_NORMAL);
            n[0] = n[1] = 0;
            n[2] = 1;
            v = RlModelNext(p, v, LI_PROP_VERT_NEXT);
            if (v == first)
                break;
        }
        return p;
    }
    std::vector<uint8_t> Draw(LtPrimitive p)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
        EXPECT_EQ(LiOpenGLPrimitiveRender(p), 0u);
        glDisable(GL_CULL_FACE);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        std::vector<uint8_t> red;
        const std::vector<uint8_t> rgba = m_gl.ReadPixels();
        for (size_t i = 0; i < rgba.size(); i += 4)
            red.push_back(rgba[i] > 127);
        return red;
    }
    static size_t Differ(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b)
    {
        size_t n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            n += a[i] != b[i];
        return n + (a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
    }
};

TEST_F(StripDraw, StripsCoverWhatThePolygonWalkCovers)
{
    // The polygon walk's picture first, strips off.
    state_->displayListMode = 2;
    LtPrimitive walked = Sheet(64, 32);
    ASSERT_NE(walked, nullptr);
    const std::vector<uint8_t> reference = Draw(walked);
    EXPECT_EQ(RlPrimitiveTriMesh(walked), nullptr);
    size_t lit = 0;
    for (uint8_t v : reference)
        lit += v;
    ASSERT_GT(lit, 64u * 64u * 3 / 4);

    struct Case
    {
        const char *name;
        LtNat32 mode;
        LtNat32 stripOptions; // 9: every strip's first triangle turned
    } cases[] = {{"direct", 0, 13},
                 {"direct, turned", 0, 9},
                 {"vertex arrays", 3, 13},
                 {"vertex arrays, turned", 3, 9}};
    for (const Case &c : cases) {
        state_->displayListMode = c.mode;
        LtData options{};
        options.type = LtTypeBitfield;
        options.value.n32 = c.stripOptions;
        ASSERT_EQ(LiControlSet(0x16000E, &options), 0u);
        LtPrimitive p = Sheet(64, 32);
        ASSERT_NE(p, nullptr);
        const std::vector<uint8_t> picture = Draw(p);
        _LtTriMesh *mesh = RlPrimitiveTriMesh(p);
        ASSERT_NE(mesh, nullptr) << c.name;
        size_t strips = 0, turned = 0;
        for (_LtTriStrip *s = LiTriMeshGetTriStrip(mesh); s; s = LiTriStripGetNext(s)) {
            ++strips;
            turned += LiTriStripGetPolygonDirection(s) != 0;
        }
        // Strips, not one per triangle; turned ones are sent with their
        // first corner twice.
        EXPECT_LT(strips, 64u * 32u) << c.name;
        if (c.stripOptions == 9) {
            EXPECT_EQ(turned, strips) << c.name;
        }
        EXPECT_LE(Differ(picture, reference), reference.size() / 200) << c.name;
        if (c.mode == 3) {
            const RlOpenGLPrimitiveRecord *record = RlOpenGLPrimitiveRecordGet(p);
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->mode, GLenum(GL_TRIANGLE_STRIP));
            EXPECT_EQ(record->stripCount, strips);
        }
        // Drawn again, the same mesh serves.
        EXPECT_EQ(Differ(Draw(p), reference), Differ(picture, reference)) << c.name;
        EXPECT_EQ(RlPrimitiveTriMesh(p), mesh) << c.name;
    }
}

// The drawing the trace records: run only as the traced program.
TEST_F(StripDraw, TracedSheet)
{
    if (!std::getenv("TK_STRIP_TRACE"))
        GTEST_SKIP() << "drawn only under the trace of ATraceOfTheSheetShowsItsStrips";
    for (const LtNat32 mode : {0u, 3u}) {
        state_->displayListMode = mode;
        LtPrimitive p = Sheet(64, 32);
        ASSERT_NE(p, nullptr);
        Draw(p);
        size_t strips = 0;
        for (_LtTriStrip *s = LiTriMeshGetTriStrip(RlPrimitiveTriMesh(p)); s; s = LiTriStripGetNext(s))
            ++strips;
        std::printf("strips %zu\n", strips);
    }
}

TEST(StripTrace, ATraceOfTheSheetShowsItsStrips)
{
    char folder[] = "/tmp/tarnwick_strip_traceXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder, trace = dir + "/sheet.trace", out = dir + "/run.txt",
                      dump = dir + "/dump.txt";
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    // The tracer is preloaded; a sanitized build lets it come first.
    const char *asan = std::getenv("ASAN_OPTIONS");
    const std::string sanitizer = std::string(asan ? asan : "") + ":verify_asan_link_order=0";
    const std::string run = "ASAN_OPTIONS='" + sanitizer +
                            "' TK_STRIP_TRACE=1 apitrace trace --api egl -o '" + trace + "' '" + self +
                            "' --gtest_filter=StripDraw.TracedSheet > '" + out + "' 2>&1";
    ASSERT_EQ(std::system(run.c_str()), 0) << run;
    ASSERT_EQ(std::system(("apitrace dump '" + trace + "' > '" + dump + "' 2>&1").c_str()), 0);
    auto read = [](const std::string &path) {
        std::string text;
        if (std::FILE *f = std::fopen(path.c_str(), "r")) {
            char buffer[65536];
            for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
                text.append(buffer, n);
            std::fclose(f);
        }
        return text;
    };
    const std::string printed = read(out), calls = read(dump);
    // What the traced program counted: the strips of each mode's mesh.
    size_t strips[2] = {}, found = 0;
    for (size_t at = printed.find("strips "); at != std::string::npos && found < 2;
         at = printed.find("strips ", at + 1))
        strips[found++] = std::strtoul(printed.c_str() + at + 7, nullptr, 10);
    ASSERT_EQ(found, 2u) << printed;
    ASSERT_GT(strips[0], 1u);
    // Direct drawing begins each strip as GL_TRIANGLE_STRIP; vertex arrays
    // draw each strip with one GL_TRIANGLE_STRIP call.
    size_t begins = 0, arrays = 0;
    for (size_t at = 0; (at = calls.find("GL_TRIANGLE_STRIP", at)) != std::string::npos; ++at) {
        const size_t line = calls.rfind('\n', at);
        const std::string call = calls.substr(line == std::string::npos ? 0 : line + 1, at - line);
        begins += call.find("glBegin(") != std::string::npos;
        arrays += call.find("glDraw") != std::string::npos;
    }
    EXPECT_EQ(begins, strips[0]) << calls.substr(0, 2000);
    EXPECT_EQ(arrays, strips[1]);
    EXPECT_EQ(calls.find("GL_TRIANGLES,"), std::string::npos) << "no triangle left to the polygon walk";
    std::system(("rm -rf '" + dir + "'").c_str());
}

} // namespace
