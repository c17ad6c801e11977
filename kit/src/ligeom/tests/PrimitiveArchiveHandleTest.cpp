// The tagged archive's element a primitive keeps: given back to the
// archive's release once when the primitive goes or another takes its
// place, never while a kept primitive refuses to go, and only forgotten
// when no archive is installed.
#include "PrimitiveModelFixture.h"
#include "ss_entry.h"

#include <vector>

// A small module answers the kit's request for callback 0x96041E with a function that appends each
// element it is given to one global list. The first test sets, replaces and clears elements and
// destroys primitives, then compares the whole list, so a missing, doubled or misplaced release
// shows. The second test uses the plain fixture, which does not install this module, and expects
// the list to stay empty. The elements are addresses of ints, compared but never read through.
class LcUnknownElement;

namespace
{

std::vector<void *> g_released;

LcUnknownElement *Release(LcUnknownElement *element)
{
    g_released.push_back(element);
    return nullptr;
}

LtStatus ArchiveCallBacks(int set, LtNat32 code, LtFunc *value)
{
    // Answers only a read of this one code with somewhere to put the result; a set, a null value
    // or another code is refused.
    if (set || !value || code != 0x96041E)
        return 0x20000012;
    *value = reinterpret_cast<LtFunc>(Release);
    return 0;
}

LtStatus ArchiveInitialise()
{
    return 0;
}

LtStatus ArchiveEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{.interfaceVersion = {LtTypeInt32, 8},
                                          .number = {LtTypeNat32, 150},
                                          .initialise = ArchiveInitialise,
                                          .name = "archive release",
                                          .callBacks = ArchiveCallBacks,
                                          .version = {LtTypeNat32, 0x07040300}};
    return RlModuleEntryAnswer(kEntry, query, answer);
}

class ArchiveHandles : public PrimitiveModelTest
{
protected:
    void InstallModules() override
    {
        // The list is global and outlives each test, so entries from an earlier one must go first.
        g_released.clear();
        ASSERT_EQ(LiInstallModule(ArchiveEntry), 0u);
    }
    // Only their distinct addresses matter; as fixture members they outlive the primitives made in
    // the test body.
    int a_ = 0, b_ = 0;
};

TEST_F(ArchiveHandles, TheKeptElementGoesBackOnceWhenReplacedOrDestroyed)
{
    LtPrimitive p = LiPrimitiveCreate(nullptr, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(RlPrimitiveArchiveHandleGet(p), nullptr);
    ASSERT_EQ(RlPrimitiveArchiveHandleSet(p, &a_), 0u);
    EXPECT_EQ(RlPrimitiveArchiveHandleGet(p), &a_);
    ASSERT_EQ(RlPrimitiveArchiveHandleSet(p, &a_), 0u);
    EXPECT_TRUE(g_released.empty()) << "the same element again is no change";
    ASSERT_EQ(RlPrimitiveArchiveHandleSet(p, &b_), 0u);
    EXPECT_EQ(g_released, (std::vector<void *>{&a_}));
    EXPECT_EQ(RlPrimitiveArchiveHandleGet(p), &b_);

    // A kept primitive refuses to go and keeps its element.
    ASSERT_EQ(LiPrimitiveSetFlags(p, LiPrimitiveGetFlags(p) | 0x1000), 0u);
    EXPECT_EQ(LiPrimitiveDestroy(p), 0x20000012u);
    EXPECT_EQ(g_released.size(), 1u);
    EXPECT_EQ(RlPrimitiveArchiveHandleGet(p), &b_);
    // Without clearing 0x1000 the next destroy would be refused as well.
    ASSERT_EQ(LiPrimitiveSetFlags(p, LiPrimitiveGetFlags(p) & ~0x1000u), 0u);
    EXPECT_EQ(LiPrimitiveDestroy(p), 0u);
    // a_ came from the replacement, b_ from the destroy that succeeded; the refused one added
    // nothing.
    EXPECT_EQ(g_released, (std::vector<void *>{&a_, &b_}));

    // Setting none gives the element back; the destroy then has none.
    LtPrimitive q = LiPrimitiveCreate(nullptr, 0);
    ASSERT_NE(q, nullptr);
    ASSERT_EQ(RlPrimitiveArchiveHandleSet(q, &a_), 0u);
    ASSERT_EQ(RlPrimitiveArchiveHandleSet(q, nullptr), 0u);
    EXPECT_EQ(RlPrimitiveArchiveHandleGet(q), nullptr);
    EXPECT_EQ(LiPrimitiveDestroy(q), 0u);
    // The second a_ comes from setting null on q, and destroying q adds no fourth entry.
    EXPECT_EQ(g_released, (std::vector<void *>{&a_, &b_, &a_}));
    EXPECT_EQ(RlPrimitiveArchiveHandleSet(nullptr, &a_), 0x20000012u);
}

using ArchiveHandlesWithoutArchive = PrimitiveModelTest;

TEST_F(ArchiveHandlesWithoutArchive, AnElementIsOnlyForgotten)
{
    // This fixture does not run the clearing in ArchiveHandles, so the test does it itself.
    g_released.clear();
    int element = 0;
    LtPrimitive p = LiPrimitiveCreate(nullptr, 0);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(RlPrimitiveArchiveHandleSet(p, &element), 0u);
    EXPECT_EQ(LiPrimitiveDestroy(p), 0u);
    EXPECT_TRUE(g_released.empty());
}

} // namespace
