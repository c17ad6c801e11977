// The property plug-ins of the hyperlink and property overrides on a real
// model and review state: which items get a category, what the categories
// hold, how a category is found by its names, and that only one instance of
// each plug-in exists at a time.

#include <gtest/gtest.h>

#include <memory>

#include "../shadow/ShadowTestModel.h"
#include "hyperlink/LcOaExURLAttribute.h"
#include "hyperlink/LcOaURLAttribute.h"
#include "name/LcOaName.h"
#include "name/LcOaNameDict.h"
#include "override/LcOaPropOverrideCatVec.h"
#include "override/LcOpHyperlinksOverrideElement.h"
#include "override/LcOpPropertyOverrideElement.h"
#include "property/LcOaPropOverridePropertyPlugin.h"
#include "property/LcOaProperty.h"
#include "property/LcOpHyperlinksPropertyPlugin.h"
#include "string/LcUWideString.h"
#include "value/LcOaData.h"

namespace
{

using shadowtest::Model;

// The cast neither converts nor copies: the result points at the same 16-bit units and lives as
// long as the text passed in. The string literals used here last for the whole run.
const unsigned short *W(const char16_t *text)
{
    return reinterpret_cast<const unsigned short *>(text);
}

// Makes one heap-allocated definition per URL, each with the name "link". The helper deletes none
// of them and keeps no pointer, so after the return they are reachable only through the vector.
LcOaURLDefVector Links(std::initializer_list<const char16_t *> urls)
{
    LcOaURLDefVector out;
    for (const char16_t *url : urls) {
        LcOaURLDef *def = new LcOaURLDef;
        def->SetName(W(u"link"));
        def->SetURL(W(url));
        out.Append(def);
    }
    return out;
}

// Whether properties hold a wide string property with that value.
bool HoldsText(const LcOaPropertyVector &properties, const char16_t *text)
{
    // The wide-string getter is called for each index, also for properties of another type such as
    // the boolean that the hyperlink test puts first. A match at any position is enough.
    for (int i = 0; i < properties.Size(); ++i)
        if (LcUWideString::Equal(properties.GetSafeWideString(i), W(text)))
            return true;
    return false;
}

// Fixture with both plug-ins alive and one model item, m_a, carrying a link of its own. The tests
// change only the review state and then ask the plug-ins what they show for an item.
class PropertyPluginsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The classes are initialised before any attribute, override or plug-in is made; TearDown
        // terminates them in the opposite order.
        LcOaURLAttribute::Initialise();
        LcOpHyperlinksOverrideElement::Initialise();
        LcOpPropertyOverrideElement::Initialise();
        m_own = new LcOaExURLAttribute;
        m_own->AddURL(W(u"manual"), W(u"https://example.org/valve"), nullptr);
        m.m_a->AddAttribute(m_own);
        // Create gives null while an instance exists, so a plug-in left over from an earlier test
        // would stop the set-up at the assertions below.
        m_links.reset(LcOpHyperlinksPropertyPlugin::Create());
        m_categories.reset(LcOaPropOverridePropertyPlugin::Create());
        ASSERT_NE(m_links, nullptr);
        ASSERT_NE(m_categories, nullptr);
    }
    void TearDown() override
    {
        // The plug-ins go first, then the override elements, then the classes. The model is a
        // member and is destroyed only after TearDown, so elements left in its state would outlive
        // the termination of their classes. The class indexes are also read before Terminate runs.
        m_links.reset();
        m_categories.reset();
        m.m_state.Elements().DeleteElement(LcOpHyperlinksOverrideElement::GetClassIndex());
        m.m_state.Elements().DeleteElement(LcOpPropertyOverrideElement::GetClassIndex());
        LcOpPropertyOverrideElement::Terminate();
        LcOpHyperlinksOverrideElement::Terminate();
        LcOaURLAttribute::Terminate();
    }

    // Builds a category with the given user name and a single wide-string property, "Status", that
    // holds the value. The internal name is left as the constructor sets it.
    LcOaPropOverrideCategory Category(const char16_t *name, const char16_t *value)
    {
        LcOaPropOverrideCategory category;
        category.SetUserName(W(name));
        LcOaData data;
        data.SetWideString(W(value));
        category.EditProperties().AddData(m_names.Find(W(u"Status"), "LcOaPropOverrideProp"), data);
        return category;
    }

    Model m;
    LcOaNameDict m_names;
    // A plain pointer to the attribute handed to the model's node; the fixture never deletes it.
    // The tests pass it to Props2 as the item's own attribute.
    LcOaURLAttribute *m_own = nullptr;
    std::unique_ptr<LcOpHyperlinksPropertyPlugin> m_links;
    std::unique_ptr<LcOaPropOverridePropertyPlugin> m_categories;
};

TEST_F(PropertyPluginsTest, HyperlinkPluginShowsOverridesInPlaceOfTheModelsLinks)
{
    LcOpState *state = &m.m_state;
    const LcOaPathLink *a = m.m_a->GetFirstInstance();
    const LcOaPathLink *b = m.m_b->GetFirstInstance();
    constexpr auto which = LcOaAttribute::ePROPS_DEFAULT;
    EXPECT_TRUE(LcOpPropertyPlugin2::IsA(m_links.get()));
    EXPECT_STREQ(m_links->GetName(), "LcOpHyperlinksPropertyPlugin");
    EXPECT_EQ(m_links->GetCapBits(), 0x100001Au);
    EXPECT_EQ(m_links->GetVersion(), 1);
    EXPECT_STREQ(m_links->GetClassNameA(), "LcOaExURLAttribute");
    EXPECT_EQ(m_links->CanEdit(), 0);

    // Without an override no item gets a category, and the item's own
    // attribute shows its own links.
    EXPECT_EQ(m_links->CanAdd2(a, state, which), 0);
    EXPECT_EQ(m_links->CanAdd2(nullptr, state, which), 0);
    LcOaPropertyVector own;
    m_links->Props2(&own, which, m_own, a, state);
    EXPECT_TRUE(HoldsText(own, u"https://example.org/valve"));

    // The element now exists in the state, but only b has an entry, so a must still get no
    // category.
    LcOpHyperlinksOverrideElement::SetHyperlinks(state, b, Links({u"https://example.org/b"}));
    EXPECT_EQ(m_links->CanAdd2(a, state, which), 0);
    EXPECT_NE(m_links->CanAdd2(b, state, which), 0);
    // The properties are appended to what the vector holds.
    LcOaPropertyVector added;
    // The boolean sits at index 0 before the call, which tells appending from replacing:
    // afterwards it must still be first, with the link properties behind it.
    added.AddBoolean(m_names.Find(W(u"Kept"), "LcKept"), 1);
    m_links->Props2(&added, which, nullptr, b, state);
    ASSERT_GT(added.Size(), 1);
    EXPECT_EQ(added.GetSafeBoolean(0), 1);
    EXPECT_TRUE(HoldsText(added, u"https://example.org/b"));

    // An empty override hides the model's links, also in the item's own
    // attribute.
    LcOpHyperlinksOverrideElement::DeleteHyperlinks(state, a);
    // An entry counts even when it holds no links, so the item gets a category whose property list
    // is then empty. The attribute passed below still has its own URL, yet nothing of it may
    // appear.
    EXPECT_NE(m_links->CanAdd2(a, state, which), 0);
    LcOaPropertyVector hidden;
    m_links->Props2(&hidden, which, m_own, a, state);
    EXPECT_EQ(hidden.Size(), 0);

    LcOaPropertyVector none;
    m_links->Props2(&none, which, nullptr, m.m_c->GetFirstInstance(), state);
    EXPECT_EQ(none.Size(), 0) << "neither override nor attribute";
    // A null vector has to be tolerated. There is no result to compare, so the check is that the
    // call returns.
    m_links->Props2(nullptr, which, m_own, a, state);
}

TEST_F(PropertyPluginsTest, PropertyOverridePluginListsTheItemsCategoriesByIndex)
{
    LcOpState *state = &m.m_state;
    const LcOaPathLink *a = m.m_a->GetFirstInstance();
    const LcOaPathLink *b = m.m_b->GetFirstInstance();
    constexpr auto which = LcOaAttribute::ePROPS_DEFAULT;
    EXPECT_TRUE(LcOpMultiPropertyPlugin::IsA(m_categories.get()));
    EXPECT_STREQ(m_categories->GetName(), "LcOaPropOverridePropertyPlugin");
    EXPECT_EQ(m_categories->GetCapBits(), 0x1000000u);
    EXPECT_EQ(m_categories->GetVersion(), 1);
    EXPECT_EQ(m_categories->CanEdit(), 1);
    EXPECT_EQ(m_categories->CanAdd(a, state, which), 0) << "no element";

    LcOpPropertyOverrideElement::AppendCategory(state, a, Category(u"Review", u"open"));
    LcOpPropertyOverrideElement::AppendCategory(state, a, Category(u"Site", u"north"));
    // The answer is the number of categories, not just yes or no: two appends give 2, and the
    // valid indexes are then 0 and 1.
    EXPECT_EQ(m_categories->CanAdd(a, state, which), 2);
    EXPECT_EQ(m_categories->CanAdd(b, state, which), 0) << "no entry";
    EXPECT_EQ(m_categories->CanAdd(nullptr, state, which), 0);

    const LcOaPropOverrideCatVec *stored = LcOpPropertyOverrideElement::GetCategories(state, a);
    ASSERT_NE(stored, nullptr);
    for (int i = 0; i < 2; ++i) {
        const LcOaName *name = m_categories->ClassName(i, a, state);
        // This compares pointers, so the plug-in must return the very name object that the stored
        // category holds, not an equal one.
        EXPECT_EQ(name, stored->Get(i)->GetName());
        LcOaPropertyVector properties;
        // Unlike Props2 of the hyperlink plug-in, this call replaces the content. With "Old"
        // already inside, appending would give a size of 2, while the expected size is 1.
        properties.AddBoolean(m_names.Find(W(u"Old"), "LcOld"), 1);
        m_categories->Props(&properties, which, i, a, state);
        ASSERT_EQ(properties.Size(), 1) << "the vector holds the category's properties only";
        EXPECT_TRUE(HoldsText(properties, i == 0 ? u"open" : u"north"));
        EXPECT_NE(properties[0], stored->Get(i)->GetProperties()[0]) << "copies";
    }
    // With two categories stored, -1 lies just below the valid range and 2 just past its end. Both
    // must give a null name and add no properties.
    for (int index : {-1, 2}) {
        EXPECT_EQ(m_categories->ClassName(index, a, state), nullptr);
        LcOaPropertyVector properties;
        m_categories->Props(&properties, which, index, a, state);
        EXPECT_EQ(properties.Size(), 0);
    }
    EXPECT_EQ(m_categories->ClassName(0, b, state), nullptr);
}

TEST_F(PropertyPluginsTest, FindAttribMatchesBothNamesOfTheFirstCategory)
{
    LcOpState *state = &m.m_state;
    const LcOaPathLink *a = m.m_a->GetFirstInstance();
    const LcOaPathLink *b = m.m_b->GetFirstInstance();
    constexpr auto which = LcOaAttribute::ePROPS_DEFAULT;
    EXPECT_EQ(m_categories->FindAttrib("LcOaPropOverrideCat", nullptr, a, state, which), -1) << "no element";

    // The order of the appends fixes the expected indexes: Review is 0, Site is 1 and the second
    // Review is 2.
    LcOpPropertyOverrideElement::AppendCategory(state, a, Category(u"Review", u"open"));
    LcOpPropertyOverrideElement::AppendCategory(state, a, Category(u"Site", u"north"));
    LcOpPropertyOverrideElement::AppendCategory(state, a, Category(u"Review", u"closed"));
    // A category without a user name; stored copies all carry the
    // internal name of user-defined categories.
    LcOaPropOverrideCategory unnamed;
    unnamed.SetInternalName("LcOther");
    LcOpPropertyOverrideElement::AppendCategory(state, a, unnamed);

    struct Case
    {
        const char *internal;
        const char16_t *user;
        int index;
    };
    // A null name leaves that side unchecked, but two nulls find nothing. "Review" is stored at 0
    // and 2 and gives 0, the first match. Names must match in full, so "LcOaPropOverrideCategory"
    // does not find "LcOaPropOverrideCat".
    const Case cases[] = {
        {nullptr, nullptr, -1},
        {"LcOaPropOverrideCat", nullptr, 0},
        {nullptr, u"Site", 1},
        {"LcOaPropOverrideCat", u"Site", 1},
        {nullptr, u"Review", 0},
        {nullptr, u"", 3},
        {"LcOaPropOverrideCat", u"", 3},
        {"LcOther", nullptr, -1},
        {"LcOaPropOverrideCategory", nullptr, -1},
        {nullptr, u"Missing", -1},
        {"", nullptr, -1},
    };
    // On failure the message shows the user name by its length, so "Site" appears as 4 and a null
    // name as -1.
    for (const Case &c : cases)
        EXPECT_EQ(m_categories->FindAttrib(c.internal, c.user ? W(c.user) : nullptr, a, state, which),
                  c.index)
            << (c.internal ? c.internal : "(null)") << " / "
            << (c.user ? LcUWideString(W(c.user)).GetLength() : -1);
    EXPECT_EQ(m_categories->FindAttrib("LcOaPropOverrideCat", nullptr, b, state, which), -1) << "no entry";
    EXPECT_EQ(m_categories->FindAttrib("LcOaPropOverrideCat", nullptr, nullptr, state, which), -1);
}

TEST_F(PropertyPluginsTest, OneInstanceOfEachPluginAtATime)
{
    EXPECT_EQ(LcOpHyperlinksPropertyPlugin::GetInstance(), m_links.get());
    EXPECT_EQ(LcOaPropOverridePropertyPlugin::GetInstance(), m_categories.get());
    // A second Create returns null rather than the existing object, so a caller cannot end up with
    // two owners of one plug-in.
    EXPECT_EQ(LcOpHyperlinksPropertyPlugin::Create(), nullptr);
    EXPECT_EQ(LcOaPropOverridePropertyPlugin::Create(), nullptr);
    // Destroying the plug-in must clear the instance pointer; otherwise GetInstance would dangle
    // and the Create calls further down would be refused.
    m_links.reset();
    m_categories.reset();
    EXPECT_EQ(LcOpHyperlinksPropertyPlugin::GetInstance(), nullptr);
    EXPECT_EQ(LcOaPropOverridePropertyPlugin::GetInstance(), nullptr);
    m_links.reset(LcOpHyperlinksPropertyPlugin::Create());
    m_categories.reset(LcOaPropOverridePropertyPlugin::Create());
    EXPECT_EQ(LcOpHyperlinksPropertyPlugin::GetInstance(), m_links.get());
    EXPECT_EQ(LcOaPropOverridePropertyPlugin::GetInstance(), m_categories.get());
}

// The class-name query names the plug-in's class once registered; a
// plug-in that names classes makes its user name the class's display text.
class NamingPlugin : public LcOpPropertyPlugin2
{
public:
    NamingPlugin() : LcOpPropertyPlugin2(eCAP_PROPERTY_NAME, "TestNamingPlugin", 1) {}
    // Counts the calls of IGetClassName, which shows whether the base class keeps the answer or
    // asks again.
    int m_asked = 0;

protected:
    void IGetClassName(LcUStringBuffer *out) override
    {
        ++m_asked;
        out->SetString("TestPropertyPluginClass");
    }
    void IGetClassUserName(LcUWideStringBuffer *out) override { out->SetString(W(u"Review notes")); }
};

TEST(PropertyPlugin2Test, NamesItsClassOnceAndGivesItsUserName)
{
    // This test uses no fixture: the plug-in lives on the stack and needs neither a model nor a
    // state, hence the null arguments below.
    NamingPlugin plugin;
    EXPECT_STREQ(plugin.GetClassNameA(), "TestPropertyPluginClass");
    EXPECT_STREQ(plugin.GetClassNameA(), "TestPropertyPluginClass");
    EXPECT_EQ(plugin.m_asked, 1);
    // The base answers nothing.
    EXPECT_EQ(plugin.CanAdd2(nullptr, nullptr, LcOaAttribute::ePROPS_DEFAULT), 0);
    LcOaPropertyVector properties;
    plugin.Props2(&properties, LcOaAttribute::ePROPS_DEFAULT, nullptr, nullptr, nullptr);
    EXPECT_EQ(properties.Size(), 0);
    // This step makes the user name known under the class name, and the lookup that follows goes
    // through LcOaName without touching the plug-in. The cast on the null argument there selects
    // the overload.
    plugin.PostLoadPlugin();
    EXPECT_TRUE(LcUWideString::Equal(
        LcOaName::GetOverride("TestPropertyPluginClass", (const unsigned short *)nullptr),
        W(u"Review notes")));
}

} // namespace
