// The tool element: its class as registered, the tool value through the
// element stream and through the element list's copy (a clone filled by
// CopyFrom), and a change of tool made under the class's write lock.
#include <string>

#include <gtest/gtest.h>

#include "KernelTestState.h"
#include "element/LcOpElementReadContext.h"
#include "element/LcOpElementWriteContext.h"
#include "scene/SceneTestStreams.h"
#include "state/LcOpAutoLock.h"
#include "tool/LcOpToolElement.h"

namespace
{

// Checks the registration, persistence and locked editing of the tool element without a kernel
// tool or a viewer. The class is registered once before the first test and removed after the last,
// so the tests share that registration and nothing else: each builds its own elements, lists or
// state. A value set through SetTool is followed along three routes, namely a write and read back
// through bytes, a copy of a whole list, and an edit of a state object, and is then read with
// GetTool.
class ToolElementTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { LcOpToolElement::Initialise(); }
    static void TearDownTestSuite() { LcOpToolElement::Terminate(); }
};

TEST_F(ToolElementTest, ClassIsRegisteredAsUndoableDocumentElement)
{
    const LcOpElementClass *c = LcOpToolElement::GetClass();
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->GetName(), "LcOpToolElement");
    // An exact match, so a flag gained or lost fails here: 275 is 256 + 16 + 2 + 1.
    EXPECT_EQ(c->GetFlags(), 275u);
    EXPECT_EQ(c->GetShadowedPart(), LcOpPluginEnum::ePART_NONE);
    EXPECT_EQ(c->GetShadowedType(), LcOpPluginEnum::eLOCK_ELEMENT);
    // Lookup by name and the class's own index must agree, since code may reach the element either
    // way.
    EXPECT_EQ(LcOpElement::FindElement("LcOpToolElement"), LcOpToolElement::GetClassIndex());
    EXPECT_TRUE(LcUWideString::Equal(c->GetUserNameA(),
                                     reinterpret_cast<const unsigned short *>(u"LcOpToolElement")));
}

TEST_F(ToolElementTest, ToolTravelsThroughStreamAndCopyNotClone)
{
    // Zero, a small value and the largest 32-bit value: a field narrowed to 16 bits on the way
    // would bring 0xffffffff back as 65535.
    for (unsigned tool : {0u, 5u, 0xffffffffu}) {
        LcOpToolElement element;
        element.SetTool(tool);
        std::string bytes = SceneTest::WriteBytes(72, [&](LcUWriteStream *s) {
            LcOpElementWriteContext context(s, LcOpElementRWContext::eACTION_TKF, nullptr, nullptr, nullptr);
            element.WriteContents(&context, nullptr);
        });
        LcOpToolElement read;
        // ReadBytes gives 0 for a complete read; the value is compared separately, as a clean
        // status alone would not show that the tool arrived.
        EXPECT_EQ(SceneTest::ReadBytes(bytes, 72,
                                       [&](LcUReadStream *s) {
                                           LcOpElementReadContext context(s,
                                                                          LcOpElementRWContext::eACTION_TKF,
                                                                          nullptr, nullptr, nullptr);
                                           read.ReadContents(&context, nullptr);
                                       }),
                  0);
        EXPECT_EQ(read.GetTool(), tool);
        // A stream that ends before the tool is reported, never a crash.
        LcOpToolElement cut;
        EXPECT_NE(SceneTest::ReadBytes(std::string(), 72,
                                       [&](LcUReadStream *s) {
                                           LcOpElementReadContext context(s,
                                                                          LcOpElementRWContext::eACTION_TKF,
                                                                          nullptr, nullptr, nullptr);
                                           cut.ReadContents(&context, nullptr);
                                       }),
                  0);
    }

    LcOpToolElement element;
    element.SetTool(9);
    // Clone gives a new element of the same class with tool 0, not 9; the value arrives only with
    // CopyFrom. The caller owns the clone and deletes it.
    LcOpElement *clone = element.Clone();
    EXPECT_EQ(static_cast<LcOpToolElement *>(clone)->GetTool(), 0u);
    clone->CopyFrom(&element);
    EXPECT_EQ(static_cast<LcOpToolElement *>(clone)->GetTool(), 9u);
    delete clone;

    LcOpElementList list;
    // On an empty list Require has to supply the element itself, as its result is used unchecked.
    LcOpToolElement::Require(list)->SetTool(4);
    LcOpElementList copy(list);
    ASSERT_NE(LcOpToolElement::Get(copy), nullptr);
    EXPECT_EQ(LcOpToolElement::Get(copy)->GetTool(), 4u);
}

TEST_F(ToolElementTest, ChangingToolUnderLock)
{
    KernelTestState state;
    EXPECT_EQ(LcOpToolElement::Get(&state), nullptr); // tool 0 until set
    {
        // The inner block ends the lock's lifetime before the value is read back.
        LcOpAutoLock lock(LcOpToolElement::GetClass(), &state, 0);
        // Get has just returned null, so Edit under the lock must create the element.
        LcOpToolElement *element = LcOpToolElement::Edit(&state, lock);
        ASSERT_NE(element, nullptr);
        element->SetTool(3);
    }
    ASSERT_NE(LcOpToolElement::Get(&state), nullptr);
    EXPECT_EQ(LcOpToolElement::Get(&state)->GetTool(), 3u);
    // Without a lock nothing can be edited.
    EXPECT_EQ(LcOpToolElement::Edit(&state, nullptr), nullptr);
}

} // namespace
