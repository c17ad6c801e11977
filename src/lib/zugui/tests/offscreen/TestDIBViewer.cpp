// The off-screen viewer over a real desktop kernel and real OpenGL without
// a display: a generated cube drawn at 64 × 64 and read by ImageMagick, the
// review's background in the corners, anti-aliasing passes that blend the
// cube's edges, padded bitmap rows, progress and cancellation, refusals of
// sizes beyond the limits, the pass count's bounds and the caller's
// floating-point environment kept.

#include <gtest/gtest.h>

#include <fenv.h>

#include <set>

#include "OffscreenTestSupport.h"
#include "progress/LcOpDummyProgress.h"

namespace
{

using offscreentest::kBackgroundBytes;
using offscreentest::OffscreenFixture;
using offscreentest::Pixel;
using Rgb = std::array<unsigned char, 3>;

class DIBViewer : public OffscreenFixture
{};

bool IsBackground(const Rgb &p)
{
    return p[0] == kBackgroundBytes[0] && p[1] == kBackgroundBytes[1] && p[2] == kBackgroundBytes[2];
}

// The edge pixels of a picture that blend the cube with the background:
// pixels next to the background whose colour is neither the background's
// nor one found inside the cube (a pixel whose eight neighbours are all
// cube). A picture drawn once has none: every pixel is wholly cube or
// wholly background.
int CountBlendedEdgePixels(const LcOmDIBViewer &viewer, int size)
{
    std::set<Rgb> inside;
    auto cube = [&](int x, int y) { return !IsBackground(Pixel(viewer, x, y)); };
    for (int y = 1; y + 1 < size; ++y)
        for (int x = 1; x + 1 < size; ++x) {
            bool all = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    all = all && cube(x + dx, y + dy);
            if (all)
                inside.insert(Pixel(viewer, x, y));
        }
    int blended = 0;
    for (int y = 1; y + 1 < size; ++y)
        for (int x = 1; x + 1 < size; ++x) {
            if (!cube(x, y))
                continue;
            const bool edge = !cube(x - 1, y) || !cube(x + 1, y) || !cube(x, y - 1) || !cube(x, y + 1);
            if (edge && !inside.count(Pixel(viewer, x, y)))
                ++blended;
        }
    return blended;
}

// Counts its reports and answers go on until refuse reports were made.
class CountingProgress : public LcOpDummyProgress
{
public:
    explicit CountingProgress(int refuseAfter) : m_refuse_after(refuseAfter) {}
    int Progress(double fraction) override
    {
        m_fractions.push_back(fraction);
        return int(m_fractions.size()) < m_refuse_after;
    }
    std::vector<double> m_fractions;
    int m_refuse_after;
};

} // namespace

TEST_F(DIBViewer, DrawsTheCubeOverTheBackgroundIntoAPictureOutsideToolsRead)
{
    auto viewer = MakeViewer(64, 64, 1);
    ASSERT_TRUE(viewer->IsImageBegun());
    viewer->SetView(m_kernel.get(), &m_view);
    viewer->GLRender(static_cast<LcOpProgress *>(nullptr));
    EXPECT_FALSE(viewer->WasCanceled());
    offscreentest::KeepPicture(*viewer, "cube-1-pass");

    double r = 0, g = 0, b = 0;
    viewer->GetBackgroundColor(&r, &g, &b);
    EXPECT_DOUBLE_EQ(r, 0.2);
    EXPECT_DOUBLE_EQ(b, 0.6);
    const LcOpImageHeader &header = *viewer->GetBitmapInfo();
    EXPECT_EQ(header.GetWidth(), 64u);
    EXPECT_EQ(header.GetHeight(), 64u);
    EXPECT_EQ(header.GetFormat(), LcOpImageHeader::eRGB);
    EXPECT_EQ(viewer->GetBitmap()->GetImageSize(), 64u * 64u * 3u);
    // The middle is cube, every corner the review's background exactly.
    EXPECT_FALSE(IsBackground(Pixel(*viewer, 32, 32)));
    for (auto [x, y] : {std::pair{0, 0}, std::pair{63, 0}, std::pair{0, 63}, std::pair{63, 63}})
        EXPECT_TRUE(IsBackground(Pixel(*viewer, x, y))) << x << "," << y;

    // ImageMagick reads the picture as written from the bitmap, in PPM and PNG.
    const std::string ppm = Path("cube.ppm");
    const std::string png = Path("cube.png");
    ASSERT_EQ(offscreentest::WritePPM(*viewer, ppm), 1);
    ZuglImage image;
    offscreentest::ToImage(*viewer, &image);
    ASSERT_EQ(image.WritePNG(png.c_str()), 1);
    EXPECT_EQ(TkTestCommandOutput("identify -format '%wx%h' '" + ppm + "'"), "64x64");
    EXPECT_EQ(TkTestCommandOutput("identify -format '%wx%h' '" + png + "'"), "64x64");
    // ImageMagick's own reading of the centre and a corner (top-left in its
    // rows, the last row of the bitmap).
    const Rgb centre = Pixel(*viewer, 32, 32);
    EXPECT_EQ(TkTestCommandOutput("convert '" + ppm +
                                  "' -format '%[fx:int(255*p{32,32}.r)],%[fx:int(255*p{32,32}.g)]' info:"),
              std::to_string(centre[0]) + "," + std::to_string(centre[1]));
    EXPECT_EQ(TkTestCommandOutput("convert '" + png + "' -format '%[fx:int(255*p{0,0}.b+0.5)]' info:"),
              "153");
}

TEST_F(DIBViewer, AntiAliasingPassesBlendTheEdgesAndOnePassDoesNot)
{
    int blended[2] = {0, 0};
    const int passes[2] = {1, 4};
    for (int i = 0; i < 2; ++i) {
        auto viewer = MakeViewer(64, 64, passes[i]);
        viewer->SetView(m_kernel.get(), &m_view);
        viewer->GLRender(static_cast<LcOpProgress *>(nullptr));
        offscreentest::KeepPicture(*viewer, "cube-" + std::to_string(passes[i]) + "-passes");
        blended[i] = CountBlendedEdgePixels(*viewer, 64);
        // Jittered passes keep the background exact where no pass drew.
        EXPECT_TRUE(IsBackground(Pixel(*viewer, 0, 0))) << passes[i];
        EXPECT_TRUE(IsBackground(Pixel(*viewer, 63, 63))) << passes[i];
        EXPECT_FALSE(IsBackground(Pixel(*viewer, 32, 32))) << passes[i];
    }
    EXPECT_EQ(blended[0], 0);
    // The cube's outline runs over some 150 pixels; most of them are mixed.
    EXPECT_GT(blended[1], 40);
}

TEST_F(DIBViewer, BitmapRowsArePaddedToFourBytes)
{
    struct Case
    {
        int m_width, m_height;
        unsigned m_row;
    };
    for (const Case &c : {Case{10, 7, 32}, Case{8, 3, 24}, Case{1, 2, 4}, Case{3, 5, 12}}) {
        auto viewer = MakeViewer(c.m_width, c.m_height, 1);
        viewer->SetView(m_kernel.get(), &m_view);
        viewer->GLRender(static_cast<LcOpProgress *>(nullptr));
        const LcOpImageHeader &header = *viewer->GetBitmapInfo();
        EXPECT_EQ(LcOpImageHeader::GetPaddedRowSize(header.GetWidth(), header.GetFormat()), c.m_row);
        EXPECT_EQ(viewer->GetBitmap()->GetImageSize(), c.m_row * unsigned(c.m_height)) << c.m_width;
        // The last pixel of the bottom row ends 3 × width bytes in; the
        // bytes between it and the next row are padding.
        EXPECT_TRUE(IsBackground(Pixel(*viewer, c.m_width - 1, c.m_height - 1))) << c.m_width;
    }
}

TEST_F(DIBViewer, ProgressIsToldAfterEveryPassAndADeclineStopsTheRest)
{
    auto viewer = MakeViewer(32, 32, 4);
    viewer->SetView(m_kernel.get(), &m_view);
    CountingProgress willing(1000);
    viewer->GLRender(&willing);
    EXPECT_FALSE(viewer->WasCanceled());
    ASSERT_GE(willing.m_fractions.size(), 4u);
    EXPECT_DOUBLE_EQ(willing.m_fractions.back(), 1.0);
    for (size_t i = 1; i < willing.m_fractions.size(); ++i)
        EXPECT_GE(willing.m_fractions[i], willing.m_fractions[i - 1]);

    CountingProgress declining(1);
    viewer->GLRender(&declining);
    EXPECT_TRUE(viewer->WasCanceled());
    ASSERT_EQ(declining.m_fractions.size(), 1u) << "nothing after the first pass";
    EXPECT_DOUBLE_EQ(declining.m_fractions[0], 0.25);
    // The one pass drawn is the whole picture, at full brightness.
    EXPECT_TRUE(IsBackground(Pixel(*viewer, 0, 0)));
    EXPECT_FALSE(IsBackground(Pixel(*viewer, 16, 16)));

    // The next render starts uncancelled.
    viewer->GLRender(static_cast<LcOpProgress *>(nullptr));
    EXPECT_FALSE(viewer->WasCanceled());
}

TEST_F(DIBViewer, AViewThatCannotBeDrawnLeavesNoPictureAndSaysSo)
{
    auto viewer = MakeViewer(16, 16, 4);
    viewer->SetView(m_kernel.get(), &m_view);
    viewer->GLRender(static_cast<LcOpProgress *>(nullptr));
    EXPECT_EQ(viewer->GetPassesDrawn(), 4);
    // The review's model is being updated: no frame is drawn.
    m_kernel->EditRootPartition()->SetUpdateLock(1);
    viewer->GLRender(static_cast<LcOpProgress *>(nullptr));
    EXPECT_EQ(viewer->GetPassesDrawn(), 0);
    m_kernel->EditRootPartition()->SetUpdateLock(0);
    viewer->GLRender(static_cast<LcOpProgress *>(nullptr));
    EXPECT_EQ(viewer->GetPassesDrawn(), 4);
    // No image begun: nothing drawn.
    viewer->EndImage();
    viewer->GLRender(static_cast<LcOpProgress *>(nullptr));
    EXPECT_EQ(viewer->GetPassesDrawn(), 0);
}

TEST_F(DIBViewer, ImagesLargerThanTheLimitsAreRefusedBeforeAnythingIsMade)
{
    struct Case
    {
        int m_width, m_height;
        const char *m_says;
    };
    const Case cases[] = {
        {2049, 64, "larger than the largest image (2048 pixels a side)"},
        {64, 2049, "larger than the largest image (2048 pixels a side)"},
        {100000, 100000, "larger than the largest image (2048 pixels a side)"},
        {0, 64, "has no pixels"},
        {64, -3, "has no pixels"},
    };
    for (const Case &c : cases) {
        LcOmDIBViewer viewer(c.m_width, c.m_height, m_kernel.get(), nullptr);
        EXPECT_EQ(viewer.BeginImage(), 0) << c.m_width << "x" << c.m_height;
        EXPECT_NE(std::string(viewer.GetErrorText()).find(c.m_says), std::string::npos)
            << viewer.GetErrorText();
        EXPECT_FALSE(viewer.IsImageBegun());
        EXPECT_FALSE(viewer.GetOffscreenContext()->IsCreated());
        EXPECT_EQ(viewer.GetBits(), nullptr);
        // Drawing an image not begun does nothing.
        viewer.GLRender(static_cast<LcOpProgress *>(nullptr));
        EXPECT_EQ(viewer.GetBits(), nullptr);
    }
    // The largest image is made, and a refused size leaves none behind.
    auto viewer = MakeViewer(2048, 16, 1);
    EXPECT_NE(viewer->GetBits(), nullptr);
    viewer->SetSize(2049, 16);
    EXPECT_EQ(viewer->BeginImage(), 0);
    EXPECT_EQ(viewer->GetBits(), nullptr);
    EXPECT_FALSE(viewer->GetOffscreenContext()->IsCreated());
}

TEST_F(DIBViewer, PassCountsAreBoundedAndFollowTheJitterTables)
{
    LcOmDIBViewer viewer(8, 8, nullptr, nullptr);
    EXPECT_EQ(viewer.GetNumAAPasses(), 1);
    const std::pair<int, int> counts[] = {{0, 1},   {-5, 1},  {1, 1},      {16, 16},
                                          {66, 66}, {67, 66}, {100000, 66}};
    for (auto [asked, taken] : counts) {
        viewer.SetNumAAPasses(asked);
        EXPECT_EQ(viewer.GetNumAAPasses(), taken) << asked;
    }
    double x = 1, y = 1, x8 = 0, y8 = 0;
    LcOmDIBViewer::GetJitter(1, 0, &x, &y);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
    // Five passes take the first five offsets of the eight-sample table.
    for (int pass = 0; pass < 5; ++pass) {
        LcOmDIBViewer::GetJitter(5, pass, &x, &y);
        LcOmDIBViewer::GetJitter(8, pass, &x8, &y8);
        EXPECT_EQ(x, x8);
        EXPECT_EQ(y, y8);
    }
    LcOmDIBViewer::GetJitter(2, 0, &x, &y);
    EXPECT_FLOAT_EQ(x, 0.246490f);
    EXPECT_FLOAT_EQ(y, 0.249999f);
    LcOmDIBViewer::GetJitter(66, 65, &x, &y);
    EXPECT_FLOAT_EQ(x, 0.145087f);
    EXPECT_FLOAT_EQ(y, 0.221726f);
    // Every offset stays within half a pixel of the centre.
    for (int passes = 2; passes <= LcOmDIBViewer::kMaxAAPasses; ++passes)
        for (int pass = 0; pass < passes; ++pass) {
            LcOmDIBViewer::GetJitter(passes, pass, &x, &y);
            ASSERT_LT(std::abs(x), 0.5);
            ASSERT_LT(std::abs(y), 0.5);
        }
}

TEST_F(DIBViewer, TheCallersFloatingPointEnvironmentIsMaskedForTheFrameAndRestored)
{
    auto viewer = MakeViewer(16, 16, 2);
    viewer->SetView(m_kernel.get(), &m_view);
    // A caller that traps invalid operations and has an inexact result
    // pending: the render masks the trap (a trap inside the driver would
    // end the process) and gives both back.
    fenv_t before;
    fegetenv(&before);
    feenableexcept(FE_INVALID);
    feclearexcept(FE_ALL_EXCEPT);
    feraiseexcept(FE_INEXACT);
    viewer->GLRender(static_cast<LcOpProgress *>(nullptr));
    const int traps = fegetexcept();
    const int pending = fetestexcept(FE_ALL_EXCEPT);
    fesetenv(&before);
    EXPECT_EQ(traps & FE_INVALID, FE_INVALID);
    EXPECT_EQ(pending, FE_INEXACT);
    EXPECT_FALSE(IsBackground(Pixel(*viewer, 8, 8)));
}
