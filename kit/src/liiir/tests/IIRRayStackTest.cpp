// The ray stack's room and what a push beyond it does.
#include "RlIIRRayStack.h"

#include <gtest/gtest.h>

namespace
{

// Checks that a push saves the current ray level and opens a new one, and that a pop brings the
// saved level back. SetUp fixes the room, and pushes past it only raise the depth, so each of them
// still needs its own pop before the stored levels line up again. A released stack has no room and
// counts in the same way.
TEST(IIRRayStackTest, PushSavesTheLevelAndPopRestoresIt)
{
    RlIIRRayStack stack;
    ASSERT_EQ(stack.SetUp(2, 2), 0u);
    EXPECT_EQ(stack.Room(), 6u);
    // The address is only compared and never followed, so a made-up one will do.
    auto *top = reinterpret_cast<RlIIRSurfaceNode *>(0x1000);
    int record = 0;
    stack.Push(5);
    stack.Current().node = top;
    stack.Current().record = &record;
    stack.Push(1);
    // The new level takes the node of the level below as its parent and starts without a node of
    // its own.
    EXPECT_EQ(stack.Current().parent, top);
    EXPECT_EQ(stack.Current().node, nullptr);
    EXPECT_EQ(stack.Current().rayKind, 1);
    EXPECT_EQ(stack.Current().mode, 2u);
    EXPECT_EQ(stack.Depth(), 2u);
    stack.Pop();
    EXPECT_EQ(stack.Current().node, top);
    EXPECT_EQ(stack.Current().record, &record);
    EXPECT_EQ(stack.Current().rayKind, 5);
    stack.Pop();
    EXPECT_EQ(stack.Current().rayKind, -1);
    EXPECT_EQ(stack.Depth(), 0u);
    // A pop too many leaves the unsigned depth at 0 instead of wrapping it.
    stack.Pop();
    EXPECT_EQ(stack.Depth(), 0u);
}

TEST(IIRRayStackTest, PushesBeyondTheRoomAreCountedNotStored)
{
    struct Case
    {
        LtNat32 overallDepth, room;
    };
    // The room is twice the depth plus 2: 0 gives 2, 3 gives 8 and 5 gives 12.
    for (const Case c : {Case{0, 2}, Case{3, 8}, Case{5, 12}}) {
        RlIIRRayStack stack;
        ASSERT_EQ(stack.SetUp(c.overallDepth, 4), 0u);
        EXPECT_EQ(stack.Room(), c.room);
        for (LtNat32 i = 0; i < c.room; ++i) {
            stack.Push(static_cast<LtInt32>(i % 4));
            EXPECT_FALSE(stack.Beyond()) << c.overallDepth << " level " << i;
        }
        // This is 1 or 3 in these cases, never the 2 pushed below, so a push beyond the room that
        // overwrote the last level would show.
        const LtInt32 last = stack.Current().rayKind;
        for (LtNat32 i = 0; i < 5; ++i) {
            stack.Push(2);
            EXPECT_TRUE(stack.Beyond());
        }
        EXPECT_EQ(stack.Depth(), c.room + 5);
        for (LtNat32 i = 0; i < 5; ++i)
            stack.Pop();
        EXPECT_FALSE(stack.Beyond());
        EXPECT_EQ(stack.Current().rayKind, last);
        for (LtNat32 i = 0; i < c.room; ++i)
            stack.Pop();
        EXPECT_EQ(stack.Depth(), 0u);
        EXPECT_EQ(stack.Current().rayKind, -1);
    }
}

TEST(IIRRayStackTest, AbsurdDepthIsRefusedAndReleaseEmpties)
{
    RlIIRRayStack stack;
    // In 32 bits, twice this depth plus 2 would wrap to 0. The refusal leaves the stack fit for
    // another SetUp.
    EXPECT_EQ(stack.SetUp(0xFFFFFFFF, 2), 0x20000006u);
    ASSERT_EQ(stack.SetUp(1, 2), 0u);
    stack.Push(5);
    stack.Release();
    EXPECT_EQ(stack.Room(), 0u);
    EXPECT_EQ(stack.Depth(), 0u);
    stack.Push(5);
    EXPECT_TRUE(stack.Beyond());
    stack.Pop();
    EXPECT_FALSE(stack.Beyond());
}

} // namespace
