// The NPR module's compiled shaders called one shading point at a time:
// instances made by name, their arguments set, their preparation run by a
// reset and their evaluation entry called on the kit's shading globals.
#pragma once

#include "NprFixture.h"
#include "lishaddb.h"
#include "lishader.h"
#include "sh_pipe.h"
#include "st_cnstr.h"

#include <initializer_list>

class NprShaderTest : public NprTest
{
protected:
    void TearDown() override
    {
        for (auto it = shaders_.rbegin(); it != shaders_.rend(); ++it)
            LiShaderDestroy(*it);
        shaders_.clear();
        NprTest::TearDown();
    }
    // A new instance this test destroys at its end.
    LtShader Make(LtNat32 shaderClass, const char *name)
    {
        LtShader s = LiShaderCreate(shaderClass, name);
        EXPECT_NE(s, nullptr) << name;
        if (s)
            shaders_.push_back(s);
        return s;
    }
    // Destroys an instance before the test's end.
    void Destroy(LtShader s)
    {
        std::erase(shaders_, s);
        LiShaderDestroy(s);
    }
    static void Real(LtShader s, const char *name, double v)
    {
        const LtData d = RlDataReal(v, LtTypeFloat);
        ASSERT_EQ(LiShaderSetArg(s, name, &d), 0u) << name;
    }
    static void Word(LtShader s, const char *name, LtNat32 v, LtNat32 type = LtTypeInt32)
    {
        const LtData d = RlDataNat32(v, type);
        ASSERT_EQ(LiShaderSetArg(s, name, &d), 0u) << name;
    }
    static void Triple(LtShader s, const char *name, std::initializer_list<double> v,
                       LtNat32 type = LtTypeColour)
    {
        LtData d{};
        d.type = type;
        std::copy(v.begin(), v.end(), d.value.v);
        ASSERT_EQ(LiShaderSetArg(s, name, &d), 0u) << name;
    }
    static void Pointer(LtShader s, const char *name, const void *p, LtNat32 type = LtTypeGenericPtr)
    {
        LtData d = RlDataPointer(p);
        d.type = type;
        ASSERT_EQ(LiShaderSetArg(s, name, &d), 0u) << name;
    }
    // The globals with their vectors in the record's own storage.
    static RlShaderGlobals *Globals()
    {
        RlShaderGlobals *g = LiShaderGetGlobals();
        g->N = g->storageN;
        g->P = g->storageP;
        g->Pw = g->storagePw;
        return g;
    }
    // The instance's evaluation on the current globals.
    static void Evaluate(LtShader s)
    {
        LtFunc *pair = RlShaderGetEvaluationPair(s);
        ASSERT_NE(pair, nullptr);
        auto evaluate = reinterpret_cast<RlStEvaluateFunc>(pair[0]);
        ASSERT_NE(evaluate, nullptr);
        ASSERT_EQ(evaluate(LiShaderGetShaderPrototype(s), Globals(), RlShaderGetDataFast(s)), 0u);
    }
    static LtData Item(LtShader s, LtNat32 kind, LtNat32 index)
    {
        LtData out{};
        EXPECT_EQ(RlShaderDataGetItem(RlShaderGetDataFast(s), kind, index, &out), 0u) << index;
        return out;
    }
    static void SetCo(std::initializer_list<double> c) { std::copy(c.begin(), c.end(), Globals()->Co); }
    static void SetPw(std::initializer_list<double> p) { std::copy(p.begin(), p.end(), Globals()->Pw); }
    static void ExpectCo(const double *expected, double tolerance, const std::string &what)
    {
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(Globals()->Co[k], expected[k], tolerance) << what << " channel " << k;
    }
    // The kit's smooth step: 2t^2 up to the middle, 1 - 2(1 - t)^2 after.
    static double Smooth(double a, double b, double x)
    {
        if (x <= a)
            return 0;
        if (x >= b)
            return 1;
        const double t = (x - a) / (b - a);
        return t <= 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    }

    std::vector<LtShader> shaders_;
};
