// A kit with the standard set's shading (real shader database, shading
// state, shading module) and the filter module installed and started,
// with the helpers the filter tests share: a shade context on the stack,
// a shading script over the pulse position and a map over a region of
// the pixel.
#pragma once

#include "SuperLiteFixture.h"
#include "ft_vars.h"
#include "lifilter.h"
#include "si_contx.h"

#include <functional>
#include <vector>

class FilterTest : public SuperLiteTest
{
protected:
    void InstallMore() override
    {
        SuperLiteTest::InstallMore();
        ASSERT_EQ(LiInstallModule(LiEntryFilter), 0u);
    }
    void SetUp() override
    {
        SuperLiteTest::SetUp();
        module = RlFilterModuleGet();
        ASSERT_NE(module, nullptr);
        Covered() = 1.0;
    }
    void TearDown() override
    {
        for (LtPulseGenerator g : generators)
            LiPulseGeneratorDestroy(g);
        for (LtReconstructor r : reconstructors)
            LiReconstructorDestroy(r);
        SuperLiteTest::TearDown();
    }

    // The fragment's covered area the adaptive generator is told, in place
    // of the advanced renderer's, which answers only inside its Full pass.
    static double &Covered()
    {
        static double area = 1.0;
        return area;
    }
    static double Coverage() { return Covered(); }
    void CoverFragment() { module->coverage = Coverage; }

    LtPulseGenerator Generator(LtFilterClassFunc c)
    {
        LtPulseGenerator g = LiPulseGeneratorCreate(c);
        if (g)
            generators.push_back(g);
        return g;
    }
    LtReconstructor Reconstructor(LtFilterClassFunc c)
    {
        LtReconstructor r = LiReconstructorCreate(c);
        if (r)
            reconstructors.push_back(r);
        return r;
    }

    // What a filter execution shaded: the pulses in order.
    struct Run
    {
        std::function<void(LtShadeContext)> shade;
        std::function<bool(double, double)> inside = [](double, double) { return true; };
        LtStatus failWith = 0;
        std::vector<std::pair<double, double>> shaded, mapped;
    };
    static LtStatus Map(LtShadeContext c, void *data)
    {
        auto *run = static_cast<Run *>(data);
        run->mapped.emplace_back(c->Xo, c->Yo);
        return run->inside(c->Xo, c->Yo) ? 0 : 2;
    }
    static LtStatus Shade(LtShadeContext c, void *data)
    {
        auto *run = static_cast<Run *>(data);
        run->shaded.emplace_back(c->Xo, c->Yo);
        if (run->shade)
            run->shade(c);
        return run->failWith;
    }
    static _LtShadeContext Context()
    {
        _LtShadeContext c{};
        c.N[2] = 1;
        c.Alpha = 1;
        return c;
    }

    RlFilterModule *module = nullptr;
    std::vector<LtPulseGenerator> generators;
    std::vector<LtReconstructor> reconstructors;
};
