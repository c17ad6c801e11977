// The tone shaders of the post-process family that measure or map the
// finished image: "tone diagnostic" (luminance and colour statistics),
// "tone contrast scale" (one contrast-preserving scale factor from the
// log-average luminance) and "tone" (a list of tone shaders run on every
// pixel). The measuring shaders answer their results through the tone
// parameter protocol: a get function (and a set function where offered)
// stored in the instance at its set-up.
#include "lishader.h"
#include "pp_state.h"
#include "st_cnstr.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{

// Reads the input image row by row through Scan and either reduces it to numbers or rewrites it in
// place. The two measuring shaders sum over the sub-image and write their results into their own
// arguments, where a caller fetches them by name through the get function stored at set-up. The
// third copies a pixel into the shader globals, lets the listed shaders alter it there in turn,
// and writes the finished row back. Scan::Begin must succeed before its bounds or line are used.
// The enums number positions in the constructors' argument arrays, so both change together.
constexpr LtStatus kRefused = 0x20000012, kNoMemory = 0x20000006, kUnknownName = 0x20000000;
// Luminances at or below this are too dark to count.
constexpr double kDarkest = 2.3e-5;
constexpr double kOneOverPi = 0.3183098861837907;
// Ceiling of 1,048,576 steps for ForEach, so a damaged ring cannot hold it forever.
constexpr size_t kLongestList = size_t{1} << 20;

typedef LtStatus (*ToneGet)(LtShader shader, const char *name, LtData *value);
typedef LtStatus (*ToneSet)(LtShader shader, const char *name, const LtData *value);

LtData Item(void *data, LtNat32 kind, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kind, index, &v);
    return v;
}

LtStatus Nothing(void *)
{
    return 0;
}

// The prepare step for shaders with nothing to prepare. Unlike Nothing, it answers through
// RlPostprocessSetStatus, as the evaluate functions do.
LtStatus ReportNothing(void *)
{
    return RlPostprocessSetStatus(0);
}

// Exact, case-sensitive match. A null name matches nothing and is caught here because strcmp must
// not be given one.
bool Among(const char *name, std::initializer_list<const char *> names)
{
    if (!name)
        return false;
    for (const char *n : names)
        if (std::strcmp(name, n) == 0)
            return true;
    return false;
}

void SetColour(void *data, LtNat32 index, const double *c)
{
    LtData v{};
    v.type = LtTypeColour;
    v.value.v[0] = c[0];
    v.value.v[1] = c[1];
    v.value.v[2] = c[2];
    RlShaderDataSetItem(data, kRlStArgument, index, &v);
}

// The sub-image of "Bi", read a scan line at a time.
struct Scan
{
    LtScreenBuffer in = nullptr;
    LtNat32 sub[4] = {};
    std::vector<double> line;

    // Finds the input buffer and its bounds and sizes the line for one row of RGB doubles. It
    // refuses when there are no globals or no buffer, and turns a failed allocation into a status
    // so that no exception leaves the shader.
    LtStatus Begin()
    {
        RlShaderGlobals *g = LiShaderGetGlobals();
        in = g ? RlPostprocessBuffer(g->Bi) : nullptr;
        if (!in)
            return kRefused;
        if (LtStatus s = LiScreenBufferGetSubImage(in, sub))
            return s;
        try {
            // The bounds are inclusive, hence the + 1: columns 10 to 19 make 10 pixels and 30
            // doubles.
            line.resize(static_cast<size_t>(sub[1] - sub[0] + 1) * 3);
        } catch (const std::bad_alloc &) {
            return kNoMemory;
        }
        return 0;
    }
    // Meaningful only after Begin: the zeroed bounds would already count as one row and one
    // column, while the line is still empty.
    LtNat32 Rows() const { return sub[3] - sub[2] + 1; }
    LtNat32 Columns() const { return sub[1] - sub[0] + 1; }
};

// ---- "tone diagnostic" --------------------------------------------------

enum : LtNat32
{
    kMaxWorld,
    kMinWorld,
    kAverage,
    kMedian,
    kAverageColour,
    kBrightest,
    kDarkestColour,
    kDiagnosticGet,
    kDiagnosticSet
};

LtStatus DiagnosticGet(LtShader shader, const char *name, LtData *value)
{
    // The name is checked first, so the shader's other arguments, such as the protocol pointers,
    // cannot be fetched this way.
    if (!value || !Among(name, {"max world luminance", "min world luminance", "average luminance",
                                "median luminance", "average colour", "brightest colour", "darkest colour"}))
        return kUnknownName;
    return LiShaderGetArg(shader, name, value);
}

// Stores the get function and an explicit null for the set function, since these results are
// measured and not given by a caller.
LtStatus DiagnosticSetUp(void *data)
{
    LtData get = RlDataPointer(reinterpret_cast<void *>(DiagnosticGet));
    LtData none = RlDataPointer(nullptr);
    RlShaderDataSetItem(data, kRlStArgument, kDiagnosticGet, &get);
    RlShaderDataSetItem(data, kRlStArgument, kDiagnosticSet, &none);
    return 0;
}

LtStatus DiagnosticEvaluate(LtShaderPrototype, RlShaderGlobals *, void *data)
{
    Scan scan;
    if (LtStatus s = scan.Begin())
        return RlPostprocessSetStatus(s);
    // The product is formed in double because a large image's pixel count could overflow 32 bits.
    const double r = 1.0 / (double(scan.Rows()) * scan.Columns());
    double maxL = 0, minL = 1e20, sumL = 0, maxS = 0, minS = 1e20;
    double sums[3] = {0, 0, 0}, brightest[3] = {0, 0, 0}, darkest[3] = {1, 1, 1};
    // The two colours start from the stored ones, so a colour that no pixel replaces is written
    // back unchanged. In an all-black image no sum exceeds 0 and the brightest colour stays, while
    // the darkest becomes black.
    const LtData oldBright = Item(data, kRlStArgument, kBrightest);
    const LtData oldDark = Item(data, kRlStArgument, kDarkestColour);
    std::memcpy(brightest, oldBright.value.v, sizeof brightest);
    std::memcpy(darkest, oldDark.value.v, sizeof darkest);
    for (LtNat32 l = 0; l < scan.Rows(); ++l) {
        // A row that cannot be read ends the measurement before any argument is written, so the
        // previous results stay whole.
        if (LtStatus s = LiScreenBufferGetScanRGBFloat(scan.in, l, scan.line.data()))
            return RlPostprocessSetStatus(s);
        for (LtNat32 x = 0; x < scan.Columns(); ++x) {
            const double *p = scan.line.data() + 3 * static_cast<size_t>(x);
            // The weights add up to 1, so white (1, 1, 1) has luminance 1 and (1, 0.5, 0) has
            // 0.263 + 0.3275 = 0.5905.
            const double L = 0.263 * p[0] + 0.655 * p[1] + 0.082 * p[2];
            if (L > maxL)
                maxL = L;
            // Negative luminances are kept out of the minimum but still enter the sum for the
            // average.
            if (L < minL && L >= 0)
                minL = L;
            sumL += L;
            // Brightest and darkest colours are chosen by the plain channel sum, not by luminance,
            // so they need not be the pixels that gave maxL and minL. On a tie the first pixel met
            // wins.
            const double S = p[0] + p[1] + p[2];
            if (S > maxS) {
                maxS = S;
                std::memcpy(brightest, p, sizeof brightest);
            }
            if (S < minS && S >= 0) {
                minS = S;
                std::memcpy(darkest, p, sizeof darkest);
            }
            for (int c = 0; c < 3; ++c)
                sums[c] += p[c];
        }
    }
    RlStSetReal(data, kRlStArgument, kMaxWorld, maxL);
    RlStSetReal(data, kRlStArgument, kMinWorld, minL);
    RlStSetReal(data, kRlStArgument, kAverage, sumL * r);
    const double average[3] = {sums[0] * r, sums[1] * r, sums[2] * r};
    SetColour(data, kAverageColour, average);
    SetColour(data, kBrightest, brightest);
    SetColour(data, kDarkestColour, darkest);
    return RlPostprocessSetStatus(0);
}

LtData Colour(double r, double g, double b)
{
    LtData v{};
    v.type = LtTypeColour;
    v.value.v[0] = r;
    v.value.v[1] = g;
    v.value.v[2] = b;
    return v;
}

// Describes one of the two function-pointer slots. It gives no fallback; the set-up functions fill
// the slots.
RlStArgument ProtocolArgument(LtNat32 id, const char *name)
{
    return {.kind = RlStKind::Own,
            .id = id,
            .name = name,
            .type = LtTypeGenericPtr,
            .flags = 5,
            .version = kRlVersion56};
}

// ---- "tone contrast scale" ----------------------------------------------

enum : LtNat32
{
    kDisplayMax,
    kScaleFactor,
    kContrastGet,
    kContrastSet
};

LtStatus ContrastGet(LtShader shader, const char *name, LtData *value)
{
    if (!value || !Among(name, {"scale factor"}))
        return kUnknownName;
    return LiShaderGetArg(shader, name, value);
}

LtStatus ContrastSet(LtShader shader, const char *name, const LtData *value)
{
    // The display luminance is the one value a caller may set; the scale factor can only be read,
    // through ContrastGet.
    if (!value || !Among(name, {"max display luminance"}))
        return kUnknownName;
    return LiShaderSetArg(shader, name, value);
}

// Offers both directions, unlike the diagnostic: a caller sets the display luminance, runs the
// shader and then gets the factor.
LtStatus ContrastSetUp(void *data)
{
    LtData get = RlDataPointer(reinterpret_cast<void *>(ContrastGet));
    LtData set = RlDataPointer(reinterpret_cast<void *>(ContrastSet));
    RlShaderDataSetItem(data, kRlStArgument, kContrastGet, &get);
    RlShaderDataSetItem(data, kRlStArgument, kContrastSet, &set);
    return 0;
}

LtStatus ContrastEvaluate(LtShaderPrototype, RlShaderGlobals *, void *data)
{
    const double displayMax = Item(data, kRlStArgument, kDisplayMax).value.d;
    // A display of no brightness has no scale: the factor would divide by
    // zero. The last factor stays.
    if (!(displayMax > 0) || !std::isfinite(displayMax))
        return RlPostprocessSetStatus(kRefused);
    Scan scan;
    if (LtStatus s = scan.Begin())
        return RlPostprocessSetStatus(s);
    double count = 0, sum = 0;
    for (LtNat32 l = 0; l < scan.Rows(); ++l) {
        if (LtStatus s = LiScreenBufferGetScanRGBFloat(scan.in, l, scan.line.data()))
            return RlPostprocessSetStatus(s);
        for (LtNat32 x = 0; x < scan.Columns(); ++x) {
            const double Y =
                RlPostprocessPhotometric(scan.line.data() + 3 * static_cast<size_t>(x)) * kOneOverPi;
            // Leaves out black and negative pixels, whose logarithm would be hugely negative or
            // undefined; they do not enter the count either, so a black border does not pull the
            // average down.
            if (Y > kDarkest) {
                count += 1;
                sum += std::log10(Y + kDarkest);
            }
        }
    }
    // Averaging logarithms gives a geometric mean: luminances 0.1 and 10 average to about 1, not
    // 5.05. With no pixel counted the exponent is 0 and the mean is taken as 1, which avoids 0 /
    // 0.
    const double lwa = std::pow(10.0, count > 0 ? sum / count : 0.0);
    // A brighter scene gives a smaller factor. With a display maximum of 100 and a log average of
    // 1, the ratio is about 4.318 / 2.219 = 1.946, its 2.5th power about 5.28, and the factor
    // about 0.0528.
    const double factor =
        std::pow((1.219 + std::pow(0.1690308509457033 * displayMax, 0.4)) / (1.219 + std::pow(lwa, 0.4)),
                 2.5) /
        displayMax;
    RlStSetReal(data, kRlStArgument, kScaleFactor, factor);
    return RlPostprocessSetStatus(0);
}

// ---- "tone" -------------------------------------------------------------

struct Node
{
    Node *next;
    LtShader shader;
};

// Walks a ring given by its last node, whose next is the first. With A, B, C linked in a circle
// and the list pointing at C, the order is A, B, C; a single node linked to itself is visited
// once. A null list does nothing. The callback may receive a null shader and must test for it.
template <typename F>
void ForEach(void *list, F f)
{
    auto *last = static_cast<Node *>(list);
    if (!last)
        return;
    Node *node = last->next;
    for (size_t guard = 0; node && guard < kLongestList; ++guard) {
        f(node->shader);
        // Tested after the call, so the last node is visited too before the walk stops.
        if (node == last)
            break;
        node = node->next;
    }
}

// Resets the listed shaders ahead of the per-pixel runs in ToneEvaluate. An empty list is fine and
// reports 0.
LtStatus TonePrepare(void *data)
{
    ForEach(Item(data, kRlStArgument, 0).value.ptr, [](LtShader s) {
        if (s)
            LiShaderReset(s);
    });
    return RlPostprocessSetStatus(0);
}

LtStatus ToneEvaluate(LtShaderPrototype, RlShaderGlobals *, void *data)
{
    // With no list there is nothing to apply, so the image is not even opened and the run counts
    // as a success.
    void *list = Item(data, kRlStArgument, 0).value.ptr;
    if (!list)
        return RlPostprocessSetStatus(0);
    RlShaderGlobals *g = LiShaderGetGlobals();
    Scan scan;
    if (LtStatus s = scan.Begin())
        return RlPostprocessSetStatus(s);
    LtData v{};
    LtNat32 W = 0, H = 0;
    if (LiScreenBufferGetControl(scan.in, LI_CONTROL_SCREEN_BUFFER_WIDTH, &v) == 0)
        W = v.value.n32;
    if (LiScreenBufferGetControl(scan.in, LI_CONTROL_SCREEN_BUFFER_HEIGHT, &v) == 0)
        H = v.value.n32;
    // The full buffer size is needed as the divisor of the screen positions below; a size that
    // cannot be read stays 0 and is refused here.
    if (!W || !H)
        return RlPostprocessSetStatus(kRefused);
    LtStatus status = 0;
    // Positions are pixel centres as fractions of the whole buffer, not of the sub-image. With a
    // height of 100 and a first row of 20, yi starts at 0.205 and grows by 0.01 a row, while yp
    // counts 20, 21 and so on.
    g->yi = (scan.sub[2] + 0.5) / H;
    g->yp = static_cast<LtInt32>(scan.sub[2]);
    for (LtNat32 l = 0; l < scan.Rows(); ++l) {
        // Asked once a row. An interrupt ends the loop with its status; rows already written back
        // keep their new colours.
        if (LtStatus stop = RlPostprocessCheckInterrupt()) {
            status |= stop;
            break;
        }
        g->xi = (scan.sub[0] + 0.5) / W;
        g->xp = static_cast<LtInt32>(scan.sub[0]);
        // A line that cannot be read is left as it is.
        if (LiScreenBufferGetScanRGBFloat(scan.in, l, scan.line.data()) == 0) {
            for (LtNat32 x = 0; x < scan.Columns(); ++x) {
                double *p = scan.line.data() + 3 * static_cast<size_t>(x);
                // Co carries the pixel through the list: a shader sees the colour left by the one
                // before it, so the order of the ring matters.
                std::memcpy(g->Co, p, sizeof g->Co);
                ForEach(list, [](LtShader s) {
                    if (s)
                        LiShaderExecute(s);
                });
                std::memcpy(p, g->Co, sizeof g->Co);
                g->xi += 1.0 / W;
                g->xp += 1;
            }
            LiScreenBufferSetScanRGBFloat(scan.in, l, scan.line.data());
        }
        // Stands outside the read test, so a skipped row still moves the position on and later
        // rows keep their true coordinates.
        g->yi += 1.0 / H;
        g->yp += 1;
    }
    return RlPostprocessSetStatus(status);
}

} // namespace

LtStatus rls_tone_diagnostic_postprocess(void)
{
    // The fallback -1 cannot be mistaken for a measured maximum, which starts at 0 and only grows.
    auto real = [](LtNat32 id, const char *name) {
        return RlStArgument{.kind = RlStKind::Own,
                            .id = id,
                            .name = name,
                            .fallback = RlDataReal(-1.0, LtTypeFloat),
                            .version = kRlVersion56};
    };
    auto colour = [](LtNat32 id, const char *name, double v) {
        return RlStArgument{.kind = RlStKind::Own,
                            .id = id,
                            .name = name,
                            .fallback = Colour(v, v, v),
                            .version = kRlVersion56};
    };
    // The order must follow the enum that starts with kMaxWorld, because evaluation writes by
    // position, not by id or name.
    const RlStArgument arguments[] = {
        real(23, "max world luminance"),
        real(24, "min world luminance"),
        real(25, "average luminance"),
        real(26, "median luminance"),
        colour(27, "average colour", 1),
        colour(28, "brightest colour", 0),
        colour(29, "darkest colour", 1),
        ProtocolArgument(14, "tone parameter get"),
        ProtocolArgument(15, "tone parameter set"),
    };
    static const char *const kGlobals[] = {"Bi"};
    return RlStConstruct({
        .shaderClass = kLiPostprocessClass,
        .name = "tone diagnostic",
        .version = kRlVersion56,
        .arguments = arguments,
        .globals = kGlobals,
        .defaultFlags = {0, 0, 4, 0x440013, 0, 0, 0, 0},
        .evaluate = DiagnosticEvaluate,
        .prepare = ReportNothing,
        .setFlags = DiagnosticSetUp,
        .release = Nothing,
    });
}

LtStatus rls_tone_contrast_scale_postpro(void)
{
    const RlStArgument arguments[] = {
        {.kind = RlStKind::Dictionary, .id = 10015, .version = kRlVersion60},
        {.kind = RlStKind::Own,
         .id = 24,
         .name = "scale factor",
         .fallback = RlDataReal(0.0, LtTypeFloat),
         .version = kRlVersion56},
        ProtocolArgument(14, "tone parameter get"),
        ProtocolArgument(15, "tone parameter set"),
        {.kind = RlStKind::Own,
         .id = 25,
         .name = "max display luminance",
         .fallback = RlDataReal(100.0, LtTypeFloat),
         .version = kRlVersion56},
    };
    // Pairs position 0, the dictionary argument that ContrastEvaluate reads, with position 4, the
    // older argument named "max display luminance".
    static const RlStHistory kHistories[] = {{0, 4}};
    static const char *const kGlobals[] = {"Bi"};
    return RlStConstruct({
        .shaderClass = kLiPostprocessClass,
        .name = "tone contrast scale",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .globals = kGlobals,
        .defaultFlags = {0, 0, 4, 0x440013, 0, 0, 0, 0},
        .evaluate = ContrastEvaluate,
        .prepare = ReportNothing,
        .setFlags = ContrastSetUp,
        .release = Nothing,
    });
}

LtStatus rls_tone_postprocess(void)
{
    const RlStArgument arguments[] = {
        {.kind = RlStKind::Own,
         .id = 23,
         .name = "tone list",
         .type = LtTypeGenericPtr,
         .version = kRlVersion56},
    };
    // Besides the input buffer, these are the globals ToneEvaluate writes for the listed shaders:
    // the colour and the two forms of the position.
    static const char *const kGlobals[] = {"Co", "xi", "yi", "xp", "yp", "Bi"};
    return RlStConstruct({
        .shaderClass = kLiPostprocessClass,
        .name = "tone",
        .version = kRlVersion56,
        .arguments = arguments,
        .globals = kGlobals,
        .defaultFlags = {1, 0, 3, 0x440013, 0, 0, 0, 0},
        .evaluate = ToneEvaluate,
        .prepare = TonePrepare,
    });
}
