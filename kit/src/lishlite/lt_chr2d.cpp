// "chrome 2D" (polished metal: the lit surface colour plus a fixed, smooth
// random environment looked up in the reflected eye direction) and "base"
// (the surface colour times the incident colour) reflectances.
#include "lishlite.h"

#include "limemman.h"
#include "lt_kit.h"
#include "sh_rayrq.h"
#include "si_fres.h"
#include "si_tex.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <numbers>
#include <set>

namespace
{

constexpr LtNat32 kReflectanceClass = 0x50002;

// Argument positions in the order of the constructor's list. kKd is the predefined "reflectance
// kd", which ChromePrepare fills in.
enum : LtNat32
{
    kAmbient,
    kDiffuse,
    kSpecular,
    kChrome,
    kRoughness,
    kKd,
};

// Uniform slots, which must keep the order of kUniforms in the constructor.
enum : LtNat32
{
    kColumnsPerRadian,
    kRowsPerRadian,
    kExponent,
    kParam1,
    kLookUp,
    kSpecExp,
};

// kSide has to stay a multiple of kBlock so that the blocks cover the table exactly. The sizes are
// also written as plain numbers in FillBlock, ChromeFlags, ChromePrepare and the GPU text, so a
// change here must be carried there.
constexpr int kSide = 200, kBlock = 10, kCoarse = kSide / kBlock;

// The environment every instance shares while any holds it, built from a
// generator of its own seeded with 0, so it is the same each time it is
// built. Each instance that counts towards it is recorded, so one whose
// build failed never releases another's table.
struct ChromeTable
{
    double colours[kSide][kSide][3];
};
struct ChromeFloats
{
    float colours[kSide * kSide * 3];
};
// The lock guards all the other members. Between locked sections, table and floats are both set
// while holders has entries and both null while it is empty.
struct Shared
{
    std::mutex lock;
    ChromeTable *table = nullptr;
    ChromeFloats *floats = nullptr;
    std::set<const void *> holders;
};

Shared &Environment()
{
    static Shared shared;
    return shared;
}

constexpr double kPalette[10][3] = {{0.25, 0.25, 0.25}, {0.9, 0.9, 0.9},   {0.4, 0.4, 0.5}, {0.9, 0.9, 1.0},
                                    {0.5, 0.6, 0.6},    {0.5, 0.5, 0.6},   {1.0, 1.0, 1.0}, {1.0, 1.0, 1.0},
                                    {0.5, 0.5, 0.7},    {0.15, 0.15, 0.26}};

// The 10 x 10 block whose top left texel is (row, column): bilinear between
// its four corner texels, the table wrapping round past its last row and
// column.
void FillBlock(ChromeTable *t, int row, int column)
{
    // The last block wraps round: row 190 takes its lower corners from row 0, so the table repeats
    // without a seam.
    const int row1 = (row + kBlock) % kSide, column1 = (column + kBlock) % kSide;
    for (int i = 0; i < kBlock; ++i)
        for (int j = 0; j < kBlock; ++j) {
            const double a = i / 10.0, b = j / 10.0;
            for (int c = 0; c < 3; ++c) {
                const double top = t->colours[row][column][c] * (1 - b) + t->colours[row][column1][c] * b;
                const double bottom =
                    t->colours[row1][column][c] * (1 - b) + t->colours[row1][column1][c] * b;
                // For i = j = 0 both weights are 0 and the corner is written back unchanged, so
                // blocks filled later still read the original coarse colours. For i = 5, j = 0 the
                // texel is half the upper and half the lower corner.
                t->colours[row + i][column + j][c] = top * (1 - a) + bottom * a;
            }
        }
}

void Build(ChromeTable *t)
{
    RlLtRandom random(0);
    for (int R = 0; R < kCoarse; ++R)
        for (int C = 0; C < kCoarse; ++C) {
            // Rounds to the nearest palette entry: a draw of 0.5 gives 4.5 + 0.5 = 5. For draws
            // from 0 to 1 the index stays within 0 to 9, and the first and last entries get half
            // the share of the others.
            const int index = static_cast<int>(9 * random.Next() + 0.5);
            std::memcpy(t->colours[kBlock * R][kBlock * C], kPalette[index], sizeof kPalette[index]);
        }
    // Corners first, then blocks: every block reads only coarse texels.
    for (int R = 0; R < kCoarse; ++R)
        for (int C = 0; C < kCoarse; ++C)
            FillBlock(t, kBlock * R, kBlock * C);
}

LtData Word(LtNat32 type, LtNat32 value)
{
    return RlDataNat32(value, type);
}

RlTextureInfo *LookUp(void *data)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStUniform, kLookUp, &v);
    return static_cast<RlTextureInfo *>(v.value.ptr);
}

LtStatus ChromeFlags(void *data)
{
    Shared &shared = Environment();
    float *floats = nullptr;
    {
        // Allocating and building happen under the lock, so a second instance starting at the same
        // time waits and then finds a complete table. If one of the two allocations fails, both
        // are given up and this instance is not recorded as a holder.
        std::lock_guard<std::mutex> hold(shared.lock);
        if (shared.holders.empty()) {
            shared.table = static_cast<ChromeTable *>(LiAllocate(sizeof(ChromeTable)));
            shared.floats = static_cast<ChromeFloats *>(LiAllocate(sizeof(ChromeFloats)));
            if (shared.table && shared.floats) {
                Build(shared.table);
                const double *from = &shared.table->colours[0][0][0];
                for (int i = 0; i < kSide * kSide * 3; ++i)
                    shared.floats->colours[i] = static_cast<float>(from[i]);
            } else {
                LiDeallocate(shared.table);
                LiDeallocate(shared.floats);
                shared.table = nullptr;
                shared.floats = nullptr;
            }
        }
        if (shared.table) {
            shared.holders.insert(data);
            // The pointer stays valid after the lock is released, because this instance now counts
            // as a holder and the tables are freed with the last one.
            floats = shared.floats->colours;
        }
    }
    // Made even when the tables could not be built; item 0, the pixel pointer, is then null.
    RlTextureInfo *info = LiTextureInfoCreate();
    if (info) {
        const LtData table = RlDataPointer(floats);
        LiTextureInfoSet(info, 0, &table);
        const std::pair<LtNat32, LtData> keys[] = {
            {1, Word(LtTypeNat32, 200)},  {2, Word(LtTypeNat32, 200)}, {4, Word(LtTypeEnum, 0)},
            {5, Word(LtTypeEnum, 1)},     {6, Word(LtTypeEnum, 4)},    {7, Word(LtTypeEnum, 0)},
            {8, Word(LtTypeEnum, 0)},     {9, Word(LtTypeEnum, 1)},    {10, Word(LtTypeEnum, 1)},
            {12, Word(LtTypeBoolean, 0)},
        };
        for (const auto &[key, value] : keys)
            LiTextureInfoSet(info, key, &value);
    }
    const LtData v = RlDataPointer(info);
    RlShaderDataSetItem(data, kRlStUniform, kLookUp, &v);
    RlStSetFlagSet(data, 7, 0xF0022);
    return 0;
}

LtStatus ChromeEnd(void *data)
{
    Shared &shared = Environment();
    {
        std::lock_guard<std::mutex> hold(shared.lock);
        // erase returns 0 for an instance that was not recorded, which then frees nothing. Testing
        // for an empty set after the erase leaves the tables to the last holder.
        if (shared.holders.erase(data) && shared.holders.empty()) {
            LiDeallocate(shared.table);
            LiDeallocate(shared.floats);
            shared.table = nullptr;
            shared.floats = nullptr;
        }
    }
    if (RlTextureInfo *info = LookUp(data))
        LiTextureInfoDestroy(info, 0);
    const LtData none = RlDataPointer(nullptr);
    RlShaderDataSetItem(data, kRlStUniform, kLookUp, &none);
    return 0;
}

LtStatus ChromePrepare(void *data)
{
    // Copies the diffuse factor into the predefined argument, so the two agree after each
    // preparation.
    RlStSetReal(data, kRlStArgument, kKd, RlStReal(data, kDiffuse));
    const double roughness = RlStReal(data, kRoughness);
    // Roughness 0.1 gives an exponent of 10. Below 0.0001 it stays at 1e4, the value reached at
    // that limit, so there is no jump and no division by zero.
    const double e = std::fabs(roughness) >= 0.0001 ? 1 / roughness : 1e4;
    RlLtSetSlot(data, kExponent, e);
    RlLtSetSlot(data, kSpecExp, e);
    // Half a circle spans 200 columns, so a full turn passes over the table twice. The polar angle
    // from 0 to pi spans rows 0 to 100, half the table's height.
    RlLtSetSlot(data, kColumnsPerRadian, 200 / std::numbers::pi);
    RlLtSetSlot(data, kRowsPerRadian, 100 / std::numbers::pi);
    RlLtSetPointSlot(data, kParam1, RlStReal(data, kAmbient), RlStReal(data, kChrome),
                     RlStReal(data, kDiffuse), RlStReal(data, kSpecular));
    return 0;
}

// The table texel for a reflected direction: the column from its azimuth
// (both half circles onto columns 100 to 299, modulo 200), the row from its
// polar angle.
void Texel(const double *r, double columnsPerRadian, double rowsPerRadian, int *row, int *column)
{
    // Stays 0 when r[1] is 0 or not a number. For r = (1, 1) the angle is pi/4 + pi/2, which times
    // 200/pi is about column 150; (-1, -1) gives -3pi/4 + 3pi/2 and the same column.
    double c = 0;
    if (r[1] > 0)
        c = (std::atan2(r[1], r[0]) + std::numbers::pi / 2) * columnsPerRadian;
    else if (r[1] < 0)
        c = (std::atan2(r[1], r[0]) + 3 * std::numbers::pi / 2) * columnsPerRadian;
    // Rounding can push a unit vector's component slightly past 1, where acos would return NaN. A
    // z of 0 gives pi/2 * 100/pi, about row 50.
    const double z = std::isnan(r[2]) ? 1 : std::clamp(r[2], -1.0, 1.0);
    const double w = std::acos(z) * rowsPerRadian;
    // Whole parts of finite values only; a direction that is not a number
    // looks up the first texel.
    const auto whole = [](double v) {
        // Converting a double that does not fit into long is undefined, hence the limit. The
        // remainder is then brought into 0 to 199 for negative values too.
        return std::isfinite(v) && std::fabs(v) < 1e9 ? static_cast<long>(v) : 0L;
    };
    *column = static_cast<int>(((whole(c) % kSide) + kSide) % kSide);
    *row = static_cast<int>(((whole(w) % kSide) + kSide) % kSide);
}

LtStatus ChromeEvaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    Shared &shared = Environment();
    // The table is there while this instance holds a share of it.
    const ChromeTable *table = nullptr;
    {
        // The lock covers just the fetching of the pointer. The texels are read without it, as the
        // table does not change once built and this instance's share keeps it allocated.
        std::lock_guard<std::mutex> hold(shared.lock);
        if (shared.holders.count(data))
            table = shared.table;
    }
    // Without a table the lighting is skipped as well, and Co keeps the surface colour it came in
    // with.
    if (!table)
        return 0;
    // Co is both input and output, so the surface colour is saved before the light terms overwrite
    // it.
    double surface[3];
    std::memcpy(surface, g->Co, sizeof surface);
    const double ambient = RlStReal(data, kAmbient), diffuse = RlStReal(data, kDiffuse),
                 specular = RlStReal(data, kSpecular), chrome = RlStReal(data, kChrome);
    double term[3];
    if (ambient != 0) {
        LiAmbientTerm(term);
        for (int i = 0; i < 3; ++i)
            g->Co[i] = ambient * term[i];
    } else {
        g->Co[0] = g->Co[1] = g->Co[2] = 0;
    }
    if (diffuse != 0) {
        LiDiffuseTerm(term);
        for (int i = 0; i < 3; ++i)
            g->Co[i] += diffuse * term[i];
    }
    // The surface colour tints ambient and diffuse light; specular and chrome are added
    // afterwards, untinted. With a surface of 0.8, an ambient part of 0.2 and a diffuse part of
    // 0.3 this gives 0.5 * 0.8 = 0.4, and a specular part of 0.2 raises it to 0.6.
    for (int i = 0; i < 3; ++i)
        g->Co[i] *= surface[i];
    if (specular != 0) {
        LiSpecularTerm(term, RlLtSlot(data, kExponent));
        for (int i = 0; i < 3; ++i)
            g->Co[i] += specular * term[i];
    }
    if (chrome == 0 || !g->N)
        return 0;
    double r[3];
    LiReflect(r, g->unitI, g->N);
    int row = 0, column = 0;
    Texel(r, RlLtSlot(data, kColumnsPerRadian), RlLtSlot(data, kRowsPerRadian), &row, &column);
    // The sum is not clamped, so bright light and chrome together can pass 1.
    for (int i = 0; i < 3; ++i)
        g->Co[i] += chrome * table->colours[row][column][i];
    return 0;
}

// Repeats Texel with its numbers written out: pi/2, 3pi/2, 200/pi and 100/pi. Param1 holds
// ambient, chrome, diffuse and specular in x to w, the order ChromePrepare stores, which differs
// from that of the arguments.
constexpr const char *kChromeGpu = R"(    float3 surface = Co;
    Co = (Ambient * Param1.x + Diffuse * Param1.z) * surface + Specular * Param1.w;
    float3 rf = reflect(UnitI, N);
    float a = atan2(rf.y, rf.x);
    float column = rf.y > 0.0 ? floor((a + 1.5707963268) * 63.6619772385)
                 : (rf.y == 0.0 ? 0.0 : floor((a + 4.7123889804) * 63.6619772385));
    float row = floor(acos(clamp(rf.z, -1.0, 1.0)) * 31.8309886192);
    column = fmod(column, 200.0);
    row = fmod(row, 200.0);
    Co += texRECT(LookUpTable, float2(column, row)).xyz * Param1.y;
)";

// Without an incident colour, Co stays the plain surface colour.
LtStatus BaseEvaluate(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    if (g->Ci)
        for (int i = 0; i < 3; ++i)
            g->Co[i] *= g->Ci[i];
    return 0;
}

} // namespace

// Returns -1 for a position outside the table or while no instance holds one. Colours in the table
// lie between 0.15 and 1, so -1 cannot be mistaken for one. The lock is held through the read so
// that ChromeEnd cannot free the table meanwhile.
double RlChromeTableTexel(int row, int column, int channel)
{
    Shared &shared = Environment();
    std::lock_guard<std::mutex> hold(shared.lock);
    if (!shared.table || row < 0 || row >= kSide || column < 0 || column >= kSide || channel < 0 ||
        channel > 2)
        return -1;
    return shared.table->colours[row][column][channel];
}

LtStatus rls_chrome_2D_reflectance(void)
{
    static constexpr RlStRange kUnit = RlStBetween(0, 1);
    const RlStArgument arguments[] = {
        RlLtDictionary(10006, kRlVersion60),
        RlLtDictionary(10007, kRlVersion60),
        RlLtDictionary(10008, kRlVersion60),
        RlLtDictionary(10065, kRlVersion60),
        RlLtDictionary(10005, kRlVersion60),
        RlLtOwn(12, "reflectance kd", RlLtReal(0), nullptr, nullptr, kRlVersion56, kRlLtPredefined),
        RlLtOwn(13, "reflectance kt", RlLtReal(0), nullptr, nullptr, kRlVersion56, kRlLtPredefined),
        RlLtOwn(28, "roughness", RlLtReal(0.1), &kUnit),
        RlLtOwn(29, "ambient factor", RlLtReal(1.0), &kUnit),
        RlLtOwn(30, "diffuse factor", RlLtReal(0.5), &kUnit),
        RlLtOwn(31, "specular factor", RlLtReal(0.5), &kUnit),
        RlLtOwn(32, "chrome factor", RlLtReal(0.3), &kUnit),
    };
    // The older arguments stand in a different order from the current ones: roughness is 4 now but
    // first among the older ones at 7, followed by the four factors at 8 to 11.
    static const RlStHistory kHistories[] = {{0, 8}, {1, 9}, {2, 10}, {3, 11}, {4, 7}};
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeFloat, kRlLtPrivate},   {"Unnamed", LtTypeFloat, kRlLtPrivate},
        {"Unnamed", LtTypeFloat, kRlLtPrivate},   {"Param1", kRlStTypeHPoint, kRlLtGpu},
        {"LookUpTable", LtTypeGenericPtr, 0xB00}, {"SpecExp", LtTypeFloat, 0x1300, 5}};
    static const char *const kGlobals[] = {"Co", "N", "unitI"};
    return RlStConstruct({
        .shaderClass = kReflectanceClass,
        .name = "chrome 2D",
        .version = kRlVersion56,
        .arguments = arguments,
        .histories = kHistories,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {3, 0, 4, 0x440023, 0, 0, 0, 0},
        .evaluate = ChromeEvaluate,
        .prepare = ChromePrepare,
        .setFlags = ChromeFlags,
        .release = ChromeEnd,
        .gpuText = kChromeGpu,
    });
}

// This shader keeps nothing per instance, so it has no uniforms and no release function, and its
// preparation does nothing.
LtStatus rls_base_reflectance(void)
{
    const RlStArgument arguments[] = {
        RlLtOwn(12, "reflectance kd", RlLtReal(0), nullptr, nullptr, kRlVersion56, kRlLtPredefined),
        RlLtOwn(13, "reflectance kt", RlLtReal(0), nullptr, nullptr, kRlVersion56, kRlLtPredefined),
    };
    static const char *const kGlobals[] = {"Ci", "Co"};
    return RlStConstruct({
        .shaderClass = kReflectanceClass,
        .name = "base",
        .version = kRlVersion56,
        .arguments = arguments,
        .globals = kGlobals,
        .defaultFlags = {0, 0, 4, 0x440023, 0, 0, 0, 0},
        .evaluate = BaseEvaluate,
        .prepare = RlStNothing,
    });
}
