// A kit with the shader database, the shading state, the standard set's
// dictionary, the screen buffers, the post-process module and its shaders,
// plus helpers that make buffers of known pixels, run a list of
// post-process shaders over one and read the result back.
#pragma once

#include "SuperLiteFixture.h"
#include "liview.h"
#include "liscrbuf.h"
#include "lishpost.h"
#include "sb_vars.h"
#include "si_slist.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <vector>

// Declared by hand here so that InstallMore can hand it to LiInstallModule.
LI_EXPORT LtStatus LiEntryDriver(LtNat32 query, LtData *answer);

// Wraps the two-argument class call in a function without arguments, the form an entry of Runs()
// takes.
inline LtStatus PostprocessClassCreate()
{
    return LiShaderClassCreate(kLiPostprocessClass, "postprocess");
}

class PostprocessTest : public SuperLiteTest
{
protected:
    // The argument dictionary and the post-process class stand ahead of the shaders, which are
    // made in that class. "plain" is the odd one out: the flare tests use it as a shader of
    // another class.
    std::vector<ConstructorRun> Runs() override
    {
        return {{"shader arguments", rls_shader_arguments_dictionary},
                {"postprocess class", PostprocessClassCreate},
                {"none", rls_none_postprocess},
                {"matrix", rls_matrix_postprocess},
                {"linear scale", rls_linear_scale_postprocess},
                {"tone diagnostic", rls_tone_diagnostic_postprocess},
                {"tone contrast scale", rls_tone_contrast_scale_postpro},
                {"tone linear ceiling", rls_tone_linear_ceiling_postpro},
                {"tone", rls_tone_postprocess},
                {"average frames", rls_average_frames_postprocess},
                {"archive", rls_archive_postprocess},
                {"execute", rls_execute_postprocess},
                {"add grounds", rls_add_grounds_postprocess},
                {"lens flares", rls_lens_flares_postprocess},
                {"render lights", rls_render_lights_postprocess},
                {"render depth", rls_render_depth_postprocess},
                {"interlace", rls_interlace_postprocess},
                {"flares 3d", rls_flares_3d_postprocess},
                {"plain", rls_plain_colour}};
    }
    void InstallMore() override
    {
        // An ASSERT leaves just the function it stands in, so a failure below skips the remaining
        // installs here but does not by itself end the caller.
        SuperLiteTest::InstallMore();
        ASSERT_EQ(LiInstallModule(LiEntryDriver), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryScreenBuffer), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryPostprocess), 0u);
    }
    void SetUp() override
    {
        SuperLiteTest::SetUp();
        // Writes stay in the buffers: no display is current here.
        LtData on = RlDataNat32(1, LtTypeBoolean);
        // Set after the base has set up the kit and the modules are in, since the control belongs
        // to the screen buffers.
        ASSERT_EQ(LiControlSet(LI_CONTROL_SCREEN_BUFFER_CAPTURE_ONLY, &on), 0u);
    }
    // Undoes the set-up from the outside in: first the current list and buffer are cleared, so
    // that neither still names an object about to be destroyed, then the rings and buffers go, and
    // the base takes the kit down last.
    void TearDown() override
    {
        LiPostprocessListSet(nullptr);
        LiScreenBufferSet(nullptr);
        for (LtShaderReference *ring : rings)
            LiShaderReferenceDestroy(ring, 0);
        for (LtScreenBuffer b : buffers)
            LiScreenBufferDestroy(b);
        SuperLiteTest::TearDown();
    }

    // A buffer of the size with colour (and the layers asked) whose pixel
    // (x, y) is colour(x, y).
    LtScreenBuffer Buffer(LtNat32 width, LtNat32 height,
                          const std::function<std::array<double, 3>(LtNat32, LtNat32)> &colour,
                          LtNat32 layers = LI_SCREEN_BUFFER_COLOUR)
    {
        LtScreenBuffer b = LiScreenBufferCreate();
        EXPECT_NE(b, nullptr);
        // Recorded before the remaining steps, so TearDown destroys the buffer even when one of
        // the expectations below fails.
        buffers.push_back(b);
        // The control reads two numbers through a pointer, width first, so this array has to live
        // until the call returns.
        LtNat32 size[2] = {width, height};
        LtData pair{};
        pair.type = kRlSbNat32Ptr;
        pair.value.ptr = size;
        EXPECT_EQ(LiScreenBufferSetControl(b, LI_CONTROL_SCREEN_BUFFER_RESOLUTION, &pair), 0u);
        // The resolution has to be set by now: the layers are allocated for it.
        EXPECT_EQ(LiScreenBufferAllocateData(b, layers), 0u);
        // One row of R, G, B triples, reused for each y; channel k of pixel x is at 3 * x + k, so
        // green of pixel 2 is element 7. Widening to size_t keeps the product out of 32-bit
        // arithmetic.
        std::vector<double> line(3 * size_t{width});
        for (LtNat32 y = 0; y < height; ++y) {
            for (LtNat32 x = 0; x < width; ++x) {
                const auto c = colour(x, y);
                for (int k = 0; k < 3; ++k)
                    line[3 * x + k] = c[k];
            }
            EXPECT_EQ(LiScreenBufferSetScanRGBFloat(b, y, line.data()), 0u);
        }
        return b;
    }
    // Every pixel's R, G, B in row order (the whole buffer).
    static std::vector<double> Pixels(LtScreenBuffer b)
    {
        // The caller's sub-image is saved here and put back after the read, so looking at the
        // pixels does not change what a later pass covers.
        LtNat32 sub[4] = {};
        LiScreenBufferGetSubImage(b, sub);
        const LtNat32 whole[4] = {0, 0, 0, 0};
        LiScreenBufferSetSubImage(b, whole);
        // One LtData serves both queries, so the width is copied out before the height overwrites
        // it.
        LtData v{};
        LiScreenBufferGetControl(b, LI_CONTROL_SCREEN_BUFFER_WIDTH, &v);
        const LtNat32 width = v.value.n32;
        LiScreenBufferGetControl(b, LI_CONTROL_SCREEN_BUFFER_HEIGHT, &v);
        const LtNat32 height = v.value.n32;
        // Channel c of pixel (x, y) lands at (y * width + x) * 3 + c, the index the tests use. At
        // width 33, red of pixel (18, 16) is element (528 + 18) * 3 = 1638.
        std::vector<double> out(3 * size_t{width} * height);
        for (LtNat32 y = 0; y < height; ++y)
            EXPECT_EQ(LiScreenBufferGetScanRGBFloat(b, y, out.data() + 3 * size_t{width} * y), 0u);
        LiScreenBufferSetSubImage(b, sub);
        return out;
    }
    // A ring of the shaders in order, freed at the end of the test.
    LtShaderReference *Ring(std::initializer_list<LtShader> shaders)
    {
        // The first shader's node becomes the ring and later ones are appended to it. An empty
        // list leaves the ring null, and that null is recorded like any other.
        LtShaderReference *ring = nullptr;
        for (LtShader s : shaders) {
            LtShaderReference *node = LiShaderReferenceCreate(s);
            ring = ring ? LiShaderReferenceAppend(ring, node) : node;
        }
        rings.push_back(ring);
        return ring;
    }
    // Runs the shaders as the post-process list over the buffer.
    LtStatus RunList(LtScreenBuffer b, std::initializer_list<LtShader> shaders, LtNat32 code = 0x440001)
    {
        // The ring stays owned by the fixture; this function just makes it current and clears it
        // again after the run. The buffer remains current until another is set or TearDown clears
        // it.
        EXPECT_EQ(LiPostprocessListSet(Ring(shaders)), 0u);
        EXPECT_EQ(LiScreenBufferSet(b), 0u);
        // Kept unchecked for the caller, because some runs are meant to end with status bits set,
        // such as an interrupted one.
        const LtStatus status = LiExecute(code);
        LiPostprocessListSet(nullptr);
        return status;
    }
    LtShader Post(const char *name) { return Made(kLiPostprocessClass, name); }
    // Takes the value by copy so that callers can pass a temporary, whose address the shader call
    // needs. The status goes back unchecked, since some tests expect a refusal.
    static LtStatus Set(LtShader s, const char *name, LtData value)
    {
        return LiShaderSetArg(s, name, &value);
    }
    // A failed read is reported with the argument's name and yields the zeroed value, so the test
    // goes on.
    static LtData Get(LtShader s, const char *name)
    {
        LtData v{};
        EXPECT_EQ(LiShaderGetArg(s, name, &v), 0u) << name;
        return v;
    }

    // Owned by the fixture: filled by Buffer() and destroyed in TearDown once no buffer is
    // current.
    std::vector<LtScreenBuffer> buffers;
    // Owned by the fixture: the head of each ring from Ring(), destroyed in TearDown after the
    // current list is cleared.
    std::vector<LtShaderReference *> rings;
};
