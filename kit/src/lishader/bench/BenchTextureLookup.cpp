// Texture and environment look-ups beside OpenImageIO's texture system on
// the same 4096² RGB byte image: 10^7 nearest, footprint trilinear
// (pyramid) and footprint box (area table) samples beside texture() with
// closest, trilinear and anisotropic filtering on a tiled, mip-mapped file
// of the image, and 10^6 latitude-longitude environment samples beside
// environment() on a latitude-longitude file of it. Both sides read the
// same positions, footprints and directions, drawn once; the ratio of each
// pair is printed.
//
// OpenImageIO has no area tables. Its anisotropic mode, which averages
// probes along the footprint's longer axis, is what it has nearest to a box
// over an elongated footprint, so the area-table samples run beside it.
//
// The texture files are made with make_texture into a folder the benchmark
// makes and removes. Before the runs, nearest look-ups at texel centres
// (and environment directions that fall on texel positions) must read the
// same colour on both sides, so that both read the same texels.
#include "../../lisystem/bench/BenchRatioReporter.h"
#include "lidriver.h"
#include "si_entry.h"
#include "limemman.h"
#include "lishader.h"
#include "sh_pipe.h"
#include "si_aautl.h"
#include "si_env.h"
#include "si_filtr.h"
#include "si_tex.h"
#include "UnitParallelView.h"

#include <Imath/ImathVec.h>
#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>
#include <OpenImageIO/texture.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

LI_EXPORT void LiEnvironmentSample(double *colour, RlEnvironmentMap *map, const double *position,
                                   const double *direction, double footprint);

namespace
{

constexpr int kEdge = 4096;
constexpr int kTextureLookups = 10000000;
constexpr int kEnvironmentLookups = 1000000;
// Look-ups drawn; the runs walk through them again and again.
constexpr size_t kDrawn = size_t(1) << 20;
// Texels across the texture a footprint covers at most and at least
// (filters from one finest texel to 1/16 of the texture), and the largest
// ratio of its two sides.
constexpr double kFinestAcross = kEdge, kCoarsestAcross = 16, kMaxAspect = 4;
// Environment footprints in units of the map's texel angle.
constexpr double kSmallestCone = 0.5, kLargestCone = 32;
// Colours read by both sides agree to float rounding of a byte over 255;
// the environment check allows for the bilinear weights of a position a
// rounding away from a texel.
constexpr double kTexelTolerance = 1e-6, kEnvironmentTolerance = 1e-3;
// Texel centres and texel positions the checks read.
constexpr int kChecks = 64;
// The OpenImageIO cache holds both files whole, so that no run reads tiles
// from disk after the warm-up pass.
constexpr int kCacheMegabytes = 2048;
// The screen the footprints are projected to: one pixel per unit of the
// footprint (the unit parallel view moves a screen point as far as its
// world point).
LtNat32 screenEdge = kEdge;

// One texture look-up: the position and the footprint in both forms, the
// screen pixels one unit of s and of t covers (ours) and the change of s and
// t over one pixel (OpenImageIO's derivatives).
struct TextureLookup
{
    float s, t, dsdx, dtdy;
    double ds, dt;
};

// One environment look-up: our direction and cone, and OpenImageIO's
// direction and derivatives (see Mirrored).
struct EnvironmentLookup
{
    double direction[3], cone;
    Imath::V3f R, dRdx, dRdy;
};

struct Peer
{
    OIIO::TextureSystem *system = nullptr;
    OIIO::TextureSystem::Perthread *thread = nullptr;
    OIIO::TextureSystem::TextureHandle *texture = nullptr, *environment = nullptr;
};

struct Setup
{
    std::vector<unsigned char> texels;
    RlTexture *pyramid = nullptr, *table = nullptr;
    LtImage image = nullptr;
    RlEnvironmentMap *latLong = nullptr;
    std::vector<TextureLookup> lookups;
    std::vector<EnvironmentLookup> directions;
    Peer peer;
};
Setup &Made()
{
    static Setup made;
    return made;
}

RlShaderGlobals *Globals()
{
    return RlShadingContextGet()->shaderGlobals;
}

OIIO::TextureOpt Options(OIIO::TextureOpt::InterpMode interp, OIIO::TextureOpt::MipMode mip, bool wrap)
{
    OIIO::TextureOpt options;
    options.interpmode = interp;
    options.mipmode = mip;
    if (wrap)
        options.swrap = options.twrap = OIIO::TextureOpt::WrapPeriodic;
    return options;
}

// OpenImageIO's options of our three texture methods.
OIIO::TextureOpt NearestOptions()
{
    return Options(OIIO::TextureOpt::InterpClosest, OIIO::TextureOpt::MipModeNoMIP, true);
}
OIIO::TextureOpt TrilinearOptions()
{
    return Options(OIIO::TextureOpt::InterpBilinear, OIIO::TextureOpt::MipModeTrilinear, true);
}
OIIO::TextureOpt AnisotropicOptions()
{
    return Options(OIIO::TextureOpt::InterpBilinear, OIIO::TextureOpt::MipModeAniso, true);
}
// Environment look-ups filter trilinearly on both sides; the file's own
// wrap (periodic in s, clamped in t) applies.
OIIO::TextureOpt EnvironmentOptions()
{
    return Options(OIIO::TextureOpt::InterpBilinear, OIIO::TextureOpt::MipModeTrilinear, false);
}

// Our look-ups: point samples read the finest texel, area samples filter
// the footprint by the texture's storage.
void Ours(benchmark::State &state, RlTexture *texture, bool point)
{
    RlShaderGlobals *g = Globals();
    const std::vector<TextureLookup> &lookups = Made().lookups;
    double values[3], sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < kTextureLookups; ++i) {
            const TextureLookup &l = lookups[size_t(i) & (kDrawn - 1)];
            g->s = l.s, g->t = l.t, g->ds = l.ds, g->dt = l.dt;
            if (point)
                LiTextureSamplePoint(values, 3, texture);
            else
                LiTextureSampleArea(values, 3, texture);
            sum += values[0] + values[1] + values[2];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kTextureLookups);
}

void Theirs(benchmark::State &state, OIIO::TextureOpt options, bool point)
{
    Peer &peer = Made().peer;
    const std::vector<TextureLookup> &lookups = Made().lookups;
    float values[3];
    double sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < kTextureLookups; ++i) {
            const TextureLookup &l = lookups[size_t(i) & (kDrawn - 1)];
            peer.system->texture(peer.texture, peer.thread, options, l.s, l.t, point ? 0.0f : l.dsdx, 0.0f,
                                 0.0f, point ? 0.0f : l.dtdy, 3, values);
            sum += double(values[0]) + values[1] + values[2];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kTextureLookups);
}

void BM_TextureNearest(benchmark::State &state)
{
    Ours(state, Made().pyramid, true);
}
void BM_TextureFootprintTrilinear(benchmark::State &state)
{
    Ours(state, Made().pyramid, false);
}
void BM_TextureFootprintTable(benchmark::State &state)
{
    Ours(state, Made().table, false);
}
void BM_OiioClosest(benchmark::State &state)
{
    Theirs(state, NearestOptions(), true);
}
void BM_OiioTrilinear(benchmark::State &state)
{
    Theirs(state, TrilinearOptions(), false);
}
void BM_OiioAnisotropic(benchmark::State &state)
{
    Theirs(state, AnisotropicOptions(), false);
}

void BM_EnvironmentLatLong(benchmark::State &state)
{
    RlEnvironmentMap *map = Made().latLong;
    const std::vector<EnvironmentLookup> &directions = Made().directions;
    const double origin[3] = {0, 0, 0};
    double colour[3], sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < kEnvironmentLookups; ++i) {
            const EnvironmentLookup &l = directions[size_t(i) & (kDrawn - 1)];
            LiEnvironmentSample(colour, map, origin, l.direction, l.cone);
            sum += colour[0] + colour[1] + colour[2];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kEnvironmentLookups);
}

// OpenImageIO's latitude-longitude map (z up) runs s the other way round
// the z axis from ours: its directions are ours mirrored in y, which reads
// the same texel.
Imath::V3f Mirrored(const float *v)
{
    return Imath::V3f(v[0], -v[1], v[2]);
}

void BM_OiioEnvironment(benchmark::State &state)
{
    Peer &peer = Made().peer;
    const std::vector<EnvironmentLookup> &directions = Made().directions;
    OIIO::TextureOpt options = EnvironmentOptions();
    float colour[3];
    double sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < kEnvironmentLookups; ++i) {
            const EnvironmentLookup &l = directions[size_t(i) & (kDrawn - 1)];
            peer.system->environment(peer.environment, peer.thread, options, l.R, l.dRdx, l.dRdy, 3, colour);
            sum += double(colour[0]) + colour[1] + colour[2];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kEnvironmentLookups);
}

void SetFlags(LtNat32 flags)
{
    const LtData value = RlDataNat32(flags, LtTypeBitfield);
    LiControlSet(0x5001C, &value);
}

// Positions anywhere, footprints log-uniform between the finest and the
// coarsest widths with sides up to kMaxAspect apart.
void DrawTextureLookups(std::vector<TextureLookup> &lookups)
{
    std::mt19937 random(17);
    std::uniform_real_distribution<float> position(0.0f, 1.0f);
    std::uniform_real_distribution<double> across(std::log2(kCoarsestAcross), std::log2(kFinestAcross)),
        aspect(-std::log2(kMaxAspect), std::log2(kMaxAspect));
    lookups.resize(kDrawn);
    for (TextureLookup &l : lookups) {
        l.s = position(random), l.t = position(random);
        const double fs = std::exp2(across(random));
        const double ft = std::clamp(fs * std::exp2(aspect(random)), 1.0, kFinestAcross);
        l.dsdx = float(1 / fs), l.dtdy = float(1 / ft);
        l.ds = fs / screenEdge, l.dt = ft / screenEdge;
    }
}

void Cross(const float *a, const float *b, float *out)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

void Scale(float *v, float length)
{
    const float n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int i = 0; i < 3; ++i)
        v[i] *= n > 0 ? length / n : 0;
}

// Unit directions uniform over the sphere, cones log-uniform in texel
// angles; OpenImageIO's derivatives are two directions perpendicular to
// the look-up as long as the cone is wide, the same footprint.
void DrawDirections(std::vector<EnvironmentLookup> &directions, double texelAngle)
{
    std::mt19937 random(23);
    std::normal_distribution<float> axis;
    std::uniform_real_distribution<double> cone(std::log2(kSmallestCone), std::log2(kLargestCone));
    directions.resize(kDrawn);
    for (EnvironmentLookup &l : directions) {
        float d[3], dx[3], dy[3];
        do {
            d[0] = axis(random), d[1] = axis(random), d[2] = axis(random);
        } while (d[0] * d[0] + d[1] * d[1] + d[2] * d[2] < 1e-6f);
        Scale(d, 1);
        l.cone = texelAngle * std::exp2(cone(random));
        const float up[3] = {0, 0, 1}, side[3] = {1, 0, 0};
        Cross(d, std::fabs(d[2]) < 0.9f ? up : side, dx);
        Cross(d, dx, dy);
        Scale(dx, float(l.cone));
        Scale(dy, float(l.cone));
        for (int i = 0; i < 3; ++i)
            l.direction[i] = d[i];
        l.R = Mirrored(d), l.dRdx = Mirrored(dx), l.dRdy = Mirrored(dy);
    }
}

bool Agree(const double *ours, const float *theirs, double tolerance)
{
    for (int c = 0; c < 3; ++c)
        if (!(std::fabs(ours[c] - double(theirs[c])) <= tolerance))
            return false;
    return true;
}

// Nearest look-ups at texel centres read the same texel on both sides.
bool SameTexels(const Setup &made)
{
    std::mt19937 random(29);
    std::uniform_int_distribution<int> texel(0, kEdge - 1);
    OIIO::TextureOpt options = NearestOptions();
    RlShaderGlobals *g = Globals();
    for (int n = 0; n < kChecks; ++n) {
        const int x = texel(random), y = texel(random);
        const float s = (x + 0.5f) / kEdge, t = (y + 0.5f) / kEdge;
        g->s = s, g->t = t;
        double ours[3];
        float theirs[3];
        const unsigned char *texelBytes = &made.texels[(size_t(y) * kEdge + x) * 3];
        const double bytes[3] = {texelBytes[0] / 255.0, texelBytes[1] / 255.0, texelBytes[2] / 255.0};
        if (LiTextureSamplePoint(ours, 3, made.pyramid) != 0 ||
            !made.peer.system->texture(made.peer.texture, made.peer.thread, options, s, t, 0, 0, 0, 0, 3,
                                       theirs) ||
            !Agree(ours, theirs, kTexelTolerance) || !Agree(bytes, theirs, kTexelTolerance)) {
            std::fprintf(stderr, "texel (%d, %d): ours %.6f %.6f %.6f, OpenImageIO %.6f %.6f %.6f\n", x, y,
                         ours[0], ours[1], ours[2], theirs[0], theirs[1], theirs[2]);
            return false;
        }
    }
    return true;
}

// Directions that fall on texel position (x, y) of our map (where its
// bilinear weights are all on one texel) read that texel on both sides,
// OpenImageIO's with closest filtering at no footprint.
bool SameEnvironmentTexels(const Setup &made)
{
    std::mt19937 random(31);
    // Well inside the map, so that a texel position is far from the texel
    // edges of OpenImageIO's slightly wider texel spacing.
    std::uniform_int_distribution<int> texel(kEdge / 4, 3 * kEdge / 4);
    OIIO::TextureOpt options =
        Options(OIIO::TextureOpt::InterpClosest, OIIO::TextureOpt::MipModeNoMIP, false);
    const double origin[3] = {0, 0, 0};
    for (int n = 0; n < kChecks; ++n) {
        const int x = texel(random), y = texel(random);
        const double u = double(x) / (kEdge - 1), v = double(y) / (kEdge - 1);
        const double longitude = M_PI * (1 - 2 * u), latitude = M_PI * (0.5 - v);
        const double d[3] = {std::cos(latitude) * std::cos(longitude),
                             std::cos(latitude) * std::sin(longitude), std::sin(latitude)};
        double ours[3];
        float theirs[3];
        LiEnvironmentSample(ours, made.latLong, origin, d, 0);
        const float direction[3] = {float(d[0]), float(d[1]), float(d[2])};
        const Imath::V3f none(0, 0, 0);
        if (!made.peer.system->environment(made.peer.environment, made.peer.thread, options,
                                           Mirrored(direction), none, none, 3, theirs) ||
            !Agree(ours, theirs, kEnvironmentTolerance)) {
            std::fprintf(stderr,
                         "environment texel (%d, %d): ours %.6f %.6f %.6f, OpenImageIO %.6f %.6f %.6f\n", x,
                         y, ours[0], ours[1], ours[2], theirs[0], theirs[1], theirs[2]);
            return false;
        }
    }
    return true;
}

// One pass of every peer method over the drawn look-ups, so that the timed
// runs find the tiles in the cache as ours find their texels in memory.
void WarmPeer(const Setup &made)
{
    const OIIO::TextureOpt methods[3] = {NearestOptions(), TrilinearOptions(), AnisotropicOptions()};
    float values[3];
    for (OIIO::TextureOpt options : methods)
        for (const TextureLookup &l : made.lookups)
            made.peer.system->texture(made.peer.texture, made.peer.thread, options, l.s, l.t, l.dsdx, 0, 0,
                                      l.dtdy, 3, values);
    OIIO::TextureOpt options = EnvironmentOptions();
    for (const EnvironmentLookup &l : made.directions)
        made.peer.system->environment(made.peer.environment, made.peer.thread, options, l.R, l.dRdx, l.dRdy,
                                      3, values);
}

// The folder the texture files go to, removed with them however the
// benchmark ends main.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zurtkit-texture-lookup-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~ScratchFolder()
    {
        if (m_path.empty())
            return;
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;
    const std::string &Path() const { return m_path; }

private:
    std::string m_path;
};

// Writes the image as a tiled, mip-mapped texture file of the mode.
bool MakeTexture(OIIO::ImageBufAlgo::MakeTextureMode mode, const std::vector<unsigned char> &texels,
                 const std::string &file)
{
    const OIIO::ImageSpec spec(kEdge, kEdge, 3, OIIO::TypeDesc::UINT8);
    const OIIO::ImageBuf source(spec, const_cast<unsigned char *>(texels.data()));
    OIIO::ImageSpec config;
    config.tile_width = config.tile_height = 64;
    config.attribute("compression", "none");
    if (mode == OIIO::ImageBufAlgo::MakeTxTexture)
        config.attribute("wrapmodes", "periodic,periodic");
    if (!OIIO::ImageBufAlgo::make_texture(mode, source, file, config)) {
        std::fprintf(stderr, "%s: %s\n", file.c_str(), OIIO::geterror().c_str());
        return false;
    }
    return true;
}

// Our textures and map, the peer's files and handles, the drawn look-ups
// and the checks; false with a message when any of them fails.
bool Prepare(Setup &made, const ScratchFolder &folder)
{
    made.texels.resize(size_t(kEdge) * kEdge * 3);
    std::mt19937 random(9);
    for (unsigned char &b : made.texels)
        b = static_cast<unsigned char>(random());
    // Flags without the context bits: every purpose but the default one
    // filters the projected footprint; bit 0 picks area tables.
    SetFlags(0x0);
    made.pyramid = RlTextureBuild(0, 0, made.texels.data(), 0, 3, kEdge, kEdge, 0, nullptr);
    made.image = LiImageCreate();
    if (made.image) {
        made.image->width = made.image->height = kEdge;
        if (LiImageAllocateData(made.image) == 0) {
            for (LtNat32 y = 0; y < kEdge; ++y)
                std::memcpy(made.image->data + size_t(y) * made.image->stride,
                            made.texels.data() + size_t(y) * kEdge * 3, size_t(kEdge) * 3);
            made.latLong = LiEnvironmentCreate(&made.image, kRlEnvironmentLatLong);
        }
    }
    SetFlags(0x1);
    made.table = RlTextureBuild(0, 0, made.texels.data(), 0, 3, kEdge, kEdge, 0, nullptr);
    RlShadingContext *c = RlShadingContextGet();
    auto *aa = c ? static_cast<RlAAState *>(c->aaState) : nullptr;
    if (!made.pyramid || !made.table || !made.latLong || !aa || !c->shaderGlobals) {
        std::fprintf(stderr, "no textures, environment map or shading state\n");
        return false;
    }
    c->imageWidth = c->imageHeight = &screenEdge;
    c->imageDefaultScale = 1;
    RlShaderGlobals *g = c->shaderGlobals;
    for (int i = 0; i < 3; ++i)
        g->P[i] = 0, g->dPds[i] = i == 0, g->dPdt[i] = i == 1;
    aa->activeKind = kRlAAKindLightLoop;

    if (folder.Path().empty()) {
        std::fprintf(stderr, "no temporary folder\n");
        return false;
    }
    const std::string textureFile = folder.Path() + "/texture.tx",
                      environmentFile = folder.Path() + "/latlong.tx";
    if (!MakeTexture(OIIO::ImageBufAlgo::MakeTxTexture, made.texels, textureFile) ||
        !MakeTexture(OIIO::ImageBufAlgo::MakeTxEnvLatl, made.texels, environmentFile))
        return false;
    Peer &peer = made.peer;
    peer.system = OIIO::TextureSystem::create(false);
    if (!peer.system) {
        std::fprintf(stderr, "no OpenImageIO texture system\n");
        return false;
    }
    peer.system->attribute("max_memory_MB", float(kCacheMegabytes));
    // Our latitude-longitude maps have z up.
    peer.system->attribute("latlong_up", "z");
    peer.thread = peer.system->get_perthread_info();
    peer.texture = peer.system->get_texture_handle(OIIO::ustring(textureFile), peer.thread);
    peer.environment = peer.system->get_texture_handle(OIIO::ustring(environmentFile), peer.thread);
    if (!peer.texture || !peer.environment) {
        std::fprintf(stderr, "OpenImageIO opens no texture: %s\n", peer.system->geterror().c_str());
        return false;
    }

    DrawTextureLookups(made.lookups);
    DrawDirections(made.directions, made.latLong->texelAngle);
    if (!SameTexels(made) || !SameEnvironmentTexels(made)) {
        std::fprintf(stderr, "the two sides read different texels\n");
        return false;
    }
    WarmPeer(made);
    return true;
}

void Release(Setup &made)
{
    if (made.peer.system)
        OIIO::TextureSystem::destroy(made.peer.system);
    made.peer = Peer{};
    if (made.pyramid)
        RlTextureRelease(made.pyramid, 0);
    if (made.table)
        RlTextureRelease(made.table, 0);
    LiEnvironmentDestroy(made.latLong);
    if (made.image)
        LiImageDestroy(made.image);
    made.pyramid = made.table = nullptr;
    made.latLong = nullptr;
    made.image = nullptr;
}

} // namespace

BENCHMARK(BM_TextureNearest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OiioClosest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextureFootprintTrilinear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OiioTrilinear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextureFootprintTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OiioAnisotropic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnvironmentLatLong)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OiioEnvironment)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryShaderDatabase);
    LiInstallModule(LiEntryView);
    LiInstallModule(LiEntryShader);
    LiSystemStart();
    int status = 1;
    if (!SetUnitParallelView(kEdge)) {
        std::fprintf(stderr, "no unit parallel view\n");
    } else {
        ScratchFolder folder;
        Setup &made = Made();
        if (Prepare(made, folder)) {
            benchmark::Initialize(&argc, argv);
            RatioReporter reporter;
            benchmark::RunSpecifiedBenchmarks(&reporter);
            reporter.PrintRatios({{"BM_TextureNearest", "BM_OiioClosest"},
                                  {"BM_TextureFootprintTrilinear", "BM_OiioTrilinear"},
                                  {"BM_TextureFootprintTable", "BM_OiioAnisotropic"},
                                  {"BM_EnvironmentLatLong", "BM_OiioEnvironment"}});
            benchmark::Shutdown();
            status = 0;
        }
        Release(made);
    }
    LiSystemTerminate();
    return status;
}
