// Frame-time plot: the sample ring, the running average, automatic limits,
// and drawing into a viewport of a real off-screen context.

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <sys/stat.h>

#include <cmath>
#include <string>
#include <vector>

#include "context/ZuglImage.h"
#include "context/ZuglOffscreenContext.h"
#include "plot/ZuglTimePlot.h"

namespace
{

// The result of mkdir is not looked at, because the folder usually exists from an earlier call.
// Only the last level is created, so TK_BINARY_DIR itself must exist.
std::string PicturePath(const std::string &name)
{
    std::string folder = std::string(TK_BINARY_DIR) + "/test-pictures";
    mkdir(folder.c_str(), 0755);
    return folder + "/" + name + ".png";
}

// Index 0 is the oldest sample still held, so the vector reads in order of arrival wherever the
// ring has wrapped.
std::vector<double> Values(const ZuglTimePlot &plot)
{
    std::vector<double> values;
    for (int i = 0; i < plot.GetNumSamples(); ++i)
        values.push_back(plot.GetValue(i));
    return values;
}

// Brackets all tests of a suite with one Initialise and one Terminate. The alias below exists
// because TEST_F takes the suite's name from the fixture's name.
class TimePlotComponent : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ZuglTimePlot::Initialise(); }
    static void TearDownTestSuite() { ZuglTimePlot::Terminate(); }
};

} // namespace

using ZuglTimePlotTest = TimePlotComponent;

TEST_F(ZuglTimePlotTest, KeepsTheNewestSamplesOldestFirst)
{
    ZuglTimePlot plot(3);
    EXPECT_EQ(plot.GetMaxSamples(), 3);
    EXPECT_EQ(plot.IsEnabled(), 0);
    EXPECT_EQ(plot.GetDecoration(), 51u);
    // Lower above upper marks an empty range, the state before any value has been fitted.
    EXPECT_EQ(plot.GetLimits()[0], 1.0);
    EXPECT_EQ(plot.GetLimits()[1], 0.0);
    // Four samples go into three places: value 1 is dropped, and index 0 moves on to value 2 with
    // its time 0.2.
    for (int v = 1; v <= 4; ++v)
        plot.Sample(v, v * 0.1);
    EXPECT_EQ(Values(plot), (std::vector<double>{2, 3, 4}));
    EXPECT_DOUBLE_EQ(plot.GetTime(0), 0.2);
    plot.Sample(5, 0.5);
    plot.Sample(6, 0.6);
    EXPECT_EQ(Values(plot), (std::vector<double>{4, 5, 6}));

    // Samples without a time are timed from the start.
    plot.Reset(2);
    EXPECT_EQ(plot.GetNumSamples(), 0);
    plot.Sample(7);
    EXPECT_GE(plot.GetTime(0), 0.0);
    // A loose upper bound, so a slow machine does not fail the test.
    EXPECT_LT(plot.GetTime(0), 60.0);

    // A plot of no capacity holds nothing rather than writing past its ring.
    ZuglTimePlot none(0);
    none.Sample(1, 0);
    EXPECT_EQ(none.GetNumSamples(), 0);
    EXPECT_EQ(none.RunningAverage(), 0.0);
    ZuglTimePlot negative(-4);
    negative.Sample(1, 0);
    // A negative capacity is taken as 0.
    EXPECT_EQ(negative.GetMaxSamples(), 0);
    EXPECT_EQ(negative.GetNumSamples(), 0);
}

TEST_F(ZuglTimePlotTest, AveragesTheRecentSamples)
{
    ZuglTimePlot plot(10);
    // With no samples the average is 0 and not a division by zero.
    EXPECT_EQ(plot.RunningAverage(), 0.0);
    const double times[] = {0.0, 0.5, 1.0, 1.5};
    for (int i = 0; i < 4; ++i)
        plot.Sample(10.0 * (i + 1), times[i]);
    // 30 is the mean of 20, 30 and 40: the default window reaches back from the newest time, 1.5,
    // to 0.5 but not to 0.0. A window of 10 takes in all four for 25, and a window of 0 still
    // counts the newest sample, 40.
    EXPECT_DOUBLE_EQ(plot.RunningAverage(), 30.0);
    plot.SetTimeForAverage(10.0);
    EXPECT_DOUBLE_EQ(plot.RunningAverage(), 25.0);
    plot.SetTimeForAverage(0.0);
    EXPECT_DOUBLE_EQ(plot.RunningAverage(), 40.0);

    // Across the wrap of the ring.
    ZuglTimePlot ring(3);
    for (int i = 0; i < 5; ++i)
        ring.Sample(i, i * 0.25);
    // Long enough to cover every sample, so only the ring limits the average: 2, 3 and 4 remain of
    // 0 to 4, with mean 3.
    ring.SetTimeForAverage(100.0);
    EXPECT_DOUBLE_EQ(ring.RunningAverage(), 3.0);
}

TEST_F(ZuglTimePlotTest, FitsItsLimitsToTheValues)
{
    struct Case
    {
        const char *name;
        std::vector<double> values;
        double lower, upper; // limits before
        unsigned decoration;
        double target, low, high;
        // Worked rows: 10 and 12 within 0..100 halve the width to 50 around their middle 11,
        // giving -14..36. Values -5 and 40 lower the lower limit and leave 100 alone. Target 20
        // counts only with bit 256, and the band 5..30 only with bits 4 and 8; the last row sets
        // both without those bits and stays at 10..12.
        double expectLower, expectUpper;
    } cases[] = {
        {"empty limits take the values", {3, 9, 5}, 1, 0, 51, 0, 0, 0, 3, 9},
        {"narrow values halve the width", {10, 12}, 0, 100, 51, 0, 0, 0, -14, 36},
        {"limits only grow", {-5, 40}, 0, 100, 51, 0, 0, 0, -5, 100},
        {"target widens", {10, 12}, 1, 0, 51 | 256, 20, 0, 0, 10, 20},
        {"band widens", {10, 12}, 1, 0, 51 | 4 | 8, 0, 5, 30, 5, 30},
        {"band unused without its bits", {10, 12}, 1, 0, 51, 100, 5, 30, 10, 12},
    };
    for (const Case &c : cases) {
        ZuglTimePlot plot(8);
        // All samples share time 0, as the limits depend on the values alone.
        for (double v : c.values)
            plot.Sample(v, 0);
        // The limits must be in place before CalcAutoLimits, which starts from them.
        plot.SetLimits(c.lower, c.upper);
        plot.SetDecoration(c.decoration);
        plot.SetTarget(c.target);
        plot.SetBand(c.low, c.high);
        plot.CalcAutoLimits();
        EXPECT_DOUBLE_EQ(plot.GetLimits()[0], c.expectLower) << c.name;
        EXPECT_DOUBLE_EQ(plot.GetLimits()[1], c.expectUpper) << c.name;
    }

    ZuglTimePlot plot(4);
    // Extending is a plain minimum and maximum, even on the empty range 1..0: the lower limit
    // stays 1 and the upper becomes 5. CalcAutoLimits differs, taking an empty range straight to
    // the values, as in the first row above.
    plot.ExtendLimitsBy(5);
    EXPECT_EQ(plot.GetLimits()[0], 1.0);
    EXPECT_EQ(plot.GetLimits()[1], 5.0);
    plot.ExtendLimitsBy(-2);
    EXPECT_EQ(plot.GetLimits()[0], -2.0);
    plot.SetLimits(3, 4);
    // Without samples the limits go back to the empty range instead of keeping 3..4.
    plot.CalcAutoLimits(); // no samples
    EXPECT_EQ(plot.GetLimits()[0], 1.0);
    EXPECT_EQ(plot.GetLimits()[1], 0.0);
}

class ZuglTimePlotDrawTest : public TimePlotComponent
{
protected:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 120;

    // Hides the base's static function of the same name, so the base must be called explicitly.
    // Teardown runs in the reverse order.
    static void SetUpTestSuite()
    {
        TimePlotComponent::SetUpTestSuite();
        ZuglOffscreenContext::Initialise();
    }
    static void TearDownTestSuite()
    {
        ZuglOffscreenContext::Terminate();
        TimePlotComponent::TearDownTestSuite();
    }

    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp, so no GL call is made without a context, and the test
        // body is not run.
        if (!m_context.Create(kWidth, kHeight))
            GTEST_SKIP() << "no off-screen OpenGL context: " << m_context.GetErrorText();
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // Also saves the picture for looking at. The check is EXPECT because ASSERT needs a function
    // returning void.
    ZuglImage Read(const char *name)
    {
        ZuglImage image;
        EXPECT_EQ(m_context.ReadPixels(ZuglOffscreenContext::eBACK, &image), 1);
        image.WritePNG(PicturePath(name).c_str());
        return image;
    }

    // Pixels of exactly one colour (0 or 255 per channel).
    static int Count(const ZuglImage &image, int r, int g, int b)
    {
        int n = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x) {
                const unsigned char *p = image.GetPixel(x, y);
                // Adds 1 only on an exact match in all three channels, so blended or smoothed
                // pixels are not counted.
                n += p[0] == r && p[1] == g && p[2] == b;
            }
        return n;
    }

    // googletest builds a new fixture object for each test, so each one draws into its own
    // context.
    ZuglOffscreenContext m_context;
};

TEST_F(ZuglTimePlotDrawTest, DrawsTheGraphInItsViewportAndRestoresState)
{
    ZuglTimePlot plot(100);
    plot.SetEnabled(1);
    // Values swing between 0.03 and 0.07 over 4.95 seconds, well below the target of 0.1.
    for (int i = 0; i < 100; ++i)
        plot.Sample(0.05 + 0.02 * std::sin(i * 0.2), i * 0.05);
    plot.SetTarget(0.1);
    plot.AddDecoration(ZuglTimePlot::eTARGET);

    // State the plot must leave as it found it.
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glColor3f(0.25f, 0.5f, 0.75f);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-3, 3, -2, 2, -5, 5);
    // Neither the default mode nor one likely to be left over from drawing, so a plot that merely
    // set GL_MODELVIEW at the end would be noticed.
    glMatrixMode(GL_TEXTURE);

    // Arguments are x, y, width and height: columns 40 to 189 and rows 20 to 99.
    plot.Draw(40, 20, 150, 80);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], kWidth);
    EXPECT_EQ(viewport[3], kHeight);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_TEXTURE);
    GLdouble projection[16] = {};
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    // An orthographic projection has 2 / (right - left) as its first element, here 2 / 6.
    EXPECT_NEAR(projection[0], 1.0 / 3.0, 1e-6);
    GLfloat colour[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[1], 0.5f);

    ZuglImage image = Read("plot-frame-time");
    // Everything lies inside the viewport (x 40..189, y 20..99 from the
    // bottom); the frame's lines on its border may fall a pixel outside.
    for (int row = 0; row < kHeight; ++row)
        for (int x = 0; x < kWidth; ++x) {
            // Image rows count from the top and GL's y from the bottom: row 0 is y = 119.
            int y = kHeight - 1 - row;
            if (x >= 39 && x <= 190 && y >= 19 && y <= 100)
                continue;
            // Red and green are enough, since white, yellow and red all contain red. ASSERT ends
            // the test at the first stray pixel instead of reporting thousands.
            ASSERT_EQ(image.GetPixel(x, row)[0] | image.GetPixel(x, row)[1], 0) << x << "," << y;
        }
    // White frame (its top under the yellow target line, which is the upper
    // limit here), yellow target line across the width, a red curve.
    EXPECT_GT(Count(image, 255, 255, 255), 150 + 2 * 80 - 20);
    EXPECT_GT(Count(image, 255, 255, 0), 140);
    EXPECT_GT(Count(image, 255, 0, 0), 140);
    // The target (0.1) is above every value: the limits widened to include
    // it, so it is the top of the graph and the curve stays below it.
    EXPECT_DOUBLE_EQ(plot.GetLimits()[1], 0.1);
}

TEST_F(ZuglTimePlotDrawTest, DrawsOnlyTheFrameWithoutSamplesAndNothingWhenDisabled)
{
    ZuglTimePlot plot(10);
    plot.SetLimits(2, 3);
    // A new plot is disabled, so this call must leave all 24000 pixels at the clear colour.
    plot.Draw(0, 0, kWidth, kHeight);
    ZuglImage image = Read("plot-disabled");
    EXPECT_EQ(Count(image, 0, 0, 0), kWidth * kHeight);

    plot.SetEnabled(1);
    plot.Draw(10, 10, 100, 50);
    image = Read("plot-empty");
    EXPECT_GT(Count(image, 255, 255, 255), 2 * 100 + 2 * 50 - 10);
    EXPECT_EQ(Count(image, 255, 0, 0), 0);
    // Drawing an empty plot must keep the limits given, whereas CalcAutoLimits without samples
    // would reset them to 1..0.
    EXPECT_EQ(plot.GetLimits()[0], 2.0);
    EXPECT_EQ(plot.GetLimits()[1], 3.0);

    // No decoration and one sample: only the red graph, a single point.
    glClear(GL_COLOR_BUFFER_BIT);
    plot.SetDecoration(0);
    // A lone sample spans no time, so the graph has no width to scale by; drawing it must still
    // raise no GL error.
    plot.Sample(2.5, 0);
    plot.Draw(10, 10, 100, 50);
    image = Read("plot-one-sample");
    EXPECT_EQ(Count(image, 255, 255, 255), 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
