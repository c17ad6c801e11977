// Smart tags over a small model built in code: each tag's value found on the
// item or its nearest ancestor, tags joined by the separator with or
// without their category, tags found nowhere or printing as empty adding
// nothing.
//
//   root
//     Pump 1     Equipment {Name "Pump", Weight 12.5}, Site {Area "North"}
//       Impeller Equipment {Name "Impeller", Note ""}
//         Blade  (no attributes)

#include <gtest/gtest.h>

#include <string>

#include "../find/FindTestModel.h"
#include "config/ConfigTestText.h"
#include "options/LcOpGlobalProps.h"
#include "smarttag/LcOpSmartTags.h"

using namespace findtest;

namespace
{

class TagState : public FindTestState
{
public:
    const LcOpGlobalProps *GetGlobalProps() const override { return &m_props; }
    LcOpGlobalProps m_props;
};

class SmartTagsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcOpSmartTags::Initialise();
        LcOpFindCache::Initialise();
        LcOaPropertyAttribute::Initialise();
        // The options start with no tags of their own.
        m_state.m_props.m_smart_tags.Empty();
        m_root = new LcOaPartition;
        m_root->Ref();
        m_state.m_root = m_root;
        LcOaGroup *pump = Group(m_root, "Pump 1");
        LcOaPropertyAttribute *a = Category(pump, "Equipment");
        a->EditProperties().AddWideString(Name("Name"), W(U("Pump")));
        a->EditProperties().AddFloat(Name("Weight", "Mass"), 12.5);
        a = Category(pump, "Site", "Location");
        a->EditProperties().AddWideString(Name("Area"), W(U("North")));
        LcOaGroup *impeller = Group(pump, "Impeller");
        a = Category(impeller, "Equipment");
        a->EditProperties().AddWideString(Name("Name"), W(U("Impeller")));
        a->EditProperties().AddWideString(Name("Note"), W(U("")));
        Group(impeller, "Blade");
        m_root->BuildRunPaths();
        const LcOaPathLink *p = m_root->GetRootLink()->GetFirstChild();
        m_pump = p;
        m_impeller = p->GetFirstChild();
        m_blade = m_impeller->GetFirstChild();
    }
    void TearDown() override
    {
        m_state.m_props.m_smart_tags.Empty();
        LcOpFindCache::DeleteFindCache(&m_state);
        m_state.Elements().Clear();
        m_root->Unref();
        LcOaPropertyAttribute::Terminate();
        LcOpFindCache::Terminate();
        LcOpSmartTags::Terminate();
    }

    LcOaName *Name(const char *internal, const char *user = nullptr)
    {
        std::u16string u = U(user ? user : internal);
        return m_state.EditNameDict()->Find(W(u), internal);
    }
    static LcOaGroup *Group(LcOaGroup *parent, const char *name)
    {
        LcOaGroup *g = new LcOaGroup;
        g->SetUserName(W(U(name)));
        parent->AddChild(g);
        return g;
    }
    LcOaPropertyAttribute *Category(LcOaNode *node, const char *name, const char *user = nullptr)
    {
        LcOaPropertyAttribute *a = new LcOaPropertyAttribute;
        a->SetClassNameEx(Name(name, user));
        node->AddAttribute(a);
        return a;
    }
    void Tag(const char *category, const char *property, const char *categoryUser = nullptr,
             const char *propertyUser = nullptr)
    {
        m_state.m_props.m_smart_tags.AddLine(Name(category, categoryUser), Name(property, propertyUser), 0);
    }
    std::string Tags(const LcOaPathLink *path, const char16_t *separator = u" | ")
    {
        LcUWideStringBuffer text;
        LcOpSmartTags::GetSmartTagsForPath(&m_state, path,
                                           reinterpret_cast<const unsigned short *>(separator), &text);
        return Utf8(text.GetString());
    }

    TagState m_state;
    LcOaPartition *m_root = nullptr;
    const LcOaPathLink *m_pump = nullptr;
    const LcOaPathLink *m_impeller = nullptr;
    const LcOaPathLink *m_blade = nullptr;
};

} // namespace

TEST_F(SmartTagsTest, NoPathOrNoTagsGiveAnEmptyText)
{
    EXPECT_EQ(Tags(nullptr), "");
    EXPECT_EQ(Tags(m_pump), "");
    Tag("Equipment", "Name");
    EXPECT_EQ(Tags(nullptr), "");
    EXPECT_NE(Tags(m_pump), "");
}

TEST_F(SmartTagsTest, EachTagTakesTheNearestValueOnThePath)
{
    Tag("Equipment", "Name");
    Tag("Site", "Area", "Location");
    // Both found on the pump; the impeller has its own name and takes the
    // area of the pump; the blade takes the nearest name, the impeller's.
    EXPECT_EQ(Tags(m_pump), "Equipment Name: Pump | Location Area: North");
    EXPECT_EQ(Tags(m_impeller), "Equipment Name: Impeller | Location Area: North");
    EXPECT_EQ(Tags(m_blade), "Equipment Name: Impeller | Location Area: North");
    EXPECT_EQ(Tags(m_blade, u"\r\n"), "Equipment Name: Impeller\r\nLocation Area: North");

    m_state.m_props.m_smart_tags.m_hide_category = 1;
    EXPECT_EQ(Tags(m_impeller), "Name: Impeller | Area: North");
}

TEST_F(SmartTagsTest, TagsFoundNowhereOrPrintingEmptyAddNothing)
{
    // The first tag exists nowhere: no leading separator.
    Tag("Equipment", "Serial");
    Tag("Equipment", "Weight", nullptr, "Mass");
    EXPECT_EQ(Tags(m_impeller), "Equipment Mass: 12.50");
    EXPECT_EQ(Tags(m_root->GetRootLink()), "");

    // An empty value counts as absent: the impeller's empty note gives way
    // to none, as no ancestor has a note.
    m_state.m_props.m_smart_tags.Empty();
    Tag("Equipment", "Note");
    EXPECT_EQ(Tags(m_impeller), "");
    Tag("Unknown", "Name");
    EXPECT_EQ(Tags(m_blade), "");
}
