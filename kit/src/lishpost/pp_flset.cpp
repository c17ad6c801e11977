// Lens-flare settings, the state each "lens flares" instance owns, the
// preparation that loads presets and checks the settings, the components
// built for drawing and the module's nine presets.
#include "lishader.h"
#include "pp_flare.h"
#include "pp_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace
{

constexpr LtStatus kRefused = 0x20000012, kNoMemory = 0x20000006;
constexpr LtNat32 kLensFlareMessage = 0x20000000;
constexpr double kPi = 3.14159265358979323846;

// The place of a name in its table is the number the components store, and RlLensFlareRaysBuild
// and RlLensFlareGhostsBuild rely on "none" being 0. The table lengths 4 and 5 are written out at
// the IndexOf and CheckName calls, so a new name means changing those too.
const char *const kShapes[] = {"none", "circle", "polygon", "arc polygon"};
const char *const kRaysTypes[] = {"none", "random", "regular", "mixed", "semi-regular"};

// The match is exact, case included; an unknown name gives -1, which CheckName turns into a
// message before a builder can store it.
int IndexOf(const std::string &name, const char *const *names, int count)
{
    for (int i = 0; i < count; ++i)
        if (name == names[i])
            return i;
    return -1;
}

// The checks post their message and answer 0x20000012 for a bad value.
LtStatus CheckDouble(const char *name, double value, double low, double high)
{
    // Both bounds are allowed. A NaN fails both comparisons and is refused like a value out of
    // range.
    if (value >= low && value <= high)
        return 0;
    LiDiagnosticBegin(kRefused, 846, kLiPostprocessModule);
    LiDiagnosticString("Lens flares");
    LiDiagnosticString(name);
    LiDiagnosticDouble(value);
    LiDiagnosticDouble(low);
    LiDiagnosticDouble(high);
    LiDiagnosticEnd();
    return kRefused;
}

LtStatus CheckCount(const char *name, LtNat32 value, LtNat32 low, LtNat32 high)
{
    if (value >= low && value <= high)
        return 0;
    LiDiagnosticBegin(kRefused, 845, kLiPostprocessModule);
    LiDiagnosticString("Lens flares");
    LiDiagnosticString(name);
    LiDiagnosticNat32(value);
    LiDiagnosticNat32(low);
    LiDiagnosticNat32(high);
    LiDiagnosticEnd();
    return kRefused;
}

LtStatus CheckName(const char *name, const std::string &value, const char *const *names, int count)
{
    if (IndexOf(value, names, count) >= 0)
        return 0;
    LiDiagnosticBegin(kRefused, 847, kLiPostprocessModule);
    LiDiagnosticString("Lens flares");
    LiDiagnosticString(name);
    LiDiagnosticString(value.c_str());
    LiDiagnosticEnd();
    return kRefused;
}

LtStatus CheckShape(const char *name, const std::string &value)
{
    return CheckName(name, value, kShapes, 4);
}

// The intensity bounds the iris size scaling divides by.
LtStatus CheckIntensities(const RlLensFlareSettings &s)
{
    // The statuses are ORed, not returned at the first failure, so one pass reports every bad
    // value.
    LtStatus status = CheckDouble("min intensity", s.minIntensity, 1, 1000000);
    status |= CheckDouble("max intensity", s.maxIntensity, 1, 1000000);
    // Each bound can be good alone and the pair still wrong: minimum 50 with maximum 10 passes
    // both checks above and is refused here, with 10 as its upper limit. The negated form also
    // catches a NaN.
    if (!(s.minIntensity >= 1 && s.minIntensity <= s.maxIntensity))
        status |= CheckDouble("min intensity vs. max intensity", s.minIntensity, 1, s.maxIntensity);
    return status;
}

LtStatus CheckIris(const RlLensFlareSettings &s)
{
    // RlLensFlareIrisBuild divides by the blade count and the size range, so these lower limits
    // keep both divisors above zero.
    LtStatus status = CheckCount("iris blades", s.irisBlades, 3, 30);
    status |= CheckDouble("iris blade shape", s.irisBladeShape, 1, 1000000);
    status |= CheckDouble("size range", s.sizeRange, 1, 100);
    return status;
}

} // namespace

int RlLensFlareShapeIndex(const std::string &name)
{
    return IndexOf(name, kShapes, 4);
}

int RlLensFlareRaysTypeIndex(const std::string &name)
{
    return IndexOf(name, kRaysTypes, 5);
}

LtStatus RlLensFlareSettingsCopy(RlLensFlareSettings *destination, const RlLensFlareSettings *source)
{
    if (!destination || !source)
        return kRefused;
    // A copy onto itself has nothing to do, and succeeds.
    if (destination == source)
        return 0;
    try {
        // The copy is made whole first, so a failure leaves the destination.
        RlLensFlareSettings copy = *source;
        *destination = std::move(copy);
    } catch (const std::bad_alloc &) {
        return kNoMemory;
    }
    return 0;
}

LtStatus RlLensFlareStateCreate(RlLensFlareState **out)
{
    if (!out)
        return kRefused;
    *out = nullptr;
    auto *state = new (std::nothrow) RlLensFlareState();
    if (!state)
        return kNoMemory;
    try {
        // "new" marks a state that has never been prepared; RlLensFlarePrepare looks for it and
        // first fills the state from the "standard" preset.
        state->prepared.lens = "new";
    } catch (const std::bad_alloc &) {
        delete state;
        return kNoMemory;
    }
    *out = state;
    return 0;
}

LtStatus RlLensFlareStateFree(RlLensFlareState *state)
{
    delete state;
    return 0;
}

// Builds the table of one iris from the settings, turned by a rotation in degrees. The work is
// done in a local object and moved out at the end, so running out of memory leaves the caller's
// iris as it was. CheckAndBuild uses it twice, for the iris itself and for the rays. The settings
// must have passed CheckIris and CheckIntensities.
LtStatus RlLensFlareIrisBuild(RlLensFlareIris *iris, const RlLensFlareSettings &s, double rotation)
{
    RlLensFlareIris built;
    built.blades = s.irisBlades;
    built.bladeShape = s.irisBladeShape;
    // An angle under a millionth of a degree counts as no rotation, and the cosine and sine keep
    // their initial values.
    built.rotate = std::fabs(rotation) >= 1e-6;
    if (built.rotate) {
        built.cosine = std::cos(rotation * kPi / 180);
        built.sine = std::sin(rotation * kPi / 180);
    }
    if (s.sizeRange > 1) {
        // Size 1 at the largest intensity, 1 / range at the smallest; equal
        // bounds leave every source at full size.
        const double span = s.maxIntensity - s.minIntensity;
        // Size is a straight line over intensity. With range 4 and intensities 1 to 4, the slope
        // is (1 - 0.25) / 3 = 0.25 and the offset 1 - 0.25 * 4 = 0, so intensity 4 gives size 1
        // and intensity 1 gives 0.25.
        built.sizeSlope = span > 0 ? (1 - 1 / s.sizeRange) / span : 0;
        built.sizeOffset = 1 - built.sizeSlope * s.maxIntensity;
    }
    built.sector = 2 * kPi / built.blades;
    try {
        // Two numbers for each blade: the x of its normal, then the y.
        built.normals.resize(2 * size_t{built.blades});
    } catch (const std::bad_alloc &) {
        return kNoMemory;
    }
    for (LtNat32 i = 0; i < built.blades; ++i) {
        // The half step aims each normal at the middle of a blade's sector, a quarter turn on.
        // With 6 blades the sector is 60 degrees, so the first normal stands at 30 + 90 = 120
        // degrees and the next at 180.
        const double theta = (i + 0.5) * built.sector + kPi / 2;
        built.normals[2 * i] = std::cos(theta);
        built.normals[2 * i + 1] = std::sin(theta);
    }
    *iris = std::move(built);
    return 0;
}

// Gives the glow's three channels at distance x from its centre. At x = 0 the term b is 0 and each
// channel equals the factor; further out the channels part through their k, a larger k fading
// sooner. For x of 0 or more, the o of at least 0 and c1 of at least 1 set by RlLensFlareGlowBuild
// keep the divisor from falling below 1.
void RlLensFlareGlowProfile(const RlLensFlareGlow &glow, double x, double *out)
{
    const double b = x * (x + 1);
    const double a = glow.factor * (x + 1) * (b + 1) / (b * (b * glow.o + glow.c1) + 1);
    for (int c = 0; c < 3; ++c)
        out[c] = a > 1e-6 ? a / (b * glow.k[c] + 1) : 0.0;
}

// Fits the profile's constants to the settings, finds how far the glow reaches and samples it into
// a table. The order matters: RlLensFlareGlowProfile reads factor, o, c1 and k from the same
// object, so they must be set before its first call.
LtStatus RlLensFlareGlowBuild(RlLensFlareGlow *glow, const RlLensFlareSettings &s)
{
    RlLensFlareGlow &g = *glow;
    g.shape = RlLensFlareShapeIndex(s.glowShape);
    g.factor = s.glowFactor;
    g.radius = s.glowRadius;
    // The floor keeps the division by h on the next line finite when the focus is 0.
    const double h = std::max(0.8 * s.glowFocus, 0.0001);
    // At focus 1, h is 0.8, o comes to about 1.33 and c1 is raised to its floor of 1. At focus
    // 0.5, h is 0.4, the bracket is 3.25 - 4.5, so o is held at 0 and c1 is 3.25.
    g.o = std::max(0.8 * (3.25 - (1.75 - h) / (0.75 * h)), 0.0);
    g.c1 = std::max(3.25 - 2 * g.o, 1.0);
    for (int c = 0; c < 3; ++c) {
        // A channel of 0 would divide by zero, hence the lower clamp. A weaker channel gets a
        // larger k and dies out nearer the centre: 1.0 gives 1.5, while 0.5 gives 3.5.
        const double t = std::clamp(s.glowColour[c], 1e-6, 1.0);
        g.k[c] = (2 - 0.5 * t) / t;
    }
    double v[3];
    RlLensFlareGlowProfile(g, 0, v);
    // A glow that is dark at its centre, as with factor 0, gets an empty table and no extent. The
    // step is set to a plain number because the formula below would divide by that zero extent.
    if (!(v[0] + v[1] + v[2] > 1e-6)) {
        std::memset(g.table, 0, sizeof g.table);
        g.extent = 0;
        g.inverseStep = 5.0;
        return 0;
    }
    double x = 0.1;
    // Walks outwards in steps of 0.1 until the three channels together fall to 1e-6, or up to 100
    // for a glow that never gets so faint.
    for (; x < 100; x += 0.1) {
        RlLensFlareGlowProfile(g, x, v);
        if (v[0] + v[1] + v[2] <= 1e-6)
            break;
    }
    // The repeated additions of 0.1 can carry x slightly past 100, so the limit is applied again.
    g.extent = std::min(x, 100.0);
    for (int i = 0; i < RlLensFlareGlow::kSamples; ++i)
        RlLensFlareGlowProfile(g, i * 0.002 * g.extent, g.table[i]);
    // Turns a distance into a table position. With extent 20 the samples lie 0.04 apart and this
    // is 25, so distance 1 falls on sample 25.
    g.inverseStep = 1 / (0.002 * g.extent);
    return 0;
}

// Needs settings that passed the halo checks: the radius and the width are both divisors here, and
// their lower limits of 1 and 0.1 keep them from zero.
LtStatus RlLensFlareHaloBuild(RlLensFlareHalo *halo, const RlLensFlareSettings &s)
{
    halo->shape = RlLensFlareShapeIndex(s.haloShape);
    halo->radius = s.haloRadius;
    // The half width is a share of the radius, not an angle: width 6 at radius 4 gives 6 / 8 =
    // 0.75.
    halo->halfWidth = s.haloWidth / (2 * s.haloRadius);
    // Chosen so that exp(-k * d * d) has dropped to 0.005 at d equal to the half width. For a half
    // width of 0.75, k is about 5.298 / 0.5625, or 9.42.
    halo->k = -std::log(0.005) / (halo->halfWidth * halo->halfWidth);
    halo->factor = s.haloFactor;
    // The colour already contains the factor, which is also kept on its own above.
    for (int c = 0; c < 3; ++c)
        halo->colour[c] = s.haloFactor * s.haloColour[c];
    return 0;
}

LtStatus RlLensFlareRaysBuild(RlLensFlareRays *rays, const RlLensFlareSettings &s)
{
    rays->type = RlLensFlareRaysTypeIndex(s.raysType);
    // Rays of type "none" have no shape either, whatever shape the settings name.
    rays->shape = rays->type == 0 ? 0 : RlLensFlareShapeIndex(s.raysShape);
    rays->factor = s.raysFactor * 0.3;
    std::copy(s.raysColour, s.raysColour + 3, rays->colour);
    rays->count = s.raysCount;
    rays->seedMultiplier = 23;
    rays->phaseScale = 1.0;
    rays->amplitude = 2.0;
    rays->fallOff = 4.0;
    rays->contrast = s.raysContrast * 0.5;
    rays->squarings = 2;
    // The setting works inversely: 0.5 gives about 3.11, 1 gives about 1.17 and 2 gives about
    // 0.39. A setting near 0 would divide by zero, so the rays are switched off instead by
    // overwriting the shape set above.
    if (s.raysRange > 0.0001) {
        rays->range = 0.7 / (0.3 * s.raysRange * (s.raysRange + 1));
    } else {
        rays->range = 1.0;
        rays->shape = 0;
    }
    return 0;
}

// Lays out the ghosts: one has fixed values, several are scattered by a random generator, and none
// leaves an empty list. All are made in a local list, so a failure returns before the caller's
// ghosts are touched.
LtStatus RlLensFlareGhostsBuild(RlLensFlareGhosts *ghosts, const RlLensFlareSettings &s)
{
    const LtNat32 n = s.ghosts;
    const double g = s.ghostsFactor;
    std::vector<RlLensFlareGhost> made;
    try {
        made.resize(n);
    } catch (const std::bad_alloc &) {
        return kNoMemory;
    }
    if (n == 1) {
        made[0].colour[0] = 0.15 * g;
        made[0].colour[1] = 0.075 * g;
        made[0].colour[2] = 0.105 * g;
        made[0].radius = s.ghostsMaxRadius;
        made[0].position = 0.75;
    } else if (n > 1) {
        RlRandomGenerator *random = LiRandomGeneratorCreate();
        if (!random)
            return kNoMemory;
        // The fixed seed makes equal settings give equal ghosts each time. The order of the draws
        // is part of the result: one draw more or less changes all the ghosts after it.
        LiRandomGeneratorInitialise(17, random);
        auto u = [&] { return LiRandomGeneratorDouble(random); };
        static const double kBase[3][3] = {{1.0, 0.3, 0.6}, {1.0, 1.0, 0.3}, {0.4, 0.1, 1.0}};
        // The first ghost is grey and takes no draws.
        made[0].colour[0] = made[0].colour[1] = made[0].colour[2] = 0.07 * g;
        made[0].radius = 9.0;
        made[0].position = -0.3;
        for (LtNat32 i = 1; i < n; ++i) {
            RlLensFlareGhost &ghost = made[i];
            // Ghosts 4, 8, 12 and so on take a negative position, the side of the first ghost; the
            // others start at 0.2 and may lie further out the higher their number. Of 8 ghosts,
            // number 3 starts from radius 9 / 4 = 2.25 and number 4 from 9 / 3 = 3.
            if (i % 4 != 0) {
                ghost.position = u() * i * 0.6 / n + 0.2;
                ghost.radius = 9.0 / (i + 1);
            } else {
                ghost.radius = 9.0 / (i / 2 + 1);
                ghost.position = -u();
            }
            ghost.radius *= 1 + 0.4 * u();
            // The base colours repeat every three ghosts, and each channel is shifted by its own
            // draw of up to 0.2 either way.
            for (int c = 0; c < 3; ++c)
                ghost.colour[c] = kBase[i % 3][c] + (1 - 2 * u()) * 0.2;
            // One scale is drawn for the whole ghost, so its brightness varies while the ratio
            // between its channels stays.
            const double scale = ((1 - 2 * u()) * 0.2 + 0.15) * g;
            for (double &c : ghost.colour)
                c *= scale;
        }
        // The generator belongs to this function, and no path leaves between its creation and
        // here.
        LiRandomGeneratorDestroy(random);
    }
    if (n > 0) {
        // The radii so far only count relative to each other. They are stretched so that the
        // smallest becomes the minimum setting and the largest the maximum: 9, 6 and 3 with limits
        // 1 and 5 become 5, 3 and 1. Equal radii, as with a single ghost, would divide by zero and
        // take the maximum. An empty list has no first element to start from.
        double low = made[0].radius, high = made[0].radius;
        for (const RlLensFlareGhost &ghost : made) {
            low = std::min(low, ghost.radius);
            high = std::max(high, ghost.radius);
        }
        for (RlLensFlareGhost &ghost : made)
            ghost.radius = high > low ? s.ghostsMinRadius + (ghost.radius - low) / (high - low) *
                                                                (s.ghostsMaxRadius - s.ghostsMinRadius)
                                      : s.ghostsMaxRadius;
    }
    for (RlLensFlareGhost &ghost : made) {
        const double v = 0.8;
        ghost.edge = v;
        ghost.inner = 0.07 * v;
        ghost.middle = v;
        ghost.outer = 1.6 * v;
        // With v at 0.8 this is 1 / 0.4096, about 2.44.
        ghost.outerGain = (0.5 * v + 0.6) / (v * v * v * v);
    }
    ghosts->shape = n == 0 ? 0 : RlLensFlareShapeIndex(s.ghostsShape);
    ghosts->factor = g;
    ghosts->minRadius = s.ghostsMinRadius;
    ghosts->maxRadius = s.ghostsMaxRadius;
    ghosts->count = n;
    ghosts->ghost = std::move(made);
    return 0;
}

namespace
{

// Checks the prepared settings and rebuilds each component whose own
// checks pass; every status is ORed.
LtStatus CheckAndBuild(RlLensFlareState &state)
{
    // A component whose checks fail keeps what it held from an earlier build, while the others are
    // still renewed.
    const RlLensFlareSettings &s = state.prepared;
    const LtStatus intensities = CheckIntensities(s);
    LtStatus status = intensities;
    status |= CheckDouble("fov", s.fov, 1, 179);

    LtStatus iris = CheckIris(s);
    status |= iris;
    // The iris also needs good intensities because its size slope divides by their span; the glow,
    // the halo and the ghosts do not use them.
    if (iris == 0 && intensities == 0)
        status |= RlLensFlareIrisBuild(&state.iris, s, s.rotation);

    LtStatus glow = CheckDouble("glow radius", s.glowRadius, 1, 179);
    glow |= CheckDouble("glow factor", s.glowFactor, 0, 10);
    glow |= CheckDouble("glow focus", s.glowFocus, 0, 1);
    glow |= CheckShape("glow shape", s.glowShape);
    status |= glow;
    if (glow == 0)
        status |= RlLensFlareGlowBuild(&state.glow, s);

    LtStatus halo = CheckDouble("halo radius", s.haloRadius, 1, 179);
    halo |= CheckDouble("halo width", s.haloWidth, 0.1, 179);
    halo |= CheckDouble("halo factor", s.haloFactor, 0, 10);
    halo |= CheckShape("halo shape", s.haloShape);
    status |= halo;
    if (halo == 0)
        status |= RlLensFlareHaloBuild(&state.halo, s);

    // The rays table is a second iris table, its blades checked again.
    LtStatus raysIris = CheckIris(s);
    LtStatus rays = CheckCount("rays count", s.raysCount, 1, 100);
    rays |= CheckDouble("rays factor", s.raysFactor, 0, 10);
    rays |= CheckDouble("rays range", s.raysRange, 0, 10);
    rays |= CheckDouble("rays contrast", s.raysContrast, 0, 1);
    rays |= CheckShape("rays shape", s.raysShape);
    rays |= CheckName("rays type", s.raysType, kRaysTypes, 5);
    status |= raysIris | rays;
    // The rays turn with the lens, so their own rotation is added to the general one. This table
    // depends on the iris checks alone and is built even if a rays setting is refused.
    if (raysIris == 0 && intensities == 0)
        status |= RlLensFlareIrisBuild(&state.raysIris, s, s.rotation + s.raysRotation);
    if (rays == 0)
        status |= RlLensFlareRaysBuild(&state.rays, s);

    LtStatus ghosts = CheckCount("ghosts", s.ghosts, 0, 100);
    ghosts |= CheckDouble("ghosts factor", s.ghostsFactor, 0, 10);
    ghosts |= CheckDouble("ghosts min radius", s.ghostsMinRadius, 0.1, 179);
    ghosts |= CheckDouble("ghosts max radius", s.ghostsMaxRadius, 0.1, 179);
    // Catches a pair in the wrong order, such as minimum 12 with maximum 5, which the two separate
    // checks let through.
    if (!(s.ghostsMinRadius >= 0 && s.ghostsMinRadius <= s.ghostsMaxRadius))
        ghosts |= CheckDouble("ghosts min radius (>max)", s.ghostsMinRadius, 0, s.ghostsMaxRadius);
    ghosts |= CheckShape("ghosts shape", s.ghostsShape);
    status |= ghosts;
    if (ghosts == 0)
        status |= RlLensFlareGhostsBuild(&state.ghosts, s);
    return status;
}

// The prepared settings of a preset's "lens flares" copy, or none.
const RlLensFlareSettings *PresetSettings(const std::string &name)
{
    RlLensFlarePreset *node = RlLensFlarePresetFind(name.c_str());
    if (!node)
        return nullptr;
    // The settings found stay inside the preset's shader, so the pointer is good only as long as
    // the preset is; the callers copy from it at once.
    const RlLensFlareState *state = RlLensFlareStateOf(RlLensFlarePresetGetShader(node, "lens flares"));
    return state ? &state->prepared : nullptr;
}

} // namespace

// Brings the arguments and the state into step, then checks and builds. A lens name that differs
// from the state's loads that preset over both; the same name again means that single values were
// changed, and the lens becomes "custom"; "custom" itself takes the arguments as they are. The
// flag tells the caller that the arguments were rewritten.
LtStatus RlLensFlarePrepare(RlLensFlareSettings *a, RlLensFlareState *state, LtBoolean *changed)
{
    if (!a || !state)
        return kRefused;
    if (changed)
        *changed = 0;
    RlLensFlareSettings &p = state->prepared;
    LtStatus status = 0;
    if (p.lens == "new") {
        const RlLensFlareSettings *standard = PresetSettings("standard");
        // Without a "standard" preset, as while RlLensFlarePresetsBuild makes it, the arguments
        // are taken as they stand and nothing is checked or built.
        if (!standard)
            return RlLensFlareSettingsCopy(&p, a);
        if (LtStatus copied = RlLensFlareSettingsCopy(&p, standard))
            return copied;
        // The state now holds the standard lens.
        try {
            p.lens = "standard";
        } catch (const std::bad_alloc &) {
            return kNoMemory;
        }
    }
    // Once a new state has become "standard", asking for "lens50" loads that preset and replaces
    // all the other arguments, while asking for "standard" keeps the arguments and goes to the
    // other branch.
    if (a->lens != p.lens && a->lens != "custom") {
        const RlLensFlareSettings *preset = PresetSettings(a->lens);
        RlLensFlareSettings loaded;
        LtStatus copied = preset ? RlLensFlareSettingsCopy(&loaded, preset) : kRefused;
        if (copied == 0) {
            try {
                // The preset's own settings may carry another lens name, such as "custom", so the
                // name asked for is put in. Without it the next call would not recognise the lens
                // as already loaded.
                loaded.lens = a->lens;
            } catch (const std::bad_alloc &) {
                copied = kNoMemory;
            }
        }
        if (copied) {
            LiDiagnosticBegin(kLensFlareMessage, 848, kLiPostprocessModule);
            LiDiagnosticString(a->lens.c_str());
            LiDiagnosticEnd();
            return copied == kNoMemory ? kNoMemory : kRefused;
        }
        // The state changes only after the preset was copied and named in full, so an unknown lens
        // or a lack of memory leaves the previous one in place.
        p = std::move(loaded);
        status = RlLensFlareSettingsCopy(a, &p);
        if (changed && status == 0)
            *changed = 1;
    } else {
        status = RlLensFlareSettingsCopy(&p, a);
        if (status == 0 && p.lens != "custom") {
            // A named lens prepared again under its own name is custom now.
            try {
                p.lens = "custom";
                a->lens = "custom";
            } catch (const std::bad_alloc &) {
                return kNoMemory;
            }
            if (changed)
                *changed = 1;
        }
    }
    if (status)
        return status;
    // The state already holds the new settings at this point, even when a check then refuses one
    // of them.
    return CheckAndBuild(*state);
}

// ---- The preset store -------------------------------------------------------

struct RlLensFlarePreset
{
    std::string name;
    // Copies owned by the preset, at most one for each shader name; RlLensFlarePresetDiscard
    // destroys them.
    std::vector<LtShader> shaders;
    RlLensFlarePreset *next = nullptr;
};

namespace
{

// The head of the list, kept in ascending order of name and without duplicates by
// RlLensFlarePresetAdd.
RlLensFlarePreset *g_presets = nullptr;

// Gives an empty string for a null shader or a failed enquiry.
std::string ShaderName(LtShader shader)
{
    LtNat32 shaderClass = 0;
    const char *name = nullptr;
    if (!shader || LiShaderEnquire(shader, &shaderClass, &name, nullptr, nullptr) != 0 || !name)
        return {};
    return name;
}

// Gives 0 for a null shader or a failed enquiry, which RlLensFlarePresetSetShader then compares
// with the class it needs.
LtNat32 ShaderClass(LtShader shader)
{
    LtNat32 shaderClass = 0;
    const char *name = nullptr;
    if (!shader || LiShaderEnquire(shader, &shaderClass, &name, nullptr, nullptr) != 0)
        return 0;
    return shaderClass;
}

} // namespace

// The new preset is not in the list yet: the caller owns it until RlLensFlarePresetAdd succeeds,
// and otherwise must discard it.
RlLensFlarePreset *RlLensFlarePresetCreate(const char *name)
{
    if (!name)
        return nullptr;
    auto *node = new (std::nothrow) RlLensFlarePreset();
    if (!node)
        return nullptr;
    try {
        node->name = name;
    } catch (const std::bad_alloc &) {
        delete node;
        return nullptr;
    }
    return node;
}

// Does not unlink the preset, so one that is in the list must be taken out first, as
// RlLensFlarePresetsClear does.
void RlLensFlarePresetDiscard(RlLensFlarePreset *node)
{
    if (!node)
        return;
    for (LtShader shader : node->shaders)
        LiShaderDestroy(shader);
    delete node;
}

// Stores a copy, so the caller keeps its own shader and may go on changing it. A stored shader of
// the same name is replaced.
LtStatus RlLensFlarePresetSetShader(RlLensFlarePreset *node, LtShader shader)
{
    if (!node || !shader || ShaderClass(shader) != kLiPostprocessClass)
        return kRefused;
    LiShaderReset(shader);
    LtShader copy = LiShaderCopy(shader);
    if (!copy)
        return kNoMemory;
    LiShaderReset(copy);
    const std::string name = ShaderName(copy);
    try {
        // Room is made before the old shader is destroyed. After this the append cannot run out of
        // memory, so a failure leaves the preset with what it had.
        node->shaders.reserve(node->shaders.size() + 1);
    } catch (const std::bad_alloc &) {
        LiShaderDestroy(copy);
        return kNoMemory;
    }
    for (auto it = node->shaders.begin(); it != node->shaders.end(); ++it)
        if (ShaderName(*it) == name) {
            LiShaderDestroy(*it);
            // Erasing invalidates the iterator, so the loop must end here; names are unique, and
            // there is no second match to look for.
            node->shaders.erase(it);
            break;
        }
    node->shaders.push_back(copy);
    return 0;
}

// The shader returned still belongs to the preset and must not be destroyed by the caller.
LtShader RlLensFlarePresetGetShader(RlLensFlarePreset *node, const char *shaderName)
{
    if (!node || !shaderName)
        return nullptr;
    for (LtShader shader : node->shaders)
        if (ShaderName(shader) == shaderName)
            return shader;
    return nullptr;
}

// On success the list takes over the preset. A name already present is refused, and the preset
// then stays with the caller.
LtStatus RlLensFlarePresetAdd(RlLensFlarePreset *node)
{
    if (!node || RlLensFlarePresetFind(node->name.c_str()))
        return kRefused;
    // Walks along the links rather than the nodes, so inserting at the head needs no case of its
    // own. The order is by character, not by number: "lens105" comes before "lens35".
    RlLensFlarePreset **at = &g_presets;
    while (*at && std::strcmp((*at)->name.c_str(), node->name.c_str()) < 0)
        at = &(*at)->next;
    node->next = *at;
    *at = node;
    return 0;
}

RlLensFlarePreset *RlLensFlarePresetFind(const char *name)
{
    if (!name)
        return nullptr;
    for (RlLensFlarePreset *node = g_presets; node; node = node->next)
        if (node->name == name)
            return node;
    return nullptr;
}

void RlLensFlarePresetsClear()
{
    while (RlLensFlarePreset *node = g_presets) {
        // The next link is read before the node holding it is deleted.
        g_presets = node->next;
        RlLensFlarePresetDiscard(node);
    }
}

// The names are copies in list order and stay good after the presets are cleared.
std::vector<std::string> RlLensFlarePresetNames()
{
    std::vector<std::string> names;
    for (RlLensFlarePreset *node = g_presets; node; node = node->next)
        names.push_back(node->name);
    return names;
}

namespace
{

struct PresetValue
{
    const char *name;
    LtData value;
};

LtData Real(double v)
{
    return RlDataReal(v, LtTypeFloat);
}

LtData Count(LtNat32 n)
{
    return RlDataNat32(n, LtTypeNat32);
}

struct PresetRow
{
    const char *name;
    const char *base; // none: the working instance's defaults
    // Set on top of the base; a setting not listed keeps the base's value.
    std::vector<PresetValue> values;
    bool resetAgain = false;
};

} // namespace

// Takes one working instance through the rows and stores a copy of it for each. A row's base must
// stand above it, since it is looked up among the presets already added. The store should be empty
// beforehand: a name already there is refused, and any failure clears the whole store.
LtStatus RlLensFlarePresetsBuild()
{
    const PresetRow rows[] = {
        {"standard", nullptr, {}},
        {"polygon", "standard", {{"ghosts shape", RlDataText("arc polygon")}}, true},
        {"lens35",
         "standard",
         {{"rays type", RlDataText("mixed")}, {"glow focus", Real(0.8)}, {"ghosts", Count(5)}}},
        {"polygon35", "lens35", {{"ghosts shape", RlDataText("polygon")}}},
        {"lens50",
         "standard",
         {{"glow colour", RlLensFlareColour(1.0, 0.4, 0.8)},
          {"rays range", Real(0.5)},
          {"ghosts", Count(8)}}},
        {"polygon50", "lens50", {{"ghosts shape", RlDataText("polygon")}}},
        {"lens105",
         "standard",
         {{"glow colour", RlLensFlareColour(0.2, 0.2, 1.0)},
          {"glow focus", Real(0.8)},
          {"glow radius", Real(10.0)},
          {"halo colour", RlLensFlareColour(0.6, 0.6, 1.0)},
          {"halo width", Real(6.0)},
          {"halo radius", Real(4.0)},
          {"rays type", RlDataText("mixed")},
          {"rays count", Count(2)},
          {"rays range", Real(0.8)},
          {"rays factor", Real(0.8)},
          {"ghosts", Count(20)},
          {"ghosts shape", RlDataText("arc polygon")},
          {"rotation", Real(5.0)}}},
        {"spark",
         "standard",
         {{"glow colour", RlLensFlareColour(0.8, 0.8, 1.0)},
          {"glow radius", Real(3.0)},
          {"ghosts shape", RlDataText("none")},
          {"halo shape", RlDataText("none")},
          {"rays type", RlDataText("mixed")},
          {"rays count", Count(5)},
          {"rays contrast", Real(0.3)},
          {"rays factor", Real(2.5)},
          {"rotation", Real(30.0)}}},
        {"star4",
         "spark",
         {{"rays type", RlDataText("regular")},
          {"rays count", Count(2)},
          {"rays contrast", Real(0.2)},
          {"rays factor", Real(1.5)},
          {"rays range", Real(2.0)}}},
    };
    LtShader w = LiShaderCreate(kLiPostprocessClass, "lens flares");
    if (!w)
        return kRefused;
    LtStatus status = 0;
    for (const PresetRow &row : rows) {
        // The base must be loaded before the row's values are set, because loading a preset
        // overwrites all the settings.
        if (row.base) {
            const LtData base = RlDataText(row.base);
            status |= LiShaderSetArg(w, "lens", &base);
            status |= LiShaderReset(w);
        }
        for (const PresetValue &v : row.values)
            status |= LiShaderSetArg(w, v.name, &v.value);
        if (row.resetAgain)
            status |= LiShaderReset(w);
        RlLensFlarePreset *node = RlLensFlarePresetCreate(row.name);
        if (!node) {
            status |= kNoMemory;
            // The remaining rows are still tried, but the status kept here clears the store at the
            // end.
            continue;
        }
        LtStatus set = RlLensFlarePresetSetShader(node, w);
        // The preset is added only once it has its shader. If either step fails it is in no list,
        // and is discarded here.
        set |= set ? 0 : RlLensFlarePresetAdd(node);
        if (set)
            RlLensFlarePresetDiscard(node);
        status |= set;
        // RlLensFlarePrepare loads a preset only when the name differs from the state's. Moving
        // the instance to "custom" makes the "standard" of the next row a new name, which loads
        // the preset instead of counting as a change of values.
        if (std::strcmp(row.name, "standard") == 0) {
            const LtData custom = RlDataText("custom");
            status |= LiShaderSetArg(w, "lens", &custom);
            status |= LiShaderReset(w);
        }
    }
    LiShaderDestroy(w);
    // Either all the presets are there or none, so a later lookup cannot meet a half-built set.
    if (status)
        RlLensFlarePresetsClear();
    return status;
}
