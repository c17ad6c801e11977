// Time-dates, sky types, views and emission sets in object streams, over the
// kit's own modules: the classic shaders make the sky types, the pro module
// the emission sets (through its callbacks, as the object module reaches
// it). What is written reads back equal; a stored form the module refuses
// (an emission set with fewer than two cones, or of one plane and two
// cones; a sky argument out of its range) fails the read with status 2,
// and the stream reads on after it.
#include "../../../lisesman/tests/images/EmissionSetCount.h"
#include "../../../lisystem/tests/KitTestFixture.h"
#include "../../ob_vars.h"
#include "../ObjectStreamSupport.h"
#include "ViewCount.h"
#include "licrypto.h"
#include "lirlaio.h"
#include "lishaddb.h"
#include "lishclas.h"
#include "lishpro.h"
#include "liview.h"
#include "livm.h"

#include <cstdint>
#include <vector>

namespace
{

class ValueObjectCodec : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(
            StartKitWith({LiEntryMemory, LiEntryCrypto, LiEntryRLAIO, LiEntryVirtualMachine, LiEntryObject,
                          LiEntryIOManager, LiEntryShaderDatabase, LiEntryView, LiEntryClassicShaders,
                          LiEntryProShaders}));
        ASSERT_EQ(LiModuleIsInitialised(76, 0), 0u);
    }
    void TearDown() override { EndKit(); }
};

// An emission set of the pro module: planes, cones, values plane by plane,
// flags.
struct SetContents
{
    std::vector<double> planes, cones, values;
    LtNat32 flags = 0;
    bool operator==(const SetContents &) const = default;
};

SetContents ContentsOf(const void *set)
{
    LtNat32 planes = 0, cones = 0, flags = 0;
    const double *p = nullptr, *c = nullptr, *v = nullptr;
    SetContents out;
    if (!set || LiEmissionSetEnquire(static_cast<const RlEmissionSet *>(set), &planes, &p, &cones, &c, &v,
                                     &flags) != 0)
        return out;
    if (p)
        out.planes.assign(p, p + planes);
    out.cones.assign(c, c + cones);
    out.values.assign(v, v + size_t{planes} * cones);
    out.flags = flags;
    return out;
}

TEST_F(ValueObjectCodec, TimeDateSkyTypeAndViewRoundTrip)
{
    LtTimeDate *time = LiTimeDateCreate();
    ASSERT_EQ(LiTimeDateSetDate(time, 2005, 11, 30), 0u);
    ASSERT_EQ(LiTimeDateSetTime(time, 23, 59, 58, -5), 0u);
    // Arguments 1 to 4 of the sky: cloudiness, turbidity, the Angstrom
    // coefficient and pressure, none at its default.
    const double sky[5] = {0, 0.75, 3.5, 0.25, 950};
    LtSkyType skyType = LiSkyTypeCreate();
    ASSERT_NE(skyType, nullptr);
    for (LtNat32 i = 1; i <= 4; ++i) {
        const LtData d = RlDataReal(sky[i], LtTypeFloat);
        ASSERT_EQ(LiSkyTypeSetArg(skyType, i, &d), 0u) << i;
    }
    LtView view = LiViewCreate();
    ASSERT_NE(view, nullptr);
    {
        const double from[3] = {10, 0, 0}, to[3] = {0, 0, -4}, up[3] = {0, 1, 0}, vpn[3] = {0, 0, 1},
                     vpr[3] = {0.5, 0, 0};
        ASSERT_EQ(LiViewSetGeneral(view, from, to, up, 2, 3.5, vpn, vpr), 0u);
        ASSERT_EQ(LiViewSetResolution(view, 800, 600, 1.25), 0u);
    }
    Written w([&](RlObjectStream *s) {
        EXPECT_EQ(LiDataObjectWrite(0x5000A, time, s), 0u);
        EXPECT_EQ(LiDataObjectWrite(0x5000B | kObjectPointer, &skyType, s), 0u);
        EXPECT_EQ(LiDataObjectWrite(32 | kObjectPointer, &view, s), 0u);
    });
    LtNat32 code = 0;
    void *object = nullptr;
    ASSERT_EQ(LiDataObjectReadAny(&code, &object, w.reader), 0u);
    EXPECT_EQ(code, 0x5000Au);
    auto *t = static_cast<LtTimeDate *>(object);
    EXPECT_EQ(std::vector<int32_t>({t->year, t->month, t->day, t->hours, t->minutes, t->seconds, t->zone}),
              std::vector<int32_t>({2005, 11, 30, 23, 59, 58, -5}));
    LiTimeDateDestroy(t);
    LtSkyType skyBack = nullptr;
    ASSERT_EQ(LiDataObjectRead(0x5000B | kObjectPointer, &skyBack, w.reader), 0u);
    ASSERT_NE(skyBack, nullptr);
    for (LtNat32 i = 1; i <= 4; ++i) {
        LtData d{};
        ASSERT_EQ(LiSkyTypeGetArg(skyBack, i, &d), 0u);
        EXPECT_EQ(d.value.d, sky[i]) << i;
    }
    LtView viewBack = nullptr;
    ASSERT_EQ(LiDataObjectRead(32 | kObjectPointer, &viewBack, w.reader), 0u);
    ASSERT_NE(viewBack, nullptr);
    {
        double from[3], to[3], up[3], vpn[3], vpr[3], size = 0, aspect = 0;
        LtNat32 projection = 0, width = 0, height = 0;
        ASSERT_EQ(LiViewGetGeneral(viewBack, from, to, up, &projection, &size, vpn, vpr), 0u);
        EXPECT_EQ(from[0], 10);
        EXPECT_EQ(to[2], -4);
        EXPECT_EQ(projection, 2u);
        EXPECT_EQ(size, 3.5);
        EXPECT_EQ(vpr[0], 0.5);
        ASSERT_EQ(LiViewGetResolution(viewBack, &width, &height, &aspect), 0u);
        EXPECT_EQ(width, 800u);
        EXPECT_EQ(height, 600u);
        EXPECT_EQ(aspect, 1.25);
    }
    LiViewDestroy(viewBack);
    LiSkyTypeDestroy(skyBack);
    LiViewDestroy(view);
    LiSkyTypeDestroy(skyType);
    LiTimeDateDestroy(time);
}

// The four reals a sky type's body holds, in stored order.
std::vector<double> g_skyReals;
LtStatus ReadSkyReals(void *, RlObjectStream *s)
{
    g_skyReals.assign(4, 0);
    LtStatus status = 0;
    for (double &v : g_skyReals)
        status |= RlObjectRead(nullptr, 4, &v, s);
    return status;
}

// The sky's arguments are stored 1, 4, 3, 2; a stored cloudiness the sky
// type refuses fails the read, and the stream reads on after it.
TEST_F(ValueObjectCodec, SkyTypesAreStoredInTheirOrderAndAnArgumentOutOfRangeIsRefused)
{
    LtSkyType sky = LiSkyTypeCreate();
    ASSERT_NE(sky, nullptr);
    const double values[5] = {0, 0.5, 2.5, 0.125, 1000};
    for (LtNat32 i = 1; i <= 4; ++i) {
        const LtData d = RlDataReal(values[i], LtTypeFloat);
        ASSERT_EQ(LiSkyTypeSetArg(sky, i, &d), 0u);
    }
    Written w(
        [&](RlObjectStream *s) { EXPECT_EQ(LiDataObjectWrite(0x5000B | kObjectPointer, &sky, s), 0u); });
    // Out of range: a cloudiness above 1.
    const LtData cloud = RlDataReal(1.5, LtTypeFloat);
    EXPECT_NE(LiSkyTypeSetArg(sky, 1, &cloud) & 2, 0u);
    Written refused([&](RlObjectStream *s) {
        ASSERT_EQ(RlObjectTypeSetWriteFunc(0x5000B, nullptr,
                                           [](void *, RlObjectStream *st) -> LtStatus {
                                               LtStatus status = 0;
                                               for (double v : {1.5, 1000.0, 0.125, 2.5})
                                                   status |= RlObjectWrite(nullptr, 4, &v, st);
                                               return status;
                                           }),
                  0u);
        EXPECT_EQ(LiDataObjectWrite(0x5000B | kObjectPointer, &sky, s), 0u);
        LtNat32 after = 77;
        EXPECT_EQ(LiDataObjectWrite(2, &after, s), 0u);
    });
    // The sky the failed read made is the caller's to free.
    LtSkyType back = nullptr;
    EXPECT_NE(LiDataObjectRead(0x5000B | kObjectPointer, &back, refused.reader) & 2, 0u);
    if (back)
        LiSkyTypeDestroy(back);
    back = nullptr;
    LtNat32 after = 0;
    ASSERT_EQ(LiDataObjectRead(2, &after, refused.reader), 0u);
    EXPECT_EQ(after, 77u);

    ASSERT_EQ(RlObjectTypeSetReadFunc(0x5000B, nullptr, ReadSkyReals), 0u);
    ASSERT_EQ(LiDataObjectRead(0x5000B | kObjectPointer, &back, w.reader), 0u);
    EXPECT_EQ(g_skyReals, (std::vector<double>{0.5, 1000, 0.125, 2.5}));
    LiSkyTypeDestroy(back);
    LiSkyTypeDestroy(sky);
}

TEST_F(ValueObjectCodec, EmissionSetsRoundTrip)
{
    const SetContents cases[] = {
        // Type A, its pre-processed mark not kept.
        {{0, 45, 90}, {0, 90}, {1, 2, 3, 4, 5, 6}, kRlEmissionTypeA | 0x10000},
        {{0, 90}, {0, 90, 180}, {1, 2, 3, 4, 5, 6}, kRlEmissionTypeC},
        // One plane: no plane array is stored.
        {{}, {0, 45, 90}, {7, 8, 9}, 0},
    };
    const int live = EmissionSetsLive();
    for (const SetContents &c : cases) {
        SCOPED_TRACE(c.planes.size() * 10 + c.cones.size());
        void *set = MakeSet(c.planes.empty() ? std::vector<double>{0} : c.planes, c.cones, c.values, c.flags);
        ASSERT_NE(set, nullptr);
        Written w(
            [&](RlObjectStream *s) { EXPECT_EQ(LiDataObjectWrite(0x5000C | kObjectPointer, &set, s), 0u); });
        void *back = nullptr;
        ASSERT_EQ(LiDataObjectRead(0x5000C | kObjectPointer, &back, w.reader), 0u);
        ASSERT_NE(back, nullptr);
        SetContents expected = c;
        expected.flags &= ~0x10000u;
        EXPECT_EQ(ContentsOf(back), expected);
        DestroySet(back);
        DestroySet(set);
    }
    EXPECT_EQ(EmissionSetsLive(), live);
}

// A stored emission set as a writer put it: the counts, the arrays (the
// plane array only for more than one plane; the cone and value arrays left
// out, as earlier writers did for a set without cones) and the flags.
struct StoredSet
{
    std::vector<double> planes;
    LtNat32 planeCount;
    std::vector<double> cones, values;
    bool arrays;
    LtNat32 flags;
};

LtStatus WriteStored(LtNat32, LtNat32, void *object, RlObjectStream *s)
{
    auto *set = static_cast<StoredSet *>(object);
    LtNat32 a = set->planeCount, b = LtNat32(set->cones.size());
    RlObjectArray planes{LtNat32(set->planes.size()), 4, set->planes.data()}, cones{b, 4, set->cones.data()},
        values{LtNat32(set->values.size()), 4, set->values.data()};
    LtStatus status = RlObjectWrite(nullptr, 2, &a, s);
    if (a > 1)
        status |= RlObjectWrite(nullptr, kObjectArray | 4, &planes, s);
    status |= RlObjectWrite(nullptr, 2, &b, s);
    if (set->arrays)
        status |= RlObjectWrite(nullptr, kObjectArray | 4, &cones, s) |
                  RlObjectWrite(nullptr, kObjectArray | 4, &values, s);
    return status | RlObjectWrite(nullptr, 2, &set->flags, s);
}

// Forms the pro module does not make a set of, read from streams another
// writer made: the read answers 2 with no set, the module says why (none
// for counts the values do not match), and the next object reads.
TEST_F(ValueObjectCodec, StoredFormsTheModuleRefusesFailTheRead)
{
    struct Case
    {
        const char *name;
        StoredSet stored;
        LtNat32 diagnostic;
    } cases[] = {
        {"no cones, no arrays after the count (earlier writers)", {{0, 30, 60}, 3, {}, {}, false, 3}, 1176},
        {"no cones, empty arrays", {{0, 30, 60}, 3, {}, {}, true, 4}, 1176},
        {"one cone", {{0, 90}, 2, {0}, {1, 2}, true, 4}, 1176},
        {"one plane, two cones", {{}, 1, {0, 90}, {7, 8}, true, 0}, 1013},
        {"cones out of order", {{0, 90}, 2, {90, 0}, {1, 2, 3, 4}, true, 4}, 1014},
        {"type A beyond 90 degrees", {{0, 90}, 2, {0, 180}, {1, 2, 3, 4}, true, 1}, 1014},
        {"values not matching the counts", {{0, 90}, 2, {0, 180}, {1, 2, 3}, true, 4}, 0},
    };
    ASSERT_EQ(RlObjectTypeSetWriteFunc(0x5000C, WriteStored, nullptr), 0u);
    const int live = EmissionSetsLive();
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        Written w([&](RlObjectStream *s) {
            StoredSet *stored = &c.stored;
            EXPECT_EQ(LiDataObjectWrite(0x5000C | kObjectPointer, &stored, s), 0u);
            LtNat32 after = 91;
            EXPECT_EQ(LiDataObjectWrite(2, &after, s), 0u);
        });
        Recorded().clear();
        void *back = nullptr;
        EXPECT_EQ(LiDataObjectRead(0x5000C | kObjectPointer, &back, w.reader), 2u);
        EXPECT_EQ(back, nullptr);
        EXPECT_EQ(RecordedWith(1176).size() + RecordedWith(1013).size() + RecordedWith(1014).size(),
                  c.diagnostic ? 1u : 0u);
        if (c.diagnostic) {
            EXPECT_EQ(RecordedWith(c.diagnostic).size(), 1u);
        }
        LtNat32 after = 0;
        ASSERT_EQ(LiDataObjectRead(2, &after, w.reader), 0u);
        EXPECT_EQ(after, 91u);
    }
    EXPECT_EQ(EmissionSetsLive(), live);
}

} // namespace
