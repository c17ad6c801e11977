// Contents: the default layouts at their sizes and offsets, interning
// (permuted ids, the default itself), set operations, the property list,
// refused layouts, entity records, a worker's contents merged into the main
// registry with its records still usable, and the layout rule checked
// against a Python model of it over random id sets.
#include "GeometryTestFixture.h"
#include "ss_entry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Contents = GeometryTest;

// The three ways of naming a class recur in these tests. Property ids start at 256 times the class
// number, counted from 1. Entity sizes are asked for with a bit mask, and RlContentsLayout takes
// an index from 0. A vertex is therefore id 1024 and up, bit 8 and index 3.
TEST_F(Contents, TheDefaultHasTheWorkedLayouts)
{
    LtContents d = LiContentsGetDefault();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(LiContentsGetId(d), 1u);
    // Match adds its ids to the current default, so an empty list gives back the default's own
    // handle and not a copy.
    EXPECT_EQ(LiContentsMatch(0, nullptr), d);
    struct Case
    {
        // An offset of -1 covers several cases: a property this layout does not store, and ids
        // outside the four classes, which span 256 to 1279 (5 lies below them and 1300 above).
        LtNat32 id;
        int32_t offset;
    } cases[] = {
        {LI_PROP_PRIM_CONTENTS, -1},
        {LI_PROP_PRIM_FLAGS, -1},
        {LI_PROP_PRIM_NEXT, 0},
        {LI_PROP_PRIM_TAG, 4},
        {LI_PROP_PRIM_BOUNDS, -1},
        {LI_PROP_POLY_VREFS, 0},
        {LI_PROP_POLY_NEXT, -1},
        {LI_PROP_EDGE_NEXT, 0},
        {LI_PROP_EDGE_FLAGS, 4},
        {LI_PROP_EDGE_VREFS, 8},
        {LI_PROP_EDGE_VREFSCLIP, 12},
        {LI_PROP_VERT_WORLD, 0},
        {LI_PROP_VERT_NEXT, 24},
        {LI_PROP_VERT_NORMAL, -1},
        {600, -1},
        {5, -1},
        {1300, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LiContentsFindOffset(d, c.id), c.offset) << c.id;
    struct Size
    {
        // The mask may name several classes, whose sizes are added: 15 gives 8 + 4 + 16 + 32 = 60,
        // and 9 gives 8 + 32 = 40. The vertex record holds 24 bytes of position and a 4-byte link,
        // 28 in all, padded to 32 so that the doubles stay aligned.
        LtNat32 which, size;
    } sizes[] = {{1, 8}, {2, 4}, {4, 16}, {8, 32}, {15, 60}, {9, 40}, {0, 0}};
    for (const Size &s : sizes)
        EXPECT_EQ(LiContentsGetEntitySize(d, s.which), s.size) << s.which;
    EXPECT_EQ(LiContentsGetEntitySize(nullptr, 15), 0u);
    EXPECT_EQ(LiContentsFindOffset(nullptr, LI_PROP_VERT_WORLD), -1);
}

// Eight-byte elements come before four-byte ones, so adding the normal pushes the next link from
// 24 to 48. Offsets must therefore be looked up per contents and not carried over from another
// one.
TEST_F(Contents, AddingTheNormalPlacesItAmongTheDoubles)
{
    const LtNat32 normal = LI_PROP_VERT_NORMAL;
    LtContents c = LiContentsMatch(1, &normal);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, LiContentsGetDefault());
    EXPECT_EQ(LiContentsGetId(c), 2u);
    EXPECT_EQ(LiContentsFindOffset(c, LI_PROP_VERT_WORLD), 0);
    EXPECT_EQ(LiContentsFindOffset(c, LI_PROP_VERT_NORMAL), 24);
    EXPECT_EQ(LiContentsFindOffset(c, LI_PROP_VERT_NEXT), 48);
    // 24 + 24 + 4 = 52 bytes, rounded up to a multiple of 8.
    EXPECT_EQ(LiContentsGetEntitySize(c, 8), 56u);
    // The other classes keep the default's layouts.
    EXPECT_EQ(RlContentsLayout(c, 2), RlContentsLayout(LiContentsGetDefault(), 2));
    // A null first argument stands for the default here, so this union has the same ids as the
    // Match above and must intern to the same handle. Subtracting the normal again leads back to
    // the default's handle.
    EXPECT_EQ(LiContentsUnion(nullptr, 1, &normal), c);
    EXPECT_EQ(LiContentsSubtract(c, 1, &normal), LiContentsGetDefault());
}

// Callers compare contents by pointer, which works only if neither the order of the ids nor
// repeats among them can produce a second handle for the same set.
TEST_F(Contents, PermutedIdsGiveTheSameHandle)
{
    std::vector<LtNat32> ids = {LI_PROP_VERT_NORMAL, LI_PROP_VERT_COLOUR, LI_PROP_POLY_PLANE,
                                LI_PROP_EDGE_LENGTH, LI_PROP_PRIM_BOUNDS, LI_PROP_VERT_TEXCOORDS,
                                LI_PROP_POLY_NEXT,   LI_PROP_VERT_FLAGS,  LI_PROP_PRIM_NVERTS};
    LtContents first = LiContentsMatch(static_cast<LtNat32>(ids.size()), ids.data());
    ASSERT_NE(first, nullptr);
    std::mt19937 random(7);
    for (int i = 0; i < 50; ++i) {
        std::shuffle(ids.begin(), ids.end(), random);
        std::vector<LtNat32> twice = ids;
        // Repeats the first zero to three ids at the end of the list, so duplicates are covered as
        // well as order.
        twice.insert(twice.end(), ids.begin(), ids.begin() + i % 4);
        ASSERT_EQ(LiContentsMatch(static_cast<LtNat32>(twice.size()), twice.data()), first);
    }
    EXPECT_EQ(LiContentsGetId(first), 2u) << "no contents was made twice";
}

TEST_F(Contents, PropertiesMatchListsStoredIdsClassByClass)
{
    // Starts at a value no answer here has, so a call that left the count alone would be noticed.
    LtNat32 count = 99;
    const LtNat32 *ids = nullptr;
    ASSERT_EQ(LiPropertiesMatch(nullptr, &count, &ids), 0u);
    EXPECT_EQ(std::vector<LtNat32>(ids, ids + count),
              (std::vector<LtNat32>{261, 325, 514, 769, 770, 771, 776, 1025, 1026}));
    // Against the default's list, the stored newcomers are 267, 518 and 1030, one each for
    // primitive, polygon and vertex. They appear in ascending id order, not in the order given
    // here.
    const LtNat32 more[] = {LI_PROP_VERT_NORMAL, LI_PROP_PRIM_BOUNDS, LI_PROP_POLY_PLANE, 259};
    ASSERT_EQ(LiPropertiesMatch(LiContentsMatch(4, more), &count, &ids), 0u);
    EXPECT_EQ(std::vector<LtNat32>(ids, ids + count),
              (std::vector<LtNat32>{261, 267, 325, 514, 518, 769, 770, 771, 776, 1025, 1026, 1030}));
    // Undeclared 259 is in the mask but has no storage.
    EXPECT_EQ(LiContentsFindOffset(LiContentsMatch(4, more), 259), -1);
    // With no default set, a null contents has nothing to fall back on: the call still succeeds
    // but lists no properties.
    ASSERT_EQ(LiContentsSetDefault(nullptr), 0u);
    ASSERT_EQ(LiPropertiesMatch(nullptr, &count, &ids), 0u);
    EXPECT_EQ(count, 0u);
}

TEST_F(Contents, SetOperationsSubsetsAndTheEmptyContents)
{
    LtContents d = LiContentsGetDefault();
    // 257 and 258 are named too, although the default's property list omits them as unstored. The
    // union further down must rebuild the default's exact handle from these eleven ids.
    const LtNat32 all[] = {257, 258, 261, 325, 514, 769, 770, 771, 776, 1025, 1026};
    LtContents empty = LiContentsSubtract(d, 11, all);
    ASSERT_NE(empty, nullptr);
    // A class without stored properties still has a layout object. Its record size is 0 and it has
    // no pool, so code that takes records from a layout has to allow for a null pool.
    for (LtNat32 k = 0; k < 4; ++k) {
        EXPECT_EQ(RlContentsLayout(empty, k)->recordSize, 0u);
        EXPECT_EQ(RlContentsLayout(empty, k)->pool, nullptr);
    }
    EXPECT_EQ(LiContentsGetVertexInterpolateFunc(empty), LiVertexInterpolate);
    // Without a default, Match gives exactly the ids listed.
    ASSERT_EQ(LiContentsSetDefault(nullptr), 0u);
    // The same call gave the default's handle while a default was set. What an empty id list means
    // depends on that setting, which is why the default is put back before the remaining checks.
    EXPECT_EQ(LiContentsMatch(0, nullptr), empty);
    EXPECT_EQ(LiContentsUnion(nullptr, 11, all), d);
    ASSERT_EQ(LiContentsSetDefault(d), 0u);

    const LtNat32 normal = LI_PROP_VERT_NORMAL, plane = LI_PROP_POLY_PLANE;
    LtContents n = LiContentsMatch(1, &normal), p = LiContentsMatch(1, &plane);
    LtContents both = LiContentsUnionContents(n, p, 15);
    const LtNat32 two[] = {normal, plane};
    EXPECT_EQ(both, LiContentsMatch(2, two));
    // The mask picks which classes of the second contents are added to the first. The vertices of
    // p are only the default's, which n already has, so mask 8 adds nothing, while mask 2 brings
    // in the polygon plane.
    EXPECT_EQ(LiContentsUnionContents(n, p, 8), n);
    EXPECT_EQ(LiContentsUnionContents(n, p, 2), both);
    EXPECT_EQ(LiContentsUnionContents(nullptr, p, 15), p);
    EXPECT_EQ(LiContentsUnionContents(n, nullptr, 15), n);
    EXPECT_EQ(LiContentsUnionContents(n, n, 15), n);
    // A null first contents gives the second one only when the mask covers all four classes; for a
    // part of them there is no base to add to.
    EXPECT_EQ(LiContentsUnionContents(nullptr, p, 2), nullptr);
    EXPECT_EQ(RlContentsAddVertexLayout(p, n), both);

    struct Case
    {
        // Null counts as having no properties: it is a subset of n, but n is not a subset of it.
        // Mask 7 leaves out the vertices, the one class where n exceeds the default, and mask 0
        // compares nothing and so holds for any pair listed here.
        LtContents a, b;
        LtNat32 which;
        int subset;
    } cases[] = {
        {n, n, 15, 1},     {nullptr, n, 15, 1}, {n, nullptr, 15, 0}, {d, n, 15, 1},   {n, d, 15, 0},
        {n, d, 7, 1},      {n, p, 8, 0},        {n, p, 2, 1},        {both, p, 2, 1}, {both, p, 15, 0},
        {empty, d, 15, 1}, {d, empty, 15, 0},   {d, empty, 0, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LiContentsIsSubset(c.a, c.b, c.which), c.subset)
            << LiContentsGetId(c.a) << " in " << LiContentsGetId(c.b) << " for " << c.which;
}

// A layout is refused when its record would pass 16 bits or a property
// would start beyond the signed 16-bit offset: the operation answers none
// instead of truncating an offset.
TEST_F(Contents, LayoutsBeyondSixteenBitsAreRefused)
{
    // Each element takes 4 bytes and the vertex's position and link fill the first 28. So a ends
    // at 28 + 40000 = 40028, c alone ends at 28 + 24000 = 24028, and d alone ends at 28 + 65532 =
    // 65560, past the largest 16-bit size of 65535.
    const LtNat32 a = LiVertexDeclareProperty("app:a:100", LtTypeInt32, 10000),
                  b = LiVertexDeclareProperty("app:b:101", LtTypeInt32, 10000),
                  c = LiVertexDeclareProperty("app:c:102", LtTypeInt32, 6000),
                  d = LiVertexDeclareProperty("app:d:103", LtTypeInt32, 16383);
    ASSERT_TRUE(a && b && c && d);
    struct Case
    {
        std::vector<LtNat32> ids;
        LtNat32 size; // 0: refused
    } cases[] = {
        {{a}, 40032}, // world, next, a: 40028 rounded to 8
        {{a, c}, 0},  // 64056 bytes fit, but c would start at 40028
        {{c, a}, 0},  // the same set
        {{a, b}, 0},  // 80028 bytes
        {{d}, 0},     // 65560 bytes
        {{c}, 24032},
    };
    for (const Case &k : cases) {
        LtContents contents = LiContentsMatch(static_cast<LtNat32>(k.ids.size()), k.ids.data());
        if (!k.size) {
            EXPECT_EQ(contents, nullptr) << k.ids.size() << " " << k.ids[0];
            continue;
        }
        ASSERT_NE(contents, nullptr);
        EXPECT_EQ(LiContentsGetEntitySize(contents, 8), k.size);
        // Offset 28 follows the next link directly, because four-byte elements need no padding
        // after it.
        EXPECT_EQ(LiContentsFindOffset(contents, k.ids[0]), 28);
    }
    // Nothing half-made stays: the refused sets left no contents behind.
    EXPECT_EQ(LiContentsGetId(LiContentsMatch(1, &c)), 3u);
}

// ---- Entity records ----------------------------------------------------------------

LtStatus MarkInit(LtPrimitive, void *record)
{
    static_cast<unsigned char *>(record)[40] = 0xAB;
    return 0;
}

// Addresses of destroyed records in the order their hooks ran. They are only compared and must not
// be read through, since the records have been given back.
std::vector<void *> g_destroyed;

LtStatus NoteDestroy(LtPrimitive, void *record)
{
    g_destroyed.push_back(record);
    return 0;
}

// The vertex record used here holds three triples of doubles and a link: 72 + 4 = 76 bytes,
// rounded to 80.
TEST_F(Contents, RecordsAreZeroedInitialisedCopiedAndRead)
{
    const LtNat32 normal = LI_PROP_VERT_NORMAL, colour = LI_PROP_VERT_COLOUR;
    const LtNat32 ids[] = {normal, colour};
    LtContents c = LiContentsMatch(2, ids);
    RlLayout *vertices = RlContentsLayout(c, 3);
    ASSERT_EQ(vertices->recordSize, 80u);
    void *record = nullptr;
    // The normal's own init needs the primitive; without one it refuses, and
    // the rest still runs.
    ASSERT_EQ(LiPropertySetCallBack(LI_PROP_VERT_WORLD, 17, reinterpret_cast<LtFunc>(MarkInit)), 0u);
    ASSERT_EQ(LiPropertySetCallBack(LI_PROP_VERT_NEXT, 20, reinterpret_cast<LtFunc>(NoteDestroy)), 0u);
    // A failing init hook gives an error status but does not stop the creation. A caller has to
    // look at the record as well as the status, or it would lose a record that was made.
    EXPECT_EQ(RlEntityRecordCreate(nullptr, 3, vertices, &record), 0x20000012u);
    ASSERT_NE(record, nullptr);
    const auto *bytes = static_cast<unsigned char *>(record);
    EXPECT_EQ(bytes[40], 0xAB);
    // All 80 bytes are zero except the marked one, so the record was cleared before the init hooks
    // ran; clearing afterwards would have wiped the mark.
    EXPECT_EQ(std::count(bytes, bytes + 80, 0), 79);

    LtData value{};
    ASSERT_EQ(RlEntityGetProperty(vertices, nullptr, record, colour, &value), 0u);
    EXPECT_EQ(value.type, static_cast<LtNat32>(LtTypeGenericPtr));
    // A get of a stored property answers with a pointer into the record itself, not with a copy.
    // The check after the set relies on this: it reads the new colour through the pointer fetched
    // here.
    EXPECT_EQ(value.value.ptr, static_cast<unsigned char *>(record) + LiContentsFindOffset(c, colour));
    const double red[3] = {1, 0, 0};
    LtData set = RlDataPointer(red);
    ASSERT_EQ(RlEntitySetProperty(vertices, nullptr, &record, colour, &set), 0u);
    EXPECT_EQ(std::memcmp(value.value.ptr, red, sizeof red), 0);
    LtData none = RlDataPointer(nullptr);
    EXPECT_EQ(RlEntitySetProperty(vertices, nullptr, &record, colour, &none), 2u);
    // Id 7 lies outside the vertex ids, so the get is refused with the same status as the init
    // above.
    EXPECT_EQ(RlEntityGetProperty(vertices, nullptr, record, 7, &value), 0x20000012u);

    // Unstored properties answer through their get hooks.
    struct Hook
    {
        LtNat32 id, type;
        std::vector<double> values;
    } hooks[] = {{LI_PROP_VERT_SCREEN, 14, {0, 0, 0, 0}},
                 {LI_PROP_VERT_COLOUR, 14, {0, 0, 0}},
                 {LI_PROP_VERT_NORMAL, 14, {0, 0, 1}}};
    // The layout passed in decides what counts as stored. The record does hold a colour and a
    // normal, but the default layout has no place for them, so the get hooks answer with their
    // defaults instead, such as (0, 0, 1) for the normal.
    RlLayout *plain = RlContentsLayout(LiContentsGetDefault(), 3);
    for (const Hook &h : hooks) {
        ASSERT_EQ(RlEntityGetProperty(plain, nullptr, record, h.id, &value), 0u);
        EXPECT_EQ(value.type, h.type) << h.id;
        for (size_t i = 0; i < h.values.size(); ++i)
            EXPECT_EQ(static_cast<double *>(value.value.ptr)[i], h.values[i]) << h.id;
    }
    ASSERT_EQ(RlEntityGetProperty(plain, nullptr, record, LI_PROP_VERT_TEXCOORDS, &value), 0u);
    EXPECT_EQ(value.type, 13u);
    EXPECT_EQ(*static_cast<LtNat32 *>(value.value.ptr), 0u);

    // A copy into the default layout takes what both store.
    void *target = nullptr;
    // Succeeds without a primitive, unlike the first record, because the default layout has no
    // normal whose init would refuse.
    ASSERT_EQ(RlEntityRecordCreate(nullptr, 3, plain, &target), 0u);
    const double where[3] = {1.5, -2, 3};
    set = RlDataPointer(where);
    ASSERT_EQ(RlEntitySetProperty(vertices, nullptr, &record, LI_PROP_VERT_WORLD, &set), 0u);
    ASSERT_EQ(RlEntityCopyProperties(3, nullptr, nullptr, vertices, record, plain, target), 0u);
    // The position sits at offset 0 in the default layout, so the start of the record can be
    // compared directly.
    EXPECT_EQ(std::memcmp(target, where, sizeof where), 0);

    g_destroyed.clear();
    EXPECT_EQ(RlEntityRecordDestroy(nullptr, 3, vertices, record), 0u);
    EXPECT_EQ(RlEntityRecordDestroy(nullptr, 3, plain, target), 0u);
    // Both layouts store the next link that carries the destroy hook, so each record is noted
    // once, in the order of the two calls.
    EXPECT_EQ(g_destroyed, (std::vector<void *>{record, target}));
}

// ---- A worker's contents ---------------------------------------------------------------

// A threaded-execution module whose action 0xE0001 runs the worker body on
// the thread that asks for it.
std::vector<void *> g_workerRecords;
// Valid only inside the worker body, because destroying the context there merges these contents
// away. The test matches the ids again to get a main handle.
LtContents g_workerContents = nullptr;
LtStatus g_workerStatus = 0;

// The order matters: the context is copied first so that the contents are made in the worker's own
// registry, and destroyed last, once all records exist, so that the merge has pools to hand over.
LtStatus WorkerExecute(LtNat32 code)
{
    if (code != 0xE0001)
        return 2;
    LtStatus status = LiContextCopy();
    const LtNat32 ids[] = {LI_PROP_VERT_TRANSPARENCY, LI_PROP_POLY_AREA};
    g_workerContents = LiContentsMatch(2, ids);
    if (!g_workerContents)
        return 2;
    RlLayout *vertices = RlContentsLayout(g_workerContents, 3);
    for (int i = 0; i < 300; ++i) {
        void *record = nullptr;
        // Statuses are OR-ed together so that one failed creation among the 300 still shows in the
        // final result.
        status |= RlEntityRecordCreate(nullptr, 3, vertices, &record);
        if (!record)
            return 2;
        // The first component is the record's own index, so the test can tell after the merge
        // whether any record was overwritten or mixed up with another.
        double colour[3] = {double(i), 0.5, 2};
        std::memcpy(static_cast<unsigned char *>(record) + LiContentsFindOffset(g_workerContents, 1035),
                    colour, sizeof colour);
        g_workerRecords.push_back(record);
    }
    // Freeing the worker's context merges its contents into the main
    // registry; its pools join the main ones.
    return status | LiContextDestroy();
}

LtStatus WorkerInitialise()
{
    return 0;
}

LtStatus WorkerEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeInt32, 8},
        .number = {LtTypeNat32, 14},
        .initialise = WorkerInitialise,
        .name = "threaded",
        .execute = WorkerExecute,
        .version = {LtTypeNat32, 0x7040000},
        .multithreaded = {LtTypeBoolean, 1},
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

// Runs on the same fixture with the threaded module installed, since LiExecute needs a module that
// handles its action code.
class WorkerContents : public GeometryTest
{
protected:
    void InstallModules() override { ASSERT_EQ(LiInstallModule(WorkerEntry), 0u); }
};

TEST_F(WorkerContents, MergeAndTheWorkersRecordsStayUsable)
{
    g_workerRecords.clear();
    g_workerContents = nullptr;
    const LtNat32 ids[] = {LI_PROP_VERT_TRANSPARENCY, LI_PROP_POLY_AREA};
    // A union that adds no ids is the default itself, so this is the default's id, and contents
    // made later must have a larger one.
    const LtNat32 before = LiContentsGetId(LiContentsUnion(nullptr, 0, nullptr));
    // The threaded section is opened before the worker starts and closed only after it has been
    // joined. The join also makes the worker's writes to the globals visible here, so they need no
    // lock.
    ASSERT_EQ(LiThreadBegin(), 0u);
    std::thread worker([] { g_workerStatus = LiExecute(0xE0001); });
    worker.join();
    ASSERT_EQ(LiThreadEnd(), 0u);
    EXPECT_EQ(g_workerStatus, 0u);
    ASSERT_EQ(g_workerRecords.size(), 300u);
    // The main registry now holds contents of the same masks, made after the
    // worker's; the worker's own records are gone.
    LtContents merged = LiContentsMatch(2, ids);
    ASSERT_NE(merged, nullptr);
    EXPECT_GT(LiContentsGetId(merged), before);
    RlLayout *vertices = RlContentsLayout(merged, 3);
    // This offset comes from the main registry's layout but is applied to records laid out by the
    // worker. That works because the same id set gives the same offsets in both registries.
    const int32_t colour = LiContentsFindOffset(merged, LI_PROP_VERT_TRANSPARENCY);
    for (size_t i = 0; i < g_workerRecords.size(); ++i) {
        const double *c =
            reinterpret_cast<const double *>(static_cast<unsigned char *>(g_workerRecords[i]) + colour);
        ASSERT_EQ(c[0], double(i));
        ASSERT_EQ(c[2], 2.0);
    }
    // The records came from the worker's pools but are returned through the main layout, which
    // works only if the merge joined those pools to the main ones.
    for (void *record : g_workerRecords)
        EXPECT_EQ(RlEntityRecordDestroy(nullptr, 3, vertices, record), 0u);
    // Merging contents of the main registry changes nothing.
    LtContents out = nullptr;
    EXPECT_EQ(LiContentsThreadMerge(&out, merged), 0x40000000u) << "the main registry is no worker's";
    // A null contents is accepted as nothing to merge and gives success, unlike the main
    // registry's contents above.
    EXPECT_EQ(LiContentsThreadMerge(&out, nullptr), 0u);
}

// ---- The layout rule against its Python model --------------------------------------------

TEST_F(Contents, LayoutsFollowTheRuleOverRandomIdSets)
{
    // Properties of every element size, two-byte ones among them.
    struct Extra
    {
        LtNat32 type, count;
    } extras[] = {{33, 1}, {34, 3}, {33, 5}, {LtTypeInt32, 3}, {LtTypeFloat, 5}, {LtTypeBitfield, 1}};
    std::vector<LtNat32> pool;
    for (LtNat32 kind = 1; kind <= 4; ++kind) {
        for (const Extra &e : extras) {
            const LtNat32 id = kind == 1   ? LiPrimitiveDeclareProperty("app:x", e.type, e.count)
                               : kind == 2 ? LiPolygonDeclareProperty("app:x", e.type, e.count)
                               : kind == 3 ? LiEdgeDeclareProperty("app:x", e.type, e.count)
                                           : LiVertexDeclareProperty("app:x", e.type, e.count);
            ASSERT_NE(id, 0u);
        }
        // A class mask is four words of 32 bits, so 128 indexes cover every property a class can
        // store, those declared just above included.
        for (LtNat32 index = 0; index < 128; ++index) {
            const char *name;
            LtNat32 type, count, size;
            if (LiPropertyEnquire(kind * 256 + index, &name, &type, &count, &size) == 0)
                pool.push_back(kind * 256 + index);
        }
    }
    // Otherwise each set would also contain the default's properties, and small or empty layouts
    // would never reach the model.
    ASSERT_EQ(LiContentsSetDefault(nullptr), 0u);
    char path[] = "/tmp/layoutsXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    FILE *out = fdopen(fd, "w");
    // The fixed seed makes each run draw the same sets, so a mismatch can be reproduced.
    std::mt19937 random(20261231);
    constexpr int kSets = 10000;
    for (int set = 0; set < kSets; ++set) {
        std::vector<LtNat32> ids;
        // Gives 0 to 23 draws, with repeats possible, so the empty contents and duplicate ids are
        // also covered.
        const size_t n = random() % 24;
        for (size_t i = 0; i < n; ++i)
            ids.push_back(pool[random() % pool.size()]);
        LtContents c = LiContentsMatch(static_cast<LtNat32>(ids.size()), ids.data());
        ASSERT_NE(c, nullptr);
        // The text the script reads: S opens a set, L gives a class number from 1 and its record
        // size, and P gives a property's index, element size, full size and offset. The script has
        // to change along with these formats.
        std::fprintf(out, "S\n");
        for (LtNat32 k = 0; k < 4; ++k) {
            const RlLayout *l = RlContentsLayout(c, k);
            std::fprintf(out, "L %u %u\n", k + 1, l->recordSize);
            for (LtNat32 index = 0; index < 128; ++index) {
                // Index 69, for example, is bit 5 of word 2.
                if (!((l->mask[index / 32] >> (index % 32)) & 1))
                    continue;
                LtNat32 elementSize = 0, size = 0;
                RlPropertyGetSize(k, index, &elementSize, &size);
                std::fprintf(out, "P %u %u %u %d\n", index, elementSize, size, l->entries[index].offset);
            }
        }
    }
    // Must come before the script runs: closing flushes the buffered text, and without it the
    // script could read a file cut short.
    std::fclose(out);
    const std::string script = std::string(ZURTKIT_SOURCE_DIR) + "/src/ligeom/tests/contents_layout.py";
    // The single quotes keep a source path with spaces in one argument.
    const std::string command = "python3 '" + script + "' '" + path + "'";
    const int result = std::system(command.c_str());
    // Removed before the check, so the file goes whether or not the model agreed.
    std::remove(path);
    EXPECT_EQ(result, 0) << command;
}

} // namespace
