// The "photorealistic" render style running its pass on the advanced
// renderer itself: the pass the style chooses by its arguments is the one
// module 32 runs (read from the module's context when the pass signals its
// beginning), and the picture is that pass's: the z-buffer passes give
// each pixel the surface or the background whole, the anti-aliased pass
// blends the edge pixels of a slanted triangle with the background.
#include "ShadedRendererFixture.h"
#include "liitface.h"
#include "lishslte.h"

#include <cmath>
#include <string>

namespace
{

constexpr LtNat32 kStyleClass = 0x8C0001;
const std::array<double, 3> kOrange{0.9, 0.45, 0.1}, kSky{0.2, 0.3, 0.7};

std::vector<LtNat32> &Passes()
{
    static std::vector<LtNat32> passes;
    return passes;
}

LtStatus RecordPass(LtNat32 code, const LtData *)
{
    const LtNat32 begin = RlRenderProgressCode(kRlAdvancedModule, 0, kRlRenderProgressBegin);
    if ((code & 0xFFFF00FFu) == begin && RlAdvancedContextGet())
        Passes().push_back(RlAdvancedContextGet()->passCode);
    return 0;
}

class RenderStylePassTest : public ShadedRendererTest
{
protected:
    void SetUp() override
    {
        ShadedRendererTest::SetUp();
        ASSERT_EQ(LiInstallModule(LiEntrySuperLiteShaders), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryInterfaces), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        Passes().clear();
    }
    void TearDown() override
    {
        LiCallBackSet(0x1000C, nullptr);
        if (style_)
            LiShaderDestroy(style_);
        ShadedRendererTest::TearDown();
    }

    static LtStatus Set(LtShader s, const char *name, LtNat32 type, LtNat32 value)
    {
        const LtData v = RlDataNat32(value, type);
        return LiShaderSetArg(s, name, &v);
    }

    LtShader style_ = nullptr;
};

} // namespace

TEST_F(RenderStylePassTest, PhotorealisticRunsTheAdvancedPassItsArgumentsChoose)
{
    struct Case
    {
        const char *what;
        LtNat32 antiAliasing, threads, transparency;
        LtNat32 pass;
    };
    // Without the full ray tracer: no anti-aliasing picks "Preview", or
    // "Intermediate" for transparency; anti-aliasing picks "Full".
    const Case cases[] = {
        {"opaque", 0, 1, 0, kRlAdvancedPreview},
        {"transparent", 0, 0, 1, kRlAdvancedIntermediate},
        {"anti-aliased", 1, 1, 0, kRlAdvancedFull},
        {"anti-aliased on two threads", 1, 2, 1, kRlAdvancedFull},
    };
    ASSERT_EQ(Format(kRlFormatDoubles), 0u);
    ASSERT_NO_FATAL_FAILURE(SetBackground(kSky));
    ASSERT_NO_FATAL_FAILURE(SetShadedScene({{{{2.3, 1.7}, {5.1, 10.4}, {13.6, 4.2}}, {kOrange}}}));
    style_ = LiInterfaceCreate(kStyleClass, "photorealistic");
    ASSERT_NE(style_, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Set(style_, "anti aliasing", LtTypeBoolean, c.antiAliasing), 0u);
        ASSERT_EQ(Set(style_, "number of threads", LtTypeNat32, c.threads), 0u);
        ASSERT_EQ(Set(style_, "transparency", LtTypeBoolean, c.transparency), 0u);
        ASSERT_NO_FATAL_FAILURE(CatchLines(3 * W));
        ASSERT_EQ(LiCallBackSet(0x1000C, reinterpret_cast<LtFunc>(RecordPass)), 0u);
        Passes().clear();
        ASSERT_EQ(LiRenderStyleExecute(style_), 0u);
        EXPECT_EQ(Passes(), std::vector<LtNat32>{c.pass});
        ASSERT_EQ(Lines().size(), size_t{H});
        // The picture is the pass's: surface or background whole in the
        // z-buffer passes, blends on the edges in the anti-aliased one.
        int surface = 0, sky = 0, blended = 0;
        for (int y = 0; y < int(H); ++y)
            for (int x = 0; x < int(W); ++x) {
                const double *p = &Lines()[size_t(y)][3 * size_t(x)];
                const bool isSurface =
                    std::fabs(p[0] - kOrange[0]) < 1e-12 && std::fabs(p[2] - kOrange[2]) < 1e-12;
                const bool isSky = std::fabs(p[0] - kSky[0]) < 1e-12 && std::fabs(p[2] - kSky[2]) < 1e-12;
                surface += isSurface;
                sky += isSky;
                if (!isSurface && !isSky) {
                    ++blended;
                    // A blend lies between the two colours in every channel.
                    for (int k = 0; k < 3; ++k) {
                        EXPECT_GE(p[k], std::min(kOrange[k], kSky[k]) - 1e-9) << x << " " << y;
                        EXPECT_LE(p[k], std::max(kOrange[k], kSky[k]) + 1e-9) << x << " " << y;
                    }
                }
            }
        EXPECT_GT(surface, 20);
        EXPECT_GT(sky, 60);
        if (c.pass == kRlAdvancedFull) {
            EXPECT_GT(blended, 20);
        } else {
            EXPECT_EQ(blended, 0);
        }
    }
}
