// A fragment context over a three-doubles pixel writer, with a shading
// hook that gives each fragment the colour, transparency and alpha of its
// surface and counts how often each surface was shaded.
#pragma once

#include "ra_frag.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

// Lets a test build fragments by hand and run them through the whole path from list to written
// pixel. Make ties each fragment to its surface through the owner pointer, which the shading hook
// follows back to find what to copy. Resolve then adds, sorts, merges and optionally trims before
// the pixel is resolved, in that order. Fragments and surfaces belong to the test and must outlive
// the Resolve call, since only pointers to them are passed on.
struct TestSurface
{
    double colour[3];
    double transparency[3];
    double alpha;
    int shaded;
};

inline void *WriteThreeDoubles(void *destination, const double *colour)
{
    double *out = static_cast<double *>(destination);
    std::memcpy(out, colour, 3 * sizeof(double));
    // Resolve checks this advance of three doubles.
    return out + 3;
}

inline LtStatus ShadeTestSurface(RlFragmentContext *, RlFragment *fragment, LtNat32)
{
    TestSurface *surface = static_cast<TestSurface *>(fragment->owner);
    std::memcpy(fragment->colour, surface->colour, sizeof surface->colour);
    std::memcpy(fragment->transparency, surface->transparency, sizeof surface->transparency);
    fragment->alpha = surface->alpha;
    // Adds up over successive Resolve calls; nothing here sets it back to zero.
    ++surface->shaded;
    return 0;
}

class FragmentFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::memset(&context, 0, sizeof context);
        RlFragmentContextReset(&context);
        ASSERT_EQ(RlFragmentArrayCreate(&context.array), 0u);
        context.shade = ShadeTestSurface;
        context.writer = WriteThreeDoubles;
        // The context points at the fixture's own members, so a test can change them between calls
        // without setting the context again.
        context.pixelAlpha = &alpha;
        context.pixelColumn = &column;
        context.pixelU = &u;
        context.inverseWidth = 0.25;
    }
    void TearDown() override
    {
        RlFragmentArrayFree(&context.array);
        // The reallocator is set without naming an array, so one left by a test would otherwise
        // reach the next.
        RlFragmentArraySetReallocator(nullptr);
    }
    // A fragment of surface s: mask, depth range, handle key, plane z = d.
    RlFragment Make(TestSurface *s, LtNat32 mask, int64_t least, int64_t greatest, LtNat32 key,
                    void *primitive = nullptr)
    {
        RlFragment f{};
        f.mask = mask;
        f.area = RlCoverageArea(mask);
        f.least = least;
        f.greatest = greatest;
        f.handleKey = key;
        f.plane[2] = 1.0;
        // Puts the plane at z = least: with least 5 it reads z - 5 = 0.
        f.plane[3] = -static_cast<double>(least);
        f.sampleX = f.sampleY = 0.5;
        f.owner = s;
        f.primitive = primitive;
        if (s->alpha >= 1.0 && s->transparency[0] == 0.0 && s->transparency[1] == 0.0 &&
            s->transparency[2] == 0.0)
            f.flags |= kRlFragmentOpaque;
        return f;
    }
    // Adds, sorts, merges and resolves; answers the written colour.
    std::vector<double> Resolve(std::vector<RlFragment *> fragments, bool edgePixel, bool trim = false,
                                bool normalMerging = false)
    {
        RlFragmentArrayEmpty(&context.array);
        for (RlFragment *f : fragments)
            EXPECT_EQ(RlFragmentAdd(&context.array, f), 0u);
        RlFragmentListSort(&context.array);
        RlFragmentListMerge(&context, normalMerging);
        if (trim)
            RlFragmentListTrimEdgePixel(&context.array);
        // Starts at -1 so that a channel left unwritten shows in the answer.
        double pixel[3] = {-1, -1, -1};
        void *after = RlFragmentPixelResolve(&context, column, edgePixel, pixel);
        EXPECT_EQ(after, pixel + 3);
        return {pixel[0], pixel[1], pixel[2]};
    }

    RlFragmentContext context;
    double alpha = -1.0;
    LtInt32 column = 4;
    double u = 0.0;
};
