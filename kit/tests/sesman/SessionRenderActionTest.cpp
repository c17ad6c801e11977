// The session manager's render actions over the real kit: without the ray
// tracers they run the advanced renderer's passes ("Preview" for the quick
// render, "Full" for the final and the anti-aliased ones), which module 32
// itself runs (the pass read from its context when the pass signals its
// beginning) and draws: the road's box, sphere and floor cover the picture
// in both passes against the sky behind them, and "Full" differs from
// "Preview" only where it blends the edges. With the kit's ray tracers
// beside it the quick render is "Intermediate" and the final render is the
// full tracer's, which module 32 takes no part in. The full tracer farmed
// over the module's own worker threads gives the one-thread picture of a
// material with a texture space of its own, whether its colour reads
// texture coordinates or not.
#include "RoadRenderFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace
{

using namespace road_render;

// The threads the striped colour shader ran on.
std::mutex g_stripeThreadsLock;
std::set<std::thread::id> g_stripeThreads;

// Orange and blue stripes across the texture coordinate s the material's
// own texture space gives.
LtStatus Stripes(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    {
        std::lock_guard<std::mutex> guard(g_stripeThreadsLock);
        g_stripeThreads.insert(std::this_thread::get_id());
    }
    const bool odd = (static_cast<long long>(std::floor(g->s * 2)) & 1) != 0;
    g->Co[0] = odd ? 0.2 : 0.8;
    g->Co[1] = odd ? 0.6 : 0.4;
    g->Co[2] = odd ? 1.0 : 0.2;
    return 0;
}

// The material's texture space: s and t are the point's x and z.
LtStatus Planar(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    if (g->P) {
        g->s = g->P[0];
        g->t = g->P[2];
    }
    return 0;
}

using SessionRenderAction = RoadRender;

} // namespace

TEST_F(SessionRenderAction, WithoutTheRayTracersTheActionsRunTheAdvancedRenderersPasses)
{
    struct Case
    {
        LtNat32 action, pass;
    };
    std::vector<LtImage> pictures;
    for (const Case &c :
         {Case{0x170001, kRlAdvancedPreview}, {0x170002, kRlAdvancedFull}, {0x170003, kRlAdvancedFull}}) {
        SCOPED_TRACE(c.action);
        LtImage image = Render(c.action);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(Passes(), std::vector<LtNat32>{c.pass});
        // Every pixel of the picture is drawn: "Preview" gives each the
        // orange surface or the sky whole, "Full" blends them on the edges.
        EXPECT_EQ(Drawn(image), size_t{kWidth} * kHeight);
        size_t surface = 0, sky = 0;
        for (LtNat32 y = 0; y < kHeight; ++y)
            for (LtNat32 x = 0; x < kWidth; ++x) {
                const unsigned char *p = image->data + size_t{y} * image->stride + 3 * size_t{x};
                const bool isSurface = std::memcmp(p, kOrangeBytes, 3) == 0,
                           isSky = std::memcmp(p, kSkyBytes, 3) == 0;
                surface += isSurface;
                sky += isSky;
                if (c.pass == kRlAdvancedPreview) {
                    EXPECT_TRUE(isSurface || isSky) << x << " " << y;
                } else {
                    for (int k = 0; k < 3; ++k) {
                        EXPECT_GE(p[k], std::min(kOrangeBytes[k], kSkyBytes[k])) << x << " " << y;
                        EXPECT_LE(p[k], std::max(kOrangeBytes[k], kSkyBytes[k])) << x << " " << y;
                    }
                }
            }
        EXPECT_GT(surface, size_t{kWidth} * kHeight / 4);
        EXPECT_GT(sky, size_t{kWidth} * kHeight / 10);
        pictures.push_back(image);
    }
    // The two "Full" renders agree byte for byte; "Preview" differs from
    // them at the edges, not inside the surfaces.
    const size_t bytes = size_t{pictures[0]->stride} * kHeight;
    EXPECT_EQ(std::memcmp(pictures[1]->data, pictures[2]->data, bytes), 0);
    size_t differ = 0;
    for (size_t i = 0; i < bytes; i += 3)
        differ += std::memcmp(pictures[0]->data + i, pictures[1]->data + i, 3) != 0;
    EXPECT_GT(differ, 0u);
    EXPECT_LT(differ, size_t{kWidth} * kHeight / 10);
    // An action the session manager does not have is refused, and nothing
    // renders.
    Render(0x170009, 0x20000012);
    EXPECT_TRUE(Passes().empty());
}

TEST_F(SessionRenderAction, WithTheRayTracersTheQuickRenderIsIntermediateAndTheFinalOneTraced)
{
    ASSERT_NO_FATAL_FAILURE(StartRayTracers());
    struct Case
    {
        LtNat32 action;
        std::vector<LtNat32> passes;
    };
    // The final render goes to the full ray tracer: module 32 runs no pass.
    for (const Case &c :
         {Case{0x170001, {kRlAdvancedIntermediate}}, {0x170002, {kRlAdvancedFull}}, {0x170003, {}}}) {
        SCOPED_TRACE(c.action);
        LtImage image = Render(c.action);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(Passes(), c.passes);
        EXPECT_EQ(Drawn(image), size_t{kWidth} * kHeight);
        size_t surface = 0;
        for (LtNat32 y = 0; y < kHeight; ++y)
            for (LtNat32 x = 0; x < kWidth; ++x)
                surface += std::memcmp(image->data + size_t{y} * image->stride + 3 * size_t{x}, kOrangeBytes,
                                       3) == 0;
        EXPECT_GT(surface, size_t{kWidth} * kHeight / 4);
    }
}

TEST_F(SessionRenderAction, TheFullTracerOnWorkersGivesTheOneThreadPictureOfATextureSpacedMaterial)
{
    ASSERT_NO_FATAL_FAILURE(StartRayTracers());
    // A colour shader that reads the texture coordinates and one that does
    // not, under a texture space of the material's own that gives them:
    // every worker loads the same shared material.
    const LtFunc reset = reinterpret_cast<LtFunc>(ResetNothing), stripes = reinterpret_cast<LtFunc>(Stripes),
                 planar = reinterpret_cast<LtFunc>(Planar);
    ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlColourClass,
                                   .name = "stripes",
                                   .entries = {{2, stripes}, {3, stripes}, {4, reset}},
                                   .globals = {"s", "t"}}),
              0u);
    ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlTextureSpaceClass,
                                   .name = "planar",
                                   .entries = {{2, planar}, {3, planar}, {4, reset}}}),
              0u);
    LtShader space = LiShaderCreate(kRlTextureSpaceClass, "planar");
    ASSERT_NE(space, nullptr);
    ASSERT_EQ(LiMaterialSetTextureSpace(material_, space), 0u);
    LiShaderDestroy(space);

    auto render = [this](LtInt32 threads, std::set<std::thread::id> &ran) -> LtImage {
        const LtData value = RlDataNat32(LtNat32(threads), LtTypeInt32);
        EXPECT_EQ(LiControlSet(0x520001, &value), 0u);
        {
            std::lock_guard<std::mutex> guard(g_stripeThreadsLock);
            g_stripeThreads.clear();
        }
        LtImage image = Render(0x170003);
        std::lock_guard<std::mutex> guard(g_stripeThreadsLock);
        ran = g_stripeThreads;
        return image;
    };
    const struct
    {
        const char *colour;
        // Whether the texture space takes part, so the sky's blue shows
        // as stripes on the surfaces.
        bool textured;
    } cases[] = {{"stripes", true}, {"orange", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.colour);
        ASSERT_EQ(LiMaterialSetShaderByPrototype(material_, kRlColourClass, c.colour), 0u);
        std::set<std::thread::id> alone, farmed;
        LtImage one = render(1, alone);
        ASSERT_NE(one, nullptr);
        EXPECT_EQ(alone, c.textured ? std::set<std::thread::id>{std::this_thread::get_id()}
                                    : std::set<std::thread::id>{});
        size_t orange = 0, blue = 0;
        for (LtNat32 y = 0; y < kHeight; ++y)
            for (LtNat32 x = 0; x < kWidth; ++x) {
                const unsigned char *p = one->data + size_t{y} * one->stride + 3 * size_t{x};
                orange += std::memcmp(p, kOrangeBytes, 3) == 0;
                blue += std::memcmp(p, kSkyBytes, 3) == 0;
            }
        EXPECT_GT(orange, size_t{kWidth} * kHeight / (c.textured ? 8 : 4));
        EXPECT_GT(blue, size_t{kWidth} * kHeight / 20);

        for (const LtInt32 threads : {2, 8}) {
            SCOPED_TRACE(threads);
            LtImage many = render(threads, farmed);
            ASSERT_NE(many, nullptr);
            EXPECT_EQ(LiMultiThreadThreads(), threads);
            // Worker threads shaded lines.
            if (c.textured) {
                EXPECT_GT(farmed.size() - farmed.count(std::this_thread::get_id()), 0u);
            }
            EXPECT_EQ(std::memcmp(many->data, one->data, size_t{one->stride} * kHeight), 0);
        }
    }
}
