// The "matrix" filter against ImageMagick's convolution on the same image,
// its border renormalisation, cell indexing, built-in kernel and refused
// sizes; a zero-sum kernel applied as given; "linear scale" by its table
// of values and its refused bounds.
#include "PostprocessFixture.h"
#include "TkTestRunProgram.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

// Both sizes are odd, so (6, 4) is the exact centre, which the larger kernels below reach without
// touching a border.
constexpr LtNat32 kW = 13, kH = 9;

// A pattern of 8-bit levels, so the outside tool reads the same image.
double Level(LtNat32 x, LtNat32 y, int c)
{
    // Each level is a whole number of 255ths. Level(1, 1, 0) is 37 + 91 + 29 = 157, so 157 / 255.
    return ((x * 37 + y * 91 + c * 53 + (x * y) % 7 * 29) % 256) / 255.0;
}

std::array<double, 3> Pattern(LtNat32 x, LtNat32 y)
{
    return {Level(x, y, 0), Level(x, y, 1), Level(x, y, 2)};
}

class PostprocessFilterTest : public PostprocessTest
{
protected:
    void SetUp() override
    {
        PostprocessTest::SetUp();
        folder_ = (std::filesystem::temp_directory_path() / "pp-filter-XXXXXX").string();
        ASSERT_NE(mkdtemp(folder_.data()), nullptr);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(folder_);
        PostprocessTest::TearDown();
    }
    // The shader is handed the pointer itself, so callers keep the array alive until RunList has
    // returned. Rows and columns are passed on unchecked, which lets a test ask for sizes the
    // shader refuses.
    LtShader Matrix(LtInt32 rows, LtInt32 columns, const double *values)
    {
        LtShader m = Post("matrix");
        EXPECT_EQ(Set(m, "rows", RlDataNat32(static_cast<LtNat32>(rows), LtTypeInt32)), 0u);
        EXPECT_EQ(Set(m, "columns", RlDataNat32(static_cast<LtNat32>(columns), LtTypeInt32)), 0u);
        EXPECT_EQ(Set(m, "matrix", RlDataPointer(values)), 0u);
        return m;
    }
    // ImageMagick's normalised convolution of the pattern, as levels 0..1.
    std::vector<double> Convert(const char *kernel)
    {
        const std::string in = folder_ + "/in.ppm", out = folder_ + "/out.ppm";
        {
            // The block ends before convert starts, so the file is closed and complete by then.
            std::ofstream f(in);
            f << "P3\n" << kW << " " << kH << "\n255\n";
            // Rows, then columns, then channels: the order of a PPM file and also the order that
            // At computes.
            for (LtNat32 y = 0; y < kH; ++y)
                for (LtNat32 x = 0; x < kW; ++x)
                    for (int c = 0; c < 3; ++c)
                        f << std::lround(Level(x, y, c) * 255) << "\n";
        }
        std::string printed;
        EXPECT_EQ(TkTestRunProgram({"convert", in, "-define", "convolve:scale=!", "-morphology", "Convolve",
                                    kernel, "-depth", "8", "-compress", "none", out},
                                   &printed),
                  0);
        std::ifstream f(out);
        std::string magic;
        int w = 0, h = 0, max = 0;
        f >> magic >> w >> h >> max;
        // P3 is the plain text form. A binary file would make the number reads below meaningless.
        EXPECT_EQ(magic, "P3");
        std::vector<double> px(3 * size_t{kW} * kH);
        for (double &v : px) {
            int level = 0;
            f >> level;
            v = level / double(max);
        }
        return px;
    }
    std::string folder_;
};

// Three values a pixel, row by row. At(6, 4, 1) is (4 * 13 + 6) * 3 + 1 = 175.
size_t At(LtNat32 x, LtNat32 y, int c)
{
    return (size_t{y} * kW + x) * 3 + c;
}

} // namespace

TEST_F(PostprocessFilterTest, MatrixEqualsImageMagicksConvolutionInsideWithinOneLevel)
{
    // The kernel is symmetric, so the mirrored convolution and the shader's correlation give the
    // same sums.
    static const double kBinomial[9] = {1, 2, 1, 2, 4, 2, 1, 2, 1};
    LtScreenBuffer b = Buffer(kW, kH, Pattern);
    ASSERT_EQ(RunList(b, {Matrix(3, 3, kBinomial)}), 0u);
    const auto ours = Pixels(b);
    const auto theirs = Convert("3x3: 1,2,1 2,4,2 1,2,1");
    // The border is left out of this comparison, since missing neighbours are handled differently
    // there; the corner is checked by hand below.
    for (LtNat32 y = 1; y + 1 < kH; ++y)
        for (LtNat32 x = 1; x + 1 < kW; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(ours[At(x, y, c)], theirs[At(x, y, c)], 1.0 / 255 + 1e-9) << x << "," << y;
    // At a corner the cut kernel is renormalised by the weights left.
    for (int c = 0; c < 3; ++c) {
        // Of the 16 parts of the full kernel 4 + 2 + 2 + 1 = 9 lie inside the image, hence the
        // division by 9.
        const double expected =
            (4 * Level(0, 0, c) + 2 * Level(1, 0, c) + 2 * Level(0, 1, c) + Level(1, 1, c)) / 9.0;
        EXPECT_NEAR(ours[At(0, 0, c)], expected, 1e-12);
    }
}

TEST_F(PostprocessFilterTest, OneCellOfWeightTwoLeavesTheImage)
{
    static const double kTwo[1] = {2.0};
    LtScreenBuffer b = Buffer(kW, kH, Pattern);
    const auto before = Pixels(b);
    ASSERT_EQ(RunList(b, {Matrix(1, 1, kTwo)}), 0u);
    // Dividing by the weight sum turns 2v into 2v / 2. Doubling and halving are exact in binary
    // floating point, so the pixels can be compared for equality.
    EXPECT_EQ(Pixels(b), before);
}

TEST_F(PostprocessFilterTest, ThreeByFiveCellsReadTheCornerElements)
{
    struct Case
    {
        size_t element;
        int dx, dy;
    };
    // The cell at xf = -2, yf = -1 is element 0, at xf = 2, yf = 1 element 14;
    // a correlation takes the pixel at (x + xf, y + yf).
    for (const Case c : {Case{0, -2, -1}, Case{14, 2, 1}}) {
        // A single weight of 1 makes the output a shifted copy of the image. The cells are stored
        // by rows, so the element is (yf + 1) * 5 + (xf + 2): 0 for (-2, -1) and 14 for (2, 1).
        double values[15] = {};
        values[c.element] = 1.0;
        LtScreenBuffer b = Buffer(kW, kH, Pattern);
        ASSERT_EQ(RunList(b, {Matrix(3, 5, values)}), 0u);
        const auto px = Pixels(b);
        // From (6, 4) the two cells read (4, 3) and (8, 5), both inside the image, so no border
        // rule takes part.
        for (int k = 0; k < 3; ++k)
            EXPECT_DOUBLE_EQ(px[At(6, 4, k)], Level(6 + c.dx, 4 + c.dy, k)) << c.element;
    }
}

TEST_F(PostprocessFilterTest, WithoutAMatrixTheBuiltInKernelRuns)
{
    LtScreenBuffer b = Buffer(kW, kH, Pattern);
    LtShader m = Post("matrix");
    Recorded().clear();
    ASSERT_EQ(RunList(b, {m}), 0u);
    // The message appears once for the whole run, not once for each pixel.
    ASSERT_EQ(RecordedWith(815).size(), 1u);
    // Five rows of three cells whose weights add up to 94. The centre is kernel[2][1], hence the
    // offsets k - 1 and r - 2 below.
    const double kernel[5][3] = {{0, 1, 0}, {2, 19, 2}, {11, 24, 11}, {2, 19, 2}, {0, 1, 0}};
    const auto px = Pixels(b);
    for (int c = 0; c < 3; ++c) {
        double sum = 0;
        for (int r = 0; r < 5; ++r)
            for (int k = 0; k < 3; ++k)
                sum += kernel[r][k] * Level(6 + k - 1, 4 + r - 2, c);
        EXPECT_NEAR(px[At(6, 4, c)], sum / 94.0, 1e-12);
    }
}

TEST_F(PostprocessFilterTest, UnusableSizesAreRefusedAndTheImageKept)
{
    // Sixteen values are enough for the largest case, 3 x 4, and their sum is not zero, so the
    // size alone is to blame for a refusal.
    static const double kValues[16] = {1};
    struct Case
    {
        LtInt32 rows, columns;
        LtNat32 message;
    };
    // A zero count gives message 816 and an even count 817, because an even filter has no centre
    // cell.
    for (const Case c : {Case{0, 3, 816}, Case{3, 0, 816}, Case{2, 3, 817}, Case{3, 4, 817}}) {
        LtScreenBuffer b = Buffer(kW, kH, Pattern);
        const auto before = Pixels(b);
        Recorded().clear();
        EXPECT_EQ(RunList(b, {Matrix(c.rows, c.columns, kValues)}), 0x20000012u)
            << c.rows << "x" << c.columns;
        EXPECT_EQ(RecordedWith(c.message).size(), 1u) << c.rows << "x" << c.columns;
        EXPECT_EQ(Pixels(b), before);
    }
}

TEST_F(PostprocessFilterTest, AZeroSumKernelIsAppliedAsGiven)
{
    // A Laplacian: inside the image each pixel becomes its neighbours minus
    // four times itself, as a plain correlation gives it.
    static const double kLaplacian[9] = {0, 1, 0, 1, -4, 1, 0, 1, 0};
    // The weights add up to 0, so dividing by their sum is impossible and the plain sum is
    // expected.
    LtScreenBuffer b = Buffer(kW, kH, Pattern);
    ASSERT_EQ(RunList(b, {Matrix(3, 3, kLaplacian)}), 0u);
    const auto px = Pixels(b);
    for (LtNat32 y = 1; y + 1 < kH; ++y)
        for (LtNat32 x = 1; x + 1 < kW; ++x)
            for (int c = 0; c < 3; ++c) {
                // The result may leave the range 0 to 1 and must not be clamped. At (1, 1) in the
                // first channel it is (91 + 223 + 37 + 21 - 4 * 157) / 255 = -256 / 255.
                const double expected = Level(x - 1, y, c) + Level(x + 1, y, c) + Level(x, y - 1, c) +
                                        Level(x, y + 1, c) - 4 * Level(x, y, c);
                ASSERT_NEAR(px[At(x, y, c)], expected, 1e-12) << x << "," << y;
            }
}

TEST_F(PostprocessFilterTest, LinearScaleMapsTheBoundsOntoZeroToOne)
{
    // Each value becomes (v - 0.2) / 0.4, cut to 0 to 1: 0.5 gives 0.75, 0.7 would give 1.25 and
    // becomes 1, and 0.1 would be negative and becomes 0.
    const double values[] = {0.4, 0.6, 0.7, 0.1, 0.2, 0.5};
    const double expected[] = {0.5, 1.0, 1.0, 0.0, 0.0, 0.75};
    LtScreenBuffer b = Buffer(2, 1, [&](LtNat32 x, LtNat32) {
        return std::array<double, 3>{values[3 * x], values[3 * x + 1], values[3 * x + 2]};
    });
    LtShader s = Post("linear scale");
    ASSERT_EQ(Set(s, "min intensity", RlDataReal(0.2, LtTypeFloat)), 0u);
    ASSERT_EQ(Set(s, "max intensity", RlDataReal(0.6, LtTypeFloat)), 0u);
    ASSERT_EQ(RunList(b, {s}), 0u);
    const auto px = Pixels(b);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(px[i], expected[i], 1e-12) << values[i];
}

TEST_F(PostprocessFilterTest, LinearScaleRefusesBoundsThatDoNotOrder)
{
    struct Case
    {
        double low, high;
    };
    // Equal bounds would divide by zero and reversed ones would turn the scale round. A comparison
    // with NaN is false, so that case passes only if the shader asks whether low is below high and
    // refuses otherwise.
    for (const Case c : {Case{0, 0}, Case{0.5, 0.5}, Case{0.6, 0.2}, Case{std::nan(""), 1}}) {
        LtScreenBuffer b = Buffer(3, 2, Pattern);
        const auto before = Pixels(b);
        LtShader s = Post("linear scale");
        ASSERT_EQ(Set(s, "min intensity", RlDataReal(c.low, LtTypeFloat)), 0u);
        ASSERT_EQ(Set(s, "max intensity", RlDataReal(c.high, LtTypeFloat)), 0u);
        // Emptied in each round, so the single message 818 belongs to this pair of bounds.
        Recorded().clear();
        EXPECT_EQ(RunList(b, {s}), 0x20000012u) << c.low << " " << c.high;
        EXPECT_EQ(RecordedWith(818).size(), 1u);
        EXPECT_EQ(Pixels(b), before);
    }
}
