// The user-defined tree over two small models built in code: levels made by
// searches and grouped by value, all matches or each match, items shared by
// two specifications of one level, the find specification that reproduces
// an item, what stands above the first level and below the last, greyed
// items under hidden nodes, null handles, and the order of names, checked
// against the C library's own sort program under the C.UTF-8 collation.
#include <gtest/gtest.h>

#include <locale.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "TreeTestModel.h"
#include "find/LcOpFindSpec.h"
#include "search/LcOpFind.h"
#include "string/LcUWideStringBuffer.h"
#include "tree/LcOpSelectionTreeOwner.h"
#include "tree/LcOpUserSelectionTreeInterface.h"
#include "tree/LcOpUserSelectionTreePlugin.h"

namespace
{

using treetest::W;
using Spec = LcOpUserSelectionTreeSpec;
using Level = LcOpUserFindSpec;

// Builds a path of child indices from the root down: P({}) is the root and P({0, 1}) the second
// child of the first root item.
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

// Keeps the bits of each update in the order of the calls and drops the tree, so a test can check
// both what was reported and how often.
class RecordingOwner : public LcOpSelectionTreeOwner
{
public:
    void Update(unsigned bits, LcOpSelectionTreeInterface *) override { m_bits.push_back(bits); }
    std::vector<unsigned> m_bits;
};

// Two models:
//   a.tkd: Layer1 (direct group, Zone{Name "L1"}) -> [P1 Part{Type Pump}, V1 Part{Type Valve}]
//          Frame (group) -> [P2 Part{Type Pump}, Misc Extra{Kind Pump}]
//   b.tkd: P3 Part{Type Pump}, T1 Part{Type Tank}, X1 Part{}
class UserTreeTest : public ::testing::Test
{
protected:
    // The helpers called here use m_kernel's name dictionary and m_x, which works because members
    // are constructed before this body runs.
    UserTreeTest()
    {
        LcOpUserSelectionTreePlugin::Initialise();
        m_a = new LcOaPartition;
        m_layer = treetest::Group(u"Layer1");
        // Frame stays an ordinary group, which lets the tests tell a layer from a group when they
        // ask for the layers below an item.
        m_layer->SetDirect(1);
        // Layer1 is the one node with a Zone, so a search for that category finds a group and not
        // a box.
        Category(m_layer, u"Zone", u"Name", u"L1");
        m_layer->AddChild(Item(u"P1", u"Part", u"Type", u"Pump"));
        m_layer->AddChild(Item(u"V1", u"Part", u"Type", u"Valve"));
        LcOaGroup *frame = treetest::Group(u"Frame");
        frame->AddChild(Item(u"P2", u"Part", u"Type", u"Pump"));
        // Has the value "Pump" under another category and property: a search for Part and Type
        // misses it, yet grouping by value gives it the same item name.
        frame->AddChild(Item(u"Misc", u"Extra", u"Kind", u"Pump"));
        m_a->AddChild(m_layer);
        m_a->AddChild(frame);
        m_b = new LcOaPartition;
        m_b->AddChild(Item(u"P3", u"Part", u"Type", u"Pump"));
        m_b->AddChild(Item(u"T1", u"Part", u"Type", u"Tank"));
        // Belongs to Part but has no Type. Tests for the category find it, tests for the property
        // do not.
        m_b->AddChild(Item(u"X1", u"Part", nullptr, nullptr));
        // The order matters: a.tkd is file 0 and b.tkd file 1, and the expected path lists give P1
        // and P2 before P3 for that reason.
        m_kernel.Show({Model(m_a, u"a.tkd"), Model(m_b, u"b.tkd")});
    }
    ~UserTreeTest() override { LcOpUserSelectionTreePlugin::Terminate(); }

    // Attributes and conditions both get their names here, so they agree on them. The internal
    // name is made by cutting each unit to a char, which keeps the text intact for ASCII names
    // only.
    LcOaName *Name(const char16_t *text)
    {
        std::string internal;
        for (const char16_t *c = text; *c; ++c)
            internal.push_back((char)*c);
        return m_kernel.EditNameDict()->Find(W(text), internal.c_str());
    }
    // With a null property the node gets the category alone, without any value to group by; value
    // is not read in that case.
    void Category(LcOaNode *node, const char16_t *category, const char16_t *property, const char16_t *value)
    {
        auto *a = new LcOaExPropertyAttribute(W(category));
        a->SetClassNameEx(Name(category));
        if (property)
            a->EditProperties().AddWideString(Name(property), W(value));
        node->AddAttribute(a);
    }
    LcOaNode *Item(const char16_t *name, const char16_t *category, const char16_t *property,
                   const char16_t *value)
    {
        // The step gives every box a number of its own: 2 for P1, 4 for V1, and so on up to 14 for
        // X1.
        LcOaNode *box = treetest::Box(name, m_x += 2);
        Category(box, category, property, value);
        return box;
    }
    static LcOpModel *Model(LcOaPartition *partition, const char16_t *file)
    {
        auto *model = new LcOpModel;
        auto *scene = new modeltest::BoxScene;
        // The scene and the model are given the same partition, so both speak of the same nodes.
        scene->SetPartition(partition);
        model->SetScene(scene);
        model->SetPartition(partition);
        model->SetName(W(file));
        model->SetFilename(W(file));
        return model;
    }

    // A null property makes a condition on the category alone. Without text the value stays as
    // LcOaData constructs it, which suits tests such as ePROP and eATTRIB that compare with
    // nothing.
    LcOpFindCondition Condition(const char16_t *category, const char16_t *property, unsigned test,
                                const char16_t *text = nullptr)
    {
        LcOaData value;
        if (text)
            value.SetWideString(W(text));
        return LcOpFindCondition(Name(category), property ? Name(property) : nullptr, 0, test, value);
    }
    // A level of one condition, grouped by value.
    Level ByValue(const LcOpFindCondition &condition, int continued = 0)
    {
        // A continued level specification shares its level with the one added after it; with 0 the
        // next one starts a deeper level.
        Level level;
        level.AddCondition(condition);
        level.SetContinued(continued);
        return level;
    }
    // Finds every node with a Part Type, whatever its value: P1, V1, P2, P3 and T1, which group
    // into Pump, Tank and Valve.
    Level TypeLevel(int continued = 0)
    {
        return ByValue(Condition(u"Part", u"Type", LcOpFindCondition::ePROP), continued);
    }

    // The plug-in is kept in m_plugin, so a second call destroys the first plug-in. In "tree =
    // Tree(...)" this happens before the old tree is deleted, so a tree must be able to outlive
    // its plug-in.
    std::unique_ptr<LcOpSelectionTreeInterface> Tree(const Spec &spec)
    {
        m_plugin = std::make_unique<LcOpUserSelectionTreePlugin>("userTree");
        // Set before the interface is made, so the tree has its levels from the start.
        m_plugin->SetSpec(spec);
        return std::unique_ptr<LcOpSelectionTreeInterface>(m_plugin->CreateInterface(&m_kernel, 0));
    }

    std::string NameOf(LcOpSelectionTreeInterface &tree, const LcUInt32Vector &path)
    {
        // A path that names no item gives a null handle, and the name then comes back as "BAD
        // HANDLE!" instead of failing here.
        void *handle = tree.CreateHandle(path);
        LcUWideStringBuffer name;
        tree.GetName(path, handle, &name);
        return Narrow(name.GetString());
    }
    std::vector<std::string> Children(LcOpSelectionTreeInterface &tree, const LcUInt32Vector &path)
    {
        std::vector<std::string> out;
        // The root has no handle, so its children are counted through a call of their own.
        void *handle = path.Empty() ? nullptr : tree.CreateHandle(path);
        const int count = path.Empty() ? tree.GetNumRootChildren() : tree.GetNumChildren(path, handle);
        for (int i = 0; i < count; ++i) {
            // A child's path is its parent's path with the child's index appended: for {0} the
            // children are {0, 0}, {0, 1} and so on.
            LcUInt32Vector child = path;
            child.PushBack(i);
            out.push_back(NameOf(tree, child));
        }
        return out;
    }
    // The names of the nodes an item's paths end at.
    std::string Paths(LcOpSelectionTreeInterface &tree, const LcUInt32Vector &path)
    {
        LcOpSelection selection;
        tree.GetSelection(path, tree.CreateHandle(path), &selection);
        std::string out;
        LcUWideStringBuffer name;
        for (int i = 0; i < selection.GetNumPaths(); ++i) {
            // One buffer serves all paths. It is emptied first so that a node without a user name
            // cannot show the name of the node before it.
            name.SetString(nullptr);
            selection.GetPath(i)->GetNode()->GetUserNameA(&name);
            // Names are joined with commas in the selection's order, so a comparison checks that
            // order too. A node without a user name appears as "<model>".
            out += (i ? "," : "") + (name.IsEmpty() ? std::string("<model>") : Narrow(name.GetString()));
        }
        return out;
    }

    // The order of these members counts: m_kernel is built after m_components, and m_plugin,
    // declared last, is destroyed before both.
    treetest::Components m_components;
    treetest::ReviewKernel m_kernel;
    LcOaPartition *m_a = nullptr;
    LcOaPartition *m_b = nullptr;
    LcOaGroup *m_layer = nullptr;
    double m_x = 0.0;
    std::unique_ptr<LcOpUserSelectionTreePlugin> m_plugin;
};

} // namespace

TEST_F(UserTreeTest, TreesWithoutLevelsOrMatchesAreEmpty)
{
    struct Case
    {
        Spec::Top top;
        int withLevel;
        const char16_t *type;
    };
    // The cases are no levels under either top, then a level whose value no node has. Even with
    // the files on top, a model without matches gives no root item.
    for (const Case &c : {Case{Spec::eTOP_NONE, 0, nullptr}, Case{Spec::eTOP_FILES, 0, nullptr},
                          Case{Spec::eTOP_FILES, 1, u"Nothing"}, Case{Spec::eTOP_NONE, 1, u"Nothing"}}) {
        Spec spec;
        spec.SetTop(c.top);
        spec.SetBottom(Spec::eBOTTOM_ITEMS);
        if (c.withLevel)
            spec.AddSpec(ByValue(Condition(u"Part", u"Type", LcOpFindCondition::eEQUALS, c.type)));
        auto tree = Tree(spec);
        EXPECT_EQ(tree->GetNumRootChildren(), 0) << c.top << " " << c.withLevel;
        // With no root items even index 0 is out of range.
        EXPECT_EQ(tree->CreateHandle(P({0})), nullptr);
    }
}

TEST_F(UserTreeTest, LevelsGroupMatchesByValueAndReproduceThemAsSearches)
{
    Spec spec;
    spec.AddSpec(TypeLevel());
    auto tree = Tree(spec);
    // Five matches make three items, sorted by name and not by where they were found. X1 has no
    // Type and is missing.
    EXPECT_EQ(Children(*tree, P({})), (std::vector<std::string>{"Pump", "Tank", "Valve"}));
    // Within an item the paths keep the order of the scene: both pumps of a.tkd, then the one of
    // b.tkd.
    EXPECT_EQ(Paths(*tree, P({0})), "P1,P2,P3");
    void *pump = tree->CreateHandle(P({0}));
    EXPECT_EQ(tree->GetIcon(P({0}), pump), LcOpSelectionTreeInterface::eICON_SEARCH);
    EXPECT_EQ(tree->GetTextFormat(P({0}), pump), LcOpSelectionTreeInterface::eTEXT_PLAIN);
    // This specification sets no bottom, so the items of its last level do not open.
    EXPECT_EQ(tree->HasChildren(P({0}), pump), 0);
    EXPECT_EQ(tree->GetNumChildren(P({0}), pump), 0);

    // The item's search: the level's condition turned into "equals" its
    // value, over every model.
    LcOpFindSpec find;
    ASSERT_EQ(tree->GetFindSpec(P({0}), pump, &find), 1);
    ASSERT_EQ(find.GetNumConditions(), 1);
    EXPECT_EQ(find.GetCondition(0)->GetCondition(), (unsigned)LcOpFindCondition::eEQUALS);
    EXPECT_EQ(Narrow(find.GetCondition(0)->GetValue().GetWideString()), "Pump");
    // The search starts from two paths, one for each model.
    EXPECT_EQ(find.GetExplicitSelection().GetNumPaths(), 2);
    LcOpSelection again;
    // Running the item's search must give exactly the selection the item holds; this shows that
    // the conditions and the starting paths are right together.
    LcOpFind search(&m_kernel, &find);
    search.SetDisplayProgress(0);
    ASSERT_EQ(search.FindAll(&again), LcOpFind::eFOUND);
    LcOpSelection held;
    tree->GetSelection(P({0}), pump, &held);
    EXPECT_EQ(again, held);

    // Matches whose conditions found no value share one marked item.
    Spec none;
    // A test for the category alone finds nodes but no value, while the level still names its
    // items by value.
    none.AddSpec(ByValue(Condition(u"Part", nullptr, LcOpFindCondition::eATTRIB)));
    tree = Tree(none);
    EXPECT_EQ(Children(*tree, P({})), (std::vector<std::string>{"eNAME_VALUE BUT NO MATCHES!"}));
    // All six nodes with the category Part, X1 included; Misc belongs to Extra.
    EXPECT_EQ(Paths(*tree, P({0})), "P1,V1,P2,P3,T1,X1");
}

TEST_F(UserTreeTest, ItemsSharedByTwoSpecificationsOfOneLevel)
{
    // The first finds "Pump" on Misc (another category), or on the pumps
    // themselves; the second finds every type. Only a new path makes the
    // shared item merged, and a merged item has no search of its own.
    struct Case
    {
        LcOpFindCondition first;
        const char *pumpPaths;
        int merged;
    };
    // In the first case the item starts with Misc and the second specification adds P1, P2 and P3,
    // so it is merged. In the second case the pumps are already held, nothing is added, and the
    // item keeps its search.
    const std::vector<Case> cases = {
        {Condition(u"Extra", u"Kind", LcOpFindCondition::ePROP), "Misc,P1,P2,P3", 1},
        {Condition(u"Part", u"Type", LcOpFindCondition::eEQUALS, u"Pump"), "P1,P2,P3", 0},
    };
    for (const Case &c : cases) {
        Spec spec;
        // The continued flag puts both specifications into one level; without it TypeLevel would
        // form a second level below the first.
        spec.AddSpec(ByValue(c.first, 1));
        spec.AddSpec(TypeLevel());
        auto tree = Tree(spec);
        EXPECT_EQ(Children(*tree, P({})), (std::vector<std::string>{"Pump", "Tank", "Valve"}));
        EXPECT_EQ(Paths(*tree, P({0})), c.pumpPaths);
        LcOpFindSpec find;
        EXPECT_EQ(tree->GetFindSpec(P({0}), tree->CreateHandle(P({0})), &find), c.merged ? 0 : 1);
        // Items only the second made keep their searches.
        EXPECT_EQ(tree->GetFindSpec(P({1}), tree->CreateHandle(P({1})), &find), 1);
    }
}

TEST_F(UserTreeTest, OneItemForAllMatchesOrOneForEachSortedByName)
{
    Spec spec;
    // Grouping all matches gives one item for the three pumps, under the explicit name.
    Level all = ByValue(Condition(u"Part", u"Type", LcOpFindCondition::eEQUALS, u"Pump"), 1);
    all.SetGroupMode(Level::eGROUP_ALL);
    all.SetNameMode(Level::eNAME_EXPLICIT);
    all.SetExplicitName(W(u"All pumps"));
    // No grouping gives an item for each of the five matches, named after its node.
    Level each = TypeLevel(1);
    each.SetGroupMode(Level::eGROUP_NONE);
    each.SetNameMode(Level::eNAME_STANDARD);
    each.SetIconMode(Level::eICON_STANDARD);
    each.SetTextFormatMode(Level::eTEXT_FORMAT_STANDARD);
    // Asks for an explicit name but sets none, so the item shows a marker text. Its continued flag
    // is 0, which closes the level of three specifications.
    Level unnamed = ByValue(Condition(u"Zone", nullptr, LcOpFindCondition::eATTRIB));
    unnamed.SetNameMode(Level::eNAME_EXPLICIT);
    spec.AddSpec(all);
    spec.AddSpec(each);
    spec.AddSpec(unnamed);
    auto tree = Tree(spec);
    // The items of all three specifications are sorted together, not one specification after
    // another. The marker comes last because it begins with a lower-case letter.
    EXPECT_EQ(Children(*tree, P({})), (std::vector<std::string>{"All pumps", "P1", "P2", "P3", "T1", "V1",
                                                                "eNAME_EXPLICIT BUT NO EXPLICIT NAME!"}));
    EXPECT_EQ(Paths(*tree, P({0})), "P1,P2,P3");
    LcOpFindSpec find;
    EXPECT_EQ(tree->GetFindSpec(P({0}), tree->CreateHandle(P({0})), &find), 1);
    // P1 was made by the ungrouped specification and named by its node, so it has no search,
    // unlike the explicitly named item before it.
    EXPECT_EQ(tree->GetFindSpec(P({1}), tree->CreateHandle(P({1})), &find), 0);
    // Standard icon and format: the first path's node, a named box.
    EXPECT_EQ(tree->GetIcon(P({1}), tree->CreateHandle(P({1}))), LcOpSelectionTreeInterface::eICON_GEOMETRY);
    EXPECT_EQ(tree->GetTextFormat(P({1}), tree->CreateHandle(P({1}))),
              LcOpSelectionTreeInterface::eTEXT_MARKED);
}

TEST_F(UserTreeTest, BelowTheLastLevelOnlyTheBranchesToFoundItemsOpen)
{
    Spec spec;
    spec.AddSpec(TypeLevel());
    spec.SetBottom(Spec::eBOTTOM_FILES);
    auto tree = Tree(spec);
    void *pump = tree->CreateHandle(P({0}));
    EXPECT_EQ(tree->HasChildren(P({0}), pump), 1);
    // One node per file; the first holds both pumps of a.tkd.
    ASSERT_EQ(tree->GetNumChildren(P({0}), pump), 2);
    // The two file nodes share out the three paths of the item: two in a.tkd and one in b.tkd.
    EXPECT_EQ(Paths(*tree, P({0, 0})), "P1,P2");
    EXPECT_EQ(Paths(*tree, P({0, 1})), "P3");
    EXPECT_EQ(tree->GetIcon(P({0, 0}), tree->CreateHandle(P({0, 0}))),
              LcOpSelectionTreeInterface::eICON_PARTITION);
    EXPECT_EQ(Children(*tree, P({0, 0})), (std::vector<std::string>{"Layer1", "Frame"}));
    // V1 is in Layer1 too, but it is no pump, so the branch leaves it out. Misc is missing below
    // Frame for the same reason.
    EXPECT_EQ(Children(*tree, P({0, 0, 0})), (std::vector<std::string>{"P1"}));
    EXPECT_EQ(Children(*tree, P({0, 0, 1})), (std::vector<std::string>{"P2"}));
    // P1 is a found item, and the branch ends there.
    EXPECT_EQ(Children(*tree, P({0, 0, 0, 0})), (std::vector<std::string>{}));

    struct Case
    {
        Spec::Bottom bottom;
        std::vector<std::string> below;
        int opens;
    };
    for (const Case &c :
         {Case{Spec::eBOTTOM_LAYERS, {"Layer1", "<partition>", "<partition>"}, 1},
          Case{Spec::eBOTTOM_TOP_ITEMS, {"P1", "Frame", "P3"}, 1}, Case{Spec::eBOTTOM_ITEMS, {"Layer1"}, 0},
          Case{Spec::eBOTTOM_ITEM_TREES, {"Layer1"}, 1}}) {
        Spec zones;
        Level level = ByValue(Condition(u"Zone", nullptr, LcOpFindCondition::eATTRIB));
        // These two bottoms list what stands above the found items, so pumps spread over several
        // groups and both files tell more than the single zone node would.
        if (c.bottom == Spec::eBOTTOM_LAYERS || c.bottom == Spec::eBOTTOM_TOP_ITEMS)
            level = ByValue(Condition(u"Part", u"Type", LcOpFindCondition::eEQUALS, u"Pump"));
        // Grouping all matches leaves one root item, so {0} is the item to open in every case.
        level.SetGroupMode(Level::eGROUP_ALL);
        zones.AddSpec(level);
        zones.SetBottom(c.bottom);
        tree = Tree(zones);
        std::vector<std::string> below = Children(*tree, P({0}));
        // A partition without a user name shows its class's name.
        for (std::string &name : below)
            if (name != "Layer1" && name != "Frame" && name != "P1" && name != "P3")
                name = "<partition>";
        EXPECT_EQ(below, c.below) << c.bottom;
        if (c.bottom == Spec::eBOTTOM_ITEMS || c.bottom == Spec::eBOTTOM_ITEM_TREES) {
            void *layer = tree->CreateHandle(P({0, 0}));
            // Both bottoms show the found layer itself. With eBOTTOM_ITEMS it stays closed; with
            // eBOTTOM_ITEM_TREES it opens to its whole content, P1 and V1, though neither was
            // searched for.
            EXPECT_EQ(tree->HasChildren(P({0, 0}), layer), c.opens);
            const std::vector<std::string> opened = {"P1", "V1"};
            EXPECT_EQ(Children(*tree, P({0, 0})), c.opens ? opened : std::vector<std::string>());
        }
    }

    // Pumps by layer: P1 in the direct group Layer1, P2 (under an ordinary
    // group) and P3 in their files. By top item: the layer's child P1, the
    // group Frame, and P3 itself.

    // Geometry below: every box under the found layer.
    Spec geometry;
    Level layer = ByValue(Condition(u"Zone", nullptr, LcOpFindCondition::eATTRIB));
    layer.SetGroupMode(Level::eGROUP_ALL);
    geometry.AddSpec(layer);
    geometry.SetBottom(Spec::eBOTTOM_GEOMETRY);
    tree = Tree(geometry);
    // The boxes stand directly below the item, without Layer1 between them.
    EXPECT_EQ(Children(*tree, P({0})), (std::vector<std::string>{"P1", "V1"}));
}

TEST_F(UserTreeTest, ModelsAndTheirTopItemsAboveTheFirstLevel)
{
    Spec spec;
    spec.AddSpec(TypeLevel());
    spec.SetTop(Spec::eTOP_FILES);
    auto tree = Tree(spec);
    EXPECT_EQ(tree->GetNumRootChildren(), 2);
    // The levels are worked out for each file: a.tkd has no tank and b.tkd no valve.
    EXPECT_EQ(Children(*tree, P({0})), (std::vector<std::string>{"Pump", "Valve"}));
    // The same name under the other file is another item, so P3 is not in this one.
    EXPECT_EQ(Paths(*tree, P({0, 0})), "P1,P2");
    EXPECT_EQ(Children(*tree, P({1})), (std::vector<std::string>{"Pump", "Tank"}));

    // The tree made above does not follow a change to this local specification, so a new one is
    // built from it.
    spec.SetTop(Spec::eTOP_FILES_AND_CHILDREN);
    tree = Tree(spec);
    EXPECT_EQ(Children(*tree, P({0})), (std::vector<std::string>{"Layer1", "Frame"}));
    EXPECT_EQ(Children(*tree, P({0, 0})), (std::vector<std::string>{"Pump", "Valve"}));
    // Frame also holds Misc, whose "Pump" is a Kind of Extra and adds nothing here.
    EXPECT_EQ(Children(*tree, P({0, 1})), (std::vector<std::string>{"Pump"}));
    // Below the model's top items the levels search under each of them.
    EXPECT_EQ(Paths(*tree, P({0, 1, 0})), "P2");
}

TEST_F(UserTreeTest, HiddenItemsTurnGreyAndCollapsedItemsAreBuiltAgain)
{
    Spec spec;
    spec.AddSpec(TypeLevel());
    spec.SetBottom(Spec::eBOTTOM_ITEMS);
    auto tree = Tree(spec);
    RecordingOwner owner;
    tree->SetOwner(&owner);
    // Fixes the indices used below: 0 is Pump and 2 is Valve. The handles taken next are used
    // again after the change of overrides and after collapsing.
    ASSERT_EQ(Children(*tree, P({})), (std::vector<std::string>{"Pump", "Tank", "Valve"}));
    void *valve = tree->CreateHandle(P({2}));
    void *pump = tree->CreateHandle(P({0}));
    EXPECT_EQ(tree->GetTextColor(P({2}), valve)[0], 0.0f);

    // The layer is hidden and not V1 itself, so the item can turn grey only if the nodes above its
    // paths are looked at.
    m_layer->SetOverrideHide(1);
    // The notification is handed to the tree by the test; setting the override on the node is not
    // relied on to reach it.
    tree->Notify(LcOpPluginEnum::ePART_NODE_OVERRIDES, LcOpNotify::eACCESS_WRITE);
    // Only V1, under the hidden layer: grey; the pumps are not all hidden.
    EXPECT_EQ(tree->GetTextColor(P({2}), valve)[0], 0.5f);
    EXPECT_EQ(tree->GetIcon(P({2}), valve), (LcOpSelectionTreeInterface::Icon)19);
    EXPECT_EQ(tree->GetTextColor(P({0}), pump)[0], 0.0f);
    // Must stop the test when it fails, since back() on an empty vector is undefined.
    ASSERT_FALSE(owner.m_bits.empty());
    EXPECT_EQ(owner.m_bits.back(), (unsigned)LcOpSelectionTreeOwner::eUPDATE_ICONS);
    m_layer->SetOverrideHide(0);

    // Collapsing drops the children; asking again builds them again.
    EXPECT_EQ(tree->GetNumChildren(P({0}), pump), 3);
    tree->OnCollapsed(P({0}), pump);
    // A collapsed item has to go on saying that it has children, or it could not be opened again.
    EXPECT_EQ(tree->HasChildren(P({0}), pump), 1);
    EXPECT_EQ(tree->GetNumChildren(P({0}), pump), 3);
    EXPECT_EQ(Children(*tree, P({0})), (std::vector<std::string>{"P1", "P2", "P3"}));
    // The children are the found items themselves, and with eBOTTOM_ITEMS these do not open.
    EXPECT_EQ(tree->HasChildren(P({0, 0}), tree->CreateHandle(P({0, 0}))), 0);

    // A new specification through the plug-in rebuilds every live tree.
    owner.m_bits.clear();
    Spec valves;
    valves.AddSpec(ByValue(Condition(u"Part", u"Type", LcOpFindCondition::eEQUALS, u"Valve")));
    m_plugin->SetSpec(valves);
    EXPECT_EQ(owner.m_bits, (std::vector<unsigned>{255}));
    // The items are looked up by path again, because the handles taken earlier belong to the items
    // of the old specification.
    EXPECT_EQ(Children(*tree, P({})), (std::vector<std::string>{"Valve"}));
    tree->SetOwner(nullptr);
    // The plug-in counts its living trees, and deleting one takes it off the count.
    EXPECT_EQ(m_plugin->GetNumInterfaces(), 1);
    tree.reset();
    EXPECT_EQ(m_plugin->GetNumInterfaces(), 0);
}

TEST_F(UserTreeTest, NullHandlesAndPathsThatNameNoItem)
{
    Spec spec;
    spec.AddSpec(TypeLevel());
    auto tree = Tree(spec);
    LcUWideStringBuffer name;
    // Every call that takes a handle has to accept null, since CreateHandle returns null for a
    // path without an item.
    tree->GetName(P({0}), nullptr, &name);
    EXPECT_EQ(Narrow(name.GetString()), "BAD HANDLE!");
    LcOpSelection selection;
    // A path is put in beforehand, so the check below proves that GetSelection empties its result
    // for a null handle and does not merely leave it alone.
    selection.AddPath(m_kernel.FileToPath(0));
    tree->GetSelection(P({0}), nullptr, &selection);
    EXPECT_TRUE(selection.IsNoneSelected());
    LcOpFindSpec find;
    EXPECT_EQ(tree->GetFindSpec(P({0}), nullptr, &find), 0);
    EXPECT_EQ(tree->GetNumChildren(P({0}), nullptr), 0);
    EXPECT_EQ(tree->HasChildren(P({0}), nullptr), 0);
    EXPECT_EQ(tree->GetIcon(P({0}), nullptr), LcOpSelectionTreeInterface::eICON_NONE);
    EXPECT_EQ(tree->GetTextFormat(P({0}), nullptr), LcOpSelectionTreeInterface::eTEXT_PLAIN);
    // The root has no handle. The items are 0 to 2, so -1 and 3 lie outside; {0, 0} goes below an
    // item without children, and {99, 0} fails at its first step.
    for (const LcUInt32Vector &path : {P({}), P({-1}), P({3}), P({0, 0}), P({99, 0})})
        EXPECT_EQ(tree->CreateHandle(path), nullptr) << path.Size();
    // The loaded scene changing drops every item.
    void *pump = tree->CreateHandle(P({0}));
    ASSERT_NE(pump, nullptr);
    // After this the old pump handle is not used again; the names below are read through new
    // handles.
    tree->Notify(0x20000u, LcOpNotify::eACCESS_WRITE);
    EXPECT_EQ(Children(*tree, P({})), (std::vector<std::string>{"Pump", "Tank", "Valve"}));
}

TEST_F(UserTreeTest, NamesSortAsTheCollationOfTheLocaleSorts)
{
    // Under C.UTF-8 the collation is code point order, as the C library's
    // sort program orders lines: empty first, upper before lower case,
    // full-width letters before letters outside the basic plane even though
    // their UTF-16 units compare the other way.
    const std::vector<std::u16string> names = {u"b",      u"B",          u"",   u"a b", u"a-b", u"\u00e4",
                                               u"\uff21", u"\U0001d538", u"10", u"9",   u"Z",   u"a"};
    // A locale object set with uselocale changes the collation of the calling thread alone, so the
    // rest of the process keeps its own.
    locale_t utf8 = newlocale(LC_ALL_MASK, "C.UTF-8", (locale_t)0);
    ASSERT_NE(utf8, (locale_t)0);
    locale_t old = uselocale(utf8);
    std::vector<std::u16string> sorted = names;
    std::stable_sort(sorted.begin(), sorted.end(), [](const std::u16string &a, const std::u16string &b) {
        return LcOpUserSelectionTreeInterface::CompareNames(W(a.c_str()), W(b.c_str())) < 0;
    });
    // The old locale goes back first, because freeing a locale that is still in use is undefined.
    uselocale(old);
    freelocale(utf8);

    // The same names through sort(1), as UTF-8 lines.
    auto utf8Of = [](const std::u16string &text) {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            unsigned c = text[i];
            // Joins a surrogate pair and steps over its second unit. For U+1D538 the units are
            // D835 and DD38: 0x10000 + (0x35 << 10) + 0x138 = 0x1D538.
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size())
                c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
            if (c < 0x80) {
                out.push_back((char)c);
            } else if (c < 0x800) {
                // Two bytes: U+00E4 becomes C3 A4.
                out.push_back((char)(0xC0 | (c >> 6)));
                out.push_back((char)(0x80 | (c & 0x3F)));
            } else if (c < 0x10000) {
                // Three bytes: U+FF21 becomes EF BC A1.
                out.push_back((char)(0xE0 | (c >> 12)));
                out.push_back((char)(0x80 | ((c >> 6) & 0x3F)));
                out.push_back((char)(0x80 | (c & 0x3F)));
            } else {
                // Four bytes: U+1D538 becomes F0 9D 94 B8. It sorts after EF BC A1, as its code
                // point does, although its first UTF-16 unit D835 is less than FF21.
                out.push_back((char)(0xF0 | (c >> 18)));
                out.push_back((char)(0x80 | ((c >> 12) & 0x3F)));
                out.push_back((char)(0x80 | ((c >> 6) & 0x3F)));
                out.push_back((char)(0x80 | (c & 0x3F)));
            }
        }
        return out;
    };
    std::vector<std::string> ours;
    for (const std::u16string &name : sorted)
        ours.push_back(utf8Of(name));
    // Expected order, kept for machines without sort(1).
    std::vector<std::string> expected = {utf8Of(u""),       utf8Of(u"10"),     utf8Of(u"9"),
                                         utf8Of(u"B"),      utf8Of(u"Z"),      utf8Of(u"a"),
                                         utf8Of(u"a b"),    utf8Of(u"a-b"),    utf8Of(u"b"),
                                         utf8Of(u"\u00e4"), utf8Of(u"\uff21"), utf8Of(u"\U0001d538")};
    if (access("/usr/bin/sort", X_OK) == 0) {
        char path[] = "/tmp/tknames-XXXXXX";
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        std::string lines;
        for (const std::u16string &name : names)
            lines += utf8Of(name) + "\n";
        ASSERT_EQ(write(fd, lines.data(), lines.size()), (ssize_t)lines.size());
        close(fd);
        // The locale is set for this one command, so the test's own environment plays no part in
        // the order.
        const std::string command = std::string("LC_ALL=C.utf8 /usr/bin/sort ") + path;
        FILE *pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::vector<std::string> bySort;
        char line[256];
        // The names are far shorter than the buffer, so each call reads one whole line.
        while (std::fgets(line, sizeof line, pipe)) {
            std::string text(line);
            if (!text.empty() && text.back() == '\n')
                text.pop_back();
            bySort.push_back(text);
        }
        pclose(pipe);
        unlink(path);
        EXPECT_EQ(bySort, expected);
    }
    EXPECT_EQ(ours, expected);
    EXPECT_EQ(LcOpUserSelectionTreeInterface::CompareNames(W(u"same"), W(u"same")), 0);
    // The empty name comes before even the lowest character that a null-terminated string can
    // hold.
    EXPECT_LT(LcOpUserSelectionTreeInterface::CompareNames(W(u""), W(u"\u0001")), 0);
}

TEST_F(UserTreeTest, TreesOutliveTheirPluginAndCopiesClaimNoTrees)
{
    Spec spec;
    spec.AddSpec(TypeLevel());
    // A local plug-in and not m_plugin, because the test destroys it while its tree is alive.
    auto plugin = std::make_unique<LcOpUserSelectionTreePlugin>("userTree");
    plugin->SetSpec(spec);
    std::unique_ptr<LcOpSelectionTreeInterface> tree(plugin->CreateInterface(&m_kernel, 1));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetCreator(), plugin.get());
    // The copy takes over the specification but not the list of trees, which still belong to the
    // plug-in that made them.
    LcOpUserSelectionTreePlugin copy(*plugin);
    EXPECT_EQ(copy.GetSpec(), spec);
    EXPECT_EQ(copy.GetNumInterfaces(), 0);
    EXPECT_EQ(plugin->GetNumInterfaces(), 1);

    // The plug-in goes first: the tree forgets it and still answers.
    plugin.reset();
    // The plug-in clears the link in its trees when it goes; otherwise this would be a dangling
    // pointer.
    EXPECT_EQ(tree->GetCreator(), nullptr);
    // The tree is asked for its items for the first time here, so it must be able to answer
    // without the plug-in.
    EXPECT_EQ(Children(*tree, P({})), (std::vector<std::string>{"Pump", "Tank", "Valve"}));
    // Deleting the tree must also work with no plug-in left to sign off from.
    tree.reset();
}

TEST_F(UserTreeTest, ALevelSearchingOnlyItsParentsPathsExtendsTheParentsSearch)
{
    Spec spec;
    Level zones = ByValue(Condition(u"Zone", nullptr, LcOpFindCondition::eATTRIB));
    zones.SetGroupMode(Level::eGROUP_ALL);
    zones.SetNameMode(Level::eNAME_EXPLICIT);
    zones.SetExplicitName(W(u"Zones"));
    Level names = ByValue(Condition(u"Zone", u"Name", LcOpFindCondition::ePROP));
    // Restricts the level to the nodes its parent item holds, so Layer1 itself is tested for a
    // Name and nothing below it is.
    names.SetSearchMode(LcOpFindSpec::eSELECTED);
    Level standard = TypeLevel();
    standard.SetNameMode(Level::eNAME_STANDARD);
    // No specification is continued, so the three make three levels: Zones, then L1, then the
    // parts.
    spec.AddSpec(zones);
    spec.AddSpec(names);
    spec.AddSpec(standard);
    auto tree = Tree(spec);
    EXPECT_EQ(Children(*tree, P({})), (std::vector<std::string>{"Zones"}));
    EXPECT_EQ(Children(*tree, P({0})), (std::vector<std::string>{"L1"}));
    EXPECT_EQ(Paths(*tree, P({0, 0})), "Layer1");

    // The zone's search over every model, its value test appended.
    LcOpFindSpec find;
    ASSERT_EQ(tree->GetFindSpec(P({0, 0}), tree->CreateHandle(P({0, 0})), &find), 1);
    ASSERT_EQ(find.GetNumConditions(), 2);
    EXPECT_EQ(find.GetCondition(0)->GetCondition(), (unsigned)LcOpFindCondition::eATTRIB);
    // The level's own condition asks only whether the property exists; in the item's search it
    // becomes a comparison with the value the item stands for.
    EXPECT_EQ(find.GetCondition(1)->GetCondition(), (unsigned)LcOpFindCondition::eEQUALS);
    EXPECT_EQ(Narrow(find.GetCondition(1)->GetValue().GetWideString()), "L1");
    // The starting paths are the two models and not Layer1, so the search gives its result without
    // the parent item.
    EXPECT_EQ(find.GetExplicitSelection().GetNumPaths(), 2);

    // Items named by their nodes' captions cannot be searched for.
    EXPECT_EQ(Children(*tree, P({0, 0})), (std::vector<std::string>{"P1", "V1"}));
    EXPECT_EQ(tree->GetFindSpec(P({0, 0, 0}), tree->CreateHandle(P({0, 0, 0})), &find), 0);
}
