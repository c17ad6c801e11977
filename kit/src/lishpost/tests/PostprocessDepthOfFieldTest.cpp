// "depth of field": its lens model against a numpy thin-lens model, the
// refused arguments with their messages, and the scatter blur: the disc a
// white pixel spreads into measured by ImageMagick's trim, exact copies in
// focus, the direct and the kernel weights by hand, dropped near pixels, a
// sharp background, alpha blurred alike and an interrupted run.
#include "liview.h"
#include "KitTestFixture.h"
#include "PostprocessFixture.h"
#include "TkTestRunProgram.h"
#include "pp_dof.h"
#include "st_cnstr.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

// Tests mask a run's result with this value and compare the masked bits, so other bits may be set
// beside them. The status of a posted message is compared with it whole.
constexpr LtStatus kRefused = 0x20000012;
// Buffers and the view share this size, so the pixels per unit that the shader derives from the
// view fit the image. The ramps x / 63.0 run from 0 to exactly 1 over it, and a disc around pixel
// 32 fits as long as its radius is at most 31.
constexpr LtNat32 kSize = 64;

// The thin-lens model, written from the optics: the distance in focus,
// the hyperfocal distance and the sharp zone, the image distance, the
// image-plane extent and the circle of confusion at the nearest and
// farthest depths. Prints f, A_n, A_m, s-derived v, n, m, ppu, l, the two
// greatest circles and the depth scale.
constexpr const char kModel[] = R"(
import sys, numpy as np
focal, aperture, plane, nf, ff, units, near, far, fov, w, h = map(float, sys.argv[1:12])
k = 1.0
if far > 1e5: k = 1e5 / far
elif far < 1: k = 1 / far
f = k * focal * 0.001 / units
N, F = nf * k, ff * k
s = plane * k
big = 1e10
if N > 0 and F > 0:
    s = 2 * N * F / (N + F); An = 1e-3 * N * s / (s - N); Am = 1e-3 * F * s / (F - s); n, m = N, F
elif N > 0:
    H = s * N / (s - N); An = Am = 1e-3 * H; n = N; m = H * s / (H - s) if s < H else big
elif F > 0:
    H = F * s / (F - s); An = Am = 1e-3 * H; n = s * H / (s + H); m = F
else:
    A = f / aperture; H = A / 1e-3; n = H * s / (H + s); m = H * s / (H - s) if s < H else big; An = Am = A
v = s * f / (s - f)
I = 2 * np.tan(np.radians(fov) / 2) * v
ppu = min(w, h) / I
l = max(1.1 * f, near * k)
def circle(A, d):
    i = d * f / (d - f)
    return ppu * A * abs(i - v) / i
m2 = 1e20 if m == big else m * m
cn = circle(An, l) if (l * l < n * n or l * l > m2) else 0.0
cf = circle(Am, far * k) if ((far * k) ** 2 < n * n or (far * k) ** 2 > m2) else 0.0
print(' '.join('%.17g' % x for x in (f, An, Am, v, n, m, ppu, l, cn, cf, k, s)))
)";

// One lens with its clipping distances, made to be filled by designated initializers so that a
// case names just what it changes. A near or far focus of 0 means that the limit is not given and
// the sharp zone comes from the aperture or from the other limit.
struct Lens
{
    // The focal length counts thousandths and is divided by units: 50 with units 1 is 0.05 in the
    // scene, and 35 with units 0.001 is 35. The focus distances are scene lengths already and are
    // not converted.
    double focal = 50, aperture = 5.6, plane = 9, nearFocus = 0, farFocus = 0, units = 1;
    // These two go to the view and not to the shader. A far distance from 1 to 1e5 leaves the
    // depth scale at 1, as this default does.
    double nearClip = 0.1, farClip = 1000;
};

// Joins three sources for one lens: the shader's uniforms after a run, the numpy model's numbers
// and the pixels of the blurred buffer. The view is shared by all shaders of a test, which makes
// the order of Dof and RunList calls matter.
class PostprocessDepthOfFieldTest : public PostprocessTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        auto runs = PostprocessTest::Runs();
        runs.push_back({"depth of field", rls_depth_of_field_postprocess});
        return runs;
    }
    void SetUp() override
    {
        PostprocessTest::SetUp();
        // mkdtemp overwrites the six X's in place, so the template must sit in a writable string;
        // folder_ then holds the real name for the model script, the image and the removal in
        // TearDown.
        folder_ = (std::filesystem::temp_directory_path() / "pp-dof-XXXXXX").string();
        ASSERT_NE(mkdtemp(folder_.data()), nullptr);
        // A pinhole camera of 45 degrees at the origin looking down -z.
        view_ = LiViewCreate();
        ASSERT_NE(view_, nullptr);
        ASSERT_EQ(LiViewSetResolution(view_, kSize, kSize, 1.0), 0u);
        const double eye[3] = {0, 0, 0}, at[3] = {0, 0, -1}, up[3] = {0, 1, 0};
        // The 45 degrees must stay equal to the angle that Model passes to the script, or the
        // pixels per unit and every circle would differ.
        ASSERT_EQ(LiViewSetPinhole(view_, eye, at, up, 2, 45), 0u);
        ASSERT_EQ(LiViewSet(view_), 0u);
        RecordDiagnostics();
    }
    void TearDown() override
    {
        // The view is taken out of use before it is destroyed, so the library is not left with a
        // dead current view while the base class shuts down.
        LiViewSet(nullptr);
        LiViewDestroy(view_);
        std::filesystem::remove_all(folder_);
        PostprocessTest::TearDown();
    }
    // Makes a shader with the lens's parameters and, as a side effect, sets the clipping distances
    // of the shared view. The last call before a run therefore decides the clipping for whichever
    // shader runs: run one lens before building the next. Parameters outside the Lens, such as the
    // blur factors, keep their defaults until a test sets them.
    LtShader Dof(const Lens &lens)
    {
        LtShader s = Post("depth of field");
        EXPECT_NE(s, nullptr);
        auto real = [&](const char *name, double v) {
            EXPECT_EQ(Set(s, name, RlDataReal(v, LtTypeFloat)), 0u) << name;
        };
        real("focal length", lens.focal);
        real("aperture", lens.aperture);
        real("focus plane", lens.plane);
        real("near focus", lens.nearFocus);
        real("far focus", lens.farFocus);
        real("units", lens.units);
        EXPECT_EQ(LiViewSetClipping(view_, lens.nearClip, lens.farClip), 0u);
        return s;
    }
    // A buffer of colour and depth (and alpha) whose pixel (x, y) has the
    // colour and the distance from the eye given (the depth layer holds
    // its square).
    LtScreenBuffer DepthBuffer(const std::function<std::array<double, 4>(LtNat32, LtNat32)> &pixel,
                               bool alpha = false, LtNat32 size = kSize)
    {
        // The colour and depth layers are always asked for, and alpha joins them on request.
        // Buffer fills the colour with black first; the loop below then overwrites every row,
        // depth included.
        const LtNat32 layers = LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_DEPTH | (alpha ? 2u : 0u);
        LtScreenBuffer b = Buffer(
            size, size, [](LtNat32, LtNat32) { return std::array<double, 3>{}; }, layers);
        // Depth is the last number of each pixel: R, G, B, Z take four doubles and R, G, B, A, Z
        // take five, so o[step - 1] reaches it in both layouts.
        const int step = alpha ? 5 : 4;
        std::vector<double> line(step * size_t{size});
        for (LtNat32 y = 0; y < size; ++y) {
            for (LtNat32 x = 0; x < size; ++x) {
                const auto p = pixel(x, y);
                double *o = line.data() + step * size_t{x};
                o[0] = p[0], o[1] = p[1], o[2] = p[2];
                // The callback's fourth number is the distance, which leaves none for alpha. It
                // repeats red instead, and the alpha test depends on that equality.
                if (alpha)
                    o[3] = p[0];
                // A distance of 3 is stored as 9. A caller that gave the square itself would put
                // the pixel at the wrong depth.
                o[step - 1] = p[3] * p[3];
            }
            EXPECT_EQ(alpha ? LiScreenBufferSetScanRGBAZFloat(b, y, line.data())
                            : LiScreenBufferSetScanRGBZFloat(b, y, line.data()),
                      0u);
        }
        return b;
    }
    // The numpy model's values for the lens at the view's angle and size.
    std::vector<double> Model(const Lens &lens, LtNat32 size = kSize)
    {
        const std::string script = folder_ + "/model.py";
        // The unnamed stream is destroyed at the end of this statement, which writes out and
        // closes the file before Python opens it.
        std::ofstream(script) << kModel;
        // Debian's Python, which has numpy; a user's own python3 may not.
        std::vector<std::string> args = {"/usr/bin/python3", script};
        // The order must match the names unpacked from sys.argv[1:12] in the script, which takes
        // them by position alone.
        for (double v : {lens.focal, lens.aperture, lens.plane, lens.nearFocus, lens.farFocus, lens.units,
                         lens.nearClip, lens.farClip, 45.0, double(size), double(size)}) {
            std::ostringstream t;
            // Seventeen significant digits bring a double back unchanged, so the model starts from
            // the same lens as the shader; the stream's usual six would break the 1e-9 comparison.
            t.precision(17);
            t << v;
            args.push_back(t.str());
        }
        std::string printed;
        EXPECT_EQ(TkTestRunProgram(args, &printed), 0) << printed;
        std::istringstream in(printed);
        std::vector<double> values;
        for (double v; in >> v;)
            values.push_back(v);
        EXPECT_EQ(values.size(), 12u) << printed;
        // If the script printed too little, the check above has already failed; zeros fill the
        // rest so that callers can still index up to 11.
        values.resize(12);
        return values;
    }
    static double U(LtShader s, LtNat32 index) { return RlStUniformReal(LiShaderGetData(s), index); }
    // A whole-number or flag uniform.
    static LtNat32 UFlag(LtShader s, LtNat32 index)
    {
        LtData v{};
        RlShaderDataGetItem(LiShaderGetData(s), kRlStUniform, index, &v);
        return v.value.n32;
    }
    // Every pixel's R, G, B, A in row order.
    static std::vector<double> Rgba(LtScreenBuffer b, LtNat32 size = kSize)
    {
        // Four doubles for each pixel, unlike the three of Pixels, so the index of a channel here
        // is 4 * (y * size + x) + channel.
        std::vector<double> out(4 * size_t{size} * size);
        for (LtNat32 y = 0; y < size; ++y)
            EXPECT_EQ(LiScreenBufferGetScanRGBAFloat(b, y, out.data() + 4 * size_t{size} * y), 0u);
        return out;
    }
    // ImageMagick's trimmed box of the image's colours, as "WxH".
    std::string TrimBox(LtScreenBuffer b)
    {
        // The trim removes borders of the corner colour, so the answer is the size of the lit area
        // as long as the background is black. Position is lost: the callers check that by reading
        // pixels.
        const auto px = Pixels(b);
        const std::string file = folder_ + "/blur.ppm";
        {
            // The inner block closes the file before convert reads it. Values are rounded to
            // 0..255, so anything below about 0.002 turns black and would be trimmed away as
            // background.
            std::ofstream f(file);
            f << "P3\n" << kSize << " " << kSize << "\n255\n";
            for (double v : px)
                f << std::lround(std::clamp(v, 0.0, 1.0) * 255) << "\n";
        }
        std::string printed;
        EXPECT_EQ(TkTestRunProgram({"convert", file, "-trim", "-format", "%wx%h", "info:"}, &printed), 0);
        return printed;
    }

    std::string folder_;
    LtView view_ = nullptr;
};

// A black pixel at distance 1e-4, nearer than the nearest depth of every lens used with it, so it
// is skipped and adds no weight. A buffer full of it still makes the shader work out its lens
// uniforms, and around a single bright pixel it leaves everything else untouched.
const std::array<double, 4> kDropped = {0, 0, 0, 1e-4};

} // namespace

TEST_F(PostprocessDepthOfFieldTest, LensModelEqualsTheThinLensModel)
{
    struct Case
    {
        const char *what;
        Lens lens;
    };
    // Each case takes another branch of the model. With the defaults the hyperfocal distance is
    // 0.05 / 5.6 * 1000 = 8.93, short of the plane at 9, so the far limit is 1e10. A far clip of
    // 200000 scales by 0.5 and one of 0.5 scales by 2. Near focus 5 at plane 9 gives 45 / 4 =
    // 11.25 and a far limit of 45; far focus 20 at plane 4 gives 80 / 16 = 5 and a near limit of
    // 20 / 9.
    const Case cases[] = {
        {"defaults", {}},
        {"scaled down", {.farClip = 200000}},
        {"scaled up", {.plane = 0.3, .nearClip = 0.01, .farClip = 0.5}},
        {"near and far focus", {.nearFocus = 2, .farFocus = 8}},
        {"near focus only", {.plane = 9, .nearFocus = 5}},
        {"far focus only", {.plane = 4, .farFocus = 20}},
        {"wide open", {.aperture = 1, .plane = 2}},
        {"units of a millimetre",
         {.focal = 35, .plane = 3000, .units = 0.001, .nearClip = 100, .farClip = 50000}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LtShader s = Dof(c.lens);
        // The uniforms are read after this run, not after Dof, which just sets parameters. The
        // pixels do not matter here.
        ASSERT_EQ(RunList(DepthBuffer([](LtNat32, LtNat32) { return kDropped; }), {s}), 0u);
        const auto m = Model(c.lens);
        // The tolerance is relative, with a floor that amounts to 1e-21. A circle the model calls
        // 0, because the depth lies inside the sharp zone, must therefore be 0 in the shader too.
        auto near = [](double a, double b) { EXPECT_NEAR(a, b, 1e-9 * (std::fabs(b) + 1e-12)); };
        near(U(s, kRlDofFocal), m[0]);
        near(U(s, kRlDofNearAperture), m[1]);
        near(U(s, kRlDofFarAperture), m[2]);
        near(U(s, kRlDofImageDistance), m[3]);
        near(U(s, kRlDofNearLimit), m[4]);
        near(U(s, kRlDofFarLimit), m[5]);
        near(U(s, kRlDofPixelsPerUnit), m[6]);
        near(U(s, kRlDofNearest), m[7]);
        near(U(s, kRlDofGreatestNear), m[8]);
        near(U(s, kRlDofGreatestFar), m[9]);
        near(U(s, kRlDofScale), m[10]);
        EXPECT_EQ(UFlag(s, kRlDofScaled), m[10] != 1 ? 1u : 0u);
        // The greatest circle of either side decides the number of kernels, as its whole part plus
        // one: 3.5 gives 4, and a lens with no blur at all still gives 1.
        EXPECT_EQ(double(LtInt32(UFlag(s, kRlDofKernels))), std::floor(std::max(m[8], m[9]) + 1));
    }
}

TEST_F(PostprocessDepthOfFieldTest, KnownLensesGiveTheirNumbers)
{
    LtShader s = Dof({});
    ASSERT_EQ(RunList(DepthBuffer([](LtNat32, LtNat32) { return kDropped; }), {s}), 0u);
    EXPECT_DOUBLE_EQ(U(s, kRlDofFocal), 0.05);
    EXPECT_DOUBLE_EQ(U(s, kRlDofFocusPlane), 9);
    EXPECT_DOUBLE_EQ(U(s, kRlDofNearAperture), 0.05 / 5.6);
    EXPECT_EQ(UFlag(s, kRlDofScaled), 0u);
    // No far limit: the zone reaches infinity.
    EXPECT_EQ(U(s, kRlDofFarLimit2), 1e20);
    // The squared limit above is 1e20, the square of this value. The plane at 9 lies beyond the
    // hyperfocal distance of about 8.93, which is why no finite limit exists.
    EXPECT_EQ(U(s, kRlDofFarLimit), 1e10);

    // The scale is 1e5 / 200000 = 0.5. Lengths halve with it and squared lengths take a quarter.
    // The first shader was run before this call changed the view's clipping, so its uniforms still
    // describe the unscaled lens.
    LtShader far = Dof({.farClip = 200000});
    ASSERT_EQ(RunList(DepthBuffer([](LtNat32, LtNat32) { return kDropped; }), {far}), 0u);
    EXPECT_DOUBLE_EQ(U(far, kRlDofScale), 0.5);
    EXPECT_DOUBLE_EQ(U(far, kRlDofFocal), 0.025);
    EXPECT_DOUBLE_EQ(U(far, kRlDofFocusPlane), 4.5);
    EXPECT_DOUBLE_EQ(U(far, kRlDofNearLimit), U(s, kRlDofNearLimit) / 2);
    EXPECT_DOUBLE_EQ(U(far, kRlDofScale2), 0.25);

    // Near and far focus set the distance in focus, whatever the plane says.
    LtShader zone = Dof({.plane = 7, .nearFocus = 2, .farFocus = 8});
    ASSERT_EQ(RunList(DepthBuffer([](LtNat32, LtNat32) { return kDropped; }), {zone}), 0u);
    // The distance in focus is the harmonic mean of the limits, 2 * 2 * 8 / (2 + 8) = 3.2, and the
    // plane of 7 has no part in it. The image distance is then about 0.0508.
    EXPECT_DOUBLE_EQ(U(zone, kRlDofImageDistance), 3.2 * 0.05 / (3.2 - 0.05));
    EXPECT_DOUBLE_EQ(U(zone, kRlDofNearLimit), 2);
    EXPECT_DOUBLE_EQ(U(zone, kRlDofFarLimit), 8);
}

TEST_F(PostprocessDepthOfFieldTest, RefusedLensesPostTheirMessagesAndLeaveTheImage)
{
    struct Case
    {
        const char *what;
        Lens lens;
        LtNat32 message;
    };
    // The focal length is 0.05 unless a case changes it, so a plane at 0.04 and a near focus of
    // 0.01 both lie within it. The two clipping cases reach the check through the view and not
    // through a shader parameter.
    const Case cases[] = {
        {"near focus beyond the plane", {.plane = 4, .nearFocus = 5}, 802},
        {"far focus before the plane", {.plane = 9, .farFocus = 8}, 803},
        {"plane within the focal length", {.plane = 0.04}, 805},
        {"near focus within the focal length", {.nearFocus = 0.01, .farFocus = 8}, 804},
        {"near focus beyond far focus", {.nearFocus = 8, .farFocus = 2}, 796},
        {"no focal length", {.focal = 0}, 794},
        {"no units", {.units = 0}, 801},
        {"a near clipping distance that is not a number", {.nearClip = std::nan("")}, 805},
        {"an infinite far clipping distance", {.farClip = INFINITY}, 805},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LtShader s = Dof(c.lens);
        // Colours and distances vary over the image, with depths from 0.5 to 6.8, so that a blur
        // that ran in spite of the refusal would show in the comparison below.
        LtScreenBuffer b = DepthBuffer([](LtNat32 x, LtNat32 y) {
            return std::array<double, 4>{x / 63.0, y / 63.0, 0.5, 0.5 + x * 0.1};
        });
        const auto before = Pixels(b);
        // Records add up over the loop; without this the count of exactly one message would
        // include earlier cases.
        Recorded().clear();
        EXPECT_EQ(RunList(b, {s}) & kRefused, kRefused);
        const auto posted = RecordedWith(c.message);
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].status, kRefused);
        EXPECT_EQ(posted[0].module, kLiPostprocessModule);
        EXPECT_EQ(Pixels(b), before);
    }
    // An infinite blur factor would make the count of kernels not a number.
    for (const char *name : {"near blur", "far blur"}) {
        LtShader s = Dof({});
        ASSERT_EQ(Set(s, name, RlDataReal(INFINITY, LtTypeFloat)), 0u);
        Recorded().clear();
        EXPECT_EQ(RunList(DepthBuffer([](LtNat32, LtNat32) { return kDropped; }), {s}) & kRefused, kRefused);
        // Each factor has its own message, 800 for near and 799 for far, so a mix-up of the two
        // parameters fails here.
        EXPECT_EQ(RecordedWith(std::string(name) == "near blur" ? 800 : 799).size(), 1u) << name;
    }
    // Without a depth layer there is nothing to blur by.
    LtShader s = Dof({});
    // Buffer is called without a layer argument, unlike in DepthBuffer, and the image gets no
    // depth.
    LtScreenBuffer flat = Buffer(8, 8, [](LtNat32 x, LtNat32) {
        return std::array<double, 3>{x / 7.0, 0, 0};
    });
    Recorded().clear();
    EXPECT_EQ(RunList(flat, {s}) & kRefused, kRefused);
    EXPECT_EQ(RecordedWith(824).size(), 1u);
}

TEST_F(PostprocessDepthOfFieldTest, NearBlurOfOneKeepsTheCirclesAndWarningsDoNotStopTheBlur)
{
    LtShader s = Dof({.aperture = 1, .plane = 2});
    ASSERT_EQ(Set(s, "near blur", RlDataReal(1.0, LtTypeFloat)), 0u);
    ASSERT_EQ(RunList(DepthBuffer([](LtNat32, LtNat32) { return kDropped; }), {s}), 0u);
    // A factor of 1 leaves the near circles as they are, so the ramp is switched off: it ends at
    // the greatest circle with slope 1. The far factor was not set, and its default leaves the far
    // side off as well.
    EXPECT_EQ(UFlag(s, kRlDofNearBlurs), 0u);
    EXPECT_EQ(UFlag(s, kRlDofFarBlurs), 0u);
    EXPECT_DOUBLE_EQ(U(s, kRlDofNearEnd), U(s, kRlDofGreatestNear));
    EXPECT_DOUBLE_EQ(U(s, kRlDofNearSlope), 1.0);
    ASSERT_EQ(Set(s, "near blur", RlDataReal(2.0, LtTypeFloat)), 0u);
    ASSERT_EQ(RunList(DepthBuffer([](LtNat32, LtNat32) { return kDropped; }), {s}), 0u);
    EXPECT_EQ(UFlag(s, kRlDofNearBlurs), 1u);
    // The ramp is 1 at the zone limit's circle and 2 at its end.
    const double W = RlDofCircle(U(s, kRlDofPixelsPerUnit), U(s, kRlDofNearAperture), U(s, kRlDofFocal),
                                 U(s, kRlDofImageDistance), U(s, kRlDofNearLimit));
    // For this lens the circle at the zone's near limit is about 0.08 pixels and the greatest near
    // circle about 36.7. The ramp ends a tenth of the way between them, at about 3.74.
    const double X = U(s, kRlDofNearEnd);
    EXPECT_NEAR(X, W + 0.1 * (U(s, kRlDofGreatestNear) - W), 1e-12);
    // Slope and offset describe a straight line in the circle's size, pinned by its two ends:
    // factor 1 at W, so the blur grows from the zone limit without a jump, and the full factor 2
    // at X.
    EXPECT_NEAR(U(s, kRlDofNearSlope) * W + U(s, kRlDofNearOffset), 1.0, 1e-12);
    EXPECT_NEAR(U(s, kRlDofNearSlope) * X + U(s, kRlDofNearOffset), 2.0, 1e-12);

    // Circles all below a pixel warn (807, 808, 806) and copy the image.
    LtShader sharp = Dof({.plane = 9, .nearClip = 8, .farClip = 10});
    // Distances of 8.5, 9 and 9.5 all lie in the sharp zone, which starts near 4.5 and has no far
    // end. Both greatest circles are thus 0, which is what sets off the three warnings.
    LtScreenBuffer b = DepthBuffer([](LtNat32 x, LtNat32 y) {
        return std::array<double, 4>{x / 63.0, y / 63.0, (x ^ y) / 63.0, 8.5 + (x % 3) * 0.5};
    });
    const auto before = Pixels(b);
    Recorded().clear();
    ASSERT_EQ(RunList(b, {sharp}), 0u);
    for (LtNat32 message : {806u, 807u, 808u}) {
        ASSERT_EQ(RecordedWith(message).size(), 1u) << message;
        // A warning has a status of its own and does not reach the result of the run, which is 0
        // above.
        EXPECT_EQ(RecordedWith(message)[0].status, 0x8000000u);
    }
    EXPECT_EQ(Pixels(b), before);
}

TEST_F(PostprocessDepthOfFieldTest, AWhitePixelSpreadsIntoADiscOfItsCircle)
{
    const Lens lens{.aperture = 1, .plane = 2};
    const auto m = Model(lens);
    // The near aperture serves distances on both sides of the plane, because near and far
    // apertures are equal when neither focus limit is given.
    const double f = m[0], A = m[1], v = m[3], ppu = m[6];
    // Distances before and behind the plane at 2. All are beyond the near clip of 0.1, or the
    // white pixel would be dropped.
    for (double d : {0.3, 0.5, 0.8, 1.2, 4.0, 9.0, 40.0}) {
        SCOPED_TRACE(d);
        const double image = d * f / (d - f);
        const double circle = ppu * A * std::fabs(image - v) / image;
        // The kernel's radius is the whole part of the circle plus one. At distance 0.3 the circle
        // is about 10.9, so P is 11 and the box 23 x 23; at 4 the circle is about 0.97, so P is 1
        // and the box 3 x 3.
        const long P = static_cast<long>(circle + 1);
        // Both guards concern the choice of distances. A circle under half a pixel may be written
        // directly instead of spread, and a disc wider than the image would be cut off, so that
        // the trimmed box would no longer tell its size.
        ASSERT_GE(circle, 0.5);
        ASSERT_LE(2 * P + 1, long{kSize});
        LtScreenBuffer b = DepthBuffer([d](LtNat32 x, LtNat32 y) {
            return x == kSize / 2 && y == kSize / 2 ? std::array<double, 4>{1, 1, 1, d} : kDropped;
        });
        ASSERT_EQ(RunList(b, {Dof(lens)}), 0u);
        EXPECT_EQ(TrimBox(b), std::to_string(2 * P + 1) + "x" + std::to_string(2 * P + 1));
        // Whatever the white pixel reached is white: nothing else adds.
        const auto px = Pixels(b);
        EXPECT_DOUBLE_EQ(px[3 * (size_t{kSize / 2} * kSize + kSize / 2)], 1.0);
        EXPECT_DOUBLE_EQ(px[3 * (size_t{kSize / 2} * kSize + kSize / 2 + P)], 1.0);
        // One pixel beyond the radius in the same row must still be black, which pins the position
        // of the disc as well as its size.
        EXPECT_EQ(px[3 * (size_t{kSize / 2} * kSize + kSize / 2 + P + 1)], 0.0);
    }
}

TEST_F(PostprocessDepthOfFieldTest, DirectAndKernelWeightsMeetAsHandComputed)
{
    const Lens lens{.aperture = 1, .plane = 2};
    LtShader s = Dof(lens);
    ASSERT_EQ(RunList(DepthBuffer([](LtNat32, LtNat32) { return kDropped; }), {s}), 0u);
    // The numbers come from the shader's own uniforms, so this test is about the weights alone;
    // the lens values are checked against the model elsewhere.
    const double f = U(s, kRlDofFocal), A = U(s, kRlDofNearAperture), v = U(s, kRlDofImageDistance);
    const double ppu = U(s, kRlDofPixelsPerUnit);
    // The near-side distance whose circle is c: the image distance grows
    // from v by the circle's share of the aperture.
    auto distance = [&](double c) {
        // Solves c = ppu * A * (image - v) / image for the image distance, then turns that back
        // into a distance in the scene with the lens equation. It holds for circles below ppu * A,
        // about 75 here.
        const double image = v / (1 - c / (ppu * A));
        return image * f / (image - f);
    };
    // The two circles lie on either side of half a pixel: 0.4 takes the direct path and 0.6 a
    // kernel of size 1. The distances are about 1.66 and 1.53.
    const double d1 = distance(0.4), d2 = distance(0.6);
    ASSERT_NEAR(RlDofCircle(ppu, A, f, v, d2), 0.6, 1e-9);
    // The sharp zone starts at about 1.92. A distance inside it would count as in focus and the
    // green pixel would not spread.
    ASSERT_LT(d2 * d2, U(s, kRlDofNearLimit2));
    // Red at (0, 0) is written directly; green at (1, 1) spreads over the
    // 3 x 3 kernel of size 1, whose weights exp(-3 r^2) add up to 200.
    LtScreenBuffer b = DepthBuffer([&](LtNat32 x, LtNat32 y) {
        if (x == 0 && y == 0)
            return std::array<double, 4>{1, 0, 0, d1};
        if (x == 1 && y == 1)
            return std::array<double, 4>{0, 1, 0, d2};
        return kDropped;
    });
    ASSERT_EQ(RunList(b, {s}), 0u);
    // The kernel's sum by squared radius: the centre at 0, four sides at 1 and four corners at 2,
    // in all about 1.209.
    const double sum = 1 + 4 * std::exp(-3.0) + 4 * std::exp(-6.0);
    // Both weights are divided by the squared distance, so nearer pixels count for more. Pixel (0,
    // 0) is a corner of the green kernel and receives about 0.18 against the direct 36.4.
    const double corner = 200 * std::exp(-6.0) / sum / (d2 * d2), direct = 100 / (d1 * d1);
    const auto px = Pixels(b);
    // The output is the sum of weighted colours over the sum of weights, so red and green share
    // the pixel in the proportion of their weights, about 0.995 to 0.005.
    EXPECT_NEAR(px[0], direct / (direct + corner), 1e-12);
    EXPECT_NEAR(px[1], corner / (direct + corner), 1e-12);
    // The kernel's other elements met nothing else.
    for (LtNat32 y = 0; y < 3; ++y) {
        for (LtNat32 x = 0; x < 3; ++x) {
            // Pixel (0, 0) is left out because red is mixed in there. The other eight received
            // green alone, and dividing by the weight brings back a full 1 however small the
            // weight was.
            if (x || y) {
                EXPECT_DOUBLE_EQ(px[3 * (size_t{y} * kSize + x) + 1], 1.0) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(px[3 * (size_t{3} * kSize + 3) + 1], 0.0);
}

TEST_F(PostprocessDepthOfFieldTest, NearerThanTheNearestDepthLeavesNothing)
{
    LtShader s = Dof({.aperture = 1, .plane = 2});
    LtScreenBuffer b = DepthBuffer([](LtNat32 x, LtNat32 y) {
        // The nearest depth is the greater of 1.1 * 0.05 = 0.055 and the near clip 0.1, so 0.09
        // falls just short of it. Every pixel is then without weight and must come out black, with
        // no division by zero showing.
        return x == 10 && y == 10 ? std::array<double, 4>{1, 1, 1, 0.09} : kDropped;
    });
    ASSERT_EQ(RunList(b, {s}), 0u);
    for (double v : Pixels(b))
        ASSERT_EQ(v, 0.0);
}

TEST_F(PostprocessDepthOfFieldTest, InFocusTheOutputIsAnExactCopy)
{
    LtShader s = Dof({.plane = 9, .nearClip = 8, .farClip = 10});
    LtScreenBuffer b = DepthBuffer([](LtNat32 x, LtNat32 y) {
        // The colours are fractions that arithmetic would round, so the exact comparison below
        // would notice a pixel that went through weighting and division instead of being copied.
        return std::array<double, 4>{std::sin(x * 0.37) * 0.5 + 0.5, y / 63.0, 0.1 * (x % 7), 9};
    });
    const auto before = Pixels(b);
    ASSERT_EQ(RunList(b, {s}), 0u);
    EXPECT_LT(U(s, kRlDofGreatestNear), 1);
    EXPECT_LT(U(s, kRlDofGreatestFar), 1);
    EXPECT_EQ(Pixels(b), before);
}

TEST_F(PostprocessDepthOfFieldTest, IgnoringTheBackgroundKeepsFarPixelsSharp)
{
    auto checker = [](LtNat32 x, LtNat32 y) {
        // Squares of 2 x 2 pixels in red, at a distance beyond the far clip of 1000. Green and
        // blue are constant and stay so under a blur, which leaves red to show it.
        return std::array<double, 4>{double((x / 2 + y / 2) % 2), 0.25, 0.5, 5000};
    };
    // The run with the flag off proves that these pixels do blur with this lens; without it the
    // sharp result would say nothing.
    for (bool ignore : {false, true}) {
        SCOPED_TRACE(ignore);
        LtShader s = Dof({.aperture = 1, .plane = 2});
        ASSERT_EQ(Set(s, "ignore background", RlDataNat32(ignore, LtTypeBoolean)), 0u);
        LtScreenBuffer b = DepthBuffer(checker);
        const auto before = Pixels(b);
        ASSERT_EQ(RunList(b, {s}), 0u);
        // The circle at the far clip is about 1.9 pixels, enough to smear the squares. Below one
        // pixel both runs could come out sharp.
        ASSERT_GE(U(s, kRlDofGreatestFar), 1);
        const auto after = Pixels(b);
        double most = 0;
        for (size_t i = 0; i < after.size(); ++i)
            most = std::max(most, std::fabs(after[i] - before[i]));
        if (ignore) {
            EXPECT_LT(most, 1e-12);
        } else {
            EXPECT_GT(most, 0.1);
        }
    }
}

TEST_F(PostprocessDepthOfFieldTest, AlphaIsBlurredWithTheColourWeights)
{
    // Alpha equals red in the input; it stays so through the blur.
    LtShader s = Dof({.aperture = 1, .plane = 2});
    LtScreenBuffer b = DepthBuffer(
        [](LtNat32 x, LtNat32 y) {
            // Distances from 0.4 to 0.6 change with every column, so neighbouring pixels spread
            // with different kernels, by circles of about 7.7 down to 4.5 pixels, and their
            // weights differ as well.
            return std::array<double, 4>{double((x / 4 + y / 4) % 2), 0.5, 0.0, 0.4 + 0.05 * (x % 5)};
        },
        true);
    ASSERT_EQ(RunList(b, {s}), 0u);
    const auto px = Rgba(b);
    bool blurred = false;
    for (size_t i = 0; i < px.size(); i += 4) {
        ASSERT_NEAR(px[i + 3], px[i], 1e-12);
        // At least one pixel must have a value strictly between the two of the checker; a plain
        // copy of the input would also keep alpha equal to red.
        blurred = blurred || (px[i] > 0.05 && px[i] < 0.95);
    }
    EXPECT_TRUE(blurred);
}

TEST_F(PostprocessDepthOfFieldTest, TheKernelOfSizeFourHasItsRowsHalfWidths)
{
    struct Case
    {
        double aspect;
        // One number for each row from four above the centre to four below. For the ellipse, row 3
        // gives 2 * sqrt(7 / 16) = 1.32, so 1, row 2 gives 1.73, so 2, and row 4 gives 0, which is
        // raised to 1.
        int halfWidths[9];
    };
    // Square pixels: the integer walk's disc. Pixels twice as wide as
    // high: an ellipse of column radius 2, rows of 2 sqrt(1 - k^2 / 16)
    // rounded, at least 1.
    const Case cases[] = {{1.0, {1, 2, 3, 4, 4, 4, 3, 2, 1}}, {2.0, {1, 1, 2, 2, 2, 2, 2, 1, 1}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.aspect);
        ASSERT_EQ(LiViewSetResolution(view_, kSize, kSize, c.aspect), 0u);
        LtShader s = Dof({.aperture = 1, .plane = 2});
        // This first run fills the uniforms for the aspect just set; the distance below is
        // computed from them, and the same shader then blurs the real image.
        ASSERT_EQ(RunList(DepthBuffer([](LtNat32, LtNat32) { return kDropped; }), {s}), 0u);
        const double f = U(s, kRlDofFocal), A = U(s, kRlDofNearAperture), v = U(s, kRlDofImageDistance);
        const double ppu = U(s, kRlDofPixelsPerUnit);
        // The near distance of circle 3.5: kernel size 4.
        const double image = v / (1 - 3.5 / (ppu * A)), d = image * f / (image - f);
        // A circle of 3.5 gives the size 4 as the whole part of 4.5. Half a pixel of room on both
        // sides keeps rounding from tipping it to 3 or 5.
        LtScreenBuffer b = DepthBuffer([d](LtNat32 x, LtNat32 y) {
            return x == 20 && y == 20 ? std::array<double, 4>{1, 1, 1, d} : kDropped;
        });
        ASSERT_EQ(RunList(b, {s}), 0u);
        const auto px = Pixels(b);
        for (int r = 0; r < 9; ++r) {
            // Row 16 is the centre row 20 less the radius 4. The columns run six further than the
            // kernel on either side, so a row that is too wide fails as well as one that is too
            // narrow.
            const LtNat32 y = 16 + LtNat32(r);
            for (LtNat32 x = 10; x <= 30; ++x) {
                const bool inside = std::abs(int(x) - 20) <= c.halfWidths[r];
                EXPECT_EQ(px[3 * (size_t{y} * kSize + x)], inside ? 1.0 : 0.0) << x << "," << y;
            }
        }
    }
}
