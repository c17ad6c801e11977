// Procedural classes and transforms: the callback table and the slots it
// switches, the update and its cached placement, names, copies sharing
// or copying their data, and the debug code.
#include "TransformModuleFixture.h"

#include <string>

namespace
{

using ProceduralTest = TransformModuleTest;

// Application reads a placement cached by the last update that reported a change, so moving the
// user data has no effect by itself. After a failed update the transform still maps with the old
// cache but is marked invalid.
TEST_F(ProceduralTest, MatrixClassMovesOnlyAfterAnUpdateThatChangedIt)
{
    LtTransformClass c = PlacementClass();
    Placement placement;
    placement.Translate(1, 2, 3);
    LtTransform t = LiTransformCreateProcedural(c, &placement);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(LiTransformGetType(t), 2u);
    // The user data already holds the translation (1, 2, 3), yet the point comes back unmoved:
    // creation neither asks the class for its matrix nor runs the update callback.
    EXPECT_EQ(Moved(t, {1, 1, 1}), (std::array<double, 3>{1, 1, 1})) << "no update has run";
    EXPECT_EQ(placement.updates, 0);

    struct Step
    {
        // What the update callback returns: 1 for changed, 0 for unchanged, 2 for a failure.
        LtStatus answer;
        double x; // the translation the class hands out before the update
        // The running count of changes: the first change gives 2, an unchanged update repeats 2,
        // the next change gives 3. A failed update answers 0 instead of a count.
        LtStatus updateResult;
        std::array<double, 3> moved; // of the origin, after the update
        bool invalid;
    } steps[] = {
        {1, 1, 2, {1, 2, 3}, false},
        {0, 5, 2, {1, 2, 3}, false}, // unchanged: count and cache stay
        {1, 5, 3, {5, 2, 3}, false},
        {2, 9, 0, {5, 2, 3}, true}, // failure: the invalid bit, the old placement
    };
    // The rows share one transform, so their order matters. Row two sets x to 5 but reports no
    // change, and the origin still lands on x = 1; row three reports the change and the same 5
    // appears.
    for (const Step &s : steps) {
        placement.answer = s.answer;
        placement.Translate(s.x, 2, 3);
        EXPECT_EQ(LiTransformUpdate(t), s.updateResult) << s.answer << " " << s.x;
        EXPECT_EQ(Moved(t, {0, 0, 0}), s.moved) << s.answer << " " << s.x;
        EXPECT_EQ((LiTransformGetType(t) & kLiTransformInvalid) != 0, s.invalid);
    }
    std::array<double, 3> back{};
    const std::array<double, 3> at{5, 2, 3};
    // The inverse comes from the retained placement too: (5, 2, 3) goes back to the origin even
    // though the failed update left the class handing out x = 9.
    EXPECT_EQ(LiTransformInversePoint(back.data(), at.data(), t), 0u);
    EXPECT_EQ(back, (std::array<double, 3>{0, 0, 0}));
    // Neither the 0 that built-in records answer nor the 0x40000012 refusal: a procedural
    // transform has its own answer to inversion.
    EXPECT_EQ(LiTransformInvert(t), 2u);
    EXPECT_EQ(LiTransformDestroy(t), 0u);
    // Destroying the last reference runs the class's destroy callback on the user data exactly
    // once.
    EXPECT_EQ(placement.destroyed, 1);
    EXPECT_EQ(LiTransformClassDestroy(c), 0u);
}

TEST_F(ProceduralTest, CallBackIdsOutsideTheTableAreRefused)
{
    LtTransformClass c = LiTransformClassCreate();
    ASSERT_NE(c, nullptr);
    // The accepted ids have gaps. Passing null is valid for them and leaves the slot without a
    // callback.
    for (LtNat32 id : {0u, 1u, 4u, 5u, 6u, 10u, 11u, 12u, 13u})
        EXPECT_EQ(LiTransformClassSetCallBack(c, id, nullptr), 0u) << id;
    // Ids in the gaps and past 13 are refused. The largest 32-bit value is included because a
    // signed comparison would take it for -1 and let it pass an upper bound.
    for (LtNat32 id : {2u, 3u, 7u, 8u, 9u, 14u, 0xFFFFFFFFu})
        EXPECT_EQ(LiTransformClassSetCallBack(c, id, nullptr), 0x40000012u) << id;
    EXPECT_EQ(LiTransformClassSetCallBack(nullptr, 4, nullptr), 0x40000012u);
    EXPECT_EQ(LiTransformClassSetName(nullptr, "a"), 0x40000012u);
    EXPECT_EQ(LiTransformClassDestroy(nullptr), 0x40000012u);
    EXPECT_EQ(LiTransformCreateProcedural(nullptr, nullptr), nullptr);
    LiTransformClassDestroy(c);
}

TEST_F(ProceduralTest, NamesKeepThirtyOneCharacters)
{
    LtTransformClass c = LiTransformClassCreate();
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->base.name, "rl:unnamed-transform");
    const std::string forty(40, 'n');
    // An overlong name is cut, not refused: of 40 characters 31 remain, and the call still reports
    // success.
    EXPECT_EQ(LiTransformClassSetName(c, forty.c_str()), 0u);
    EXPECT_EQ(std::string(c->base.name), std::string(31, 'n'));
    EXPECT_EQ(LiTransformClassSetName(c, ""), 0x40000012u);
    EXPECT_EQ(LiTransformClassSetName(c, nullptr), 0x40000012u);
    // The refused empty and null names have left the earlier name in place.
    EXPECT_EQ(std::string(c->base.name), std::string(31, 'n'));
    LiTransformClassDestroy(c);
}

// Moves x by one and ignores the user data, so its effect can't be confused with the placement in
// the test below, which moves y by ten.
LtStatus AddOneX(LtFloat *out, const LtFloat *point, void *)
{
    out[0] = point[0] + 1, out[1] = point[1], out[2] = point[2];
    return 0;
}

LtStatus Fails(LtFloat *out, const LtFloat *, void *)
{
    out[0] = 99; // a failing callback's output never reaches the caller
    return 0x40000012;
}

// Follows one slot through its states: empty, filled by a callback, kept when a matrix callback
// arrives, handed to the matrix when the callback is removed, and filled by one that fails.
TEST_F(ProceduralTest, APointCallBackOutlastsTheMatrixUntilRemoved)
{
    LtTransformClass c = LiTransformClassCreate();
    Placement placement;
    placement.Translate(0, 10, 0);
    LtTransform t = LiTransformCreateProcedural(c, &placement);
    ASSERT_NE(t, nullptr);
    // A fresh class refuses every application operation, output untouched.
    std::array<double, 6> out{7, 7, 7, 7, 7, 7};
    // Six values, because the bounds call reads and writes two per axis; the point and vector
    // calls use the first three.
    const std::array<double, 6> in{0, 1, 0, 1, 0, 1};
    EXPECT_EQ(LiTransformPoint(out.data(), in.data(), t), 0x40000012u);
    EXPECT_EQ(LiTransformVector(out.data(), in.data(), t), 0x40000012u);
    EXPECT_EQ(LiTransformBounds(out.data(), in.data(), t), 0x40000012u);
    EXPECT_EQ(LiTransformInverseNormal(out.data(), in.data(), in.data(), t), 0x40000012u);
    EXPECT_EQ(out, (std::array<double, 6>{7, 7, 7, 7, 7, 7}));

    // The point callback has to be set before the matrix callback: the test shows that installing
    // the matrix fills the empty slots without displacing this one.
    ASSERT_EQ(LiTransformClassSetCallBack(c, kLiTransformCallBackPoint, AsFunc(AddOneX)), 0u);
    ASSERT_EQ(LiTransformClassSetCallBack(c, kLiTransformCallBackMatrix, AsFunc(PlacementMatrix)), 0u);
    ASSERT_EQ(LiTransformClassSetCallBack(c, kLiTransformCallBackUpdate, AsFunc(PlacementUpdate)), 0u);
    EXPECT_EQ(LiTransformUpdate(t), 2u);
    EXPECT_EQ(Moved(t, {0, 0, 0}), (std::array<double, 3>{1, 0, 0})) << "the point callback stays";
    std::array<double, 3> v{};
    const std::array<double, 3> x{1, 0, 0};
    // The double-precision entry goes through the same point callback: x = 1 becomes 2, and y
    // lacks the 10 of the placement.
    EXPECT_EQ(LiTransformDoublePoint(v.data(), x.data(), t), 0u);
    EXPECT_EQ(v, (std::array<double, 3>{2, 0, 0}));
    EXPECT_EQ(LiTransformVector(v.data(), x.data(), t), 0u) << "vectors take the cached placement";
    ASSERT_EQ(LiTransformClassSetCallBack(c, kLiTransformCallBackPoint, nullptr), 0u);
    EXPECT_EQ(Moved(t, {0, 0, 0}), (std::array<double, 3>{0, 10, 0})) << "now the matrix";

    ASSERT_EQ(LiTransformClassSetCallBack(c, kLiTransformCallBackPoint, AsFunc(Fails)), 0u);
    std::array<double, 3> kept{5, 5, 5};
    EXPECT_EQ(LiTransformPoint(kept.data(), x.data(), t), 0x40000012u);
    // The callback wrote 99 before failing, so an unchanged 5 shows that its output is held back
    // until it has succeeded.
    EXPECT_EQ(kept, (std::array<double, 3>{5, 5, 5}));
    LiTransformDestroy(t);
    LiTransformClassDestroy(c);
}

// User data that counts its living records. The counter belongs to the test and is shared by a
// record and its copies, while value tells a copy from its source.
struct Counted
{
    int value;
    int *live;
};

// A negative value makes the copy fail. The counter rises after that check, so a refused copy
// leaves it alone.
void *CopyCounted(void *user)
{
    auto *from = static_cast<Counted *>(user);
    if (from->value < 0)
        return nullptr;
    ++*from->live;
    return new Counted{from->value + 1, from->live};
}

LtStatus DestroyCounted(void *user)
{
    auto *c = static_cast<Counted *>(user);
    // The counter is reached through the record, so it must be lowered before the delete.
    --*c->live;
    delete c;
    return 0;
}

TEST_F(ProceduralTest, CopiesShareTheDataUnlessTheClassCopiesIt)
{
    // Without a copy callback: one data record, updated for both.
    LtTransformClass shared = PlacementClass();
    Placement placement;
    placement.Translate(3, 0, 0);
    LtTransform a = LiTransformCreateProcedural(shared, &placement);
    LtTransform b = LiTransformCopy(a);
    ASSERT_NE(b, nullptr);
    // Without a copy callback the two transforms differ as records but point at the same data,
    // which is why an update through one shows in the other.
    EXPECT_EQ(a->data, b->data);
    EXPECT_EQ(LiTransformUpdate(a), 2u);
    EXPECT_EQ(Moved(b, {0, 0, 0}), (std::array<double, 3>{3, 0, 0}));
    // The count continues from the 2 that updating the first transform gave; separate counts would
    // answer 2 again.
    EXPECT_EQ(LiTransformUpdate(b), 3u) << "one count for both";
    LiTransformDestroy(a);
    EXPECT_EQ(placement.destroyed, 0) << "the copy still holds the data";
    LiTransformDestroy(b);
    EXPECT_EQ(placement.destroyed, 1);

    // With one: the copy has its own user data; a copy callback answering
    // none makes no copy.
    LtTransformClass own = LiTransformClassCreate();
    ASSERT_EQ(LiTransformClassSetCallBack(own, kLiTransformCallBackCopy, AsFunc(CopyCounted)), 0u);
    ASSERT_EQ(LiTransformClassSetCallBack(own, kLiTransformCallBackDestroy, AsFunc(DestroyCounted)), 0u);
    // Starts at 1 for the record made by hand on the next line, which no copy callback counts.
    int live = 1;
    LtTransform c = LiTransformCreateProcedural(own, new Counted{1, &live});
    LtTransform d = LiTransformCopy(c);
    ASSERT_NE(d, nullptr);
    EXPECT_NE(c->data, d->data);
    // The source holds 1 and CopyCounted adds one, so 2 proves that the callback made this record.
    EXPECT_EQ(static_cast<Counted *>(static_cast<RlProceduralData *>(d->data)->user)->value, 2);
    EXPECT_EQ(live, 2);
    // Turns the source into one that CopyCounted refuses. The copy must then be null, and the live
    // count must stay at 2.
    static_cast<Counted *>(static_cast<RlProceduralData *>(c->data)->user)->value = -1;
    EXPECT_EQ(LiTransformCopy(c), nullptr);
    EXPECT_EQ(live, 2);
    LiTransformDestroy(c);
    LiTransformDestroy(d);
    // Both user records went through DestroyCounted once; a missed or doubled call would leave 1
    // or -1.
    EXPECT_EQ(live, 0);
    LiTransformClassDestroy(own);
    LiTransformClassDestroy(shared);
}

TEST_F(ProceduralTest, DebugCodeNamesThePresentCallBacks)
{
    LtTransformClass c = PlacementClass();
    ASSERT_EQ(LiTransformClassSetCallBack(c, kLiTransformCallBackInversePoint, AsFunc(AddOneX)), 0u);
    Placement placement;
    LtTransform t = LiTransformCreateProcedural(c, &placement);
    // Drops the messages recorded so far, so the counts below cover the debug call alone.
    Recorded().clear();
    EXPECT_EQ(LiTransformDebug(t), 0u);
    const auto found = RecordedWith(896);
    ASSERT_EQ(found.size(), 1u);
    // There are nine places, as many as the ids the callback table accepts, and a dash stands
    // where no callback is present.
    EXPECT_STREQ(found[0].arguments[0].value.str, "d-gu---P-");
    EXPECT_EQ(found[0].arguments[2].value.n32, 1u);
    EXPECT_EQ(found[0].arguments[3].value.n32, 1u);
    const auto code = RecordedWith(366);
    ASSERT_EQ(code.size(), 1u);
    EXPECT_STREQ(code[0].arguments[0].value.str, "P#----#----");
    LiTransformDestroy(t);
    LiTransformClassDestroy(c);
}

} // namespace
