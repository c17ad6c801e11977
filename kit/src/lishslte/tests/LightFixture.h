// The standard set with its five lights, and light instances with their
// generic light records attached, lit at single points through the
// shading module's illumination of one point.
#pragma once

#include "SuperLiteFixture.h"
#include "si_light.h"
#include "st_light.h"

#include <cmath>

inline std::vector<ConstructorRun> LightRuns()
{
    return {{"spot", rls_spot_light},
            {"point", rls_point_light},
            {"eye", rls_eye_light},
            {"distant", rls_distant_light},
            {"ambient", rls_ambient_light}};
}

class LightTest : public SuperLiteTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = StandardRuns();
        for (const ConstructorRun &r : LightRuns())
            runs.push_back(r);
        return runs;
    }
    void TearDown() override
    {
        LiLightListSet(nullptr);
        for (LtShader s : attached)
            RlStLightDetach(s);
        SuperLiteTest::TearDown();
    }

    // A light instance with its record, prepared.
    LtShader Light(const char *name)
    {
        LtShader s = Made(kRlStLightClass, name);
        EXPECT_NE(s, nullptr) << name;
        if (!s)
            return nullptr;
        EXPECT_NE(RlStLightAttach(s), nullptr) << name;
        attached.push_back(s);
        return s;
    }
    static LtGenericLight Record(LtShader s) { return LiLightAliasGetLight(s); }

    static LtStatus Set(LtShader s, const char *name, const LtData &value)
    {
        return LiShaderSetArg(s, name, &value);
    }
    static LtStatus SetReal(LtShader s, const char *name, double v)
    {
        return Set(s, name, RlDataReal(v, LtTypeFloat));
    }
    static LtStatus SetWord(LtShader s, const char *name, LtNat32 type, LtNat32 v)
    {
        return Set(s, name, RlDataNat32(v, type));
    }
    static LtData Triple(LtNat32 type, double x, double y, double z)
    {
        LtData d{};
        d.type = type;
        d.value.v[0] = x;
        d.value.v[1] = y;
        d.value.v[2] = z;
        return d;
    }
    static LtData Arg(LtShader s, const char *name)
    {
        LtData out{};
        EXPECT_EQ(LiShaderGetArg(s, name, &out), 0u) << name;
        return out;
    }
    static LtData Uniform(LtShader s, LtNat32 index)
    {
        LtData out{};
        EXPECT_EQ(RlShaderUniformGetValue(s, index, &out), 0u) << index;
        return out;
    }
    // Writes an argument value as a document may hold it, past the checks.
    static void Store(LtShader s, LtNat32 index, const LtData &value)
    {
        ASSERT_EQ(RlShaderDataSetItem(RlShaderGetDataFast(s), 1, index, &value), 0u);
        // Setting an argument through the database clears the prepared
        // mark, so that the next reset prepares with the stored value.
        LtData colour{};
        ASSERT_EQ(LiShaderGetArg(s, "colour", &colour), 0u);
        ASSERT_EQ(LiShaderSetArg(s, "colour", &colour), 0u);
    }

    // Prepares the light and lights one point: whether it is lit, and the
    // sample (colour already shadowed and faded by the kit).
    static bool Lit(LtShader s, const double *P, const double *N, _LtLightSample *out = nullptr)
    {
        EXPECT_EQ(LiShaderReset(s), 0u);
        LtGenericLight l = Record(s);
        EXPECT_NE(l, nullptr);
        if (!l)
            return false;
        LiLightGenericLightInitialise(l);
        LtLightSample samples = nullptr;
        EXPECT_EQ(LiLightIlluminatePoint(s, 0, nullptr, nullptr, P, N, 0, 1, 0, &samples), 0u);
        if (samples && out)
            *out = *samples;
        return samples != nullptr;
    }

    std::vector<LtShader> attached;
};
