// The run-time library shaders' tables, prototypes and entries.
#include "gl_rtlib.h"

#include "lishaddb.h"
#include "limemman.h"
#include "si_noise.h"
#include "si_tex.h"
#include "st_cnstr.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>
#include <random>
#include <utility>

namespace
{

// Serves both as the number of rows in the gradient tables and as the side of the square simple
// noise2 table. The edge loops in RlRtSimpleNoise2Compute write the last row and column as a
// literal 255, so the two must change together.
constexpr int kLattice = 256;
// The step in noise space between neighbouring texels. It is 15/128, which binary floating point
// holds exactly, and the 256 steps span 30 units.
constexpr double kSpacing = 0.1171875;

// A permutation of 0 to 255 with the given values at the given places.
std::array<int, kLattice> Permutation(std::mt19937 &random, const std::vector<std::pair<int, int>> &fixed)
{
    std::array<int, kLattice> p;
    for (int i = 0; i < kLattice; ++i)
        p[size_t(i)] = i;
    // Shuffling first and pinning afterwards keeps the result a permutation, because the pinning
    // only swaps elements.
    std::shuffle(p.begin(), p.end(), random);
    // For the pair (0, 83) the loop finds where 83 landed and swaps it with place 0. Places and
    // values must lie in 0 to 255, and neither may repeat, or a later swap would move an earlier
    // pinned value.
    for (const auto &[at, value] : fixed) {
        const auto where = std::find(p.begin(), p.end(), value);
        std::swap(p[size_t(at)], *where);
    }
    return p;
}

// Random unit vectors of n components.
void UnitVector(std::mt19937 &random, float *out, int n)
{
    // Independent normal components, divided by their length, give directions with no preferred
    // axis. The caller may ask for at most three components, the size of v.
    std::normal_distribution<double> normal;
    double v[3] = {0, 0, 0}, length = 0;
    // The zero start forces a first pass, and a vector too short to divide by is drawn again.
    // Inside the loop length holds the squared sum until the root is taken.
    while (length < 1e-6) {
        length = 0;
        for (int k = 0; k < n; ++k) {
            v[k] = normal(random);
            length += v[k] * v[k];
        }
        length = std::sqrt(length);
    }
    for (int k = 0; k < n; ++k)
        out[k] = static_cast<float>(v[k] / length);
}

// One prescribed table entry: its place and its channels. The permutation value is the last
// channel in use, so a three-channel table has it in v[2] and ignores v[3].
struct Row
{
    int at;
    float v[4];
};

// A table of `entries` entries of `channels` floats: gradients of
// channels - 1 components and the permutation last; the given rows as the
// reference layout has them; entries from 256 on repeat the first.
std::vector<float> Table(unsigned seed, int channels, int entries, const std::vector<Row> &rows)
{
    // The fixed seed makes the tables repeat from run to run of the same build. Changing the order
    // of the draws below changes every entry that is not prescribed.
    std::mt19937 random(seed);
    std::vector<std::pair<int, int>> fixed;
    for (const Row &r : rows)
        fixed.push_back({r.at, int(r.v[channels - 1])});
    const std::array<int, kLattice> p = Permutation(random, fixed);
    std::vector<float> t(size_t(entries) * size_t(channels));
    for (int i = 0; i < kLattice; ++i) {
        float *e = &t[size_t(i) * size_t(channels)];
        UnitVector(random, e, channels - 1);
        e[channels - 1] = float(p[size_t(i)]);
    }
    // This replaces the random gradients of the prescribed rows. Their permutation values were
    // already pinned above, so the last channel stays a permutation of 0 to 255.
    for (const Row &r : rows)
        std::memcpy(&t[size_t(r.at) * size_t(channels)], r.v, sizeof(float) * size_t(channels));
    // The copy must run upwards: entry 512 takes entry 256, which this same loop filled from entry
    // 0. With 256 entries it does nothing; fewer than 256 would not hold the rows written above.
    for (int i = kLattice; i < entries; ++i)
        std::memcpy(&t[size_t(i) * size_t(channels)], &t[size_t(i - kLattice) * size_t(channels)],
                    sizeof(float) * size_t(channels));
    return t;
}

// The shared simple noise2 table and the instances holding it.
std::mutex g_sharedLock;
// Both this pointer and the count below are touched only under g_sharedLock. The count rises only
// when an acquire hands out a table.
float *g_shared = nullptr;
LtNat32 g_holders = 0;

// Rows follow one another, four floats to a texel: row 1, column 0, channel 0 is float 1024.
float &At(float *t, int row, int column, int channel)
{
    return t[(size_t(row) * kLattice + size_t(column)) * 4 + size_t(channel)];
}

// Filled by RlRtLibraryConstruct and read by the entries below. An entry receives only the
// instance's data, so its slot is compiled in as the template argument.
RlRtLibrary g_libraries[kRlRtLibraryCount];

constexpr LtNat32 kPrivate = 0;

template <LtNat32 N>
LtStatus Create(void *data)
{
    const RlRtLibrary &l = g_libraries[N];
    RlTextureInfo *info = LiTextureInfoCreate();
    LtData value = RlDataPointer(info);
    value.type = LtTypeGenericPtr;
    // The pointer is stored even when it is null, so that Destroy and RlRtLibraryDescription find
    // a definite value.
    RlShaderDataSetItem(data, 2, kPrivate, &value);
    if (!info)
        return 0;
    // The shared flag takes precedence over the table function. Acquiring counts this instance as
    // a holder, which Destroy balances with a release.
    const void *table = l.sharedTable ? RlRtSimpleNoise2Acquire() : l.table ? l.table() : nullptr;
    const LtData pixels = RlDataPointer(const_cast<void *>(table));
    LiTextureInfoSet(info, 0, &pixels);
    // Items 4, 1 and 2 carry the library's own format, width and height; the other words are the
    // same for all the libraries.
    const std::pair<LtNat32, LtNat32> items[] = {{6, 4}, {4, l.format}, {5, 1}, {1, l.width}, {2, l.height},
                                                 {7, 0}, {8, 0},        {9, 1}, {10, 1},      {12, 0}};
    for (const auto &[key, word] : items) {
        const LtData v = RlDataNat32(word, LtTypeNat32);
        LiTextureInfoSet(info, key, &v);
    }
    return 0;
}

template <LtNat32 N>
LtStatus Destroy(void *data)
{
    LtData value{};
    RlShaderDataGetItem(data, 2, kPrivate, &value);
    if (auto *info = static_cast<RlTextureInfo *>(value.value.ptr)) {
        // The description goes before the table it was given, since the release may free that
        // table.
        LiTextureInfoDestroy(info, 0);
        if (g_libraries[N].sharedTable)
            RlRtSimpleNoise2Release();
    }
    // Clearing the private value keeps a repeated call from destroying the description or
    // releasing the table twice.
    const LtData none = RlDataPointer(nullptr);
    RlShaderDataSetItem(data, 2, kPrivate, &none);
    return 0;
}

template <LtNat32 N>
LtStatus Reset(void *data)
{
    // A library without generator flags leaves flag word 7 as it is.
    if (g_libraries[N].generatorFlags)
        RlStSetFlagSet(data, 7, g_libraries[N].generatorFlags);
    return 0;
}

// Expands the sequence 0, 1, 2 and so on into an array whose element i is the entry compiled for
// slot i. This turns a slot known only at run time into a plain function pointer.
template <LtNat32... N>
constexpr std::array<RlStDataFunc, sizeof...(N)> Entries(std::integer_sequence<LtNat32, N...>, int which)
{
    return which == 0   ? std::array<RlStDataFunc, sizeof...(N)>{Create<N>...}
           : which == 1 ? std::array<RlStDataFunc, sizeof...(N)>{Destroy<N>...}
                        : std::array<RlStDataFunc, sizeof...(N)>{Reset<N>...};
}

} // namespace

const float *RlRtGradientTable()
{
    // Built on the first call, under the language's guard for local statics, and kept until the
    // process ends. The first row puts 83 in the permutation channel of entry 0, and entry 256
    // repeats it.
    static const std::vector<float> table = Table(0x5eed1, 4, kRlRtGradientEntries,
                                                  {{0, {-0.59391f, -0.31352f, -0.74093f, 83}},
                                                   {1, {-0.02046f, -0.6636f, -0.74781f, 49}},
                                                   {2, {-0.69098f, 0.5409f, 0.47956f, 0}},
                                                   {255, {-0.9882f, 0.15307f, 0.00624f, 234}}});
    return table.data();
}

const float *RlRtNoise2Table()
{
    // With three channels the third number is the permutation value: entry 1 holds 16, and the
    // trailing zero is never copied.
    static const std::vector<float> table = Table(0x5eed2, 3, kRlRtGradientEntries,
                                                  {{0, {0.82221f, 0.56919f, 0, 0}},
                                                   {1, {0.22304f, -0.97481f, 16, 0}},
                                                   {255, {0.95673f, -0.29098f, 13, 0}}});
    return table.data();
}

const float *RlRtPerlinTable()
{
    // Exactly 256 entries, so nothing is repeated at the end and a reader has to wrap its own
    // index.
    static const std::vector<float> table = Table(0x5eed3, 4, kLattice,
                                                  {{0, {-0.00046f, -0.75272f, 0.65834f, 252}},
                                                   {1, {0.40528f, -0.42906f, 0.80726f, 27}},
                                                   {255, {0.49363f, -0.38339f, -0.78061f, 11}}});
    return table.data();
}

float *RlRtSimpleNoise2Compute()
{
    auto *t = static_cast<float *>(LiAllocate(size_t(kLattice) * kLattice * 4 * sizeof(float)));
    if (!t)
        return nullptr;
    for (int r = 0; r < kLattice; ++r)
        for (int c = 0; c < kLattice; ++c) {
            // The four channels hold the noise at the corners of one cell: its own point, the next
            // column, the next row, and both. Neighbouring texels therefore repeat each other's
            // values, and a change to one lattice point must reach each copy.
            At(t, r, c, 0) = static_cast<float>(LiNoise2(c * kSpacing, r * kSpacing));
            At(t, r, c, 1) = static_cast<float>(LiNoise2((c + 1) * kSpacing, r * kSpacing));
            At(t, r, c, 2) = static_cast<float>(LiNoise2(c * kSpacing, (r + 1) * kSpacing));
            At(t, r, c, 3) = static_cast<float>(LiNoise2((c + 1) * kSpacing, (r + 1) * kSpacing));
        }
    // The edges averaged with the opposite ones, so that the table tiles.
    for (int k = 1; k < kLattice; ++k) {
        // Column 0 becomes the mean of columns 255 and 1, and row 0 likewise. The new value also
        // goes to the texel before it, which holds the same point as its next-row or next-column
        // corner. The reads stay off row 0 and column 0, so no mean feeds another; point (0, 0)
        // keeps its own noise.
        float m = (At(t, k, 255, 0) + At(t, k, 1, 0)) / 2;
        At(t, k, 0, 0) = m;
        At(t, k - 1, 0, 2) = m;
        m = (At(t, 1, k, 0) + At(t, 255, k, 0)) / 2;
        At(t, 0, k, 0) = m;
        At(t, 0, k - 1, 1) = m;
    }
    // Corners beyond the last column or row take the values of column 0 or row 0. This has to
    // follow the averaging, which settles those values. For k = 1, texel (0, 255) gets its channel
    // 1 from point (0, 0) and its channel 3 from point (1, 0).
    for (int k = 1; k < kLattice; ++k) {
        At(t, k - 1, 255, 1) = At(t, k - 1, 0, 0);
        At(t, k - 1, 255, 3) = At(t, k, 0, 0);
        At(t, 255, k - 1, 2) = At(t, 0, k - 1, 0);
        At(t, 255, k - 1, 3) = At(t, 0, k, 0);
    }
    return t;
}

const float *RlRtSimpleNoise2Acquire()
{
    std::lock_guard<std::mutex> hold(g_sharedLock);
    // The lock is held through the computation, so two first holders cannot both build the table.
    if (!g_shared)
        g_shared = RlRtSimpleNoise2Compute();
    // A failed allocation is not counted, and the next acquire tries again.
    if (g_shared)
        ++g_holders;
    return g_shared;
}

void RlRtSimpleNoise2Release()
{
    std::lock_guard<std::mutex> hold(g_sharedLock);
    // With two holders the count drops to one and the table stays; the last release brings it to
    // zero and goes on to free it. A count already at zero is left alone, as it would wrap round.
    if (g_holders == 0 || --g_holders > 0)
        return;
    LiDeallocate(g_shared);
    g_shared = nullptr;
}

const float *RlRtSimpleNoise2Current()
{
    // The caller is not counted as a holder, so the pointer is good only while some instance keeps
    // the table alive.
    std::lock_guard<std::mutex> hold(g_sharedLock);
    return g_shared;
}

RlTextureInfo *RlRtLibraryDescription(void *data)
{
    LtData value{};
    if (RlShaderDataGetItem(data, 2, kPrivate, &value) != 0)
        return nullptr;
    return static_cast<RlTextureInfo *>(value.value.ptr);
}

LtStatus RlRtLibraryConstruct(LtNat32 slot, const RlRtLibrary &library)
{
    if (slot >= kRlRtLibraryCount)
        return 2;
    // Stored before the prototype is built, because the entries handed over below read it. Only
    // the pointers are copied, so the strings must outlive the prototype.
    g_libraries[slot] = library;
    static const auto creates = Entries(std::make_integer_sequence<LtNat32, kRlRtLibraryCount>{}, 0);
    static const auto destroys = Entries(std::make_integer_sequence<LtNat32, kRlRtLibraryCount>{}, 1);
    static const auto resets = Entries(std::make_integer_sequence<LtNat32, kRlRtLibraryCount>{}, 2);
    // The single uniform has index 0, the one kPrivate names.
    const RlStUniform uniforms[] = {{.name = library.uniform, .type = LtTypeGenericPtr, .flags = 0xB00}};
    const LtStatus status = RlStConstruct({.shaderClass = kRlRtLibraryClass,
                                           .name = library.name,
                                           .version = kRlRtLibraryVersion,
                                           .uniforms = uniforms,
                                           .defaultFlags = {0, 0, 4, 0x440013, 0, 0, 0, 0},
                                           .prepare = resets[slot],
                                           .setFlags = creates[slot],
                                           .release = destroys[slot],
                                           .gpuText = library.text});
    if (status)
        return status;
    // The GPU record holds the library's Cg text, which the program
    // generation reads as the library's code.
    LtShaderPrototype prototype = LiShaderPrototypeFindFromName(kRlRtLibraryClass, library.name);
    LtData record{};
    // The record keeps the text's address, not a copy. If the prototype or its record is not
    // found, the text is not attached and the call still succeeds.
    if (prototype && LiShaderPrototypeGetEntryCode(prototype, 17, 2, &record) == 0 && record.value.ptr)
        static_cast<RlGpuProgram *>(record.value.ptr)->program = const_cast<char *>(library.text);
    return 0;
}
