// The lite library's pattern shaders over the real shader database and
// shading state: the standard set's constructors first (the dictionary
// among them), then the lite library's; helpers that set arguments,
// evaluate an entry at (s, t), give the sample a footprint and read the
// instance's slots.
#pragma once

#include "SuperLiteFixture.h"
#include "lishlite.h"
#include "lt_kit.h"
#include "si_aautl.h"

#include <array>
#include <vector>

// Builds the shared ground for the pattern tests: a constructor list that feeds the base fixture
// through Runs(), and helpers that set arguments, evaluate a shader and read back its values.
// Setting an argument does not refresh the prepared slots, so a test sets, then calls
// LiShaderReset, then uses Shade or Slot. Shade passes its input and output through the one
// globals object of LiShaderGetGlobals. Filtered entries ask the shading context for a footprint;
// UseFootprint replaces those queries with static functions that read static ranges, and TearDown
// puts the saved queries back.
inline std::vector<ConstructorRun> LiteRuns()
{
    std::vector<ConstructorRun> runs = StandardRuns();
    // Names repeat between shader classes: "base" appears as a colour, a transparency and a
    // reflectance, and "wrapped grid" and "wrapped checker" each appear twice. A lookup therefore
    // needs the class number beside the name.
    for (const ConstructorRun &run : std::initializer_list<ConstructorRun>{
             {"wrapped brick", rls_wrapped_brick_colour},
             {"wrapped checker", rls_wrapped_checker_colour},
             {"wrapped grid", rls_wrapped_grid_colour},
             {"wrapped s stripe", rls_wrapped_s_stripe_colour},
             {"wrapped t stripe", rls_wrapped_t_stripe_colour},
             {"wrapped polka", rls_wrapped_polka_colour},
             {"solid polka", rls_solid_polka_colour},
             {"wrapped diagonal", rls_wrapped_diagonal_colour},
             {"wrapped roof tiles", rls_wrapped_roof_tiles_colour},
             {"cubes", rls_cubes_colour},
             {"chrome", rls_chrome_colour},
             {"base", rls_base_colour},
             {"solid clouds", rls_solid_clouds_colour},
             {"simple wood", rls_simple_wood_colour},
             {"marble", rls_marble_colour},
             {"blue marble", rls_blue_marble_colour},
             {"wrapped brick bonds", rls_wrapped_brick_bonds_colour},
             {"wrapped textured brick", rls_wrapped_textured_brick_colo},
             {"wrapped mask", rls_wrapped_mask_transparency},
             {"wrapped image", rls_wrapped_image_transparency},
             {"eroded", rls_eroded_transparency},
             {"base", rls_base_transparency},
             {"chrome 2D", rls_chrome_2D_reflectance},
             {"base", rls_base_reflectance},
             {"wrapped bump map", rls_wrapped_bump_map_displaceme},
             {"wrapped height map", rls_wrapped_height_map_displace},
             {"wrapped tread plate", rls_wrapped_tread_plate_displac},
             {"wrapped knurl", rls_wrapped_knurl_displacement},
             {"wrapped dimple", rls_wrapped_dimple_displacement},
             {"wrapped rough", rls_wrapped_rough_displacement},
             {"rough", rls_rough_displacement},
             {"casting", rls_casting_displacement},
             {"snow", rls_snow_foreground},
             {"fog", rls_fog_foreground},
             {"depth cue", rls_depth_cue_foreground},
             {"mixed", rls_mixed_background},
             {"scaled image", rls_scaled_image_background},
             {"clouds", rls_clouds_background},
             {"wrapped square", rls_wrapped_square_transparency},
             {"wrapped grid", rls_wrapped_grid_transparency},
             {"wrapped checker", rls_wrapped_checker_transparenc},
         })
        runs.push_back(run);
    return runs;
}

using Colour = std::array<double, 3>;

class LiteTest : public SuperLiteTest
{
protected:
    std::vector<ConstructorRun> Runs() override { return LiteRuns(); }
    // The antialiasing state belongs to the shading context, not to this fixture, so its saved
    // contents go back before the base class tears down. aa is still null when the test never
    // asked for a footprint.
    void TearDown() override
    {
        if (aa)
            *aa = savedAA;
        SuperLiteTest::TearDown();
    }

    // The assertion returns from this helper only, so after a refused argument the test itself
    // runs on with the old value.
    void SetReal(LtShader s, const char *name, double v)
    {
        const LtData d = RlDataReal(v, LtTypeFloat);
        ASSERT_EQ(LiShaderSetArg(s, name, &d), 0u) << name;
    }
    void SetColour(LtShader s, const char *name, Colour c)
    {
        const LtData d = RlLtColour(c[0], c[1], c[2]);
        ASSERT_EQ(LiShaderSetArg(s, name, &d), 0u) << name;
    }
    // Reads the value as a double whatever its type, so it suits real arguments only; a failed
    // read is reported and gives 0.
    static double Argument(LtShader s, LtNat32 index)
    {
        LtData out{};
        EXPECT_EQ(RlShaderDataGetItem(RlShaderGetDataFast(s), kRlStArgument, index, &out), 0u) << index;
        return out.value.d;
    }
    static LtData Slot(LtShader s, LtNat32 index)
    {
        LtData out{};
        EXPECT_EQ(RlShaderDataGetItem(RlShaderGetDataFast(s), kRlStUniform, index, &out), 0u) << index;
        return out;
    }
    // Entry 2 (point) or 3 (filtered) at (s, t); the colour it wrote.
    static Colour Shade(LtShader s, double ss, double tt, int entry = 2)
    {
        RlShaderGlobals *g = LiShaderGetGlobals();
        g->s = ss;
        g->t = tt;
        // No colour here is expected to be -7, so a channel the entry leaves unwritten shows up in
        // the comparison.
        g->Co[0] = g->Co[1] = g->Co[2] = -7;
        LtFunc *pair = RlShaderGetEvaluationPair(s);
        EXPECT_NE(pair, nullptr);
        if (!pair)
            return {};
        // The pair starts at entry 2: entry 2 is pair[0] and entry 3 is pair[1]. Other numbers
        // would index outside it.
        auto evaluate = reinterpret_cast<RlStEvaluateFunc>(pair[entry - 2]);
        EXPECT_EQ(evaluate(LiShaderGetShaderPrototype(s), g, RlShaderGetDataFast(s)), 0u);
        return {g->Co[0], g->Co[1], g->Co[2]};
    }

    // The footprint the filtered entries are given: (s low, s high, t low,
    // t high) and the two further ranges of the extended query. An empty
    // one makes the query fail.
    static inline bool s_hasFootprint = false;
    // Static because the queries are plain function pointers and receive no fixture. The values
    // outlive a test, so each test that filters must set its own.
    static inline double s_range[4], s_diagonal[4];
    static LtStatus Range(RlShadingContext *, double *range)
    {
        if (!s_hasFootprint)
            return 0x20000102;
        std::copy_n(s_range, 4, range);
        return 0;
    }
    static LtStatus RangeExtended(RlShadingContext *, double *range, double *diagonal)
    {
        if (!s_hasFootprint)
            return 0x20000102;
        std::copy_n(s_range, 4, range);
        std::copy_n(s_diagonal, 4, diagonal);
        return 0;
    }
    // Routes the shading state's footprint queries to the one given.
    void UseFootprint(std::array<double, 4> range, std::array<double, 4> diagonal = {0, 0, 0, 0})
    {
        // Runs once per test: a second pass would save the replacements as the originals, and
        // TearDown would then restore those.
        if (!aa) {
            RlShadingContext *c = RlShadingContextGet();
            ASSERT_NE(c, nullptr);
            aa = static_cast<RlAAState *>(c->aaState);
            ASSERT_NE(aa, nullptr);
            savedAA = *aa;
            for (int i = 0; i < 4; ++i) {
                aa->stRange[i] = Range;
                aa->stRangeExtended[i] = RangeExtended;
            }
        }
        s_hasFootprint = true;
        std::copy_n(range.data(), 4, s_range);
        std::copy_n(diagonal.data(), 4, s_diagonal);
    }
    void NoFootprint()
    {
        // Goes through UseFootprint so that the replacements are installed even if this is the
        // first call; only then can the cleared flag make the queries fail.
        UseFootprint({0, 0, 0, 0});
        s_hasFootprint = false;
    }

    // Null until the first UseFootprint, which makes it also the mark that savedAA holds something
    // to restore.
    RlAAState *aa = nullptr;
    RlAAState savedAA{};
};
