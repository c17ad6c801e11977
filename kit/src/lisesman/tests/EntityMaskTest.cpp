// Entity masks: interning (one handle per set), the predefined sets, the
// operations with complements against a std::bitset model, the flag
// listing, typed values, the debug listing and handles never given out.
#include "SessionManagerFixture.h"
#include "sn_api.h"
#include "sn_emask.h"

#include <gtest/gtest.h>

#include <bitset>
#include <random>
#include <string>
#include <vector>

namespace
{

using Flags = std::vector<LtNat32>;
using Set = std::bitset<1024>;

// Turns a small number into a handle. The random test uses it to reach the predefined masks 2 to 5
// in a loop.
_LtEntityMask *H(uintptr_t v)
{
    return reinterpret_cast<_LtEntityMask *>(v);
}

// Lists a mask's flags in a vector cut to the right length. The sign of the count is significant:
// a negative answer means the listed flags are the excluded ones, so "all but 7" gives {7} and -1.
// Callers that need to tell the two kinds apart must pass `answer`.
Flags Listed(_LtEntityMask *mask, int *answer = nullptr)
{
    // RlEntityMaskGetFlags is told no array size, so the array has room for all 1024 flags.
    Flags out(1024);
    const int n = RlEntityMaskGetFlags(mask, out.data());
    if (answer)
        *answer = n;
    out.resize(static_cast<size_t>(n < 0 ? -n : n));
    return out;
}

// The count is separate from the vector because its sign carries meaning: a negative count makes
// the operand the complement of the listed flags, and 0 makes it the full set. The cast wraps -1
// to the largest LtNat32.
_LtEntityMask *Apply(_LtEntityMask *mask, LtNat32 operation, int count, const Flags &flags)
{
    return RlEntityMaskApply(mask, operation, static_cast<LtNat32>(count), flags.data());
}

// The set a mask stands for.
Set SetOf(_LtEntityMask *mask)
{
    Set s;
    // All has to be caught before the listing, which answers 0 for it just as for None; without
    // this line it would come out as the empty set.
    if (mask == kRlMaskAll)
        return s.set();
    int n = 0;
    for (LtNat32 f : Listed(mask, &n))
        s.set(f);
    // A negative count lists what is missing, so the set is turned over: {7} with -1 becomes the
    // other 1023 flags.
    return n < 0 ? ~s : s;
}

// Both ends are included, so Range(0, 255) holds 256 flags.
Set Range(int from, int to)
{
    Set s;
    for (int i = from; i <= to; ++i)
        s.set(static_cast<size_t>(i));
    return s;
}

class EntityMasks : public SessionManagerTest
{};

// Global because the sink is a plain function without a context argument. It outlives a single
// listing, so a test clears it before each print.
std::string g_trace;

// Appends, so that a listing delivered in several calls is still compared as one text.
void Sink(const char *text)
{
    g_trace += text;
}

TEST_F(EntityMasks, PredefinedSetsHaveTheirHandles)
{
    EXPECT_EQ(SetOf(kRlMaskNone), Set());
    EXPECT_EQ(SetOf(kRlMaskPredefinedEntities), Range(0, 255));
    EXPECT_EQ(SetOf(kRlMaskAllFlags), Range(256, 511));
    EXPECT_EQ(SetOf(kRlMaskUserEntities), Range(512, 767));
    EXPECT_EQ(SetOf(kRlMaskAllEntities), Range(0, 255) | Range(512, 767));
    // Without an array only the count comes back: 256 flags from 0..255 and 256 from 512..767.
    EXPECT_EQ(RlEntityMaskGetFlags(kRlMaskAllEntities, nullptr), 512);
    EXPECT_EQ(RlEntityMaskGetFlags(kRlMaskAll, nullptr), 0) << "handles 0 and 1 list nothing";

    // Union of None with 256..511 is the predefined handle, not a new node.
    Flags group1;
    for (LtNat32 f = 256; f < 512; ++f)
        group1.push_back(f);
    EXPECT_EQ(Apply(kRlMaskNone, kRlMaskUnion, 256, group1), kRlMaskAllFlags);
    // Built in two halves the union still lands on handle 3; with 512..767
    // added to group 0 it lands on handle 5.
    const Flags low(group1.begin(), group1.begin() + 100), high(group1.begin() + 100, group1.end());
    _LtEntityMask *half = Apply(kRlMaskNone, kRlMaskUnion, 100, low);
    // Handles up to 5 belong to the predefined sets, so a set of 100 flags that is none of them
    // must have a larger value.
    EXPECT_GT(reinterpret_cast<uintptr_t>(half), 5u);
    EXPECT_EQ(Apply(half, kRlMaskUnion, static_cast<int>(high.size()), high), kRlMaskAllFlags);
    Flags user;
    for (LtNat32 f = 512; f < 768; ++f)
        user.push_back(f);
    EXPECT_EQ(Apply(kRlMaskPredefinedEntities, kRlMaskUnion, 256, user), kRlMaskAllEntities);
}

// Compares handles, not contents: a set reached by different routes has to give the same pointer,
// which is what lets callers compare masks with ==.
TEST_F(EntityMasks, EqualSetsShareOneHandle)
{
    _LtEntityMask *ten = RlEntityMaskForFlag(10);
    EXPECT_EQ(RlEntityMaskForFlag(10), ten);
    EXPECT_GT(reinterpret_cast<uintptr_t>(ten), 5u);
    EXPECT_EQ(RlEntityMaskOfFlags(ten, kRlMaskDifference, 10), kRlMaskNone);
    EXPECT_EQ(RlEntityMaskOfFlags(RlEntityMaskForFlag(3), kRlMaskUnion, 10),
              RlEntityMaskOfFlags(ten, kRlMaskUnion, 3));

    // Intersecting All with a list is how these tests build a mask from flags. The list may be
    // unsorted; the listing comes back in ascending order.
    _LtEntityMask *some = Apply(kRlMaskAll, kRlMaskIntersection, 6, {6, 9, 19, 18, 14, 16});
    int answer = 0;
    EXPECT_EQ(Listed(some, &answer), (Flags{6, 9, 14, 16, 18, 19}));
    EXPECT_EQ(answer, 6);
    EXPECT_EQ(Apply(kRlMaskAll, kRlMaskIntersection, 6, {19, 18, 16, 14, 9, 6}), some);
}

TEST_F(EntityMasks, ComplementsAndSpecialCases)
{
    // Count -1 with {7} is the operand "all but 7", and intersecting All with it gives that
    // operand itself.
    _LtEntityMask *allBut7 = Apply(kRlMaskAll, kRlMaskIntersection, -1, {7});
    int answer = 0;
    EXPECT_EQ(Listed(allBut7, &answer), Flags{7});
    EXPECT_EQ(answer, -1);
    EXPECT_EQ(RlEntityMaskGetFlags(allBut7, nullptr), 1) << "without an array the count is unsigned";
    // The probes are the first and last flag, both neighbours of 7 and a flag from another group.
    for (LtNat32 f : {0u, 6u, 8u, 300u, 1023u})
        EXPECT_EQ(RlEntityMaskHasFlags(allBut7, f), 1) << f;
    EXPECT_EQ(RlEntityMaskHasFlags(allBut7, 7), 0);
    for (LtNat32 f : {0u, 7u, 1023u}) {
        EXPECT_EQ(RlEntityMaskHasFlags(kRlMaskAll, f), 1);
        EXPECT_EQ(RlEntityMaskHasFlags(kRlMaskNone, f), 0);
    }
    _LtEntityMask *ten = RlEntityMaskForFlag(10);
    // A count of 0 stands for the full set, not for an empty operand: {10} minus everything is
    // None, {10} with everything is All, and {10} within everything stays {10}.
    EXPECT_EQ(Apply(ten, kRlMaskDifference, 0, {}), kRlMaskNone);
    EXPECT_EQ(Apply(ten, kRlMaskUnion, 0, {}), kRlMaskAll);
    EXPECT_EQ(Apply(ten, kRlMaskIntersection, 0, {}), ten);
    EXPECT_EQ(Apply(kRlMaskAll, kRlMaskIntersection, 0, {}), kRlMaskAll);
    EXPECT_EQ(RlEntityMaskOfFlags(kRlMaskNone, kRlMaskIntersection, 10), kRlMaskNone);
    EXPECT_EQ(SetOf(RlEntityMaskOfFlags(kRlMaskAll, kRlMaskDifference, 10)), ~SetOf(ten));
    // Taking the only excluded flag back gives All; removing every flag of
    // a complement's complement gives None.
    EXPECT_EQ(RlEntityMaskOfFlags(allBut7, kRlMaskUnion, 7), kRlMaskAll);
    // Everything but 7, less everything but 7, leaves nothing, and the result must be the None
    // handle rather than a new mask.
    EXPECT_EQ(Apply(allBut7, kRlMaskDifference, -1, {7}), kRlMaskNone);
    // The test answers the mask when it holds, 0 when not; a complement
    // operand is never within a plain mask.
    EXPECT_EQ(RlEntityMaskOfFlags(ten, kRlMaskTest, 10), ten);
    // The "no" answer is handle 0, which is also All, so a test result must not be read as a set
    // without knowing which is meant.
    EXPECT_EQ(RlEntityMaskOfFlags(ten, kRlMaskTest, 11), kRlMaskAll);
    // All but 3 reaches past flag 255, so it cannot lie within 0..255.
    EXPECT_EQ(Apply(kRlMaskPredefinedEntities, kRlMaskTest, -1, {3}), kRlMaskAll);
    EXPECT_EQ(Apply(allBut7, kRlMaskTest, 2, {1, 2}), allBut7);
    // Fails on 7 alone, the flag this mask excludes; {1, 2} above avoids it and holds.
    EXPECT_EQ(Apply(allBut7, kRlMaskTest, 2, {1, 7}), kRlMaskAll);
}

TEST_F(EntityMasks, FlagOperationIsTheOneFlagForm)
{
    _LtEntityMask *ten = RlEntityMaskForFlag(10);
    // These entry points take the bare operation numbers: 1 is intersection and 2 is difference,
    // as in the random test's model.
    EXPECT_EQ(LiEntityMaskFlagOperation(kRlMaskAll, 1, 10), ten);
    EXPECT_EQ(LiEntityMaskFlagOperation(ten, 2, 10), kRlMaskNone);
    const LtNat32 flags[] = {10};
    EXPECT_EQ(LiEntityMaskOperation(kRlMaskAll, 1, 1, flags), ten);
    LtNat32 out[4] = {};
    EXPECT_EQ(LiEntityMaskGetFlags(ten, out), 1);
    EXPECT_EQ(out[0], 10u);
}

TEST_F(EntityMasks, HandlesNeverGivenOutAreTheEmptySet)
{
    // A real, aligned address that no mask call ever returned. It must behave as the empty set: no
    // flag 0, a count of 0, and a union with 4 that is exactly the mask of flag 4.
    alignas(8) static char notAMask[64] = {};
    _LtEntityMask *forged = reinterpret_cast<_LtEntityMask *>(notAMask);
    EXPECT_EQ(RlEntityMaskHasFlags(forged, 0), 0);
    EXPECT_EQ(RlEntityMaskGetFlags(forged, nullptr), 0);
    EXPECT_EQ(RlEntityMaskOfFlags(forged, kRlMaskUnion, 4), RlEntityMaskForFlag(4));
}

// 10^5 random operations on random masks (plain and complemented operands)
// agree with std::bitset<1024>, and each result's packed form comes back
// as the same handle when interned again.
TEST_F(EntityMasks, RandomOperationsAgreeWithABitsetModel)
{
    // The fixed seed repeats the same sequence on every run, so a failing step number can be
    // reached again.
    std::mt19937 random(20261219);
    std::vector<std::pair<_LtEntityMask *, Set>> pool = {{kRlMaskAll, Set().set()}, {kRlMaskNone, Set()}};
    for (uintptr_t h = 2; h <= 5; ++h)
        pool.push_back({H(h), SetOf(H(h))});
    auto pick = [&](LtNat32 n) { return static_cast<LtNat32>(random() % n); };
    for (int step = 0; step < 100000; ++step) {
        // Both names refer into the pool. The push_back at the end of the loop may move its
        // elements, so neither may be used after it.
        const auto &[mask, model] = pool[pick(static_cast<LtNat32>(pool.size()))];
        const LtNat32 operation = pick(4);
        const int listed = static_cast<int>(pick(12));
        Flags flags;
        Set b;
        // Flags cluster in a few ranges so that results often meet again.
        const LtNat32 base = pick(4) * 256;
        for (int i = 0; i < listed; ++i) {
            // The offset is at most 39 + 215 = 254, so flags stay in the group of 256 that base
            // selects. A flag may be drawn twice; the bitset absorbs the duplicate, and the mask
            // must too.
            const LtNat32 f = base + pick(40) + (pick(8) == 0 ? pick(216) : 0);
            flags.push_back(f);
            b.set(f);
        }
        // Needs at least one listed flag, since minus zero is zero and would mean the full set.
        const bool complement = listed && pick(4) == 0;
        const int count = complement ? -listed : listed;
        _LtEntityMask *result = Apply(mask, operation, count, flags);
        // The sign of the count tells a complemented mask. All is named separately because it
        // answers 0.
        const bool ca = mask == kRlMaskAll || (RlEntityMaskGetFlags(mask, Flags(1024).data()) < 0);
        const Set operand = listed == 0 ? Set().set() : complement ? ~b : b;
        Set expected;
        bool isTest = operation > 2;
        if (operation == 0)
            expected = model | operand;
        else if (operation == 1)
            expected = model & operand;
        else if (operation == 2)
            expected = model & ~operand;
        if (isTest) {
            // Plain-within-plain, disjoint from a complement's listed set,
            // or a complement's listed set within the operand's; never for a
            // plain mask and a complemented operand.
            bool holds;
            // All, None and a full operand never hold. Otherwise the listed flags must all be in
            // the mask: all but 7 against {1, 7} leaves {7} and fails. With two complements the
            // mask's excluded flags must be among the operand's: all but 7 holds for the operand
            // all but {7, 8}.
            if (mask == kRlMaskAll || mask == kRlMaskNone || listed == 0)
                holds = false;
            else if (!ca && !complement)
                holds = (b & ~model).none();
            else if (!ca)
                holds = false;
            else if (!complement)
                holds = (b & ~model).none();
            else
                holds = (~model & ~b).none();
            ASSERT_EQ(result, holds ? mask : kRlMaskAll) << "step " << step;
            continue;
        }
        ASSERT_EQ(SetOf(result), expected) << "step " << step << " operation " << operation;
        LtData value{};
        ASSERT_EQ(RlEntityMaskToValue(result, &value), 0u);
        _LtEntityMask *again = nullptr;
        ASSERT_EQ(RlEntityMaskFromValue(&again, &value), 0u);
        // The test owns the words RlEntityMaskToValue handed out and releases them before the next
        // step.
        LiDeallocate(value.value.arr.elements);
        ASSERT_EQ(again, result) << "step " << step;
        // Results feed later steps, so operations are also tried on masks that came from
        // operations. The limit stops the pool's growth.
        if (pool.size() < 400)
            pool.push_back({result, expected});
    }
}

TEST_F(EntityMasks, TypedValuesAreCheckedPackedForms)
{
    _LtEntityMask *mask = Apply(kRlMaskAll, kRlMaskIntersection, 3, {1, 260, 520});
    LtData value{};
    ASSERT_EQ(RlEntityMaskToValue(mask, &value), 0u);
    EXPECT_EQ(value.type, 41u);
    ASSERT_EQ(value.value.arr.count, 4u);
    const auto *words = static_cast<const LtNat32 *>(value.value.arr.elements);
    EXPECT_EQ(words[0], 0x10101u) << "one word in each group";
    EXPECT_EQ(words[1], 0x2u);
    // Flag 260 is bit 4 of its group, 260 - 256; flag 520 below is bit 8, 520 - 512.
    EXPECT_EQ(words[2], 1u << 4);
    EXPECT_EQ(words[3], 1u << 8);
    LiDeallocate(value.value.arr.elements);

    // Trailing zero words are packed away: one handle for the same set.
    const LtNat32 loose[] = {0x2, 0x2, 0x0};
    _LtEntityMask *out = nullptr;
    // The first word announces two words for group 0. The first of these has bit 1 set, which is
    // flag 1, and the second is empty.
    ASSERT_EQ(RlEntityMaskFromPacked(loose, 3, &out), 0u);
    EXPECT_EQ(out, RlEntityMaskForFlag(1));
    // The complement bit with no words following excludes nothing, which is All.
    const LtNat32 complemented[] = {0x80000000u};
    ASSERT_EQ(RlEntityMaskFromPacked(complemented, 1, &out), 0u);
    EXPECT_EQ(out, kRlMaskAll);
    struct
    {
        Flags words;
    } bad[] = {{{9}}, {{0x900}}, {{0x110000}}, {{0x1000000}}, {{2, 1}}, {{1}}};
    // Each form must be refused. For example, {2, 1} announces two words but brings one, and {1}
    // announces one but brings none.
    for (const auto &c : bad)
        EXPECT_EQ(RlEntityMaskFromPacked(c.words.data(), static_cast<LtNat32>(c.words.size()), &out),
                  0x20000012u)
            << std::hex << c.words[0];
    LtData wrong{};
    wrong.type = 39;
    EXPECT_EQ(RlEntityMaskFromValue(&out, &wrong), 0x20000012u);
    EXPECT_EQ(RlEntityMaskFromValue(&out, nullptr), 0x20000012u);
}

TEST_F(EntityMasks, DebugListing)
{
    RlSessionTraceSetSink(Sink);
    g_trace.clear();
    RlEntityMaskDebugPrint(kRlMaskUserEntities);
    EXPECT_EQ(g_trace, "Entity-Mask: User-entities\n");
    g_trace.clear();
    Flags flags;
    // Seventeen flags, 0 to 32 in steps of two, are one more than a row of sixteen holds, so the
    // last has to start a new row.
    for (LtNat32 f = 0; f < 17; ++f)
        flags.push_back(f * 2);
    RlEntityMaskDebugPrint(Apply(kRlMaskAll, kRlMaskIntersection, -17, flags));
    std::string expected = "Entity-Mask: 17 2 0 0 1\n";
    // Every number takes five columns, so those below 10 get one more blank.
    for (LtNat32 f = 0; f < 16; ++f)
        expected += " " + std::string(f * 2 < 10 ? "   " : "  ") + std::to_string(f * 2);
    expected += "\n   32\n";
    EXPECT_EQ(g_trace, expected);
    // Takes the sink out again, so that later tests do not write into g_trace.
    RlSessionTraceSetSink(nullptr);
}

TEST_F(EntityMasks, LifecycleSteps)
{
    EXPECT_EQ(RlEntityMaskInitialise(), 0x20000012u);
    EXPECT_EQ(RlEntityMaskPurge(), 0u);
}

} // namespace
