// Hidden-line drawings of the test scenes against numpy: every reference
// edge sampled at quarter-pixel steps, a sample visible when no triangle
// nearer the eye covers it. Both drawings rasterised at 1 px and dilated
// by 1 px differ (ImageMagick's compare -metric AE) on at most 1 % of the
// union's pixels, and each edge's visible length agrees; with output mask
// 9 the hidden lines are checked against numpy's hidden samples. The
// visible drawing is also compared so with Mesa's (the triangles into
// depth with glPolygonOffset(1, 1), then the edges as GL_LINES with
// GL_LEQUAL). Scenes are drawn in perspective and in parallel views,
// without the silhouette offset (numpy has none).
#include "GlTestContext.h"
#include "LineMesa.h"
#include "LineRendererFixture.h"
#include "LineScenes.h"
#include "PythonOracle.h"
#include "lirenhid.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <limits>
#include <algorithm>
#include <sstream>

namespace
{

constexpr LtNat32 kWidth = 320, kHeight = 240;

struct EdgeLength
{
    double numpy, drawn;
    // How often visibility changes between numpy's samples along the edge.
    int changes;
};

struct Comparison
{
    std::vector<EdgeLength> lengths;
    long differing = -1, unionPixels = 0;
    // Against Mesa's drawing, when one was given.
    long mesaDiffering = -1, mesaUnion = 0;
    // Against another drawing's lines, when some were given.
    long otherDiffering = -1, otherUnion = 0;
};

class HiddenLineReferenceTest : public LineRendererTest
{
protected:
    void Show(const LineScene &scene, LtNat32 projection)
    {
        ASSERT_EQ(LiViewSetPinhole(nullptr, scene.eye, scene.at, scene.up, projection,
                                   projection == 2 ? scene.angle : scene.size),
                  0u);
        ASSERT_EQ(LiViewSetResolution(nullptr, kWidth, kHeight, 1.0), 0u);
        ASSERT_EQ(LiViewSetClipping(nullptr, 0.5, 100), 0u);
        std::vector<LtPrimitive> list;
        for (const LineMesh &m : scene.meshes) {
            LtPrimitive p = Mesh(m.positions, m.faces);
            ASSERT_NE(p, nullptr);
            // numpy's triangles hide from either side.
            ASSERT_EQ(LiPrimitiveSetSidedness(p, 1), 0u);
            list.push_back(p);
        }
        SetList(list);
    }

    // The lines drawn, in pixels with their screen depth, whose edge flags
    // share a bit with want.
    static std::vector<std::array<double, 6>> Drawn(LtNat32 want)
    {
        std::vector<std::array<double, 6>> out;
        LtNat32 flags = 0;
        for (const LineEvent &e : LineEvents()) {
            if (e.kind == 'F')
                flags = LtNat32(e.values[0]);
            if (e.kind == 'L' && (flags & want)) {
                const auto &v = e.values;
                out.push_back({v[0] / v[3] * kWidth, v[1] / v[3] * kHeight, v[2] / v[3], v[4] / v[7] * kWidth,
                               v[5] / v[7] * kHeight, v[6] / v[7]});
            }
        }
        return out;
    }

    // mesa: OpenGL's pixels of the scene (RGBA, rows bottom-up), or none.
    // other: another drawing's lines (pixels and depth), or none.
    static Comparison Compare(const LineScene &scene, const std::vector<std::array<double, 6>> &lines,
                              bool hidden, const std::vector<uint8_t> &mesa = {},
                              const std::vector<std::array<double, 6>> &other = {})
    {
        LtData m{};
        EXPECT_EQ(LiViewParamGet(6, &m), 0u);
        const double *matrix = static_cast<const double *>(m.value.ptr);
        std::ostringstream in;
        in.precision(17);
        in << "H\n" << kWidth << " " << kHeight << "\n";
        for (int i = 0; i < 16; ++i)
            in << matrix[i] << " ";
        std::vector<double> triangles, edges;
        for (const LineMesh &mesh : scene.meshes) {
            for (const auto &f : mesh.faces)
                for (size_t i = 1; i + 1 < f.size(); ++i)
                    for (LtNat32 corner : {f[0], f[i], f[i + 1]})
                        for (int k = 0; k < 3; ++k)
                            triangles.push_back(mesh.positions[3 * size_t(corner) + size_t(k)]);
            const std::vector<double> e = LineReferenceEdges(mesh);
            edges.insert(edges.end(), e.begin(), e.end());
        }
        in << "\nT " << triangles.size() / 9 << "\n";
        for (size_t i = 0; i < triangles.size(); i += 9) {
            for (size_t k = 0; k < 9; ++k)
                in << triangles[i + k] << " ";
            in << "\n";
        }
        in << "E " << edges.size() / 6 << "\n";
        for (size_t i = 0; i < edges.size(); i += 6) {
            for (size_t k = 0; k < 6; ++k)
                in << edges[i + k] << " ";
            in << "\n";
        }
        in << "L " << lines.size() << "\n";
        for (const auto &l : lines)
            in << l[0] << " " << l[1] << " " << l[2] << " " << l[3] << " " << l[4] << " " << l[5] << "\n";
        char folder[] = "/tmp/hiddenlinerefXXXXXX";
        EXPECT_NE(mkdtemp(folder), nullptr);
        const std::string mesaFile = std::string(folder) + "/mesa.rgba";
        if (!mesa.empty()) {
            std::ofstream out(mesaFile, std::ios::binary);
            out.write(reinterpret_cast<const char *>(mesa.data()), std::streamsize(mesa.size()));
        }
        const std::string otherFile = std::string(folder) + "/other.txt";
        if (!other.empty()) {
            std::ofstream out(otherFile);
            out.precision(17);
            for (const auto &l : other)
                out << l[0] << " " << l[1] << " " << l[3] << " " << l[4] << "\n";
        }
        in << folder << (hidden ? " hidden" : "") << (mesa.empty() ? "" : " mesa=" + mesaFile)
           << (other.empty() ? "" : " other=" + otherFile) << "\n";
        Comparison out;
        for (const std::string &line : RunPythonOracle("../../lirenhid/tests/line_reference.py", in.str())) {
            std::istringstream words(line);
            if (line.rfind("AE ", 0) == 0) {
                std::string tag;
                words >> tag >> out.differing >> out.unionPixels;
            } else if (line.rfind("MESA ", 0) == 0) {
                std::string tag;
                words >> tag >> out.mesaDiffering >> out.mesaUnion;
            } else if (line.rfind("OTHER ", 0) == 0) {
                std::string tag;
                words >> tag >> out.otherDiffering >> out.otherUnion;
            } else {
                EdgeLength e{};
                words >> e.numpy >> e.drawn >> e.changes;
                out.lengths.push_back(e);
            }
        }
        for (const char *name :
             {"ref.pgm", "ours.pgm", "diff.pgm", "mesa.pgm", "mesa.rgba", "other.pgm", "other.txt"})
            std::remove((std::string(folder) + "/" + name).c_str());
        rmdir(folder);
        return out;
    }

    static void Check(const std::string &what, const Comparison &c)
    {
        ASSERT_GE(c.differing, 0) << what << ": python3 with numpy and ImageMagick are needed";
        EXPECT_GT(c.unionPixels, 0) << what;
        EXPECT_LE(c.differing, c.unionPixels / 100) << what << ": " << c.differing << " of " << c.unionPixels;
        size_t off = 0;
        for (size_t i = 0; i < c.lengths.size(); ++i) {
            const double r = c.lengths[i].numpy, o = c.lengths[i].drawn;
            // numpy's length is known to a quarter-pixel sample at each place
            // where the edge goes behind something or comes out.
            const double slack = std::fmax(0.005 * r, 0.25 * std::max(c.lengths[i].changes, 2));
            if (std::fabs(r - o) > slack && ++off <= 5)
                ADD_FAILURE() << what << " edge " << i << ": numpy " << r << ", drawn " << o;
        }
        EXPECT_EQ(off, 0u) << what;
    }

    // OpenGL's drawing of the scene's reference edges over its triangles'
    // depth, in the view the renderer drew.
    static std::vector<uint8_t> MesaDrawing(const LineScene &scene)
    {
        GlTestContext gl;
        std::string why;
        if (!gl.Create(int(kWidth), int(kHeight), &why)) {
            ADD_FAILURE() << "no OpenGL here: " << why;
            return {};
        }
        LtData m{};
        EXPECT_EQ(LiViewParamGet(6, &m), 0u);
        std::vector<double> edges;
        for (const LineMesh &mesh : scene.meshes) {
            const std::vector<double> e = LineReferenceEdges(mesh);
            edges.insert(edges.end(), e.begin(), e.end());
        }
        LineMesaDraw(static_cast<const double *>(m.value.ptr), scene.meshes, edges, true);
        std::vector<uint8_t> pixels = gl.ReadPixels();
        gl.Destroy();
        return pixels;
    }
};

struct ReferenceCase
{
    const char *scene;
    LtNat32 projection;
};

class HiddenLineReferenceScene : public HiddenLineReferenceTest,
                                 public ::testing::WithParamInterface<ReferenceCase>
{};

TEST_P(HiddenLineReferenceScene, VisibleAndHiddenLinesAgreeWithNumpy)
{
    const ReferenceCase c = GetParam();
    for (const LineScene &scene : LineScenes()) {
        if (scene.name != c.scene)
            continue;
        const std::string what = scene.name + (c.projection == 2 ? " in perspective" : " in parallel");
        LineEvents().clear();
        ASSERT_NO_FATAL_FAILURE(Show(scene, c.projection));
        ASSERT_EQ(SetControl(LI_CONTROL_HL_OUTPUT_MASK, RlDataNat32(9, LtTypeBitfield)), 0u);
        ASSERT_EQ(SetControl(LI_CONTROL_HL_SILHOUETTE_OFFSET, RlDataReal(0)), 0u);
        ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u) << what;
        const auto visible = Drawn(8), hidden = Drawn(1);
        ASSERT_FALSE(visible.empty()) << what;
        const std::vector<uint8_t> mesa = MesaDrawing(scene);
        ASSERT_FALSE(mesa.empty()) << what;
        const Comparison c = Compare(scene, visible, false, mesa);
        Check(what, c);
        ASSERT_GE(c.mesaDiffering, 0) << what;
        EXPECT_LE(c.mesaDiffering, c.mesaUnion / 100)
            << what << " against Mesa: " << c.mesaDiffering << " of " << c.mesaUnion;
        Check(what + ", hidden", Compare(scene, hidden, true));
        return;
    }
    FAIL() << "no scene " << c.scene;
}

// The road in parallel looks along the box's side faces: the bottom edges
// seen end-on and the back edges lie exactly on the front face's outline,
// which does not hide them; the torus's rings seen along their length lie
// on sides the surface goes on across, which do.
INSTANTIATE_TEST_SUITE_P(Scenes, HiddenLineReferenceScene,
                         ::testing::Values(ReferenceCase{"box stack", 2}, ReferenceCase{"box stack", 1},
                                           ReferenceCase{"icosphere", 2}, ReferenceCase{"icosphere", 1},
                                           ReferenceCase{"torus", 2}, ReferenceCase{"torus", 1},
                                           ReferenceCase{"cube at a corner", 2},
                                           ReferenceCase{"cube at a corner", 1}, ReferenceCase{"road", 2},
                                           ReferenceCase{"road", 1}, ReferenceCase{"triangle soup", 2},
                                           ReferenceCase{"triangle soup", 1}),
                         [](const ::testing::TestParamInfo<ReferenceCase> &info) {
                             std::string name = info.param.scene;
                             for (char &ch : name)
                                 if (ch == ' ')
                                     ch = '_';
                             return name + (info.param.projection == 2 ? "_perspective" : "_parallel");
                         });

// shapely's joining of numpy's visible stretches: how many lines, their
// length, and each line's points (pixels).
struct Joined
{
    long count = -1;
    double length = 0;
    // How many lines the stretches make joined at their ends only.
    long atEnds = -1;
    std::vector<std::vector<double>> lines;
};

class ContinuousReferenceTest : public HiddenLineReferenceTest
{
protected:
    static Joined Join(const LineScene &scene)
    {
        LtData m{};
        EXPECT_EQ(LiViewParamGet(6, &m), 0u);
        const double *matrix = static_cast<const double *>(m.value.ptr);
        std::ostringstream in;
        in.precision(17);
        in << "M\n" << kWidth << " " << kHeight << "\n";
        for (int i = 0; i < 16; ++i)
            in << matrix[i] << " ";
        std::vector<double> triangles, edges;
        for (const LineMesh &mesh : scene.meshes) {
            for (const auto &f : mesh.faces)
                for (size_t i = 1; i + 1 < f.size(); ++i)
                    for (LtNat32 corner : {f[0], f[i], f[i + 1]})
                        for (int k = 0; k < 3; ++k)
                            triangles.push_back(mesh.positions[3 * size_t(corner) + size_t(k)]);
            const std::vector<double> e = LineReferenceEdges(mesh);
            edges.insert(edges.end(), e.begin(), e.end());
        }
        in << "\nT " << triangles.size() / 9 << "\n";
        for (size_t i = 0; i < triangles.size(); i += 9) {
            for (size_t k = 0; k < 9; ++k)
                in << triangles[i + k] << " ";
            in << "\n";
        }
        in << "E " << edges.size() / 6 << "\n";
        for (size_t i = 0; i < edges.size(); i += 6) {
            for (size_t k = 0; k < 6; ++k)
                in << edges[i + k] << " ";
            in << "\n";
        }
        Joined out;
        for (const std::string &line : RunPythonOracle("../../lirenhid/tests/line_reference.py", in.str())) {
            std::istringstream words(line);
            if (line.rfind("N ", 0) == 0) {
                std::string tag;
                words >> tag >> out.count >> out.length >> out.atEnds;
                continue;
            }
            std::vector<double> points;
            for (double v; words >> v;)
                points.push_back(v);
            out.lines.push_back(points);
        }
        return out;
    }

    // The chains drawn, in pixels (x, y a point).
    static std::vector<std::vector<double>> Chains()
    {
        std::vector<std::vector<double>> out;
        for (const LineEvent &e : LineEvents())
            if (e.kind == 'L' || e.kind == 'Y') {
                std::vector<double> points;
                for (size_t i = 0; i + 2 < e.points.size(); i += 3) {
                    points.push_back(e.points[i] * kWidth);
                    points.push_back(e.points[i + 1] * kHeight);
                }
                out.push_back(points);
            }
        return out;
    }

    static double Length(const std::vector<double> &line)
    {
        double sum = 0;
        for (size_t i = 2; i + 1 < line.size(); i += 2)
            sum += std::hypot(line[i] - line[i - 2], line[i + 1] - line[i - 1]);
        return sum;
    }

    // How far a point lies from the nearest of the lines.
    static double Distance(double x, double y, const std::vector<std::vector<double>> &lines)
    {
        double best = std::numeric_limits<double>::infinity();
        for (const auto &line : lines)
            for (size_t i = 2; i + 1 < line.size(); i += 2) {
                const double ax = line[i - 2], ay = line[i - 1], dx = line[i] - ax, dy = line[i + 1] - ay;
                const double l2 = dx * dx + dy * dy;
                const double u = l2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / l2, 0.0, 1.0) : 0.0;
                best = std::fmin(best, std::hypot(x - ax - u * dx, y - ay - u * dy));
            }
        return best;
    }
};

TEST_F(ContinuousReferenceTest, ChainsAreTheVisibleStretchesJoinedWhereExactlyTwoMeet)
{
    std::vector<LineScene> scenes;
    {
        LineScene quad{"lone quad", {}, {0, 0, 5}, {0, 0, 0}, {0, 1, 0}, 45, 3};
        quad.meshes = {LineMesh{{-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0}, {{0, 1, 2, 3}}}};
        scenes.push_back(quad);
    }
    for (const LineScene &scene : LineScenes())
        if (scene.name == "cube at a corner" || scene.name == "icosphere" || scene.name == "box stack" ||
            scene.name == "road") {
            scenes.push_back(scene);
            if (scene.name == "cube at a corner") {
                // Two copies at one place: drawn once.
                LineScene twice = scene;
                twice.name = "two copies of the cube";
                twice.meshes.push_back(scene.meshes[0]);
                scenes.push_back(twice);
            }
        }
    ASSERT_EQ(scenes.size(), 6u);
    for (const LineScene &scene : scenes) {
        ASSERT_NO_FATAL_FAILURE(Show(scene, 2));
        ASSERT_EQ(SetControl(LI_CONTROL_HL_SILHOUETTE_OFFSET, RlDataReal(0)), 0u);
        Joined joined;
        for (bool overlaps : {false, true}) {
            const std::string what = scene.name + (overlaps ? ", overlaps removed" : "");
            ASSERT_EQ(SetControl(0x19000E, RlDataNat32(overlaps, LtTypeBoolean)), 0u);
            LineEvents().clear();
            ASSERT_EQ(LiExecute(kRlHiddenLineContinuousPass), 0u) << what;
            const auto chains = Chains();
            // After the run has set the view up.
            if (joined.count < 0)
                joined = Join(scene);
            ASSERT_GE(joined.count, 0) << what << ": python3 with numpy and shapely are needed";
            double length = 0, worst = 0;
            for (const auto &c : chains) {
                length += Length(c);
                for (size_t i = 0; i + 1 < c.size(); i += 2)
                    worst = std::fmax(worst, Distance(c[i], c[i + 1], joined.lines));
            }
            // Every point drawn lies on a visible line, within a millionth
            // of the image.
            EXPECT_LT(worst, 1e-6 * kWidth) << what;
            if (!overlaps) {
                // Where an edge goes behind a face, the union cuts the line
                // in front and linemerge stops there; the crossing breaks
                // only the farther edge, so the line in front runs on as
                // one chain: the chains are the stretches joined at their
                // ends.
                EXPECT_EQ(long(chains.size()), joined.atEnds) << what;
                EXPECT_LE(long(chains.size()), joined.count) << what;
                EXPECT_NEAR(length, joined.length, 0.001 * joined.length) << what;
                continue;
            }
            // Lines closer than three quarters of a pixel are drawn once
            // (the icosphere's, side by side near its outline): nothing
            // visible lies farther than that from what is drawn.
            EXPECT_LE(length, joined.length * 1.001) << what;
            double farthest = 0;
            for (const auto &l : joined.lines)
                for (size_t i = 2; i + 1 < l.size(); i += 2)
                    for (int k = 0; k <= 16; ++k)
                        farthest =
                            std::fmax(farthest, Distance(l[i - 2] + (l[i] - l[i - 2]) * k / 16,
                                                         l[i - 1] + (l[i + 1] - l[i - 1]) * k / 16, chains));
            EXPECT_LT(farthest, 0.75) << what;
        }
    }
}

// The chains as the lines between their points, in pixels with their
// screen depth.
std::vector<std::array<double, 6>> ChainLines()
{
    std::vector<std::array<double, 6>> out;
    for (const LineEvent &e : LineEvents())
        if (e.kind == 'L' || e.kind == 'Y')
            for (size_t i = 3; i + 2 < e.points.size(); i += 3)
                out.push_back({e.points[i - 3] * kWidth, e.points[i - 2] * kHeight, e.points[i - 1],
                               e.points[i] * kWidth, e.points[i + 1] * kHeight, e.points[i + 2]});
    return out;
}

TEST_F(ContinuousReferenceTest, TheJoinedDrawingLooksAsThePlainOneAndAsMesasHiddenLineDrawing)
{
    // The continuous style as users get it (overlaps removed): its chains
    // rasterised 1 px wide and dilated by 1 px differ on at most 1 % of the
    // pixels from numpy's visible stretches, from the plain style's
    // drawing and from Mesa's (the triangles into depth with a polygon
    // offset, then the edges as lines).
    for (const char *name : {"box stack", "icosphere", "cube at a corner", "road", "torus"})
        for (const LtNat32 projection : {LtNat32(2), LtNat32(1)}) {
            const std::vector<LineScene> scenes = LineScenes();
            auto found = std::find_if(scenes.begin(), scenes.end(),
                                      [&](const LineScene &s) { return s.name == name; });
            ASSERT_NE(found, scenes.end()) << name;
            const LineScene *scene = &*found;
            const std::string what =
                std::string(name) + (projection == 2 ? " in perspective" : " in parallel");
            ASSERT_NO_FATAL_FAILURE(Show(*scene, projection));
            ASSERT_EQ(SetControl(LI_CONTROL_HL_SILHOUETTE_OFFSET, RlDataReal(0)), 0u);
            LineEvents().clear();
            ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u) << what;
            const auto plain = Drawn(8);
            LineEvents().clear();
            ASSERT_EQ(LiExecute(kRlHiddenLineContinuousPass), 0u) << what;
            const auto chained = ChainLines();
            ASSERT_FALSE(chained.empty()) << what;
            const std::vector<uint8_t> mesa = MesaDrawing(*scene);
            ASSERT_FALSE(mesa.empty()) << what;
            const Comparison c = Compare(*scene, chained, false, mesa, plain);
            ASSERT_GE(c.differing, 0) << what << ": python3 with numpy and ImageMagick are needed";
            EXPECT_GT(c.unionPixels, 0) << what;
            EXPECT_LE(c.differing, c.unionPixels / 100)
                << what << " against numpy: " << c.differing << " of " << c.unionPixels;
            ASSERT_GE(c.mesaDiffering, 0) << what;
            EXPECT_LE(c.mesaDiffering, c.mesaUnion / 100)
                << what << " against Mesa: " << c.mesaDiffering << " of " << c.mesaUnion;
            ASSERT_GE(c.otherDiffering, 0) << what;
            EXPECT_LE(c.otherDiffering, c.otherUnion / 100)
                << what << " against the plain style: " << c.otherDiffering << " of " << c.otherUnion;
            std::cout << what << ": numpy " << c.differing << "/" << c.unionPixels << ", Mesa "
                      << c.mesaDiffering << "/" << c.mesaUnion << ", plain " << c.otherDiffering << "/"
                      << c.otherUnion << "\n";
        }
}

} // namespace
