// OpenGL lights: which lights go to OpenGL and which are lit in software,
// the values OpenGL receives (read back with glGetLight), the ambient sum
// and the default light, lights a document makes black, invalidation and
// the light stamps of cached colours.
#include "LightMaterialFixture.h"

#include <cmath>
#include <limits>

using namespace lmtest;

namespace
{

// The tests set a list of lights and then check two sides of the result: the renderer's records
// and counters in s, and the values OpenGL itself hands back. A light that is right on one side
// only fails.
class OpenGLLightTest : public LightMaterialTest
{
protected:
    // The array starts at zero because OpenGL writes only as many floats as the parameter has: one
    // for a cutoff or an attenuation, three for the spot direction, four for a colour or position.
    // A position comes back in eye coordinates, transformed by the modelview matrix current when
    // it was set.
    std::array<float, 4> GlLight(LtNat32 index, GLenum what)
    {
        std::array<float, 4> v{};
        glGetLightfv(GL_LIGHT0 + index, what, v.data());
        return v;
    }
};

// Option 0 hands lights to OpenGL whatever their colour, 2 lights all of them in software, and 1
// decides by brightness: a component above 1 sends the light to software, because OpenGL would
// only get it scaled down.
TEST_F(OpenGLLightTest, BrightLightsAreLitInSoftwareInMixedMode)
{
    struct Case
    {
        LtNat32 option;
        Rgb colour;
        bool inOpenGL;
    };
    const Case cases[] = {
        {1, {2, 1, 1}, false}, {1, {1, 0.5, 0.5}, true}, {0, {2, 1, 1}, true}, {2, {1, 0.5, 0.5}, false}};
    for (const Case &k : cases) {
        SCOPED_TRACE("option " + std::to_string(k.option) + " red " + std::to_string(k.colour[0]));
        s->lightingOption = k.option;
        LtShader light = Light("point", {.colour = k.colour, .location = {1, 2, 3}});
        ASSERT_EQ(LiOpenGLLightListSet(List({light})), 0u);
        ASSERT_EQ(s->lightCount, 1u);
        const RlOpenGLLight *r = Active(0);
        EXPECT_EQ(r->head.on, 1u);
        // glLight is the index of the OpenGL light the record occupies, and -1 marks a light that
        // is evaluated in software.
        EXPECT_EQ(r->head.glLight, k.inOpenGL ? 0 : -1);
        EXPECT_EQ(s->glLightCount, k.inOpenGL ? 1u : 0u);
        EXPECT_EQ(s->softwareLightCount, k.inOpenGL ? 0u : 1u);
        // The cases share one context, so a case lit in software must also switch off the
        // GL_LIGHT0 that the case before it enabled.
        EXPECT_EQ(glIsEnabled(GL_LIGHT0) == GL_TRUE, k.inOpenGL);
        if (k.inOpenGL) {
            // OpenGL gets the colour divided by its peak when that exceeds 1.
            const double peak = std::fmax(k.colour[0], std::fmax(k.colour[1], k.colour[2]));
            // For example, colour (2, 1, 1) under option 0 has peak 2, so OpenGL holds (1, 0.5,
            // 0.5); (1, 0.5, 0.5) has peak 1 and passes unchanged.
            const auto diffuse = GlLight(0, GL_DIFFUSE), specular = GlLight(0, GL_SPECULAR);
            for (int i = 0; i < 3; ++i) {
                EXPECT_FLOAT_EQ(diffuse[i], float(k.colour[i] / (peak > 1 ? peak : 1)));
                EXPECT_FLOAT_EQ(specular[i], diffuse[i]);
            }
            // A light's own ambient term stays black, since ambient lights are summed into the
            // light model's ambient colour instead.
            EXPECT_EQ(GlLight(0, GL_AMBIENT), (std::array<float, 4>{0, 0, 0, 1}));
            EXPECT_EQ(GlLight(0, GL_POSITION), (std::array<float, 4>{1, 2, 3, 1}));
            EXPECT_EQ(GlLight(0, GL_SPOT_CUTOFF)[0], 180.0f);
        }
    }
}

// Guards against counting a light twice or losing one when OpenGL and the software each light a
// part of the list.
TEST_F(OpenGLLightTest, MixedModeLightsInSoftwareOnlyWhatOpenGLDoesNot)
{
    s->lightingOption = 1;
    // Straight above the point: N.L = 1, so each light adds its colour.
    LtShader bright = Light("point", {.colour = {2, 1, 1}, .location = {0, 0, 4}});
    LtShader dim = Light("point", {.colour = {0.25, 0.25, 0.25}, .location = {0, 0, 4}});
    LtShader ambient = Light("ambient", {.colour = {0.5, 0.5, 0.5}});
    ASSERT_EQ(LiOpenGLLightListSet(List({bright, dim, ambient})), 0u);
    // The ambient light enters neither count: of the three lights one is lit in software, one goes
    // to OpenGL, and the third only feeds the ambient sum.
    ASSERT_EQ(s->softwareLightCount, 1u);
    ASSERT_EQ(s->glLightCount, 1u);
    const double point[3] = {0, 0, 0}, normal[3] = {0, 0, 1};
    double a[3], d[3], sp[3];
    // Mode 1: the software lights only, and the ambient sum is OpenGL's.
    ASSERT_EQ(RlOpenGLLightingEvaluate(point, normal, 1, 0, a, d, sp), 0u);
    // Only the bright light is in this sum. The dim one would make it 2.25, and OpenGL would then
    // add it a second time.
    EXPECT_EQ(d[0], 2);
    EXPECT_EQ(d[1], 1);
    EXPECT_EQ(a[0], 0);
    // Mode 2: every switched-on light, and the ambient sum.
    ASSERT_EQ(RlOpenGLLightingEvaluate(point, normal, 2, 0, a, d, sp), 0u);
    // Red is 2 + 0.25. These values are exact in binary, so the comparison needs no tolerance.
    EXPECT_EQ(d[0], 2.25);
    EXPECT_EQ(a[0], 0.5);
}

TEST_F(OpenGLLightTest, TheLightBeyondTheContextsLimitIsDroppedOrLitInSoftware)
{
    // The expected counts below are worked out for eight OpenGL lights and nine lights in the
    // list, so another limit has to stop the test here.
    ASSERT_EQ(m_maxLights, 8) << "the cases count on llvmpipe's eight lights";
    std::vector<LtShader> lights;
    for (int i = 0; i < 9; ++i)
        lights.push_back(Light("point", {.location = {double(i), 0, 5}}));
    LtShaderReference *list = List(lights);
    struct Case
    {
        LtNat32 option;
        LtNat32 active, inOpenGL, software;
    };
    // With option 0 the ninth light has nowhere to go and is dropped; with option 1 it falls back
    // to software although it is not too bright; with option 2 OpenGL's limit plays no part and
    // all nine stay active.
    const Case cases[] = {{0, 8, 8, 0}, {1, 9, 8, 1}, {2, 9, 0, 9}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.option);
        s->lightingOption = k.option;
        ASSERT_EQ(LiOpenGLLightListSet(list), 0u);
        EXPECT_EQ(s->lightCount, k.active);
        EXPECT_EQ(s->glLightCount, k.inOpenGL);
        EXPECT_EQ(s->softwareLightCount, k.software);
        for (LtNat32 i = 0; i < s->lightCount; ++i)
            EXPECT_EQ(Active(i)->head.shader, lights[i]);
        // Lights switched on by an earlier case must be off again: option 2 runs last and expects
        // all eight disabled after option 1 has used them.
        for (LtNat32 i = 0; i < 8; ++i)
            EXPECT_EQ(glIsEnabled(GL_LIGHT0 + i) == GL_TRUE, i < k.inOpenGL) << i;
        // Addressing a ninth light, GL_LIGHT0 + 8, would raise GL_INVALID_ENUM in a context with
        // eight.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// Covers how the default light steps in. Ambient lights only add to a sum and the area light gives
// no active light, so a list of these alone would leave no light with a direction or position.
TEST_F(OpenGLLightTest, AmbientAndAreaLightsAloneGiveTheDefaultLight)
{
    ASSERT_NE(s->defaultLight, nullptr);
    LtShader a = Light("ambient", {.colour = {0.1, 0.2, 0.3}, .intensity = 2});
    LtShader b = Light("ambient", {.colour = {0.05, 0.05, 0.05}});
    LtShader area = Light("area", {});
    ASSERT_EQ(LiOpenGLLightListSet(List({a, area, b})), 0u);
    ASSERT_EQ(s->lightCount, 1u);
    EXPECT_EQ(Active(0)->head.shader, s->defaultLight);
    EXPECT_EQ(Active(0)->head.glLight, 0);
    float ambient[4];
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient);
    // Each ambient light counts as colour times intensity: red is 0.1 x 2 + 0.05 = 0.25, green 0.2
    // x 2 + 0.05 = 0.45, blue 0.3 x 2 + 0.05 = 0.65.
    const float want[4] = {0.25f, 0.45f, 0.65f, 1};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(ambient[i], want[i]) << i;
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));

    // Another lighting mode: ambient 0.2 and the default light, whatever the list.
    s->lightingMode = 1;
    LtShader point = Light("point", {.location = {0, 0, 4}});
    ASSERT_EQ(LiOpenGLLightListSet(List({point})), 0u);
    ASSERT_EQ(s->lightCount, 1u);
    // The point light in the list would be usable, yet mode 1 ignores it and takes the default
    // light.
    EXPECT_EQ(Active(0)->head.shader, s->defaultLight);
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient);
    EXPECT_FLOAT_EQ(ambient[0], 0.2f);
    EXPECT_DOUBLE_EQ(s->ambientSum[1], 0.2);
    // Lighting off: nothing is set, lighting is switched off.
    s->lightingMode = 0;
    ASSERT_EQ(LiOpenGLLightListSet(List({point})), 0u);
    EXPECT_EQ(s->lightCount, 0u);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    // No list at all raises the no-light flag.
    s->lightingMode = 2;
    // A null list is not an error: the call returns 0 and the flag alone reports that there is no
    // light.
    EXPECT_EQ(LiOpenGLLightListSet(nullptr), 0u);
    EXPECT_EQ(s->noLight, 1u);
}

TEST_F(OpenGLLightTest, EachKindIsPlacedAsOpenGLTakesIt)
{
    // OpenGL multiplies a position by the modelview matrix when the light is set, so the identity
    // is loaded first to let the values read back equal those given in the cases.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    s->eye[0] = 1, s->eye[1] = 2, s->eye[2] = 3;
    s->direction[0] = 0, s->direction[1] = -1, s->direction[2] = 0;
    struct Case
    {
        const char *kind;
        LightValues values;
        // 2 is a perspective view and 1 a parallel one; of the kinds listed here, only the eye
        // light is tried with both.
        LtNat32 projection;
        // The fourth component tells the kinds apart: 1 is a light at a place, 0 a direction
        // towards a light at infinity. The parallel eye light looks along (0, -1, 0), so its
        // direction towards the light is (0, 1, 0).
        std::array<float, 4> position;
    };
    const Case cases[] = {
        // Towards the light, normalised, at infinity.
        {"distant", {.location = {0, 0, 5}, .to = {0, 0, 1}}, 2, {0, 0, 1, 0}},
        {"point", {.location = {4, 5, 6}}, 2, {4, 5, 6, 1}},
        {"spot", {.location = {-1, 0, 2}, .to = {-1, 0, 0}}, 2, {-1, 0, 2, 1}},
        // The eye light sits at the eye of a perspective view and shines
        // along a parallel view's direction.
        {"eye", {}, 2, {1, 2, 3, 1}},
        {"eye", {}, 1, {0, 1, 0, 0}},
        // The negated "Direction" uniform, normalised.
        {"sun", {}, 2, {0, 0, 1, 0}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(std::string(k.kind) + " " + std::to_string(k.projection));
        s->projection = k.projection;
        ASSERT_EQ(LiOpenGLLightListSet(List({Light(k.kind, k.values)})), 0u);
        const auto position = GlLight(0, GL_POSITION);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(position[i], k.position[i]) << i;
    }
}

TEST_F(OpenGLLightTest, SpotAndFallOffGoToOpenGLAsTheirConstants)
{
    LtShader spot =
        Light("spot", {.location = {0, 0, 5}, .to = {0, 0, 0}, .fallOff = 4, .cone = 60, .beam = 3});
    ASSERT_EQ(LiOpenGLLightListSet(List({spot})), 0u);
    // The cone argument is the full angle while OpenGL's cutoff is measured from the axis, so 60
    // becomes 30.
    EXPECT_FLOAT_EQ(GlLight(0, GL_SPOT_CUTOFF)[0], 30);
    EXPECT_FLOAT_EQ(GlLight(0, GL_SPOT_EXPONENT)[0], 3);
    const auto direction = GlLight(0, GL_SPOT_DIRECTION);
    EXPECT_FLOAT_EQ(direction[2], -1);
    EXPECT_FLOAT_EQ(GlLight(0, GL_CONSTANT_ATTENUATION)[0], 0);
    // Fall-off code 4 sets the constants (0, 1, 0), a plain 1/d.
    EXPECT_FLOAT_EQ(GlLight(0, GL_LINEAR_ATTENUATION)[0], 1);
    EXPECT_FLOAT_EQ(GlLight(0, GL_QUADRATIC_ATTENUATION)[0], 0);

    // OpenGL divides the light by constant + linear x d + quadratic x d x d. At distance 5, codes
    // 0 and 1 therefore give 1, code 2 gives 1/6, code 3 gives 1/26, code 4 gives 1/5 and code 5
    // gives 1/25.
    const struct
    {
        LtInt32 code;
        std::array<float, 3> constants;
    } codes[] = {{0, {1, 0, 0}}, {1, {1, 0, 0}}, {2, {1, 1, 0}},
                 {3, {1, 0, 1}}, {4, {0, 1, 0}}, {5, {0, 0, 1}}};
    for (const auto &k : codes) {
        SCOPED_TRACE(k.code);
        LtShader point = Light("point", {.location = {0, 0, 5}, .fallOff = k.code});
        ASSERT_EQ(LiOpenGLLightListSet(List({point})), 0u);
        EXPECT_FLOAT_EQ(GlLight(0, GL_CONSTANT_ATTENUATION)[0], k.constants[0]);
        EXPECT_FLOAT_EQ(GlLight(0, GL_LINEAR_ATTENUATION)[0], k.constants[1]);
        EXPECT_FLOAT_EQ(GlLight(0, GL_QUADRATIC_ATTENUATION)[0], k.constants[2]);
    }
    // An unknown code leaves the attenuation as it was.
    glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, 0.125f);
    LtShader odd = Light("point", {.location = {0, 0, 5}, .fallOff = 9});
    ASSERT_EQ(LiOpenGLLightListSet(List({odd})), 0u);
    // 0.125 is in none of the rows above and is exact as a float, so finding it again shows that
    // code 9 wrote nothing to the linear term.
    EXPECT_FLOAT_EQ(GlLight(0, GL_LINEAR_ATTENUATION)[0], 0.125f);
}

// The spot shines along -z with a cone of 60 degrees, so the edge lies 30 degrees off the axis; 29
// and 31 degrees test both sides of it.
TEST_F(OpenGLLightTest, APointOutsideTheHalfConeGetsNoSoftwareLight)
{
    s->lightingOption = 2;
    LtShader spot = Light("spot", {.location = {0, 0, 0}, .to = {0, 0, -1}, .cone = 60, .beam = 2});
    ASSERT_EQ(LiOpenGLLightListSet(List({spot})), 0u);
    ASSERT_EQ(s->softwareLightCount, 1u);
    const double normal[3] = {0, 0, 1};
    struct Case
    {
        double degrees;
        bool lit;
    };
    for (const Case &k : {Case{0, true}, Case{20, true}, Case{29, true}, Case{31, false}, Case{60, false}}) {
        SCOPED_TRACE(k.degrees);
        const double a = k.degrees * M_PI / 180;
        // A point 4 away from the spot at that angle off its axis, facing it.
        const double point[3] = {4 * std::sin(a), 0, -4 * std::cos(a)};
        double ambient[3], diffuse[3], specular[3];
        ASSERT_EQ(RlOpenGLLightingEvaluate(point, normal, 2, 0, ambient, diffuse, specular), 0u);
        // At 20 degrees the cosine is about 0.940, so the expected value is about 0.830. The
        // distance of 4 does not enter it, as this light has no fall-off.
        const double c = std::cos(a);
        // N.L is cos a, and the beam distribution 2 gives cos^2 a more.
        EXPECT_NEAR(diffuse[0], k.lit ? c * c * c : 0, 1e-12);
    }
}

// A document can hold any double, but one NaN or infinity in a light would spread to every colour
// it reaches. Such a light stays in the list as a black one, with finite values in its record.
TEST_F(OpenGLLightTest, DocumentValuesThatWouldGiveNaNMakeTheLightBlack)
{
    const double inf = std::numeric_limits<double>::infinity(),
                 nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char *kind;
        LightValues values;
        // Black means a peak of 0 in the record and a black diffuse colour in OpenGL; the light
        // itself remains active.
        bool black;
        // Left at zero, the direction is not checked; the loop compares the position only where
        // the z component is set.
        std::array<float, 3> direction;
    };
    // A float ends near 3.4e38, so 1e300 is refused although it is a finite double. A cone of 200
    // has a half angle of 100, which is cut to 90 and keeps its light.
    const std::vector<Case> cases = {
        {"point", {.colour = {0, 0, 0}}, true, {}},
        {"point", {.intensity = 0}, true, {}},
        {"point", {.colour = {nan, 1, 1}}, true, {}},
        {"point", {.intensity = inf}, true, {}},
        {"point", {.location = {nan, 0, 0}}, true, {}},
        // Finite, but beyond what OpenGL's floats hold.
        {"point", {.colour = {-1e300, 0.5, 0.5}}, true, {}},
        {"point", {.location = {1e300, 0, 0}}, true, {}},
        {"spot", {.cone = 0}, true, {}},
        {"spot", {.cone = nan}, true, {}},
        // A cone wider than a hemisphere is cut at 90 degrees.
        {"spot", {.cone = 200}, false, {}},
        {"distant", {.to = {nan, 0, 0}}, true, {}},
        // Location on the target: the light travels along +z.
        {"distant", {.location = {1, 1, 1}, .to = {1, 1, 1}}, false, {0, 0, -1}},
        {"spot", {.location = {1, 1, 1}, .to = {1, 1, 1}}, false, {}},
    };
    for (const Case &k : cases) {
        // The index in the trace is a pointer difference, so k has to stay a reference into cases;
        // a copy would make it meaningless.
        SCOPED_TRACE(std::string(k.kind) + " " + std::to_string(&k - cases.data()));
        LtShader light = Light(k.kind, k.values);
        ASSERT_EQ(LiOpenGLLightListSet(List({light})), 0u);
        ASSERT_EQ(s->lightCount, 1u);
        const RlOpenGLLight *r = Active(0);
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(std::isfinite(r->colour[i]));
            EXPECT_TRUE(std::isfinite(r->normalisedColour[i]));
            EXPECT_TRUE(std::isfinite(r->direction[i]));
            EXPECT_TRUE(std::isfinite(r->location[i]));
        }
        EXPECT_EQ(r->peak == 0, k.black);
        if (k.black) {
            EXPECT_EQ(GlLight(0, GL_DIFFUSE), (std::array<float, 4>{0, 0, 0, 1}));
        }
        if (k.direction[2] != 0) {
            EXPECT_EQ(GlLight(0, GL_POSITION), (std::array<float, 4>{0, 0, -1, 0}));
        }
        // OpenGL accepts a cutoff from 0 to 90, or exactly 180 for a light without a cone;
        // anything else raises GL_INVALID_VALUE and leaves the old value in place.
        const float cutoff = GlLight(0, GL_SPOT_CUTOFF)[0];
        EXPECT_TRUE(cutoff == 180 || (cutoff >= 0 && cutoff <= 90)) << cutoff;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        // The software lighting of the same light is finite too.
        s->lightingOption = 2;
        // The same light is set again under option 2 so that it is now evaluated in software, with
        // the option restored afterwards because the next case reads its values from OpenGL's
        // light 0.
        ASSERT_EQ(LiOpenGLLightListSet(List({light})), 0u);
        const double point[3] = {0, 0, -2}, normal[3] = {0, 0, 1};
        double ambient[3], diffuse[3], specular[3];
        RlOpenGLLightingEvaluate(point, normal, 2, 0, ambient, diffuse, specular);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(std::isfinite(diffuse[i]) && std::isfinite(specular[i])) << i;
        s->lightingOption = 0;
    }
}

// Overflow is handled per component: red leaves the range of a double and becomes 0, while green
// of the same lights and material keeps its large but finite value.
TEST_F(OpenGLLightTest, TermsBeyondADoubleAreBlack)
{
    s->lightingOption = 2;
    // 1e30 still fits a float, so the lights are not made black when they are read; the overflow
    // comes only with the material's factors.
    LtShader a = Light("ambient", {.colour = {1e30, 1, 1}});
    LtShader b = Light("ambient", {.colour = {1e30, 1, 1}});
    LtShader sun = Light("distant", {.colour = {1e30, 1, 1}, .location = {0, 0, 1}, .to = {0, 0, 0}});
    ASSERT_EQ(LiOpenGLLightListSet(List({a, b, sun})), 0u);
    LtOpenGLMaterialRep *rep = LiOpenGLMaterialCreate(Material(
        {1, 1, 1}, "test generic", {{"ambient factor", Real(1e300)}, {"diffuse factor", Real(1e300)}}));
    ASSERT_NE(rep, nullptr);
    // The evaluation takes its ambient and diffuse factors from the current material, so the
    // material has to be in place before the call.
    s->currentMaterialRep = rep;
    const double point[3] = {0, 0, -1}, normal[3] = {0, 0, 1};
    double ambient[3], diffuse[3], specular[3];
    ASSERT_EQ(RlOpenGLLightingEvaluate(point, normal, 2, 0, ambient, diffuse, specular), 0u);
    // 2e30 x 1e300 and 1e30 x 1e300 are beyond a double; 2 x 1e300 is not.
    EXPECT_EQ(ambient[0], 0);
    EXPECT_EQ(diffuse[0], 0);
    EXPECT_DOUBLE_EQ(ambient[1], 2e300);
    EXPECT_DOUBLE_EQ(diffuse[1], 1e300);
    // The pointer is cleared before the material is destroyed, so that the state does not keep the
    // address of freed memory.
    s->currentMaterialRep = nullptr;
    LiOpenGLMaterialDestroy(rep);
}

TEST_F(OpenGLLightTest, UnknownKindsAreRefused)
{
    LtShader odd = Light("test unknown", {});
    EXPECT_EQ(LiOpenGLLightSet(odd, 0), 2u);
    // The refused light must leave no record behind in the cache.
    EXPECT_EQ(RlOpenGLCacheFind(s->lightCache, odd), nullptr);
    EXPECT_EQ(LiOpenGLLightSet(nullptr, 0), 2u);
    LtShader point = Light("point", {.location = {0, 0, 3}});
    // One bad light gives the whole call status 2, but the others are still set: the point light
    // moves up to index 0 and takes OpenGL's light 0, with no gap for the refused one.
    ASSERT_EQ(LiOpenGLLightListSet(List({odd, point})), 2u);
    ASSERT_EQ(s->lightCount, 1u);
    EXPECT_EQ(Active(0)->head.shader, point);
    EXPECT_EQ(Active(0)->head.glLight, 0);
}

TEST_F(OpenGLLightTest, InvalidationAndStampsFollowTheLights)
{
    s->lightingOption = 2;
    LtShader a = Light("point", {.location = {0, 0, 3}});
    LtShader b = Light("distant", {.location = {0, 1, 0}, .to = {0, 0, 0}});
    ASSERT_EQ(LiOpenGLLightListSet(List({a, b})), 0u);
    RlOpenGLLightStamps stamps{};
    ASSERT_EQ(RlOpenGLLightStampsRecord(&stamps, 2), 0u);
    ASSERT_EQ(stamps.count, 2u);
    // The result reads the other way round from the name: 0 means the stamps still match the
    // lights, 1 means that cached colours have to be computed again.
    EXPECT_EQ(RlOpenGLLightStampsValid(&stamps), 0);

    // Flag 1 raises the change counter, flag 4 drops the shadow map's
    // validity; either way the record is read again at its next use.
    RlOpenGLLight *ra = RlOpenGLLightRecordGet(a);
    ra->shadowValid = 1;
    const LtNat32 counter = s->lightChangeCounter;
    EXPECT_EQ(RlOpenGLLightInvalidate(a, 4), 0u);
    EXPECT_EQ(ra->shadowValid, 0);
    EXPECT_EQ(s->lightChangeCounter, counter);
    // The stamps are stale although the change counter did not move, so comparing the counter
    // alone would miss this change.
    EXPECT_EQ(RlOpenGLLightStampsValid(&stamps), 1);
    EXPECT_EQ(RlOpenGLLightInvalidate(a, 1), 0u);
    EXPECT_EQ(s->lightChangeCounter, counter + 1);
    // A light that was not used before has no record to invalidate, which gives status 2.
    EXPECT_EQ(RlOpenGLLightInvalidate(Light("point", {}), 1), 2u);

    LtData moved = Triple({0, 0, 7}, LtTypePoint);
    LiShaderSetArg(a, "location", &moved);
    ASSERT_EQ(LiOpenGLLightListSet(List({a, b})), 0u);
    EXPECT_EQ(Active(0)->location[2], 7);
    // Setting the list reads the moved light again but does not renew the stamps; they match only
    // after they are recorded once more.
    EXPECT_EQ(RlOpenGLLightStampsValid(&stamps), 1);
    ASSERT_EQ(RlOpenGLLightStampsRecord(&stamps, 2), 0u);
    EXPECT_EQ(RlOpenGLLightStampsValid(&stamps), 0);
    // A light that left the list makes the stamps stale as well.
    ASSERT_EQ(LiOpenGLLightListSet(List({b})), 0u);
    EXPECT_EQ(RlOpenGLLightStampsValid(&stamps), 1);
    RlOpenGLLightStampsFree(&stamps);
}

TEST_F(OpenGLLightTest, GroupInvalidationReachesEveryLightOfTheGroups)
{
    LtShader a = Light("point", {.location = {0, 0, 3}});
    LtShader b = Light("spot", {.location = {0, 3, 0}});
    LtShader outside = Light("point", {.location = {3, 0, 0}});
    ASSERT_EQ(LiOpenGLLightListSet(List({a, b, outside})), 0u);
    LtLightGroup group = LiLightGroupCreate();
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(LiLightGroupAddLights(group, List({a, b})), 0u);
    const LtNat32 counter = s->lightChangeCounter;
    const LtNat32 generation = RlOpenGLLightRecordGet(outside)->generation;
    EXPECT_EQ(LiOpenGLLightGroupInvalidate(group, 1), 0u);
    // The counter rises once for each light of the group, here two, and not once for the call.
    EXPECT_EQ(s->lightChangeCounter, counter + 2);
    // A record is read again at its next use, with a new generation.
    for (LtShader light : {a, b})
        EXPECT_EQ(reinterpret_cast<RlOpenGLLight *>(RlOpenGLCacheFind(s->lightCache, light))->valid, 0);
    // Asking for a record reads it again if it was invalidated, so an unchanged generation shows
    // that this light was left alone. The group's lights are looked up in the cache directly,
    // which leaves their valid flag at 0 to be seen.
    EXPECT_EQ(RlOpenGLLightRecordGet(outside)->generation, generation);
    LtLightGroupReference *groups = LiLightGroupReferenceCreate(group);
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(LiOpenGLLightGroupReferenceInvalidate(groups, 1), 0u);
    // Two more for the same two lights: the counter rises even though their records were already
    // invalid.
    EXPECT_EQ(s->lightChangeCounter, counter + 4);
    EXPECT_EQ(LiOpenGLLightGroupInvalidate(nullptr, 1), 0u);
    EXPECT_EQ(LiOpenGLLightGroupReferenceInvalidate(nullptr, 1), 0u);
    LiLightGroupReferenceDestroy(groups, 1);
}

TEST_F(OpenGLLightTest, ShadowMapsStayValidForSmallMoves)
{
    LtShader spot = Light("spot", {.location = {0, 0, 5}, .to = {0, 0, 0}, .cone = 40});
    RlOpenGLLight *r = RlOpenGLLightRecordGet(spot);
    ASSERT_NE(r, nullptr);
    // A shadow map the record holds (its contents are not looked at).
    r->shadow = reinterpret_cast<RlOpenGLShadowMap *>(r);
    // The limit for a small move lies between these two steps: 0.0005 keeps the shadow map, 0.002
    // drops it. The moves add up, so z goes from 5 to 5.0005 and then to 5.0025.
    const struct
    {
        double dz;
        LtInt32 valid;
    } moves[] = {{0.0005, 1}, {0.002, 0}};
    double z = 5;
    for (const auto &k : moves) {
        SCOPED_TRACE(k.dz);
        r->shadowValid = 1;
        z += k.dz;
        LtData at = Triple({0, 0, z}, LtTypePoint);
        LiShaderSetArg(spot, "location", &at);
        // Flag 0 contains neither 1 nor 4, so the shadow map is not dropped by the call itself;
        // the outcome comes from comparing locations when the record is read again on the next
        // line.
        RlOpenGLLightInvalidate(spot, 0);
        ASSERT_EQ(RlOpenGLLightRecordGet(spot), r);
        EXPECT_EQ(r->shadowValid, k.valid);
    }
    // The pointer is really the record's own address, so it is cleared before anything could treat
    // it as a shadow map to release.
    r->shadow = nullptr;
}

TEST_F(OpenGLLightTest, ARecordLeavingTheCacheLeavesTheFramesTable)
{
    LtShader a = Light("point", {.location = {0, 0, 3}});
    LtShader b = Light("point", {.location = {0, 3, 0}});
    ASSERT_EQ(LiOpenGLLightListSet(List({a, b})), 0u);
    ASSERT_EQ(s->lightCount, 2u);
    // The table of active lights points at cache records, so removing a record must also take it
    // out of the table and close the gap: b moves from index 1 to 0.
    ASSERT_EQ(RlOpenGLCacheRemove(s->lightCache, a), 0u);
    ASSERT_EQ(s->lightCount, 1u);
    EXPECT_EQ(Active(0)->head.shader, b);
    // The next list walks the table again without touching the freed record.
    ASSERT_EQ(LiOpenGLLightListSet(List({b})), 0u);
    EXPECT_EQ(s->lightCount, 1u);
}

TEST_F(OpenGLLightTest, TheAssignedListIsStoredOutsideARender)
{
    LtShaderReference *list = List({Light("point", {})});
    EXPECT_EQ(LiOpenGLLightListAssign(list), 0u);
    EXPECT_EQ(s->assignedLightList, list);
    EXPECT_EQ(s->assignedLightListChanged, 1u);
    // The flag is cleared by hand so that the second call can show that assigning the same list
    // again does not raise it.
    s->assignedLightListChanged = 0;
    EXPECT_EQ(LiOpenGLLightListAssign(list), 0u);
    EXPECT_EQ(s->assignedLightListChanged, 0u);
    // While an image is open the list may not change, not even to null, and the call answers 2;
    // once it is closed the same call succeeds.
    s->imageOpen = 1;
    EXPECT_EQ(LiOpenGLLightListAssign(nullptr), 2u);
    s->imageOpen = 0;
    EXPECT_EQ(LiOpenGLLightListAssign(nullptr), 0u);
    EXPECT_EQ(s->assignedLightList, nullptr);
}

// The kit's own point light, made at the kit's initialisation as the core
// runtime runs a shader set's constructors; it comes before the test's
// prototype of that name, which is then not made.
LtStatus KitPointLightEntry(LtNat32 query, LtData *answer)
{
    // Number 244 keeps this module apart from the test shaders' module, which has 242 and is
    // installed in the same kit.
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 244},
        .initialise = rls_point_light,
        .name = "kit point light",
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

class KitLightTest : public OpenGLLightTest
{
protected:
    // SetUp calls this before it installs the renderer and starts the system, so the module is
    // known when initialisation runs.
    void InstallMore() override
    {
        OpenGLLightTest::InstallMore();
        ASSERT_EQ(LiInstallModule(KitPointLightEntry), 0u);
    }
};

// Every kit light carries the record the shader database made with it, so
// a light of a light group reaches OpenGL in its colour times the group's
// scalar (argument 0) and colour (argument 1); a light the groups leave to
// the default group keeps its own colour.
TEST_F(KitLightTest, ALightOfAGroupTakesTheGroupsScalarAndColour)
{
    // Both lights have the same colour, so any difference in what OpenGL receives comes from the
    // group and not from the lights.
    LtShader grouped = Light("point", {.colour = {1, 0.8, 0.6}, .location = {1, 2, 3}});
    LtShader alone = Light("point", {.colour = {1, 0.8, 0.6}, .location = {3, 2, 1}});
    for (LtShader light : {grouped, alone})
        ASSERT_NE(LiLightAliasGetLight(light), nullptr) << "made with the instance";
    // The lights are given to the shading side as well as to the renderer, and the group list is
    // set before the renderer reads them, so that the group's values are known by then.
    ASSERT_EQ(LiLightListSet(List({grouped, alone})), 0u);
    LtLightGroup group = LiLightGroupCreate();
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(LiLightGroupAddLights(group, List({grouped})), 0u);
    const LtData scalar = Real(0.5), colour = Triple({1, 0.5, 0.25}, LtTypeColour);
    ASSERT_EQ(LiLightGroupSetArg(group, 0, &scalar), 0u);
    ASSERT_EQ(LiLightGroupSetArg(group, 1, &colour), 0u);
    LtLightGroupReference *groups = LiLightGroupReferenceCreate(group);
    ASSERT_NE(groups, nullptr);
    ASSERT_EQ(LiLightGroupListSet(groups), 0u);
    ASSERT_EQ(LiOpenGLLightListSet(List({grouped, alone})), 0u);
    ASSERT_EQ(s->glLightCount, 2u);
    const struct
    {
        LtNat32 light;
        std::array<float, 3> diffuse;
    } cases[] = {{0, {0.5f, 0.2f, 0.075f}}, {1, {1, 0.8f, 0.6f}}};
    // The grouped light is colour x scalar x group colour: 1 x 0.5 x 1 = 0.5, 0.8 x 0.5 x 0.5 =
    // 0.2 and 0.6 x 0.5 x 0.25 = 0.075. The other light keeps (1, 0.8, 0.6).
    for (const auto &k : cases) {
        SCOPED_TRACE(k.light);
        const auto diffuse = GlLight(k.light, GL_DIFFUSE);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(diffuse[size_t(i)], k.diffuse[size_t(i)]) << i;
    }
    // The current group list is taken away before its reference is destroyed, so that it does not
    // go on naming freed memory.
    ASSERT_EQ(LiLightGroupListSet(nullptr), 0u);
    ASSERT_EQ(LiLightListSet(nullptr), 0u);
    LiLightGroupReferenceDestroy(groups, 1);
}

} // namespace
