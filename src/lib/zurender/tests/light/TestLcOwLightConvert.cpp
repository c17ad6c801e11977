// The model's lights as kit light shaders, read back from the kit: colour
// and intensity, placement, fall-off and cone, over the kit as the module
// starts it (in a child process).
#include "KitTestFolders.h"
#include "ZurenderTestSupport.h"

#include "lishaddb.h"
#include "light/LcOaDistantLight.h"
#include "light/LcOaPointLight.h"
#include "light/LcOaSpotLight.h"
#include "light/LcOwLightConvert.h"
#include "vector/LcLVecTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// A model light, held by a reference as the model holds it.
template <typename Light>
class Held
{
public:
    Held() : m_light(new Light) { m_light->Ref(); }
    ~Held() { m_light->Unref(); }
    Held(const Held &) = delete;
    Held &operator=(const Held &) = delete;
    Light *operator->() const { return m_light; }
    const Light &operator*() const { return *m_light; }

private:
    Light *m_light;
};

// What a converted shader holds, as the kit answers it.
struct Read
{
    std::string name;
    unsigned status = 0;
    double colour[3] = {}, intensity = 0, location[3] = {}, to[3] = {}, cone = 0;
    unsigned shadowType = 0, shadows = 0, fallOff = 0;
};

// The kit's values of shader as one line of text (all digits kept), the
// status first; "null <status>" when no shader was made.
std::string Line(LtStatus status, LtShader shader)
{
    if (!shader)
        return "null " + std::to_string(status);
    const char *name = nullptr;
    LiShaderEnquire(shader, nullptr, &name, nullptr, nullptr);
    std::string text = std::string(name ? name : "?") + " " + std::to_string(status);
    auto real = [&](double v) {
        char number[40];
        std::snprintf(number, sizeof number, " %.17g", v);
        text += number;
    };
    // An argument the kind does not have reads as zeros.
    auto get = [&](const char *argument) {
        LtData d{};
        int found = 0;
        if (RlShaderHasArg(shader, argument, &found) == 0 && found)
            LiShaderGetArg(shader, argument, &d);
        return d;
    };
    for (const char *triple : {"colour", "location", "to"}) {
        const LtData d = get(triple);
        for (int i = 0; i < 3; ++i)
            real(d.value.v[i]);
    }
    real(get("intensity").value.d);
    real(get("cone angle").value.d);
    for (const char *word : {"shadow type", "shadows", "fall off"})
        text += " " + std::to_string(get(word).value.n32);
    LiShaderDestroy(shader);
    return text;
}

Read Parse(const std::string &line)
{
    Read r;
    std::istringstream in(line);
    in >> r.name >> r.status;
    for (double &v : r.colour)
        in >> v;
    for (double &v : r.location)
        in >> v;
    for (double &v : r.to)
        in >> v;
    in >> r.intensity >> r.cone >> r.shadowType >> r.shadows >> r.fallOff;
    return r;
}

using Conversion = std::function<std::string()>;

// The lines of the conversions, run in one child with the kit started.
std::vector<Read> Converted(const std::vector<Conversion> &conversions)
{
    const std::string answer = RunWithKit([&] {
        std::string text;
        for (const Conversion &c : conversions)
            text += c() + "\n";
        return text;
    });
    std::vector<Read> out;
    std::istringstream lines(answer);
    for (std::string line; std::getline(lines, line);)
        out.push_back(Parse(line));
    EXPECT_EQ(out.size(), conversions.size()) << answer;
    return out;
}

Conversion Distant(LcLVec3f colour, LcLUnitVec3f direction)
{
    return [=] {
        Held<LcOaDistantLight> light;
        light->SetDiffuseColor(colour);
        light->SetDirection(direction);
        LtShader shader = nullptr;
        const LtStatus status = LcOwLightConvert::MakeDistantLightShader(*light, &shader);
        return Line(status, shader);
    };
}

Conversion Point(LcLVec3f colour, LcLPos3f position, LcLVec3f attenuation)
{
    return [=] {
        Held<LcOaPointLight> light;
        light->SetDiffuseColor(colour);
        light->SetPosition(position);
        light->SetAttenuation(attenuation);
        LtShader shader = nullptr;
        const LtStatus status = LcOwLightConvert::MakePointLightShader(*light, &shader);
        return Line(status, shader);
    };
}

Conversion Spot(LcLVec3f colour, LcLPos3f position, LcLUnitVec3f direction, LcLVec3f attenuation,
                double cutoff)
{
    return [=] {
        Held<LcOaSpotLight> light;
        light->SetDiffuseColor(colour);
        light->SetPosition(position);
        light->SetDirection(direction);
        light->SetAttenuation(attenuation);
        light->SetCutoffAngle(cutoff);
        LtShader shader = nullptr;
        const LtStatus status = LcOwLightConvert::MakeSpotLightShader(*light, &shader);
        return Line(status, shader);
    };
}

void ExpectTriple(const double *got, double x, double y, double z, double tolerance, const char *what)
{
    EXPECT_NEAR(got[0], x, tolerance) << what;
    EXPECT_NEAR(got[1], y, tolerance) << what;
    EXPECT_NEAR(got[2], z, tolerance) << what;
}

// Every kind carries its colour as a unit colour and an intensity, shadows
// on with the kit's shadow type 2, and a distant light sits at minus its
// direction looking at the origin.
TEST(LcOwLightConvertTest, DistantLightsShineFromMinusTheirDirectionTowardsTheOrigin)
{
    struct Case
    {
        LcLVec3f colour;
        LcLUnitVec3f direction;
        double unit[3], intensity, location[3];
    };
    const Case cases[] = {
        {LcLVec3f(0.5, 0.5, 0.5), LcLUnitVec3f(0, 0, -1), {0.57735, 0.57735, 0.57735}, 0.866025, {0, 0, 1}},
        {LcLVec3f(0.3, 0.4, 0), LcLUnitVec3f(0.6, 0, -0.8), {0.6, 0.8, 0}, 0.5, {-0.6, 0, 0.8}},
        // Black stays black, with no intensity.
        {LcLVec3f(0, 0, 0), LcLUnitVec3f(0, 1, 0), {0, 0, 0}, 0, {0, -1, 0}},
    };
    std::vector<Conversion> conversions;
    for (const Case &c : cases)
        conversions.push_back(Distant(c.colour, c.direction));
    const std::vector<Read> read = Converted(conversions);
    for (size_t i = 0; i < read.size() && i < std::size(cases); ++i) {
        const Case &c = cases[i];
        const Read &r = read[i];
        SCOPED_TRACE("case " + std::to_string(i));
        EXPECT_EQ(r.name, "distant");
        EXPECT_EQ(r.status, 0u);
        ExpectTriple(r.colour, c.unit[0], c.unit[1], c.unit[2], 5e-6, "colour");
        EXPECT_NEAR(r.intensity, c.intensity, 5e-7);
        ExpectTriple(r.location, c.location[0], c.location[1], c.location[2], 1e-15, "location");
        ExpectTriple(r.to, 0, 0, 0, 0, "to");
        EXPECT_EQ(r.shadowType, 2u);
        EXPECT_EQ(r.shadows, 1u);
        // The model's direction comes back as to - location.
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(r.to[k] - r.location[k], c.direction[k]) << k;
    }
}

// The attenuation chooses the fall-off; the intensity (the colour's length)
// is divided by the coefficient of the term the fall-off keeps, the linear
// one before the quadratic.
TEST(LcOwLightConvertTest, PointLightAttenuationChoosesTheFallOffAndScalesTheIntensity)
{
    struct Case
    {
        LcLVec3f attenuation;
        unsigned fallOff;
        double factor;
    };
    const Case cases[] = {
        {LcLVec3f(1, 0, 0), 1, 1},    {LcLVec3f(0, 0.5, 0), 4, 2},  {LcLVec3f(2, 0, 0.25), 3, 4},
        {LcLVec3f(0, 0, 0.25), 5, 4}, {LcLVec3f(2, 0.25, 1), 2, 4}, {LcLVec3f(0, 0.5, 0.1), 4, 2},
        {LcLVec3f(4, 0, 0), 1, 0.25}, {LcLVec3f(0, 0, 0), 1, 1},
    };
    // Colour (0.3, 0.4, 0): intensity 0.5 before the factor.
    const LcLPos3f position(1, -2, 3.5);
    std::vector<Conversion> conversions;
    for (const Case &c : cases)
        conversions.push_back(Point(LcLVec3f(0.3, 0.4, 0), position, c.attenuation));
    const std::vector<Read> read = Converted(conversions);
    for (size_t i = 0; i < read.size() && i < std::size(cases); ++i) {
        const Case &c = cases[i];
        const Read &r = read[i];
        SCOPED_TRACE("attenuation " + std::to_string(c.attenuation[0]) + " " +
                     std::to_string(c.attenuation[1]) + " " + std::to_string(c.attenuation[2]));
        EXPECT_EQ(r.name, "point");
        EXPECT_EQ(r.status, 0u);
        EXPECT_EQ(r.fallOff, c.fallOff);
        EXPECT_NEAR(r.intensity, 0.5 * c.factor, 1e-12);
        ExpectTriple(r.colour, 0.6, 0.8, 0, 1e-12, "colour");
        ExpectTriple(r.location, position[0], position[1], position[2], 0, "location");
        EXPECT_EQ(r.shadowType, 2u);
        EXPECT_EQ(r.shadows, 1u);
    }
}

// A spot is a point light aimed at position + direction whose cone is twice
// the model's half-angle, in degrees.
TEST(LcOwLightConvertTest, SpotLightsAimAlongTheirDirectionWithTwiceTheCutOff)
{
    struct Case
    {
        LcLPos3f position;
        LcLUnitVec3f direction;
        LcLVec3f attenuation;
        double cutoff;
        unsigned fallOff;
        double intensity, to[3], cone;
    };
    const Case cases[] = {
        {LcLPos3f(0, 0, 0),
         LcLUnitVec3f(0, 0, -1),
         LcLVec3f(1, 0, 0),
         0.5,
         1,
         0.5,
         {0, 0, -1},
         57.29577951308232},
        {LcLPos3f(1, 2, 3),
         LcLUnitVec3f(0, 0.6, 0.8),
         LcLVec3f(0, 0.5, 0),
         0.25,
         4,
         1.0,
         {1, 2.6, 3.8},
         28.64788975654116},
    };
    std::vector<Conversion> conversions;
    for (const Case &c : cases)
        conversions.push_back(Spot(LcLVec3f(0, 0.3, 0.4), c.position, c.direction, c.attenuation, c.cutoff));
    const std::vector<Read> read = Converted(conversions);
    for (size_t i = 0; i < read.size() && i < std::size(cases); ++i) {
        const Case &c = cases[i];
        const Read &r = read[i];
        SCOPED_TRACE("case " + std::to_string(i));
        EXPECT_EQ(r.name, "spot");
        EXPECT_EQ(r.status, 0u);
        EXPECT_EQ(r.fallOff, c.fallOff);
        EXPECT_NEAR(r.intensity, c.intensity, 1e-12);
        ExpectTriple(r.colour, 0, 0.6, 0.8, 1e-12, "colour");
        ExpectTriple(r.location, c.position[0], c.position[1], c.position[2], 0, "location");
        ExpectTriple(r.to, c.to[0], c.to[1], c.to[2], 1e-15, "to");
        EXPECT_EQ(r.cone, c.cone);
        EXPECT_EQ(r.shadows, 1u);
        // The model's direction comes back as to - location.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(r.to[k] - r.location[k], c.direction[k], 1e-15) << k;
    }
}

// A cone the kit refuses (wider than its 179 degrees) answers the kit's
// status with the shader still made at the kit's default cone; without the
// kit's light shaders every kind answers null and 0x40000022.
TEST(LcOwLightConvertTest, RefusalsAreReportedInTheStatus)
{
    const std::vector<Read> read = Converted(
        {Spot(LcLVec3f(0, 0.3, 0.4), LcLPos3f(0, 0, 0), LcLUnitVec3f(0, 0, 1), LcLVec3f(1, 0, 0), 1.6)});
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].name, "spot");
    EXPECT_EQ(read[0].status, 0x12u);
    EXPECT_EQ(read[0].cone, 60.0);
    EXPECT_EQ(read[0].fallOff, 1u);

    // The kit is not started in this child.
    const std::string answer = RunInChild([] {
        const Conversion kinds[] = {
            Distant(LcLVec3f(1, 1, 1), LcLUnitVec3f(0, 0, -1)),
            Point(LcLVec3f(1, 1, 1), LcLPos3f(0, 0, 0), LcLVec3f(1, 0, 0)),
            Spot(LcLVec3f(1, 1, 1), LcLPos3f(0, 0, 0), LcLUnitVec3f(0, 0, -1), LcLVec3f(1, 0, 0), 0.5)};
        std::string text;
        for (const Conversion &c : kinds)
            text += c() + "; ";
        return text;
    });
    const std::string none = "null " + std::to_string(0x40000022u) + "; ";
    EXPECT_EQ(answer, none + none + none);
}

} // namespace
