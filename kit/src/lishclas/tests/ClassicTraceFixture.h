// A kit with the standard set and classic shaders whose shading context
// answers light terms and traced rays itself: each term gives a colour of
// its own and each traced ray brings back (1, 2, 4), and both are recorded,
// so a test sees every term a reflectance asks for and every ray it traces
// with its kind, direction and weight.
#pragma once

#include "SuperLiteFixture.h"
#include "sh_pipe.h"
#include "sh_rayrq.h"
#include "st_cnstr.h"

#include <cmath>
#include <utility>
#include <vector>

struct TracedRay
{
    LtInt32 kind;
    double direction[3];
    double weight;
};

inline std::vector<TracedRay> &Traced()
{
    static std::vector<TracedRay> rays;
    return rays;
}

// Every traced ray brings back (1, 2, 4) so that its part in "Co" shows.
inline LtStatus ClassicTrace(double *out, LtInt32 kind, const double *, const double *direction,
                             double weight)
{
    Traced().push_back({kind, {direction[0], direction[1], direction[2]}, weight});
    out[0] = 1, out[1] = 2, out[2] = 4;
    return 0;
}

inline std::vector<LtNat32> &Terms()
{
    static std::vector<LtNat32> ids;
    return ids;
}

// Each light term answers its own colour: diffuse 0.1, the solid Fresnel
// highlight 0.01, the conductor's 0.001 and the plain highlight 0.02 per
// channel times (1, 2, 3).
inline LtStatus ClassicTerm(RlShadingContext *, RlReflectanceClass *k, double *out)
{
    Terms().push_back(k->id);
    const double scale = k->id == 0 ? 0.1 : k->id == 3 ? 0.01 : k->id == 4 ? 0.001 : k->id == 1 ? 0.02 : 0;
    for (int i = 0; i < 3; ++i)
        out[i] = scale * (i + 1);
    return 0;
}

class ClassicTraceTest : public SuperLiteTest
{
protected:
    void SetUp() override
    {
        SuperLiteTest::SetUp();
        Traced().clear();
        Terms().clear();
        context = RlShadingContextGet();
        ASSERT_NE(context, nullptr);
        context->rayTraceCallback = reinterpret_cast<LtFunc>(ClassicTrace);
        context->reflectanceTerm = reinterpret_cast<void *>(ClassicTerm);
        g = LiShaderGetGlobals();
        ASSERT_NE(g, nullptr);
        g->N = g->storageN;
        g->Pw = g->storagePw;
        for (int i = 0; i < 3; ++i)
            g->ambient[i] = 0.5;
    }
    // Light arriving at `degrees` from the normal (0, 0, 1) in the x-z
    // plane; inside the solid the renderer has turned the normal towards
    // the ray and marked it reversed.
    void Incidence(double degrees, bool inside)
    {
        const double a = degrees * M_PI / 180;
        g->I[0] = std::sin(a), g->I[1] = 0, g->I[2] = -std::cos(a);
        for (int i = 0; i < 3; ++i)
            g->unitI[i] = g->I[i];
        g->modI = 1;
        g->N[0] = 0, g->N[1] = 0, g->N[2] = 1;
        g->Ng[0] = 0, g->Ng[1] = 0, g->Ng[2] = 1;
        g->inside_solid = inside ? 1 : 0;
        g->reverse = inside ? 1 : 0;
    }
    LtShader Shader(const char *name, const std::vector<std::pair<const char *, double>> &values)
    {
        LtShader s = Made(0x50002, name);
        EXPECT_NE(s, nullptr);
        if (!s)
            return nullptr;
        for (const auto &[argument, value] : values) {
            const LtData v = RlDataReal(value, LtTypeFloat);
            EXPECT_EQ(LiShaderSetArg(s, argument, &v), 0u) << argument;
        }
        EXPECT_EQ(LiShaderReset(s), 0u);
        return s;
    }
    void Evaluate(LtShader s, double r, double gr, double b)
    {
        g->Co[0] = r, g->Co[1] = gr, g->Co[2] = b;
        auto evaluate = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(s)[0]);
        EXPECT_EQ(evaluate(LiShaderGetShaderPrototype(s), g, RlShaderGetDataFast(s)), 0u);
    }
    static void *Pointer(LtShader s, LtNat32 index)
    {
        LtData v{};
        RlShaderDataGetItem(RlShaderGetDataFast(s), kRlStUniform, index, &v);
        return v.value.ptr;
    }
    static double Uniform(LtShader s, LtNat32 index, int component = 0)
    {
        LtData v{};
        RlShaderDataGetItem(RlShaderGetDataFast(s), kRlStUniform, index, &v);
        return v.type == LtTypeFloat ? v.value.d : v.value.v[component];
    }

    RlShadingContext *context = nullptr;
    RlShaderGlobals *g = nullptr;
};
