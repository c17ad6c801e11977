// The standard element classes: registered at start in a fixed order, with
// their names, flags, parts and lock types.

#include <gtest/gtest.h>

#include <string>

#include "element/LcOpElement.h"
#include "element/LcOpElementClass.h"
#include "standard/LcOpSavedViewsElement.h"
#include "standard/LcOpStandardElements.h"
#include "string/LcUWideString.h"

TEST(StandardElements, RegisterInOrderWithTheirClassRecords)
{
    // The order of the rows is part of the test, because each class must get the index of the
    // first one plus its row number. A class registered in between, or two swapped, fails from
    // that row on.
    struct Case
    {
        const char *m_name;
        const char *m_user_name; // none: empty
        unsigned m_flags;
        unsigned m_part;
        int m_lock_type;
    } cases[] = {
        {"LcOpSavedViewsElement", nullptr, 0xB333, 0x1, 0},
        {"LcOpCurrentViewElement", nullptr, 0x2333, 0x100, 0},
        {"LcOpPlanViewElement", nullptr, 0x3333, 0x200, 0},
        {"LcOpSectionViewElement", nullptr, 0x3333, 0x400, 0},
        {"LcOpCurrentAnimationElement", nullptr, 0x3333, 0x800, 0},
        {"LcOpHeadlightElement", nullptr, 0x3333, 0x4, 0},
        {"LcOpSpeedElement", nullptr, 0x3333, 0x10, 0},
        {"LcOpCullingElement", nullptr, 0x3333, 0x20, 0},
        {"LcOpBackgroundElement", nullptr, 0x3333, 0x2, 0},
        {"LcOpSelectionElement", nullptr, 0x2003, 0x40000, 0},
        {"LcOpSelectionSetsElement", nullptr, 0x3333, 0, 0},
        {"LcOpRedlineElement", "LcOpRedlineElement", 0x2001, 0, 3},
        {"LcOpFindSpecElement", "LcOpFindSpecElement", 0, 0, 3},
        {"LcOpNextCommentIdElement", "LcOpNextCommentIdElement", 0x111, 0, 3},
    };
    // Counting starts from the first class's own index, so element classes registered earlier by
    // others do not matter.
    int first = LcOpSavedViewsElement::GetClassIndex();
    ASSERT_GE(first, 0);
    for (int i = 0; i < (int)(sizeof cases / sizeof cases[0]); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.m_name);
        int index = LcOpElement::FindElement(c.m_name);
        EXPECT_EQ(index, first + i);
        const LcOpElementClass *k = LcOpElement::GetClass(index);
        ASSERT_NE(k, nullptr);
        std::string user;
        // A null user name and an empty one both give an empty string, which is what a row with
        // nullptr expects. Narrowing each unit to char is enough for the plain ASCII names in the
        // table.
        for (const unsigned short *u = k->GetUserNameA(); u && *u; ++u)
            user.push_back((char)*u);
        EXPECT_EQ(user, c.m_user_name ? c.m_user_name : "");
        EXPECT_EQ(k->GetFlags(), c.m_flags);
        EXPECT_EQ((unsigned)k->GetShadowedPart(), c.m_part);
        EXPECT_EQ((int)k->GetShadowedType(), c.m_lock_type);
        // A fresh element of the class, made by the registry.
        LcOpElement *e = LcOpElement::Create(index);
        ASSERT_NE(e, nullptr);
        // The new element must point at the very record the registry holds, not at an equal copy.
        // Create hands over ownership, hence the delete.
        EXPECT_EQ(e->GetTypeData(), k);
        delete e;
    }
}

TEST(StandardElements, StartingTwiceAndStoppingOnceKeepsTheClasses)
{
    // The classes are already started when the test begins, so the Initialise below is a further
    // start. The one Terminate pairs with it and must leave the first start in force; the test
    // thereby ends in the state it found, which other tests in the process depend on.
    ASSERT_TRUE(LcOpStandardElements::IsInitialised());
    EXPECT_EQ(LcOpStandardElements::Initialise(), 0);
    EXPECT_EQ(LcOpStandardElements::Terminate(), 0);
    EXPECT_TRUE(LcOpStandardElements::IsInitialised());
    EXPECT_GE(LcOpElement::FindElement("LcOpNextCommentIdElement"), 0);
}
