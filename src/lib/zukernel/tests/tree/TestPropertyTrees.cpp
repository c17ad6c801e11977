// The property tree and the selection-set tree over a small model built in
// code: categories grouped by user name, their properties and values read
// from the find caches, the search each item makes, stale trees after the
// find caches are replaced, and the flat list of selection sets with their
// icons and find specifications.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../find/FindTestModel.h"
#include "find/LcOpFindSpec.h"
#include "selection/LcOpSelectionSet.h"
#include "standard/LcOpSelectionSetsElement.h"
#include "string/LcUWideStringBuffer.h"
#include "tree/LcOpPropertyTreeInterface.h"
#include "tree/LcOpPropertyTreePlugin.h"
#include "tree/LcOpSelectionSetInterface.h"
#include "tree/LcOpSelectionSetPlugin.h"
#include "tree/LcOpSelectionTreeOwner.h"

namespace
{

using findtest::U;
using findtest::W;

LcUInt32Vector P(std::initializer_list<int> indices)
{
    LcUInt32Vector out;
    for (int i : indices)
        out.PushBack(i);
    return out;
}

std::string Narrow(const unsigned short *text)
{
    std::string out;
    for (; text && *text; ++text)
        out.push_back(*text < 128 ? (char)*text : '?');
    return out;
}

std::string Name(LcOpSelectionTreeInterface &tree, const LcUInt32Vector &path)
{
    void *handle = tree.CreateHandle(path);
    LcUWideStringBuffer name;
    tree.GetName(path, handle, &name);
    tree.DestroyHandle(path, handle);
    return Narrow(name.GetString());
}

// The names of the children of path (the root items for an empty path).
std::vector<std::string> Children(LcOpSelectionTreeInterface &tree, const LcUInt32Vector &path)
{
    std::vector<std::string> out;
    void *handle = path.Empty() ? nullptr : tree.CreateHandle(path);
    const int count = path.Empty() ? tree.GetNumRootChildren() : tree.GetNumChildren(path, handle);
    for (int i = 0; i < count; ++i) {
        LcUInt32Vector child = path;
        child.PushBack(i);
        out.push_back(Name(tree, child));
    }
    return out;
}

int IndexOf(const std::vector<std::string> &names, const char *name)
{
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return (int)i;
    return -1;
}

class CountingOwner : public LcOpSelectionTreeOwner
{
public:
    void Update(unsigned bits, LcOpSelectionTreeInterface *) override { m_bits.push_back(bits); }
    std::vector<unsigned> m_bits;
};

class PropertyTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcOpPropertyTreePlugin::Initialise();
        // A second category that users see under the same name.
        LcOaPropertyAttribute *a =
            m.Category(const_cast<LcOaNode *>(m.Link("Wall A")->GetNode()), "EquipmentB");
        a->SetClassNameEx(m.state.EditNameDict()->Find(W(U("Equipment")), "EquipmentB"));
        a->EditProperties().AddWideString(m.Name("Maker"), W(U("Acme")));
        a->EditProperties().AddLinearFloat(m.Name("Length"), 2.0);
    }
    void TearDown() override { LcOpPropertyTreePlugin::Terminate(); }

    findtest::FindTestModel m;
};

} // namespace

TEST_F(PropertyTreeTest, CategoriesPropertiesAndValuesGroupedByUserName)
{
    LcOpPropertyTreePlugin plugin(W(U("Properties")));
    std::unique_ptr<LcOpSelectionTreeInterface> tree(plugin.CreateInterface(&m.state, 0));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->HasRootChildren(), 1);

    const std::vector<std::string> categories = Children(*tree, P({}));
    EXPECT_EQ(std::count(categories.begin(), categories.end(), "Equipment"), 1)
        << ::testing::PrintToString(categories);
    const int equipment = IndexOf(categories, "Equipment");
    ASSERT_GE(equipment, 0);
    ASSERT_GE(IndexOf(categories, "Material"), 0);

    // The properties of both caches, once each.
    const std::vector<std::string> properties = Children(*tree, P({equipment}));
    for (const char *name : {"Name", "Weight", "Count", "Installed", "Length", "Maker"})
        EXPECT_EQ(std::count(properties.begin(), properties.end(), name), 1) << name;
    const int length = IndexOf(properties, "Length");
    // Lengths of 2 in two caches are one value.
    const std::vector<std::string> values = Children(*tree, P({equipment, length}));
    EXPECT_EQ(values.size(), 1u) << ::testing::PrintToString(values);

    // The category's search finds items of either category, disjoint (the
    // impeller lies below the pump).
    void *item = tree->CreateHandle(P({equipment}));
    LcOpSelection found;
    tree->GetSelection(P({equipment}), item, &found);
    EXPECT_EQ(m.Show(found), "Pump 1,Wall A,Beam");
    EXPECT_EQ(tree->GetIcon(P({equipment}), item), LcOpSelectionTreeInterface::eICON_SEARCH);
    EXPECT_EQ(tree->IsItemContainsSelection(P({equipment}), item, found), 0);

    // The value item's find specification: one condition by user names.
    void *value = tree->CreateHandle(P({equipment, length, 0}));
    ASSERT_NE(value, nullptr);
    LcOpFindSpec spec;
    spec.AddCondition(m.Condition("Material", "Finish", LcOpFindCondition::eATTRIB));
    ASSERT_EQ(tree->GetFindSpec(P({equipment, length, 0}), value, &spec), 1);
    ASSERT_EQ(spec.GetNumConditions(), 1);
    const LcOpFindCondition *c = spec.GetCondition(0);
    EXPECT_EQ(c->GetFlags(), 10u);
    EXPECT_EQ(c->GetCondition(), (unsigned)LcOpFindCondition::eEQUALS);
    EXPECT_EQ(Narrow(c->GetPropA()->GetUserNameA()), "Length");
    EXPECT_EQ(c->GetValue().GetType(), LcOaData::eTYPE_LINEAR_FLOAT);
    EXPECT_EQ(Narrow(c->GetAttrib()->GetUserNameA()), "Equipment");

    // Paths that name no item.
    EXPECT_EQ(tree->CreateHandle(P({equipment, length, 0, 0})), nullptr);
    EXPECT_EQ(tree->CreateHandle(P({-1})), nullptr);
    EXPECT_EQ(tree->CreateHandle(P({equipment, 999})), nullptr);
    EXPECT_EQ(tree->HasChildren(P({1, 2}), nullptr), 1);
    EXPECT_EQ(tree->HasChildren(P({1, 2, 3}), nullptr), 0);
}

TEST_F(PropertyTreeTest, ReplacedFindCachesMakeTheTreeStaleUntilReset)
{
    LcOpPropertyTreePlugin plugin(W(U("Properties")));
    std::unique_ptr<LcOpSelectionTreeInterface> tree(plugin.CreateInterface(&m.state, 0));
    CountingOwner owner;
    tree->SetOwner(&owner);
    const int before = tree->GetNumRootChildren();
    ASSERT_GT(before, 0);
    void *item = tree->CreateHandle(P({0}));
    ASSERT_NE(item, nullptr);

    LcOpFindCache::DeleteFindCache(&m.state);
    LcOpFindCache::GetFindCache(&m.state);
    EXPECT_EQ(tree->GetNumRootChildren(), 0);
    EXPECT_EQ(tree->CreateHandle(P({0})), nullptr);

    tree->NotifyElement(LcOpFindCache::GetElementClass(), 0, LcOpNotify::eACCESS_WRITE);
    EXPECT_EQ(tree->GetNumRootChildren(), before);
    ASSERT_FALSE(owner.m_bits.empty());
    EXPECT_EQ(owner.m_bits.back(), (unsigned)LcOpSelectionTreeOwner::eUPDATE_ITEMS);
    tree->SetOwner(nullptr);
}

TEST_F(PropertyTreeTest, SelectionSetTree)
{
    // Element classes are registered once, not counted: the class is given
    // back only when this test registered it, or a later test that started
    // the standard elements would find it gone.
    const bool registered = LcOpSelectionSetsElement::GetClass() == nullptr;
    LcOpSelectionSetsElement::Initialise();
    LcOpSelectionSetsElement *sets = LcOpSelectionSetsElement::Require(m.state.Elements());
    ASSERT_NE(sets, nullptr);
    LcOpSelectionSet a;
    a.m_name.SetString(W(U("A")));
    a.m_content.SetExplicitSelection(m.Select({"Wall A"}));
    LcOpSelectionSet b;
    b.m_name.SetString(W(U("B")));
    LcOpFindSpec search;
    search.SelectAll();
    search.AddCondition(m.Condition("Equipment", nullptr, LcOpFindCondition::eATTRIB, LcOaData(),
                                    LcOpFindCondition::eATTRIB_USER));
    b.m_content.SetImplicitFindSpec(search);
    sets->Add(a);
    sets->Add(b);

    LcOpSelectionSetPlugin plugin(W(U("Sets")));
    std::unique_ptr<LcOpSelectionTreeInterface> tree(plugin.CreateInterface(&m.state, 1));
    EXPECT_EQ(Children(*tree, P({})), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(tree->GetIcon(P({0}), nullptr), LcOpSelectionTreeInterface::eICON_SET);
    EXPECT_EQ(tree->GetIcon(P({1}), nullptr), LcOpSelectionTreeInterface::eICON_SEARCH);
    EXPECT_EQ(tree->GetIcon(P({1, 0}), nullptr), LcOpSelectionTreeInterface::eICON_SET);
    LcOpFindSpec spec;
    EXPECT_EQ(tree->GetFindSpec(P({0}), nullptr, &spec), 0);
    ASSERT_EQ(tree->GetFindSpec(P({1}), nullptr, &spec), 1);
    EXPECT_EQ(spec.GetNumConditions(), 1);
    LcOpSelection selection;
    tree->GetSelection(P({0}), nullptr, &selection);
    EXPECT_EQ(m.Show(selection), "Wall A");
    tree->GetSelection(P({1}), nullptr, &selection);
    EXPECT_EQ(m.Show(selection), "Pump 1,Wall A,Beam");
    // A path that names no set leaves the output as it was.
    tree->GetSelection(P({5}), nullptr, &selection);
    EXPECT_EQ(m.Show(selection), "Pump 1,Wall A,Beam");
    tree.reset();
    m.state.Elements().Clear();
    if (registered)
        LcOpSelectionSetsElement::Terminate();
}
