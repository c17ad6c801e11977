// The comment element: a counted component whose class lives while any
// starter runs; copies of the element duplicate every comment, while the
// element list's copy (a clone filled through the element stream) and a
// document round trip lose its contents, since nothing of it is written.
#include <gtest/gtest.h>

#include "KernelTestState.h"
#include "comment/LcOpCommentElement.h"
#include "element/LcOpElementReadContext.h"
#include "element/LcOpElementWriteContext.h"
#include "scene/SceneTestStreams.h"
#include "state/LcOpAutoLock.h"

namespace
{

// The tests pass string literals, which live as long as the program, so the returned pointer stays
// good here.
const unsigned short *U(const char16_t *s)
{
    return reinterpret_cast<const unsigned short *>(s);
}

// Returns a new object that somebody must take over; the tests hand it straight to PushBackOwn.
LcOpComment *MakeComment(std::uint64_t id, const char16_t *body)
{
    LcOpComment *comment = new LcOpComment(id);
    comment->SetBody(U(body));
    comment->SetUser(U(u"reviewer"));
    comment->SetStatus(LcOpComment::eSTATUS_ACTIVE);
    return comment;
}

TEST(CommentElement, ComponentIsCounted)
{
    // Holds only if every earlier test in the process has matched its Initialise calls with
    // Terminate calls.
    EXPECT_EQ(LcOpCommentElement::GetClass(), nullptr);
    LcOpCommentElement::Initialise();
    LcOpCommentElement::Initialise();
    ASSERT_NE(LcOpCommentElement::GetClass(), nullptr);
    EXPECT_EQ(LcOpCommentElement::GetClassFlags(), 0u);
    EXPECT_EQ(LcOpCommentElement::GetClass()->GetShadowedType(), LcOpPluginEnum::eLOCK_ELEMENT);
    // Two starters ran, so this takes the count from 2 to 1 and the class must stay, still
    // findable by name. The second call takes it to 0; then the class is gone and the search gives
    // a negative index.
    LcOpCommentElement::Terminate();
    EXPECT_NE(LcOpCommentElement::GetClass(), nullptr);
    EXPECT_EQ(LcOpElement::FindElement("LcOpCommentElement"), LcOpCommentElement::GetClassIndex());
    LcOpCommentElement::Terminate();
    EXPECT_EQ(LcOpCommentElement::GetClass(), nullptr);
    EXPECT_LT(LcOpElement::FindElement("LcOpCommentElement"), 0);
}

// Each test is a starter of its own, so the class exists for exactly as long as the test runs.
class CommentElementTest : public ::testing::Test
{
protected:
    void SetUp() override { LcOpCommentElement::Initialise(); }
    void TearDown() override { LcOpCommentElement::Terminate(); }
};

TEST_F(CommentElementTest, CopiesDuplicateCommentsListCopiesAndStreamsDoNot)
{
    LcOpCommentElement element;
    EXPECT_EQ(element.GetCurrentComment(), LcOpCommentElement::kNoComment);
    element.EditComments().PushBackOwn(MakeComment(7, u"Valve clashes with beam"));
    element.EditComments().PushBackOwn(MakeComment(8, u"Move the ladder"));
    element.SetText(U(u"Area 3"));
    // This value and the current comment set next differ from those of a new element, so a copy
    // that skipped a field would show.
    element.SetKept(5);
    element.SetCurrentComment(1);

    LcOpCommentElement copy(element);
    ASSERT_EQ(copy.GetComments().Size(), 2);
    // Different pointers with equal contents: the copy owns its own comments and does not share
    // them with the source.
    EXPECT_NE(copy.GetComments()[0], element.GetComments()[0]);
    EXPECT_TRUE(*copy.GetComments()[1] == *element.GetComments()[1]);
    EXPECT_EQ(copy.GetKept(), 5);
    EXPECT_EQ(copy.GetCurrentComment(), 1);
    EXPECT_TRUE(copy.GetText().Equal(U(u"Area 3")));
    LcOpCommentElement assigned;
    assigned = element;
    EXPECT_EQ(assigned.GetComments().Size(), 2);

    // The element list copies through the element stream: nothing travels.
    LcOpElementList list;
    *LcOpCommentElement::Require(list) = element;
    LcOpElementList listCopy(list);
    // The element is present in the copied list, but in the state of a new one: no comments, and
    // kNoComment instead of the 1 set above. Compare the copy constructor, which kept both.
    ASSERT_NE(LcOpCommentElement::Get(listCopy), nullptr);
    EXPECT_EQ(LcOpCommentElement::Get(listCopy)->GetComments().Size(), 0);
    EXPECT_EQ(LcOpCommentElement::Get(listCopy)->GetCurrentComment(), LcOpCommentElement::kNoComment);

    // Saving writes nothing, so reading back gives an empty element.
    std::string bytes = SceneTest::WriteBytes(72, [&](LcUWriteStream *s) {
        LcOpElementWriteContext context(s, LcOpElementRWContext::eACTION_TKF, nullptr, nullptr, nullptr);
        element.WriteContents(&context, nullptr);
    });
    LcOpCommentElement read;
    // Error 0 matters as much as the empty result: reading must not expect data that the writer
    // never put there.
    EXPECT_EQ(SceneTest::ReadBytes(bytes, 72,
                                   [&](LcUReadStream *s) {
                                       LcOpElementReadContext context(s, LcOpElementRWContext::eACTION_TKF,
                                                                      nullptr, nullptr, nullptr);
                                       read.ReadContents(&context, nullptr);
                                   }),
              0);
    EXPECT_EQ(read.GetComments().Size(), 0);
}

TEST_F(CommentElementTest, EditedUnderClassLock)
{
    KernelTestState state;
    {
        // Edit asks for this lock, so it is taken first. The inner block releases it before the
        // state is read again below.
        LcOpAutoLock lock(LcOpCommentElement::GetClass(), &state, 0);
        LcOpCommentElement *element = LcOpCommentElement::Edit(&state, lock);
        // The test has put no element into the state itself, so a non-null result means that Edit
        // supplies one.
        ASSERT_NE(element, nullptr);
        element->EditComments().PushBackOwn(MakeComment(1, u"first"));
        element->SetCurrentComment(0);
    }
    // Reads through the state alone, with no lock passed, and must find the element that was
    // edited above.
    const LcOpCommentElement *held = LcOpCommentElement::Get(&state);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->GetComments().Size(), 1);
    EXPECT_EQ(held->GetCurrentComment(), 0);
}

} // namespace
