// Texture-space align and fit over kit shaders and real geometry nodes:
// values against hand-computed numbers and, for a rotated box, numpy's.
#include "../element/VistrelElementTestKit.h"
#include "KitTestRun.h"
#include "texture/TextureTestScene.h"

#include "lishader.h"
#include "lisystem.h"

#include "panels/ZurenderExtentPrimitives.h"
#include "panels/ZurenderTextureSpaceFit.h"
#include "texture/LcOwTextureSpace.h"
#include "util/LcOwUtil.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using Fit = ZurenderTextureSpaceFit;
using namespace texturetest;

namespace
{

constexpr int kPlane = 1, kCylinder = 2, kSphere = 3;

_LtShader *Shader(const char *type)
{
    return LiShaderCreate(Fit::kShaderClass, type);
}

void SetVector(_LtShader *s, const char *name, double x, double y, double z)
{
    LcOwUtil::SetShaderVector(s, name, LcLVec3f(x, y, z));
}

void SetPoint(_LtShader *s, const char *name, double x, double y, double z)
{
    LcOwUtil::SetShaderPoint(s, name, LcLPos3f(x, y, z));
}

std::vector<double> Vector(_LtShader *s, const char *name)
{
    LtData d{};
    LiShaderGetArg(s, name, &d);
    return {d.value.v[0], d.value.v[1], d.value.v[2]};
}

double Real(_LtShader *s, const char *name)
{
    LtData d{};
    LiShaderGetArg(s, name, &d);
    return d.value.d;
}

// "(x y z)" with each within 1e-12 of a whole thousandth printed as it.
std::string Text(const std::vector<double> &v)
{
    char text[128];
    std::snprintf(text, sizeof text, "(%.6g %.6g %.6g)", std::fabs(v[0]) < 1e-15 ? 0.0 : v[0],
                  std::fabs(v[1]) < 1e-15 ? 0.0 : v[1], std::fabs(v[2]) < 1e-15 ? 0.0 : v[2]);
    return text;
}

// A flat quad of two triangles with the given corners.
std::vector<LcLPos3f> Quad(LcLPos3f a, LcLPos3f b, LcLPos3f c, LcLPos3f d)
{
    return {a, b, c, a, c, d};
}

// A geometry node of lines only.
class LineNode : public LcOaGeometry
{
public:
    void Generate() override
    {
        Begin(0, 2);
        LineVertex(LcLPos3f(0, 0, 0));
        LineVertex(LcLPos3f(3, 4, 5));
        End();
    }
};

} // namespace

// Align puts the plane's normal and up on their closest axes; when both
// are closest to one axis, up turns across the normal.
TEST(ZurenderTextureSpaceFit, AlignTurnsAPlaneOntoTheClosestAxes)
{
    const std::string text = RunWithModule([] {
        struct Case
        {
            double n[3], u[3];
        };
        std::string out;
        for (const Case &c : {Case{{0.2, 0.9, 0.1}, {1, 0.1, 0}}, Case{{0.1, 0.9, 0.1}, {0.2, 0.95, 0}},
                              Case{{-0.9, 0.3, 0.1}, {0, 0.1, 1}}, Case{{0, 0, -1}, {0, 0, 1}}}) {
            _LtShader *s = Shader("arbitrary plane");
            SetVector(s, "normal vector", c.n[0], c.n[1], c.n[2]);
            SetVector(s, "up", c.u[0], c.u[1], c.u[2]);
            const int changed = Fit::AlignShader(s, kPlane);
            out += std::to_string(changed) + " " + Text(Vector(s, "normal vector")) + " " +
                   Text(Vector(s, "up")) + "; ";
            LiShaderDestroy(s);
        }
        _LtShader *s = Shader("arbitrary plane");
        out += std::to_string(Fit::AlignShader(s, 0)) + std::to_string(Fit::AlignShader(s, 4));
        LiShaderDestroy(s);
        return out;
    });
    EXPECT_EQ(text, "1 (0 1 0) (1 0 0); 1 (0 1 0) (0 0 -1); 1 (-1 0 0) (0 0 1); 1 (0 0 -1) (0 -1 0); 00");
}

// A cylinder's axis goes onto its closest axis and its origin turns about
// the centre with it (numpy's Rodrigues rotation of the arm (1, 0, 0)).
TEST(ZurenderTextureSpaceFit, AlignTurnsACylindersOriginWithItsAxis)
{
    const std::string text = RunWithModule([] {
        std::string out;
        for (const char *type : {"cylindrical", "spherical"}) {
            _LtShader *s = Shader(type);
            SetVector(s, "axis direction", 0.1, 0.2, 0.97);
            SetPoint(s, "centre point", 1, 1, 1);
            SetPoint(s, "origin", 2, 1, 1);
            Fit::AlignShader(s, type[0] == 'c' ? kCylinder : kSphere);
            const std::vector<double> origin = Vector(s, "origin");
            const double expected[3] = {1.9948887704795149, 0.9897775409590299, 1.100458129113152};
            double worst = 0;
            for (int i = 0; i < 3; ++i)
                worst = std::max(worst, std::fabs(origin[i] - expected[i]));
            out +=
                Text(Vector(s, "axis direction")) + (worst < 1e-9 ? " origin as numpy; " : " origin off; ");
            LiShaderDestroy(s);
        }
        return out;
    });
    EXPECT_EQ(text, "(0 0 1) origin as numpy; (0 0 1) origin as numpy; ");
}

// Fitting a plane: a 2 by 1 quad gives scale 2 and aspect 0.5 with the
// origin at the quad's corner; one seen edge-on (no width) aspect 1.0; a
// sphere changes only its two scales.
TEST(ZurenderTextureSpaceFit, FitCoversTheItemOnce)
{
    const std::string text = RunWithModule([] {
        Scene scene;
        LcOaExGeometry *flat =
            scene.Add(Quad(LcLPos3f(1, 3, 0), LcLPos3f(3, 3, 0), LcLPos3f(3, 4, 0), LcLPos3f(1, 4, 0)));
        LcOaExGeometry *edge =
            scene.Add(Quad(LcLPos3f(0, 0, 0), LcLPos3f(0, 2, 0), LcLPos3f(0, 2, 1), LcLPos3f(0, 0, 1)));
        if (scene.Update() != 1)
            return std::string("no update");
        std::string out;
        for (LcOaExGeometry *item : {flat, edge}) {
            _LtShader *s = Shader("arbitrary plane");
            SetVector(s, "normal vector", 0, 0, 1);
            SetVector(s, "up", 0, 1, 0);
            SetPoint(s, "origin", 10, 10, 10);
            const int result = Fit::FitShader(s, kPlane, item, 1.0);
            char line[160];
            std::snprintf(line, sizeof line, "%d scale %.9g aspect %.9g origin ", result, Real(s, "scale"),
                          Real(s, "aspect ratio"));
            out += line + Text(Vector(s, "origin")) + "; ";
            LiShaderDestroy(s);
        }
        // Lengths follow the unit scale; the origin stays in model space.
        _LtShader *s = Shader("arbitrary plane");
        SetVector(s, "normal vector", 0, 0, 1);
        SetVector(s, "up", 0, 1, 0);
        Fit::FitShader(s, kPlane, flat, 0.001);
        char line[160];
        std::snprintf(line, sizeof line, "mm scale %.9g aspect %.9g; ", Real(s, "scale"),
                      Real(s, "aspect ratio"));
        out += line;
        LiShaderDestroy(s);
        _LtShader *sphere = Shader("spherical");
        SetVector(sphere, "axis direction", 0, 1, 0);
        SetPoint(sphere, "centre point", 1, 2, 3);
        SetPoint(sphere, "origin", 4, 5, 6);
        const int result = Fit::FitShader(sphere, kSphere, flat, 0.5);
        std::snprintf(line, sizeof line, "%d sphere %.9g %.9g ", result, Real(sphere, "latitude scale"),
                      Real(sphere, "longitude scale"));
        out += line + Text(Vector(sphere, "axis direction")) + Text(Vector(sphere, "centre point")) +
               Text(Vector(sphere, "origin"));
        LiShaderDestroy(sphere);
        return out;
    });
    EXPECT_EQ(text, "0 scale 2 aspect 0.5 origin (1 3 10); 0 scale 0 aspect 1 origin (0 0 10); "
                    "mm scale 0.002 aspect 0.5; 0 sphere 0.5 0.5 (0 1 0)(1 2 3)(4 5 6)");
}

// A box turned 30 degrees about z and 20 about x: the cylinder fitted
// along (0.6, 0.8, 0) and the plane across z match numpy's extents of the
// box's corners (as the geometry stores them: single precision about the
// box's centre).
TEST(ZurenderTextureSpaceFit, RotatedBoxFitsNumpysExtents)
{
    const std::string text = RunWithModule([] {
        Scene scene;
        const LcLMatrix3f rotation(0.8660254037844386, 0.46984631039295405, 0.17101007166283436,
                                   -0.4999999999999999, 0.8137976813493736, 0.29619813272602386, 0.0,
                                   -0.34202014332566877, 0.9396926207859083);
        LcOaExGeometry *box = scene.Add(BoxCorners(LcLPos3f(1, 2, 3), LcLVec3f(1.5, 0.5, 0.25), rotation));
        if (scene.Update() != 1)
            return std::string("no update");
        std::string out;
        double lo = 0, hi = 0;
        ZurenderExtentPrimitives::Measure(box, LcLVec3f(0.6, 0.8, 0), &lo, &hi);
        // numpy: the corners as the geometry keeps them, in single precision
        // about the box's centre, projected on the axis.
        const double along[2] = {0.6128384828567506, 3.78716151714325};
        out +=
            std::fabs(lo - along[0]) < 1e-9 && std::fabs(hi - along[1]) < 1e-9 ? "axis as numpy" : "axis off";
        _LtShader *c = Shader("cylindrical");
        SetVector(c, "axis direction", 0.6, 0.8, 0);
        SetPoint(c, "origin", 0, 0, 7);
        Fit::FitShader(c, kCylinder, box, 1.0);
        const std::vector<double> origin = Vector(c, "origin");
        // The origin's component along the axis becomes the extent's start.
        const double component = 0.6 * origin[0] + 0.8 * origin[1];
        out +=
            std::fabs(Real(c, "scale along axis") - (along[1] - along[0])) < 1e-9 ? " length" : " length off";
        out += std::fabs(component - along[0]) < 1e-9 && std::fabs(origin[2] - 7) < 1e-12 ? " origin"
                                                                                          : " origin off";
        out += std::fabs(Real(c, "scale around axis") - 1.0) < 1e-12 ? " around" : " around off";
        LiShaderDestroy(c);
        _LtShader *p = Shader("arbitrary plane");
        SetVector(p, "normal vector", 0, 0, 1);
        SetVector(p, "up", 0, 1, 0);
        Fit::FitShader(p, kPlane, box, 1.0);
        const double y[2] = {0.8028266429901123, 3.1971733570098877},
                     x[2] = {-0.5490380525588989, 2.549038052558899};
        const double width = x[1] - x[0], height = y[1] - y[0];
        out += std::fabs(Real(p, "scale") - width) < 1e-9 &&
                       std::fabs(Real(p, "aspect ratio") - height / width) < 1e-9
                   ? " plane"
                   : " plane off";
        LiShaderDestroy(p);
        return out;
    });
    EXPECT_EQ(text, "axis as numpy length origin around plane");
}

// Items without triangles have no extent: Fit stores nothing and leaves
// the shader as it was; a triangle whose first vertex reaches farthest
// still gives the right maximum.
TEST(ZurenderTextureSpaceFit, ItemsWithoutTrianglesAreLeftAsTheyWere)
{
    const std::string text = RunWithModule([] {
        Scene scene;
        auto *lines = new LineNode;
        scene.m_group->AddChild(lines);
        LcOaExGeometry *empty = scene.AddEmpty();
        LcOaExGeometry *one = scene.Add({LcLPos3f(9, 0, 0), LcLPos3f(1, 0, 0), LcLPos3f(2, 1, 0)});
        if (scene.Update() != 1)
            return std::string("no update");
        std::string out;
        for (LcOaExGeometry *item : {static_cast<LcOaExGeometry *>(lines), empty}) {
            for (int mapping : {kPlane, kCylinder}) {
                _LtShader *s = Shader(mapping == kPlane ? "arbitrary plane" : "cylindrical");
                SetVector(s, mapping == kPlane ? "normal vector" : "axis direction", 0, 0, 1);
                const double scale = Real(s, mapping == kPlane ? "scale" : "scale along axis");
                const std::vector<double> origin = Vector(s, "origin");
                out += std::to_string(Fit::FitShader(s, mapping, item, 1.0));
                out += Real(s, mapping == kPlane ? "scale" : "scale along axis") == scale &&
                               Vector(s, "origin") == origin
                           ? "u "
                           : "changed ";
                LiShaderDestroy(s);
            }
        }
        double lo = 0, hi = 0;
        const int measured = ZurenderExtentPrimitives::Measure(one, LcLVec3f(1, 0, 0), &lo, &hi);
        char line[64];
        std::snprintf(line, sizeof line, "| %d %g %g", measured, lo, hi);
        out += line;
        return out;
    });
    EXPECT_EQ(text, "2u 2u 2u 2u | 1 1 9");
}

// Through the review: the item's record is copied, changed and stored as
// its new mapping in one kernel step; another mapping stores nothing.
TEST(ZurenderTextureSpaceFit, AlignAndFitStoreTheItemsNewTextureSpace)
{
    const std::string text = vistreltest::RunWithElement([] {
        vistreltest::World world;
        const LcOaExGeometry *g = world.Geometry();
        std::string out = std::to_string(Fit::Fit(&world.kernel, g)) + " ";
        _LtShader *s = Shader("arbitrary plane");
        SetVector(s, "normal vector", 0.1, 0.2, 0.9);
        SetVector(s, "up", 0.1, 0.95, 0.2);
        _LtEntity *entity = LiEntityCreateTextureSpace("start", s);
        LiShaderDestroy(s);
        LcOwVistrelElement::DeltaAddTextureSpaceMapping(&world.kernel, g, kPlane, entity);
        LiEntityDestroy(entity);
        const Fit::Result aligned = Fit::Align(&world.kernel, g);
        const Fit::Result fitted = Fit::Fit(&world.kernel, g);
        out += std::to_string(aligned) + std::to_string(fitted);
        LcOwTextureSpace *record = world.Element()->GetTextureSpaceDict().Find(g);
        _LtShader *stored = record ? record->GetTextureSpace() : nullptr;
        if (!stored)
            return out + " nothing stored";
        char line[128];
        std::snprintf(line, sizeof line, " %d scale %.9g aspect %.9g ", record->GetMapping(),
                      Real(stored, "scale"), Real(stored, "aspect ratio"));
        out += line + Text(Vector(stored, "normal vector")) + Text(Vector(stored, "up")) +
               Text(Vector(stored, "origin"));
        return out;
    });
    EXPECT_EQ(text, "3 00 1 scale 2 aspect 1 (0 0 1)(0 1 0)(-1 -1 0)");
}
