// The "lens flares" shader: its presets, the preparation that loads them,
// renames a lens "custom" and refuses bad settings, the components it
// builds (ghosts by hand), and the drawing: an image without bright pixels,
// depth, preview against full quality, clusters of sources, a centre source
// against ImageMagick's rotation and mirror of the same image, ghosts of a
// source left of the centre, one worker against sixteen.
#include "PostprocessFixture.h"
#include "TkTestRunProgram.h"
#include "limultit.h"
#include "mt_vars.h"
#include "pp_flare.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

// Tests compare a status with this by equality, or mask with it first where further bits may be
// set beside it.
constexpr LtStatus kRefused = 0x20000012;

// Adds the worker threads and an external image check to the post-process fixture. Drawing starts
// with one worker, so a test that wants more has to ask through Workers().
class PostprocessFlareTest : public PostprocessTest
{
protected:
    void InstallMore() override
    {
        PostprocessTest::InstallMore();
        ASSERT_EQ(LiInstallModule(LiEntryMultiThread), 0u);
    }
    void SetUp() override
    {
        PostprocessTest::SetUp();
        // The standard workers are put in place before the count is set, so that a later
        // Workers(16) has threads to run on.
        RlMultiThreadSetWorkers(RlMultiThreadStandardWorkers());
        Workers(1);
    }
    void TearDown() override
    {
        // The folder exists only if a test called Folder(); without this check an empty path would
        // be removed.
        if (!folder_.empty())
            std::filesystem::remove_all(folder_);
        PostprocessTest::TearDown();
        // The workers are taken away after the base has shut the kit down, the reverse of SetUp.
        RlMultiThreadSetWorkers(nullptr);
    }
    static void Workers(LtNat32 n)
    {
        const LtData count = RlDataNat32(n, LtTypeInt32);
        ASSERT_EQ(LiControlSet(0x520001, &count), 0u);
    }
    LtShader Flares() { return Post("lens flares"); }
    // Anything but a non-null string reads as an empty one, so a std::string is not built from a
    // null pointer and a wrong type shows up as a failed comparison.
    static std::string Text(LtShader s, const char *name)
    {
        const LtData v = Get(s, name);
        return v.type == LtTypeString && v.value.str ? v.value.str : "";
    }
    // A flare of glow and halo only, both circles, so it has the symmetry
    // of a circle about its source.
    LtShader RoundFlare()
    {
        // The lens is named custom first, because a named preset would load its own values over
        // the two settings that follow when the shader is prepared.
        LtShader f = Flares();
        EXPECT_EQ(Set(f, "lens", RlDataText("custom")), 0u);
        EXPECT_EQ(Set(f, "rays type", RlDataText("none")), 0u);
        EXPECT_EQ(Set(f, "ghosts", RlDataNat32(0)), 0u);
        return f;
    }
    // Makes the folder on first use and returns the same one afterwards, so tests that need no
    // files touch no disk.
    const std::string &Folder()
    {
        if (folder_.empty()) {
            folder_ = (std::filesystem::temp_directory_path() / "pp-flare-XXXXXX").string();
            // mkdtemp replaces the six X characters in place, so folder_ itself ends up holding
            // the real name.
            EXPECT_NE(mkdtemp(folder_.data()), nullptr);
        }
        return folder_;
    }
    // The image through ImageMagick with the operation, as 16-bit levels.
    std::vector<double> Convert(const std::vector<double> &px, LtNat32 w, LtNat32 h,
                                std::initializer_list<std::string> operation)
    {
        // Both names are the same on each call, so a second conversion in a test overwrites the
        // files of the first.
        const std::string in = Folder() + "/in.ppm", out = Folder() + "/out.ppm";
        {
            // The inner scope closes and so flushes the file before the program below reads it.
            std::ofstream f(in);
            f << "P3\n" << w << " " << h << "\n65535\n";
            // Samples are cut to [0, 1] and scaled: 0.5 is written as 32768, and 1.5 as 65535,
            // which comes back as 1. A comparison with the result therefore makes sense just for
            // images that already lie in that range.
            for (double v : px)
                f << std::lround(std::clamp(v, 0.0, 1.0) * 65535) << "\n";
        }
        std::vector<std::string> args{"convert", in};
        args.insert(args.end(), operation);
        // Without compression the PPM is written as plain text (P3), which the stream reads below
        // depend on.
        args.insert(args.end(), {"-depth", "16", "-compress", "none", out});
        std::string printed;
        EXPECT_EQ(TkTestRunProgram(args, &printed), 0) << printed;
        std::ifstream f(out);
        std::string magic;
        // The file's own maximum is used to scale the levels back, so the result is right whatever
        // depth was written.
        int fw = 0, fh = 0, max = 0;
        f >> magic >> fw >> fh >> max;
        EXPECT_EQ(magic, "P3");
        // A quarter turn swaps width and height, so with "-rotate 90" this holds for square
        // images.
        EXPECT_EQ(fw, int(w));
        std::vector<double> back(px.size());
        for (double &v : back) {
            int level = 0;
            f >> level;
            v = level / double(max);
        }
        return back;
    }
    // Root of the mean squared difference per channel value: one value off by 0.1 among 100 gives
    // sqrt(0.01 / 100) = 0.01. The loop runs over a, so b must be at least as long, and a must not
    // be empty, as the sum is divided by its size.
    static double Rmse(const std::vector<double> &a, const std::vector<double> &b)
    {
        double sum = 0;
        for (size_t i = 0; i < a.size(); ++i)
            sum += (a[i] - b[i]) * (a[i] - b[i]);
        return std::sqrt(sum / a.size());
    }
    // Empty until Folder() is first called; TearDown takes that as the sign that there is nothing
    // to remove.
    std::string folder_;
};

// A background too dim to be a flare source. Its channels differ, so an exchange of two of them
// would be noticed.
std::array<double, 3> Dark(LtNat32, LtNat32)
{
    return {0.02, 0.03, 0.04};
}

} // namespace

TEST_F(PostprocessFlareTest, TheNinePresetsAreSortedAndASecondSparkIsRefused)
{
    const std::vector<std::string> expected = {"lens105",   "lens35", "lens50",   "polygon", "polygon35",
                                               "polygon50", "spark",  "standard", "star4"};
    // Compared as a whole vector, so an extra, missing or misplaced name fails as well.
    EXPECT_EQ(RlLensFlarePresetNames(), expected);
    RlLensFlarePreset *spark = RlLensFlarePresetCreate("spark");
    ASSERT_NE(spark, nullptr);
    // The name is already taken by the built-in preset. A refused preset is not taken over, so the
    // test still owns it and discards it below.
    EXPECT_EQ(RlLensFlarePresetAdd(spark), kRefused);
    EXPECT_EQ(RlLensFlarePresetAdd(nullptr), kRefused);
    RlLensFlarePresetDiscard(spark);
    // A preset holds only post-process shaders.
    RlLensFlarePreset *other = RlLensFlarePresetCreate("other");
    // Class 0x50002 is not the post-process class, which is what gets this shader refused.
    EXPECT_EQ(RlLensFlarePresetSetShader(other, Made(0x50002, "plain")), kRefused);
    RlLensFlarePresetDiscard(other);
    // The presets' own values, read through their prepared copies.
    const RlLensFlareState *star4 =
        RlLensFlareStateOf(RlLensFlarePresetGetShader(RlLensFlarePresetFind("star4"), "lens flares"));
    ASSERT_NE(star4, nullptr);
    EXPECT_EQ(star4->prepared.raysType, "regular");
    EXPECT_EQ(star4->prepared.raysCount, 2u);
    // Inherited values count as the preset's own: star4 reads 30 without an instance having been
    // prepared in this test.
    EXPECT_DOUBLE_EQ(star4->prepared.rotation, 30.0); // from "spark"
    EXPECT_EQ(star4->prepared.haloShape, "none");
}

TEST_F(PostprocessFlareTest, TheFirstPrepareOfStandardLoadsItAndRenamesItCustom)
{
    LtShader f = Flares();
    EXPECT_EQ(Text(f, "lens"), "standard");
    // Set before the prepare to a value that a load of the preset would replace, so the result
    // tells keeping from loading.
    ASSERT_EQ(Set(f, "glow radius", RlDataReal(20.0, LtTypeFloat)), 0u);
    // The reset is what runs the prepare. Here the argument and the state both say "standard"
    // beforehand, so nothing is loaded and the lens is renamed.
    ASSERT_EQ(LiShaderReset(f), 0u);
    // Same name as the state's lens: the arguments are kept, the lens is custom.
    EXPECT_EQ(Text(f, "lens"), "custom");
    EXPECT_DOUBLE_EQ(Get(f, "glow radius").value.d, 20.0);
    const RlLensFlareState *state = RlLensFlareStateOf(f);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->prepared.lens, "custom");
    // The built component has the value too, so the prepare used the edited argument and did not
    // just leave it in place.
    EXPECT_DOUBLE_EQ(state->glow.radius, 20.0);
}

TEST_F(PostprocessFlareTest, ANamedPresetLoadsItsValuesIntoTheArguments)
{
    LtShader f = Flares();
    // This name differs from the one the state holds, which makes the prepare load the preset
    // rather than keep the arguments.
    ASSERT_EQ(Set(f, "lens", RlDataText("lens105")), 0u);
    ASSERT_EQ(Set(f, "glow radius", RlDataReal(20.0, LtTypeFloat)), 0u);
    ASSERT_EQ(LiShaderReset(f), 0u);
    EXPECT_EQ(Text(f, "lens"), "lens105");
    // The 20 set above is gone: a load writes over arguments edited before it.
    EXPECT_DOUBLE_EQ(Get(f, "glow radius").value.d, 10.0);
    EXPECT_DOUBLE_EQ(Get(f, "halo width").value.d, 6.0);
    EXPECT_EQ(Get(f, "rays count").value.n32, 2u);
    EXPECT_EQ(Get(f, "ghosts").value.n32, 20u);
    EXPECT_EQ(Text(f, "ghosts shape"), "arc polygon");
    EXPECT_EQ(Text(f, "rays type"), "mixed");
    const LtData glow = Get(f, "glow colour");
    EXPECT_DOUBLE_EQ(glow.value.v[0], 0.2);
    EXPECT_DOUBLE_EQ(glow.value.v[2], 1.0);
    // The ghosts were built from the loaded count, not from the one in force before.
    EXPECT_EQ(RlLensFlareStateOf(f)->ghosts.ghost.size(), 20u);
    // Prepared again under its own name, the lens becomes custom.
    ASSERT_EQ(Set(f, "rotation", RlDataReal(7.0, LtTypeFloat)), 0u);
    // Now the state's lens is lens105 as well, so the edited rotation survives and the name gives
    // way.
    ASSERT_EQ(LiShaderReset(f), 0u);
    EXPECT_EQ(Text(f, "lens"), "custom");
    EXPECT_DOUBLE_EQ(Get(f, "rotation").value.d, 7.0);
}

namespace
{

// Sets an argument with the shader database's checks off, as a document
// read under another kit's ranges can hold it; the prepare checks it.
template <typename SetFunc>
LtStatus Unchecked(SetFunc set)
{
    // The mode in force is read first and put back at the end, whether or not the setter was
    // refused; its status is what the caller gets.
    LtData mode{};
    EXPECT_EQ(LiControlGet(0x9B0001, &mode), 0u);
    // A copy of the mode with just the number changed, so the type the control gave back is kept.
    LtData off = mode;
    off.value.n32 = 0;
    EXPECT_EQ(LiControlSet(0x9B0001, &off), 0u);
    const LtStatus status = set();
    EXPECT_EQ(LiControlSet(0x9B0001, &mode), 0u);
    return status;
}

} // namespace

TEST_F(PostprocessFlareTest, BadSettingsAreRefusedWithTheirMessage)
{
    // One bad setting and the diagnostic it must raise: 845 for the whole numbers, 846 for the
    // reals, 847 for the shape and type texts and 848 for an unknown lens.
    struct Case
    {
        const char *name;
        LtData value;
        LtNat32 message;
    };
    // Not all of these break a range of their own. 2000 for "min intensity" and 8 for "ghosts min
    // radius" are inside theirs and are refused against the matching maximum. "Random" shows that
    // the texts are matched by case, since "random" is accepted.
    const Case cases[] = {
        {"iris blades", RlDataNat32(2), 845},
        {"rays count", RlDataNat32(0), 845},
        {"ghosts", RlDataNat32(101), 845},
        {"halo width", RlDataReal(0.05, LtTypeFloat), 846},
        {"min intensity", RlDataReal(2000, LtTypeFloat), 846},
        {"fov", RlDataReal(180, LtTypeFloat), 846},
        {"glow focus", RlDataReal(NAN, LtTypeFloat), 846},
        {"ghosts min radius", RlDataReal(8, LtTypeFloat), 846},
        {"glow shape", RlDataText("square"), 847},
        {"rays type", RlDataText("Random"), 847},
        {"lens", RlDataText("lens999"), 848},
    };
    for (const Case &c : cases) {
        LtShader f = Flares();
        // A good prepare comes first. It gives the shader a state and turns "standard" into
        // "custom", so the next prepare neither loads a preset nor renames the lens.
        ASSERT_EQ(LiShaderReset(f), 0u) << c.name;
        // Held by copy, because the failing prepare below works on the same state.
        const RlLensFlareSettings before = RlLensFlareStateOf(f)->prepared;
        // Drops what the good prepare may have recorded, so the count below belongs to the bad
        // one.
        Recorded().clear();
        ASSERT_EQ(Unchecked([&] { return Set(f, c.name, c.value); }), 0u) << c.name;
        // Masked, so further status bits beside the refusal are allowed.
        EXPECT_EQ(LiShaderReset(f) & kRefused, kRefused) << c.name;
        EXPECT_GE(RecordedWith(c.message).size(), 1u) << c.name;
        if (c.message == 848) {
            // The state keeps its settings and the arguments are not rewritten.
            EXPECT_EQ(RlLensFlareStateOf(f)->prepared.lens, before.lens);
            EXPECT_EQ(Text(f, "lens"), "lens999");
        }
    }
    // Min above max is reported with min, 1 and max.
    LtShader f = Flares();
    // No need for Unchecked here: the argument's own range runs from 1 to 1000000, and 2000 fails
    // only in the prepare, where it meets the maximum of 1000.
    ASSERT_EQ(Set(f, "min intensity", RlDataReal(2000, LtTypeFloat)), 0u);
    Recorded().clear();
    LiShaderReset(f);
    bool reported = false;
    // The number of arguments is tested before any is read, so a shorter 846 record is passed over
    // instead of being indexed past its end.
    for (const RecordedDiagnostic &d : RecordedWith(846))
        if (d.arguments.size() == 5 &&
            std::string(d.arguments[1].value.str) == "min intensity vs. max intensity") {
            EXPECT_DOUBLE_EQ(d.arguments[2].value.d, 2000);
            EXPECT_DOUBLE_EQ(d.arguments[3].value.d, 1);
            EXPECT_DOUBLE_EQ(d.arguments[4].value.d, 1000);
            reported = true;
        }
    EXPECT_TRUE(reported);
}

TEST_F(PostprocessFlareTest, GhostsFollowTheirCountAndSpanTheRadii)
{
    // The builder works on plain settings, so no shader or buffer is involved in this test.
    RlLensFlareSettings s;
    RlLensFlareGhosts g;
    s.ghosts = 0;
    ASSERT_EQ(RlLensFlareGhostsBuild(&g, s), 0u);
    EXPECT_TRUE(g.ghost.empty());
    EXPECT_EQ(g.shape, 0);

    // The same object is built again and again on purpose: the sizes 0, 1 and 4 show that a build
    // replaces the earlier ghosts and does not add to them.
    s.ghosts = 1;
    ASSERT_EQ(RlLensFlareGhostsBuild(&g, s), 0u);
    ASSERT_EQ(g.ghost.size(), 1u);
    EXPECT_DOUBLE_EQ(g.ghost[0].position, 0.75);
    EXPECT_DOUBLE_EQ(g.ghost[0].radius, 7.0);
    EXPECT_DOUBLE_EQ(g.ghost[0].colour[1], 0.075);

    s.ghosts = 4;
    s.ghostsMinRadius = 1.5;
    s.ghostsMaxRadius = 6.0;
    ASSERT_EQ(RlLensFlareGhostsBuild(&g, s), 0u);
    ASSERT_EQ(g.ghost.size(), 4u);
    // Start values outside any radius expected here, so the first ghost sets both.
    double low = 1e9, high = 0;
    for (const RlLensFlareGhost &ghost : g.ghost) {
        low = std::min(low, ghost.radius);
        high = std::max(high, ghost.radius);
        EXPECT_DOUBLE_EQ(ghost.outer, 1.28);
        // 0.8 to the fourth power is 0.4096, so the gain is about 2.4414 and is the same for each
        // ghost.
        EXPECT_DOUBLE_EQ(ghost.outerGain, 1.0 / (0.8 * 0.8 * 0.8 * 0.8));
    }
    // The radii are stretched to meet both limits exactly, not merely kept between them.
    EXPECT_DOUBLE_EQ(low, 1.5);
    EXPECT_DOUBLE_EQ(high, 6.0);
    // Ghost 0 is the fixed one (raw radius 9, the largest); the rest lie
    // between 0.2 and 0.2 + 0.6 i / n.
    EXPECT_DOUBLE_EQ(g.ghost[0].position, -0.3);
    EXPECT_DOUBLE_EQ(g.ghost[0].radius, 6.0);
    // Starts at 1 because ghost 0 has a fixed place outside this span. The upper ends are 0.35,
    // 0.5 and 0.65 for i = 1, 2 and 3; the product is a double before the division, so nothing is
    // truncated.
    for (LtNat32 i = 1; i < 4; ++i) {
        EXPECT_GE(g.ghost[i].position, 0.2);
        EXPECT_LT(g.ghost[i].position, 0.2 + 0.6 * i / 4);
    }
    // A second object built from the same settings must agree exactly, so the spread of the ghosts
    // may not depend on earlier builds.
    RlLensFlareGhosts again;
    ASSERT_EQ(RlLensFlareGhostsBuild(&again, s), 0u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(again.ghost[i].radius, g.ghost[i].radius);
        EXPECT_EQ(again.ghost[i].position, g.ghost[i].position);
        EXPECT_EQ(again.ghost[i].colour[2], g.ghost[i].colour[2]);
    }
}

TEST_F(PostprocessFlareTest, ComponentsMatchTheirFormulas)
{
    RlLensFlareSettings s;
    RlLensFlareRays rays;
    // A range of zero switches the rays off, and the stored range becomes 1 instead of 0.
    s.raysRange = 0;
    ASSERT_EQ(RlLensFlareRaysBuild(&rays, s), 0u);
    EXPECT_EQ(rays.shape, 0);
    EXPECT_DOUBLE_EQ(rays.range, 1.0);
    s.raysRange = 0.7;
    s.raysType = "none";
    ASSERT_EQ(RlLensFlareRaysBuild(&rays, s), 0u);
    EXPECT_EQ(rays.shape, 0);
    s.raysType = "random";
    ASSERT_EQ(RlLensFlareRaysBuild(&rays, s), 0u);
    EXPECT_EQ(rays.shape, 1);
    // 0.3 * 0.7 * 1.7 is 0.357, which makes the range about 1.961.
    EXPECT_DOUBLE_EQ(rays.range, 0.7 / (0.3 * 0.7 * 1.7));
    EXPECT_DOUBLE_EQ(rays.factor, 0.15);

    RlLensFlareHalo halo;
    ASSERT_EQ(RlLensFlareHaloBuild(&halo, s), 0u);
    // Width 2 on radius 9: the ring falls to 0.005 at a relative 1/9.
    EXPECT_DOUBLE_EQ(halo.halfWidth, 1.0 / 9);
    // Turned round, k is ln(200) * 81, about 429.2, for this width and radius.
    EXPECT_NEAR(std::exp(-halo.k * halo.halfWidth * halo.halfWidth), 0.005, 1e-12);
    EXPECT_DOUBLE_EQ(halo.colour[1], 0.15);

    RlLensFlareIris iris;
    ASSERT_EQ(RlLensFlareIrisBuild(&iris, s, 0), 0u);
    // Size 1 at max intensity, 1 / range at min intensity.
    EXPECT_NEAR(iris.sizeSlope * 1000 + iris.sizeOffset, 1.0, 1e-12);
    EXPECT_NEAR(iris.sizeSlope * 10 + iris.sizeOffset, 0.2, 1e-12);
    // A hexagon's edge is at distance 1 along its normals.
    RlLensFlareShapeResult r;
    // The normals lie in one flat array, x at 2 * i and y at 2 * i + 1.
    for (LtNat32 i = 0; i < iris.blades; ++i) {
        RlLensFlareShape(2, iris, iris.normals[2 * i], iris.normals[2 * i + 1], &r);
        EXPECT_NEAR(r.d, 1.0, 1e-12) << i;
    }
    // Shape 1 is the circle, so d is the plain distance: 3 and 4 give 5.
    RlLensFlareShape(1, iris, 3, 4, &r);
    EXPECT_DOUBLE_EQ(r.d, 5);
    EXPECT_DOUBLE_EQ(r.q, 30);

    RlLensFlareGlow glow;
    ASSERT_EQ(RlLensFlareGlowBuild(&glow, s), 0u);
    ASSERT_GT(glow.extent, 0);
    double at[3];
    // The extent is where the three channels together have dropped to 1e-6; a tenth further in
    // they are still above it, so the extent is not needlessly wide.
    RlLensFlareGlowProfile(glow, glow.extent, at);
    EXPECT_LE(at[0] + at[1] + at[2], 1e-6);
    RlLensFlareGlowProfile(glow, glow.extent - 0.1, at);
    EXPECT_GT(at[0] + at[1] + at[2], 1e-6);
    // At the centre: a = factor, channels a / 1.
    EXPECT_DOUBLE_EQ(glow.table[0][0], 1.0);
    // A glow without strength has no extent, but its inverse step still gets a usable value.
    s.glowFactor = 0;
    ASSERT_EQ(RlLensFlareGlowBuild(&glow, s), 0u);
    EXPECT_EQ(glow.extent, 0);
    EXPECT_EQ(glow.inverseStep, 5.0);
}

TEST_F(PostprocessFlareTest, AnImageWithoutBrightPixelsIsLeftAsItWas)
{
    LtScreenBuffer b = Buffer(24, 16, Dark);
    // Read before the run, since the shaders draw into the buffer itself.
    const auto before = Pixels(b);
    ASSERT_EQ(RunList(b, {Flares()}, 0x440002), 0u);
    // Exact equality: the pass may not even rewrite a pixel with a rounded value.
    EXPECT_EQ(Pixels(b), before);
}

TEST_F(PostprocessFlareTest, ACentreSourceEqualsItsRotationAndMirror)
{
    // Odd, so that one pixel is the exact middle: 33 / 2 is 16, with 16 pixels on either side. A
    // quarter turn or a mirror then maps the source onto itself.
    constexpr LtNat32 kN = 33;
    LtScreenBuffer b = Buffer(kN, kN, [](LtNat32 x, LtNat32 y) {
        return x == kN / 2 && y == kN / 2 ? std::array<double, 3>{400, 300, 200} : Dark(x, y);
    });
    LtShader f = RoundFlare();
    ASSERT_EQ(RunList(b, {f}, 0x440002), 0u);
    const auto px = Pixels(b);
    // The flare reached well beyond the source.
    EXPECT_GT(px[(size_t{kN / 2} * kN + kN / 2 + 2) * 3], 0.1);
    // The tolerance leaves room for the 16-bit levels, whose rounding is below 1e-5, and for small
    // differences of the drawing.
    EXPECT_LE(Rmse(px, Convert(px, kN, kN, {"-rotate", "90"})), 1e-3);
    EXPECT_LE(Rmse(px, Convert(px, kN, kN, {"-flop"})), 1e-3);
}

TEST_F(PostprocessFlareTest, ASourceLeftOfTheCentreHasTheGhostsOfItsMirror)
{
    // With ghosts only, the flare of a source left of the centre is the
    // mirror of the flare of the source as far right.
    constexpr LtNat32 kW = 41, kH = 21;
    // Draws the same flare with its source in the given column. Rays, glow and halo are switched
    // off, so that what is lit away from the source comes from the ghosts.
    auto draw = [&](LtNat32 column) {
        LtScreenBuffer b = Buffer(kW, kH, [&](LtNat32 x, LtNat32 y) {
            return x == column && y == kH / 2 ? std::array<double, 3>{500, 500, 500}
                                              : std::array<double, 3>{0, 0, 0};
        });
        LtShader f = Flares();
        EXPECT_EQ(Set(f, "lens", RlDataText("custom")), 0u);
        EXPECT_EQ(Set(f, "rays type", RlDataText("none")), 0u);
        EXPECT_EQ(Set(f, "glow shape", RlDataText("none")), 0u);
        EXPECT_EQ(Set(f, "halo shape", RlDataText("none")), 0u);
        EXPECT_EQ(Set(f, "ghosts", RlDataNat32(4)), 0u);
        EXPECT_EQ(Set(f, "ghosts max radius", RlDataReal(3, LtTypeFloat)), 0u);
        EXPECT_EQ(RunList(b, {f}, 0x440002), 0u);
        return Pixels(b);
    };
    // Columns 10 and 30. In a width of 41 column x mirrors to 40 - x, so the two sources are
    // mirror images.
    const auto left = draw(kW / 2 - 10), right = draw(kW / 2 + 10);
    // Light outside the left source's column. Two black images would match as well, so the sum has
    // to show that ghosts were drawn.
    double lit = 0;
    for (LtNat32 y = 0; y < kH; ++y)
        for (LtNat32 x = 0; x < kW; ++x)
            for (int c = 0; c < 3; ++c) {
                const double l = left[(size_t{y} * kW + x) * 3 + c];
                ASSERT_NEAR(l, right[(size_t{y} * kW + (kW - 1 - x)) * 3 + c], 1e-9) << x << "," << y;
                if (x != kW / 2 - 10)
                    lit += l;
            }
    EXPECT_GT(lit, 1.0);
}

TEST_F(PostprocessFlareTest, NearerPixelsGetNothingWhenDepthIsChecked)
{
    constexpr LtNat32 kW = 20, kH = 12;
    // Runs the round flare with the depth check on or off; the two images differ in nothing else
    // that is set here.
    auto draw = [&](LtBoolean check) {
        LtScreenBuffer b = Buffer(
            kW, kH,
            [](LtNat32 x, LtNat32 y) {
                return x == 5 && y == 6 ? std::array<double, 3>{300, 300, 300}
                                        : std::array<double, 3>{0, 0, 0};
            },
            LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_DEPTH);
        // The source at depth 5; the left half nearer (1), the right farther (9).
        std::vector<double> line(4 * kW);
        for (LtNat32 y = 0; y < kH; ++y) {
            // The row is read first so that writing it back changes the depths and leaves the
            // colours alone.
            EXPECT_EQ(LiScreenBufferGetScanRGBZFloat(b, y, line.data()), 0u);
            for (LtNat32 x = 0; x < kW; ++x)
                line[4 * x + 3] = x == 5 && y == 6 ? 5 : x < 10 ? 1 : 9;
            EXPECT_EQ(LiScreenBufferSetScanRGBZFloat(b, y, line.data()), 0u);
        }
        LtShader f = RoundFlare();
        EXPECT_EQ(Set(f, "check depth", RlDataNat32(check, LtTypeBoolean)), 0u);
        EXPECT_EQ(RunList(b, {f}, 0x440002), 0u);
        return Pixels(b);
    };
    const auto checked = draw(1), unchecked = draw(0);
    for (LtNat32 y = 0; y < kH; ++y)
        for (LtNat32 x = 0; x < kW; ++x) {
            const size_t i = (size_t{y} * kW + x) * 3;
            // The source pixel has its own colour of 300, so it fits neither of the two rules
            // below.
            if (x == 5 && y == 6)
                continue;
            // Depth 1 is in front of the source at 5, so the flare adds exactly nothing there.
            // Depth 9 is behind it, and the result must equal the unchecked one.
            if (x < 10)
                EXPECT_EQ(checked[i], 0.0) << x << "," << y;
            else
                EXPECT_EQ(checked[i], unchecked[i]) << x << "," << y;
        }
    // Pixel (7, 6) is in the near half and gets light once the check is off, so the zeros above
    // come from the depth and not from a flare too small to reach.
    EXPECT_GT(unchecked[(size_t{6} * kW + 7) * 3], 0.0);
}

TEST_F(PostprocessFlareTest, PreviewAndFullDifferOnlyWhereRaysAreBright)
{
    constexpr LtNat32 kW = 40, kH = 30;
    // Code 0x440001 gives the preview and 0x440002 the full quality; the rays can be left out to
    // compare the rest.
    auto draw = [&](LtNat32 code, bool rays) {
        LtScreenBuffer b = Buffer(kW, kH, [](LtNat32 x, LtNat32 y) {
            return x == 20 && y == 15 ? std::array<double, 3>{900, 900, 900} : std::array<double, 3>{0, 0, 0};
        });
        LtShader f = Flares();
        EXPECT_EQ(Set(f, "lens", RlDataText("custom")), 0u);
        // With the clamp on, bright values would be cut to the same limit and a difference between
        // the qualities could vanish.
        EXPECT_EQ(Set(f, "clamp colour", RlDataNat32(0, LtTypeBoolean)), 0u);
        if (!rays) {
            EXPECT_EQ(Set(f, "rays type", RlDataText("none")), 0u);
        }
        EXPECT_EQ(RunList(b, {f}, code), 0u);
        return Pixels(b);
    };
    const auto preview = draw(0x440001, true), full = draw(0x440002, true);
    // Counts channel values, not pixels. Some must differ and some must not, since a difference
    // everywhere would mean more than the rays had changed.
    size_t differ = 0;
    for (size_t i = 0; i < preview.size(); ++i)
        differ += preview[i] != full[i];
    EXPECT_GT(differ, 0u);
    EXPECT_LT(differ, preview.size());
    // Without rays the two qualities are the same image.
    EXPECT_EQ(draw(0x440001, false), draw(0x440002, false));
}

TEST_F(PostprocessFlareTest, AdjacentBrightPixelsFormOneCluster)
{
    RlFlareSources *store = nullptr;
    // The store belongs to the test from here and is destroyed at its end; the list taken from it
    // is a separate vector.
    ASSERT_EQ(RlFlareSourcesCreate(&store), 0u);
    RlFlareSource s;
    // The rows come as 1, 1, 2, 1, 2, 5, so grouping does not depend on rows arriving in rising
    // order.
    for (auto [x, y] : {std::pair{3, 1}, {4, 1}, {4, 2}, {9, 1}, {10, 2}, {20, 5}})
        ASSERT_EQ(RlFlareSourceAdd(store, x, y, s), 0u);
    // (3,1)-(4,1) one run, (4,2) below it, (10,2) below and right of
    // (9,1), (20,5) alone.
    EXPECT_EQ(RlFlareSourcesClusterCount(store), 3u);
    const auto list = RlFlareSourcesList(store);
    ASSERT_EQ(list.size(), 6u);
    // Newest cluster first; within a cluster newest run first, columns left to right.
    EXPECT_EQ(list[0].column, 20);
    EXPECT_EQ(list[0].cluster, 2u);
    EXPECT_EQ(list[1].column, 10);
    EXPECT_EQ(list[2].column, 9);
    // Column 4 occurs twice. This one is in row 2, a newer run than (3,1)-(4,1), and so comes
    // before both of them.
    EXPECT_EQ(list[3].column, 4);
    EXPECT_EQ(list[3].row, 2);
    EXPECT_EQ(list[4].column, 3);
    EXPECT_EQ(list[5].column, 4);
    EXPECT_EQ(list[5].cluster, 0u);
    // A null store is refused with a status instead of being written to.
    EXPECT_EQ(RlFlareSourceAdd(nullptr, 0, 0, s), kRefused);
    RlFlareSourcesDestroy(store);
}

TEST_F(PostprocessFlareTest, OneAndSixteenWorkersGiveTheSameBytes)
{
    constexpr LtNat32 kW = 64, kH = 48;
    // The count is set before anything else in the draw, so the buffer and the pass both see it.
    auto draw = [&](LtNat32 workers) {
        Workers(workers);
        // Two neighbouring sources and one far away, so the workers have a cluster as well as a
        // single source to share out.
        LtScreenBuffer b = Buffer(kW, kH, [](LtNat32 x, LtNat32 y) {
            if ((x == 10 && y == 12) || (x == 11 && y == 12) || (x == 50 && y == 40))
                return std::array<double, 3>{600, 400, 200};
            return Dark(x, y);
        });
        LtShader f = Flares();
        EXPECT_EQ(Set(f, "lens", RlDataText("lens105")), 0u);
        EXPECT_EQ(RunList(b, {f}, 0x440002), 0u);
        return Pixels(b);
    };
    const auto one = draw(1), sixteen = draw(16);
    // Equal to the last bit, so the order in which light is added to a pixel may not depend on
    // which worker gets there first.
    EXPECT_EQ(one, sixteen);
    EXPECT_NE(one, Pixels(Buffer(kW, kH, Dark)));
}

TEST_F(PostprocessFlareTest, TheLightsPassRefusesABufferOfAnotherSize)
{
    // The size the lights pass has to refuse: 7 by 5.
    LtScreenBuffer b = Buffer(7, 5, Dark);
    ASSERT_EQ(LiScreenBufferSet(b), 0u);
    Recorded().clear();
    EXPECT_EQ(LiExecute(0x440003) & kRefused, kRefused);
    EXPECT_EQ(RecordedWith(735).size(), 1u);
    // The refused pass leaves no sources behind for a later shader to pick up.
    EXPECT_EQ(RlPostprocessFlareSourcesGet(), nullptr);
    // The second half runs with no current buffer at all, which has its own diagnostic, 732
    // instead of 735.
    LiScreenBufferSet(nullptr);
    // Cleared again so that the count below is that of the second run alone.
    Recorded().clear();
    EXPECT_EQ(LiExecute(0x440003) & kRefused, kRefused);
    EXPECT_EQ(RecordedWith(732).size(), 1u);
}

TEST_F(PostprocessFlareTest, APixelThatIsNotANumberFlaresNothing)
{
    // Just the green channel is bad; red and blue are 500, bright enough to flare, so the pixel
    // has to be turned down for the bad channel.
    for (double bad : {double(NAN), double(INFINITY)}) {
        LtScreenBuffer b = Buffer(16, 12, [bad](LtNat32 x, LtNat32 y) {
            return x == 8 && y == 6 ? std::array<double, 3>{500, bad, 500} : Dark(x, y);
        });
        const auto before = Pixels(b);
        ASSERT_EQ(RunList(b, {Flares()}, 0x440002), 0u);
        const auto after = Pixels(b);
        for (size_t i = 0; i < before.size(); ++i) {
            // i / 3 is the pixel's number, and 6 * 16 + 8 = 104 is the source. It is left out
            // because NaN does not equal itself; the other pixels must match exactly.
            if (i / 3 != 6 * 16 + 8) {
                ASSERT_EQ(after[i], before[i]) << bad << " at " << i;
            }
        }
    }
}

TEST_F(PostprocessFlareTest, APrepareThatRenamesAndThenFailsStillWritesTheArgumentsBack)
{
    LtShader f = Flares();
    ASSERT_EQ(Set(f, "lens", RlDataText("spark")), 0u);
    // This prepare loads the preset, and the state's lens is now "spark". That is what makes the
    // next prepare a rename.
    ASSERT_EQ(LiShaderReset(f), 0u);
    ASSERT_EQ(Text(f, "lens"), "spark");
    // Prepared again under its own name with a bad width: the lens becomes
    // custom in the state and in the arguments, and the check fails.
    ASSERT_EQ(Unchecked([&] { return Set(f, "halo width", RlDataReal(0.05, LtTypeFloat)); }), 0u);
    Recorded().clear();
    // Compared without a mask: the refusal must be the whole status.
    EXPECT_EQ(LiShaderReset(f), kRefused);
    EXPECT_EQ(RecordedWith(846).size(), 1u);
    EXPECT_EQ(RlLensFlareStateOf(f)->prepared.lens, "custom");
    // Argument and state must agree even after a failure. Were the argument still "spark", the
    // next prepare would see a name other than the state's and load the preset over the user's
    // values.
    EXPECT_EQ(Text(f, "lens"), "custom");
    EXPECT_EQ(Text(f, "halo shape"), "none");
    // The instance's texts outlive the state's: a copy and the original
    // both read them after the state is gone.
    LtShader copy = LiShaderCopy(f);
    ASSERT_NE(copy, nullptr);
    // Handed to the fixture's list of made shaders, beside those from Made().
    made.push_back(copy);
    EXPECT_EQ(Text(copy, "ghosts shape"), "none");
}

TEST_F(PostprocessFlareTest, AnOlderInstanceTakesItsColoursThroughTheHistories)
{
    // The interface version in force is saved, since the instance is made under an older one and
    // prepared under this one.
    LtData inForce{};
    ASSERT_EQ(LiControlGet(0x9B0002, &inForce), 0u);
    const LtData older = RlDataNat32(0x05060300, LtTypeEnum);
    // Has to come before Flares(), because the instance is bound to the interface in force when it
    // is made.
    ASSERT_EQ(LiControlSet(0x9B0002, &older), 0u);
    LtShader f = Flares();
    // Under the older interface the colours are the older definitions.
    LtData glow{}, halo{}, rays{};
    glow.type = halo.type = rays.type = LtTypeColour;
    // Each colour gets its own multiples, such as 0.1, 0.2, 0.3 for the glow and 0.3, 0.6, 0.9 for
    // the rays, so mixing up two arguments or two channels shows.
    for (int c = 0; c < 3; ++c) {
        glow.value.v[c] = 0.1 * (c + 1);
        halo.value.v[c] = 0.2 * (c + 1);
        rays.value.v[c] = 0.3 * (c + 1);
    }
    ASSERT_EQ(Set(f, "glow colour", glow), 0u);
    ASSERT_EQ(Set(f, "halo colour", halo), 0u);
    ASSERT_EQ(Set(f, "rays colour", rays), 0u);
    // Put back before the prepare, so the values set through the older definitions are now read
    // through the current ones.
    ASSERT_EQ(LiControlSet(0x9B0002, &inForce), 0u);
    ASSERT_EQ(LiShaderReset(f), 0u);
    // A reference into the shader's state, valid while the shader lives.
    const RlLensFlareSettings &p = RlLensFlareStateOf(f)->prepared;
    for (int c = 0; c < 3; ++c) {
        EXPECT_DOUBLE_EQ(Get(f, "glow colour").value.v[c], 0.1 * (c + 1)) << c;
        EXPECT_DOUBLE_EQ(p.glowColour[c], 0.1 * (c + 1)) << c;
        EXPECT_DOUBLE_EQ(p.haloColour[c], 0.2 * (c + 1)) << c;
        EXPECT_DOUBLE_EQ(p.raysColour[c], 0.3 * (c + 1)) << c;
    }
}

TEST_F(PostprocessFlareTest, TheArgumentsCarryTheirInterfaceFlags)
{
    LtShader f = Flares();
    struct Case
    {
        const char *name;
        LtNat32 flags;
    };
    // The flags are written out in full and compared whole, so a flag too many fails just like one
    // that is missing.
    for (const Case c : {Case{"fov", 0x40}, Case{"halo width", 0x011A14E0}, Case{"rays type", 0x011A3F30},
                         Case{"ghosts min radius", 0x011A5BE0}, Case{"lens", 0}, Case{"rays range", 0x210}}) {
        // The definition is looked up on the prototype, as the flags belong to the argument itself
        // and not to one instance's value.
        RlParameter *definition = LiShaderArgFindFromName(LiShaderGetShaderPrototype(f), c.name);
        ASSERT_NE(definition, nullptr) << c.name;
        LtData v{};
        ASSERT_EQ(LiParameterEnquire(definition, 22, &v), 0u) << c.name;
        EXPECT_EQ(v.value.n32, c.flags) << c.name;
    }
}

TEST_F(PostprocessFlareTest, TheNumbersCarryTheirValidRanges)
{
    // Each number's valid range on its definition: the ends pass, a step
    // past them does not; a colour's components are bounded below only,
    // with [0, 1] suggested; "intensity" and the texts carry none.
    LtShader f = Flares();
    LtShaderPrototype prototype = LiShaderGetShaderPrototype(f);
    // Builds a value in the type the argument has: whole numbers for the three counts, one value
    // in all three channels for colours, a float otherwise. The check would not be a fair one with
    // another type.
    auto value = [](const char *name, double v) {
        LtData d{};
        const std::string n = name;
        if (n == "iris blades" || n == "rays count" || n == "ghosts") {
            d.type = LtTypeNat32;
            d.value.n32 = static_cast<LtNat32>(v);
        } else if (n.find("colour") != std::string::npos) {
            d.type = LtTypeColour;
            d.value.v[0] = d.value.v[1] = d.value.v[2] = v;
        } else {
            d.type = LtTypeFloat;
            d.value.d = v;
        }
        return d;
    };
    // Fetches the constraint of the kind asked for and applies it. Starting valid at -1 keeps a
    // check that never wrote its answer from counting as a pass.
    auto passes = [&](RlParameter *p, LtNat32 kind, const LtData &v) {
        LtData held{};
        EXPECT_EQ(LiParameterEnquire(p, kind, &held), 0u);
        int valid = -1;
        EXPECT_EQ(LiParamConstraintCheckValue(static_cast<RlParamConstraint *>(held.value.ptr), &v, &valid),
                  0u);
        return valid == 1;
    };
    const struct
    {
        // A row gives both ends, which must pass, and a step past each, which must not. An above
        // of -1 marks an open upper end, and the 1e9 in high then shows that a huge value still
        // passes.
        const char *name;
        double low, high, below, above; // above < below: no upper end
    } cases[] = {
        {"fov", 1, 179, 0.5, 179.5},
        {"size range", 1, 1e9, 0.99, -1},
        {"rotation", 0, 360, -0.1, 360.1},
        {"glow radius", 1, 179, 0.9, 180},
        {"glow focus", 0, 1, -0.01, 1.01},
        {"glow factor", 0, 10, -0.1, 10.1},
        {"iris blades", 3, 30, 2, 31},
        {"iris blade shape", 1, 1000000, 0.9, 1000001},
        {"halo radius", 1, 179, 0.9, 180},
        {"halo width", 0.1, 179, 0.09, 180},
        {"halo factor", 0, 10, -0.1, 10.1},
        {"rays count", 1, 100, 0, 101},
        {"rays factor", 0, 10, -0.1, 10.1},
        {"rays contrast", 0, 1, -0.1, 1.1},
        {"rays range", 0, 10, -0.1, 10.1},
        {"rays rotation", 0, 360, -1, 361},
        {"ghosts", 0, 100, 0, 101},
        {"ghosts factor", 0, 10, -0.1, 10.1},
        {"ghosts min radius", 0.1, 179, 0.05, 179.5},
        {"ghosts max radius", 0.1, 179, 0.05, 179.5},
        {"min intensity", 1, 1000000, 0.5, 1000001},
        {"max intensity", 1, 1000000, 0.5, 1000001},
        {"glow colour", 0, 1e9, -0.1, -1},
        {"halo colour", 0, 1e9, -0.1, -1},
        {"rays colour", 0, 1e9, -0.1, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RlParameter *p = LiShaderArgFindFromName(prototype, c.name);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(passes(p, 4, value(c.name, c.low)));
        EXPECT_TRUE(passes(p, 4, value(c.name, c.high)));
        // "ghosts" starts at 0 and is unsigned, so there is no value below it to try; its row
        // repeats the low end to say so.
        if (c.below != c.low) {
            EXPECT_FALSE(passes(p, 4, value(c.name, c.below)));
        }
        if (c.above > c.below) {
            EXPECT_FALSE(passes(p, 4, value(c.name, c.above)));
        }
    }
    // Kind 3 is the suggested range and kind 4 the valid one. 1.5 fails the first here, while the
    // loop above let even 1e9 through the second.
    for (const char *colour : {"glow colour", "halo colour", "rays colour"}) {
        RlParameter *p = LiShaderArgFindFromName(prototype, colour);
        EXPECT_TRUE(passes(p, 3, value(colour, 1)));
        EXPECT_FALSE(passes(p, 3, value(colour, 1.5)));
    }
    // With the database's checks in force a value out of range is refused
    // when it is set and the argument keeps its value.
    EXPECT_NE(Set(f, "fov", RlDataReal(180, LtTypeFloat)), 0u);
    LtData fov{};
    ASSERT_EQ(LiShaderGetArg(f, "fov", &fov), 0u);
    // 50 is the value the argument had before the refused call.
    EXPECT_EQ(fov.value.d, 50.0);
    for (const char *free : {"intensity", "lens", "glow shape", "rays type"}) {
        LtData held{};
        ASSERT_EQ(LiParameterEnquire(LiShaderArgFindFromName(prototype, free), 4, &held), 0u);
        // Asked for directly and not through passes(), which would hand the null constraint on to
        // the check.
        EXPECT_EQ(held.value.ptr, nullptr) << free;
    }
}

namespace
{

// The poll counter and the number of polls to let through; a negative limit switches the interrupt
// off. They are globals because the callback takes no arguments.
int g_interruptCalls = 0, g_interruptAt = -1;
int InterruptAfter()
{
    // With a limit of 3 the first three calls return 0 and the fourth returns 1. While the limit
    // is negative the second half is not evaluated, so calls are not counted either.
    return g_interruptAt >= 0 && ++g_interruptCalls > g_interruptAt ? 1 : 0;
}

} // namespace

TEST_F(PostprocessFlareTest, AnInterruptStopsTheDrawingAtTheNextRow)
{
    constexpr LtNat32 kW = 9, kH = 9;
    LtScreenBuffer b = Buffer(kW, kH, [](LtNat32 x, LtNat32 y) {
        return x == 4 && y == 4 ? std::array<double, 3>{500, 500, 500} : std::array<double, 3>{0, 0, 0};
    });
    const auto before = Pixels(b);
    // Registered while the limit is still -1, so polls made during the system start go through and
    // uncounted.
    ASSERT_EQ(LiCallBackSet(0x1A001A, reinterpret_cast<LtFunc>(InterruptAfter)), 0u);
    ASSERT_EQ(LiSystemStart(), 0u);
    // Set just before the run, so that the count starts with the drawing.
    g_interruptCalls = 0;
    g_interruptAt = 3;
    Recorded().clear();
    const LtStatus status = RunList(b, {RoundFlare()}, 0x440002);
    // Switched off at once, so that reading the pixels and the teardown are not interrupted too.
    g_interruptAt = -1;
    // Just the interrupt bit is tested, as other bits may be set with it.
    EXPECT_EQ(status & 0x40, 0x40u);
    // An interrupt is no failure of the drawing.
    EXPECT_TRUE(RecordedWith(849).empty());
    const auto after = Pixels(b);
    // Three rows were drawn, the rest are as they were.
    const size_t row = 3 * size_t{kW};
    EXPECT_NE(std::vector<double>(after.begin() + 2 * row, after.begin() + 3 * row),
              std::vector<double>(before.begin() + 2 * row, before.begin() + 3 * row));
    EXPECT_EQ(std::vector<double>(after.begin() + 3 * row, after.end()),
              std::vector<double>(before.begin() + 3 * row, before.end()));
}
