// The standard and compact model trees over a review of two models built in
// code: root items per model, children in child order, captions, icons and
// colours, index paths both ways, the selection reported as items, naming
// items by the names on their way, the compact modes and what the owner is
// told.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TreeTestModel.h"
#include "find/LcOpFindSelectionPath.h"
#include "options/LcOpGlobalProps.h"
#include "selection/LcOpSelection.h"
#include "state/LcOpAutoLock.h"
#include "string/LcUWideStringBuffer.h"
#include "tree/LcOpCompactSelectionTreeInterface.h"
#include "tree/LcOpCompactSelectionTreePlugin.h"
#include "tree/LcOpSelectionTreeOwner.h"
#include "tree/LcOpStdSelectionTreeInterface.h"

namespace
{

using treetest::Review;
using treetest::Text;
using treetest::W;
using Std = LcOpStdSelectionTreeInterface;

// Builds standard and compact model trees over a review of two models and checks their answers
// against index paths and names written out by hand. Each tree call takes an index path together
// with the handle that belongs to it; the helpers walk a tree or collect its callbacks and flatten
// the results into plain vectors that gtest can compare. The fixture gives every test its own
// review, so overrides and options set in one test do not reach another. For the compact tree the
// mode comes from an option in the kernel, which is set before the tree is built or changed under
// a lock while the tree stands.
LcUInt32Vector P(std::initializer_list<int> indices)
{
    LcUInt32Vector out;
    for (int i : indices)
        out.PushBack(i);
    return out;
}

// Turns a tree path into a standard vector, so that expectations can be written as brace lists and
// compared with ==.
std::vector<int> V(const LcUInt32Vector &path)
{
    return std::vector<int>(path.Begin(), path.End());
}

// The whole tree as "name/name/..." lines, expanding from the root with
// child handles as a tree control does.
void Walk(LcOpSelectionTreeInterface &tree, LcUInt32Vector *path, void *handle, const std::u16string &prefix,
          std::vector<std::u16string> *out)
{
    // An empty path stands for the root, which has no handle, so its count comes from a call of
    // its own. Below the root, path and handle must name the same item.
    int count = path->Empty() ? tree.GetNumRootChildren() : tree.GetNumChildren(*path, handle);
    for (int i = 0; i < count; ++i) {
        // CreateChildHandle takes the full path of the child but the handle of the parent, so the
        // index goes on the path first.
        path->PushBack(i);
        void *child = tree.CreateChildHandle(*path, handle);
        LcUWideStringBuffer name;
        tree.GetName(*path, child, &name);
        std::u16string line = prefix + Text(name.GetString());
        // The line is stored before the recursion, so a parent stands ahead of its children and
        // the result is in tree order.
        out->push_back(line);
        // The child's handle is the parent handle for everything below it, so it is destroyed
        // after the recursion returns. The index is then popped, because the next round expects
        // the path of the parent again.
        Walk(tree, path, child, line + u"/", out);
        tree.DestroyHandle(*path, child);
        path->PopBack();
    }
}

// Whether every item reached from its parent's handle has the handle its
// index path leads to from the root.
bool ChildHandlesAgree(LcOpSelectionTreeInterface &tree, LcUInt32Vector *path, void *handle)
{
    int count = path->Empty() ? tree.GetNumRootChildren() : tree.GetNumChildren(*path, handle);
    bool agree = true;
    for (int i = 0; i < count && agree; ++i) {
        path->PushBack(i);
        void *child = tree.CreateChildHandle(*path, handle);
        // A null child ends the test before the comparison. Handles are compared as pointers, and
        // the recursion goes on from the child's handle, so deeper levels are again reached
        // through their parents and not from the root.
        agree = child && child == tree.CreateHandle(*path) && ChildHandlesAgree(tree, path, child);
        // Popped on a mismatch too, so the caller gets its path back unchanged whatever the
        // answer.
        path->PopBack();
    }
    return agree;
}

// Starts the recursive walk at the root: an empty path, no handle and no prefix.
std::vector<std::u16string> Walk(LcOpSelectionTreeInterface &tree)
{
    std::vector<std::u16string> out;
    LcUInt32Vector path;
    Walk(tree, &path, nullptr, u"", &out);
    return out;
}

// One call of the item callback, kept as plain values so that an expected list reads {{kind,
// {indices}}, ...}.
struct Reported
{
    // 0 for an item that is selected as a whole, 1 for an item that merely holds something
    // selected. With the valve selected in a tree that shows models alone, the plant is reported
    // as {1, {0}}.
    int kind;
    std::vector<int> path;
    bool operator==(const Reported &o) const { return kind == o.kind && path == o.path; }
};

std::vector<Reported> Items(LcOpSelectionTreeInterface &tree, const LcOpSelection &selection)
{
    std::vector<Reported> out;
    // The callback is a lambda without captures and can't see the local vector, so the vector
    // travels through the data pointer and is cast back inside. The 1 it returns asks for the next
    // item; a 0 would end the report early.
    tree.SelectionToItems(
        selection,
        [](LcOpSelectionTreeInterface::EItemCBType kind, const LcUInt32Vector &path, void *, void *data) {
            static_cast<std::vector<Reported> *>(data)->push_back({(int)kind, V(path)});
            return 1;
        },
        &out);
    return out;
}

// Keeps the bits of every Update in order of arrival. Tests read back() for the latest one, or
// clear the list before a change to count what that change caused.
class RecordingOwner : public LcOpSelectionTreeOwner
{
public:
    void Update(unsigned bits, LcOpSelectionTreeInterface *) override { m_bits.push_back(bits); }
    std::vector<unsigned> m_bits;
};

class ModelTreeTest : public ::testing::Test
{
protected:
    // Declared ahead of the review, so it is constructed before it and destroyed after it. Keep
    // this order.
    treetest::Components m_components;
    Review m;
};

TEST_F(ModelTreeTest, TheStandardTreeShowsEachModelByItsStructure)
{
    Std tree(&m.m_kernel, 0);
    EXPECT_EQ(tree.GetNumRootChildren(), 2);
    // In tree order, 15 lines for both models. The two equal P-1 lines below the group P-1 are two
    // separate children; the tree does not merge items of the same name.
    const std::vector<std::u16string> expected = {
        u"plant.tkd",
        u"plant.tkd/Pumps",
        u"plant.tkd/Pumps/P-1",
        u"plant.tkd/Pumps/P-1/LcOaGeometry",
        u"plant.tkd/Pumps/P-1/P-1",
        u"plant.tkd/Pumps/P-1/P-1",
        u"plant.tkd/Pumps/Valve",
        u"plant.tkd/Frame",
        u"plant.tkd/Frame/Beam",
        u"plant.tkd/Frame/Beam/LcOaGeometry",
        u"plant.tkd/Hidden",
        u"plant.tkd/Hidden/Inside",
        u"site.tkd",
        u"site.tkd/Road",
        u"site.tkd/Kerb",
    };
    std::vector<std::u16string> walked = Walk(tree);
    // The box's class user name is whatever the class is called; only the
    // structure and the given names matter here.
    ASSERT_EQ(walked.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        if (expected[i].find(u"LcOaGeometry") == std::u16string::npos) {
            EXPECT_EQ(walked[i], expected[i]) << i;
        }
    }

    EXPECT_EQ(tree.CreateHandle(P({0})), m.Plant());
    EXPECT_EQ(tree.CreateHandle(P({1})), m.Site());
    EXPECT_EQ(tree.CreateHandle(P({0, 5})), nullptr) << "the plant has three children";
    EXPECT_EQ(tree.CreateHandle(P({2})), nullptr);
    // Read from the left: model 0 is the plant, its child 0 is Pumps, and child 1 of that is the
    // valve.
    EXPECT_EQ(tree.CreateHandle(P({0, 0, 1})), m.Valve());
    EXPECT_EQ(tree.CreateHandle(P({0, 0, 1, 0})), nullptr) << "a geometry has no children";
    // The parent handle is good but index 3 is one past the plant's last child, 2. The next check
    // turns this round: a usable path with a null parent handle gives null too, not a lookup from
    // the root.
    EXPECT_EQ(tree.CreateChildHandle(P({0, 3}), const_cast<LcOaPathLink *>(m.Plant())), nullptr);
    EXPECT_EQ(tree.CreateChildHandle(P({0, 0}), nullptr), nullptr);
    // Children asked for in any order, also backwards and across parents.
    void *plant = const_cast<LcOaPathLink *>(m.Plant());
    void *pumps = const_cast<LcOaPathLink *>(m.Pumps());
    // The plant is asked for children 2, 0, 1, 1, 2 and Pumps, in between, for 1, 1, 0, 0, 1. This
    // mixes steps back, repeats and a change of parent at every call, so a position remembered
    // from the call before must not leak into the next answer.
    for (int k : {2, 0, 1, 1, 2}) {
        EXPECT_EQ(tree.CreateChildHandle(P({0, k}), plant), Review::Child(m.Plant(), k)) << k;
        EXPECT_EQ(tree.CreateChildHandle(P({0, 0, 1 - k % 2}), pumps), Review::Child(m.Pumps(), 1 - k % 2));
    }

    // Null handles are answered, not followed.
    LcUWideStringBuffer name;
    // There is no model 9, and the handle is null as well. The name buffer stays without a string.
    tree.GetName(P({9}), nullptr, &name);
    EXPECT_EQ(name.GetString(), nullptr);
    EXPECT_EQ(tree.GetNumChildren(P({9}), nullptr), 0);
    EXPECT_EQ(tree.GetIcon(P({9}), nullptr), LcOpSelectionTreeInterface::eICON_NONE);
    EXPECT_EQ(tree.IsItemSelected(P({9}), nullptr, LcOpSelection()), 0);
}

TEST_F(ModelTreeTest, IndexPathsAndLinksConvertBothWays)
{
    LcUInt32Vector path;
    ASSERT_EQ(Std::PathToRelativePath(&m.m_kernel, m.Site(), &path), 1);
    EXPECT_EQ(V(path), (std::vector<int>{1}));
    // The same vector is used again: the result replaces its content, giving {0, 0, 1} and not {1,
    // 0, 0, 1}.
    ASSERT_EQ(Std::PathToRelativePath(&m.m_kernel, m.Valve(), &path), 1);
    EXPECT_EQ(V(path), (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(Std::RelativePathToPath(&m.m_kernel, path), m.Valve());
    EXPECT_EQ(Std::PathToRelativePath(&m.m_kernel, m.m_kernel.GetPartition()->GetRootLink(), &path), 0)
        << "the review's own root belongs to no model";
    // An empty path is the root above the models, which has no link. A negative index is refused
    // with null in the same way.
    EXPECT_EQ(Std::RelativePathToPath(&m.m_kernel, LcUInt32Vector()), nullptr);
    EXPECT_EQ(Std::RelativePathToPath(&m.m_kernel, P({0, -1})), nullptr);

    Std tree(&m.m_kernel, 0);
    void *handle = nullptr;
    // The valve has an item of its own in this tree, so the containing item is the valve itself,
    // and path and handle are both filled in.
    ASSERT_EQ(tree.PathToContainingItem(m.Valve(), &path, &handle), 1);
    EXPECT_EQ(V(path), (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(handle, m.Valve());
}

TEST_F(ModelTreeTest, CaptionsTakeTheNameTheSharedNameOfAnInsertsChildrenOrTheClass)
{
    struct Case
    {
        std::vector<const char16_t *> children; // null: unnamed
        const char16_t *own;
        bool shared; // the caption is the children's name
    };
    // The own name wins even when the children agree, as in the last row. An unnamed child ahead
    // of two equal names does not spoil the shared name, but one after a named child does, and so
    // do two different names; both cases fall back to the class.
    const Case cases[] = {
        {{nullptr, u"P-1", u"P-1"}, nullptr, true},
        {{u"A", u"B"}, nullptr, false},
        {{u"A", nullptr}, nullptr, false},
        {{u"A", u"A"}, u"Own", false},
    };
    for (const Case &c : cases) {
        LcOaGroup *insert = treetest::Group(c.own);
        insert->SetInsert(1);
        for (const char16_t *child : c.children)
            insert->AddChild(treetest::Box(child));
        // Holds the insert while its captions are read. The Unref at the end of the round gives it
        // up again, and each round builds a new one.
        insert->Ref();
        LcUWideStringBuffer caption, classUser;
        Std::GetCaptionForNode(insert, &caption);
        insert->GetClassUserName(&classUser);
        if (c.own)
            EXPECT_EQ(Text(caption.GetString()), std::u16string(c.own));
        else if (c.shared)
            EXPECT_EQ(Text(caption.GetString()), u"P-1");
        else
            EXPECT_EQ(Text(caption.GetString()), Text(classUser.GetString()));
        insert->Unref();
    }
}

TEST_F(ModelTreeTest, IconsColoursAndFormatsFollowTheNodesAndTheirOverrides)
{
    Std tree(&m.m_kernel, 0);
    struct Case
    {
        LcUInt32Vector path;
        LcOpSelectionTreeInterface::Icon icon;
        float red;
        LcOpSelectionTreeInterface::TextFormat format;
    };
    // The icon 13 of the hidden group is the value CombineIcons gives below for eICON_HIDDEN with
    // eICON_GROUP. The insert at {0, 0, 0} is the one row with plain text.
    const Case cases[] = {
        {P({0}), LcOpSelectionTreeInterface::eICON_PARTITION, 0, LcOpSelectionTreeInterface::eTEXT_MARKED},
        {P({0, 0}), LcOpSelectionTreeInterface::eICON_DIRECT, 0, LcOpSelectionTreeInterface::eTEXT_MARKED},
        {P({0, 0, 0}), LcOpSelectionTreeInterface::eICON_INSERT, 0, LcOpSelectionTreeInterface::eTEXT_PLAIN},
        {P({0, 0, 1}), LcOpSelectionTreeInterface::eICON_GEOMETRY, 0,
         LcOpSelectionTreeInterface::eTEXT_MARKED},
        {P({0, 1, 0}), LcOpSelectionTreeInterface::eICON_INSERT_GEOMETRY, 0,
         LcOpSelectionTreeInterface::eTEXT_MARKED},
        // Below a hidden group: the hidden forms, grey.
        {P({0, 2}), (LcOpSelectionTreeInterface::Icon)13, 0.5f, LcOpSelectionTreeInterface::eTEXT_MARKED},
        {P({0, 2, 0}), (LcOpSelectionTreeInterface::Icon)17, 0.5f, LcOpSelectionTreeInterface::eTEXT_MARKED},
    };
    for (const Case &c : cases) {
        void *handle = tree.CreateHandle(c.path);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(tree.GetIcon(c.path, handle), c.icon) << V(c.path).size();
        EXPECT_FLOAT_EQ(tree.GetTextColor(c.path, handle)[0], c.red);
        EXPECT_EQ(tree.GetTextFormat(c.path, handle), c.format);
    }
    // A required item is red with the required forms.
    m.m_frame->SetOverrideShow(1);
    // The override sits on the frame but is read at the beam below it. The tree was built, and had
    // already answered for this beam, before the override was set, so icon and colour must be
    // worked out at each call and not kept.
    void *beam = tree.CreateHandle(P({0, 1, 0}));
    EXPECT_EQ(tree.GetIcon(P({0, 1, 0}), beam), (LcOpSelectionTreeInterface::Icon)26);
    LcLVec3f red = tree.GetTextColor(P({0, 1, 0}), beam);
    EXPECT_FLOAT_EQ(red[0], 1.0f);
    EXPECT_FLOAT_EQ(red[1], 0.0f);

    EXPECT_EQ(
        Std::CombineIcons(LcOpSelectionTreeInterface::eICON_HIDDEN, LcOpSelectionTreeInterface::eICON_GROUP),
        13);
    // Combining does not change every icon: 12 comes back as it went in.
    EXPECT_EQ(
        Std::CombineIcons(LcOpSelectionTreeInterface::eICON_REQUIRED, (LcOpSelectionTreeInterface::Icon)12),
        12);
    // Translates the part of the state that changed into the bits an owner receives. Node
    // overrides give 0x30, the value the owners record in the last test; an undo change gives 0,
    // so there is nothing to refresh.
    const struct
    {
        unsigned parts, bits;
    } updates[] = {{LcOpPluginEnum::ePART_SELECTION, 0x02},
                   {LcOpPluginEnum::ePART_NODE_OVERRIDES, 0x30},
                   {0x100000, 0x0C},
                   {LcOpPluginEnum::ePART_EVENT, 0x01},
                   {0x8000, 0x0C},
                   {LcOpPluginEnum::ePART_UNDO, 0}};
    for (const auto &u : updates)
        EXPECT_EQ(Std::GetUpdateBits(u.parts), u.bits) << std::hex << u.parts;
}

TEST_F(ModelTreeTest, SelectionsAreReportedAsTheItemsThatHoldThem)
{
    Std tree(&m.m_kernel, 0);
    LcOpSelection selection;
    EXPECT_TRUE(Items(tree, selection).empty());
    selection.AddPath(m.Valve());
    selection.AddPath(m.Site());
    EXPECT_EQ(Items(tree, selection), (std::vector<Reported>{{0, {0, 0, 1}}, {0, {1}}}));

    void *pumps = tree.CreateHandle(P({0, 0}));
    // Containing and being selected are different answers: the valve below makes Pumps contain the
    // selection, though Pumps is not selected itself.
    EXPECT_EQ(tree.IsItemContainsSelection(P({0, 0}), pumps, selection), 1);
    EXPECT_EQ(tree.IsItemSelected(P({0, 0}), pumps, selection), 0);
    EXPECT_EQ(tree.IsPathContainedByItem(P({0, 0}), pumps, m.Valve()), 1);
    // The third argument picks the direction: 0 puts the item into the selection, 1 takes it out
    // again.
    tree.UpdateSelectionByItem(P({0, 0}), pumps, 0, &selection);
    EXPECT_EQ(tree.IsItemSelected(P({0, 0}), pumps, selection), 1);
    tree.UpdateSelectionByItem(P({0, 0}), pumps, 1, &selection);
    EXPECT_EQ(tree.IsItemSelected(P({0, 0}), pumps, selection), 0);
    EXPECT_EQ(tree.AllowIncrementalSelectionChange(), 1);
}

// The model tree with the base's generic walks, as trees that can be named
// in a locator (the user-defined trees) have them.
class GenericTree : public Std
{
public:
    using Std::Std;
    // The qualified call runs the base's body instead of the one in Std, while virtual calls made
    // from that body still land in this tree. The three overrides below work the same way.
    void SelectionToItems(const LcOpSelection &selection, ItemCallback callback, void *data) override
    {
        LcOpSelectionTreeInterface::SelectionToItems(selection, callback, data);
    }
    int PathToContainingItem(const LcOaPathLink *link, LcUInt32Vector *outPath, void **outHandle) override
    {
        return LcOpSelectionTreeInterface::PathToContainingItem(link, outPath, outHandle);
    }
    int WriteItemImplicit(LcOpFindSelectionPath *out, const LcUInt32Vector &path, void *handle) override
    {
        return LcOpSelectionTreeInterface::WriteItemImplicit(out, path, handle);
    }
    int ReadItemImplicit(const LcOpFindSelectionPath *in, LcUInt32Vector *outPath, void **outHandle) override
    {
        return LcOpSelectionTreeInterface::ReadItemImplicit(in, outPath, outHandle);
    }
};

TEST_F(ModelTreeTest, ItemsAreNamedByTheNamesOnTheirWayWhenTheseAreUnique)
{
    GenericTree tree(&m.m_kernel, 0);
    // A name that is found gives its index and -1 means no match. FindChildByName below adds -2
    // for a name that several children share.
    EXPECT_EQ(tree.FindRootByName(W(u"site.tkd")), 1);
    EXPECT_EQ(tree.FindRootByName(W(u"nowhere")), -1);

    LcOpFindSelectionPath written;
    void *valve = tree.CreateHandle(P({0, 0, 1}));
    // One part is written per level, so the path {0, 0, 1} becomes plant.tkd, Pumps, Valve.
    // Reading looks each name up again on the way down and must arrive at the same path and
    // handle.
    ASSERT_EQ(tree.WriteItemImplicit(&written, P({0, 0, 1}), valve), 1);
    ASSERT_EQ(written.GetNumParts(), 3);
    EXPECT_EQ(Text(written.GetPart(0)), u"plant.tkd");
    EXPECT_EQ(Text(written.GetPart(2)), u"Valve");
    LcUInt32Vector read;
    void *handle = nullptr;
    ASSERT_EQ(tree.ReadItemImplicit(&written, &read, &handle), 1);
    EXPECT_EQ(V(read), (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(handle, valve);

    // The two "P-1" boxes share their name: neither can be written.
    void *second = tree.CreateHandle(P({0, 0, 0, 1}));
    EXPECT_EQ(tree.FindChildByName(P({0, 0, 0}), tree.CreateHandle(P({0, 0, 0})), W(u"P-1")), -2);
    EXPECT_EQ(tree.WriteItemImplicit(&written, P({0, 0, 0, 1}), second), 0);
    LcOpFindSelectionPath missing;
    missing.PushPart(W(u"plant.tkd"));
    missing.PushPart(W(u"Nothing"));
    EXPECT_EQ(tree.ReadItemImplicit(&missing, &read, &handle), 0);
    LcOpFindSelectionPath empty;
    // An empty locator is read with success and stands for the root. A return of 1 therefore does
    // not promise a handle: here it is null and the path is empty.
    EXPECT_EQ(tree.ReadItemImplicit(&empty, &read, &handle), 1);
    EXPECT_TRUE(read.Empty());
    EXPECT_EQ(handle, nullptr);

    // The generic walks find the items from the top.
    LcOpSelection selection;
    EXPECT_TRUE(Items(tree, selection).empty());
    selection.AddPath(m.Pumps());
    selection.AddPath(m.Site());
    EXPECT_EQ(Items(tree, selection), (std::vector<Reported>{{0, {0, 0}}, {0, {1}}}))
        << "a wholly selected item is reported, not its children";
    LcOpSelection deep;
    // A handle of this tree is the link pointer itself, so it can be cast back from void and added
    // to a selection.
    deep.AddPath(static_cast<const LcOaPathLink *>(second));
    deep.AddPath(m.Valve());
    EXPECT_EQ(Items(tree, deep), (std::vector<Reported>{{0, {0, 0, 0, 1}}, {0, {0, 0, 1}}}))
        << "found from the top, in tree order";
    // The selection holds two items, so a walk that ignored the answer would count 2.
    int calls = 0;
    tree.SelectionToItems(
        deep,
        [](LcOpSelectionTreeInterface::EItemCBType, const LcUInt32Vector &, void *, void *data) {
            ++*static_cast<int *>(data);
            return 0;
        },
        &calls);
    EXPECT_EQ(calls, 1) << "a 0 answer stops the walk";
    ASSERT_EQ(tree.PathToContainingItem(m.Valve(), &read, &handle), 1);
    EXPECT_EQ(V(read), (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(handle, valve);

    // The standard tree cannot be named at all.
    Std standard(&m.m_kernel, 0);
    EXPECT_EQ(standard.WriteItemImplicit(&written, P({0}), standard.CreateHandle(P({0}))), 0);
}

TEST_F(ModelTreeTest, CompactModesShowFewerLevels)
{
    {
        // Must run before the options are switched on further down, since it checks the mode a
        // tree takes when the kernel has none.
        LcOpCompactSelectionTreeInterface tree(&m.m_kernel, 0);
        EXPECT_EQ(tree.GetMode(), LcOpCompactSelectionTreeInterface::kDefaultMode) << "no options";
    }
    struct Case
    {
        int mode;
        std::vector<std::u16string> lines;
    };
    // In mode 2 the beam has no line below it, because its insert has a single child, while P-1
    // keeps its level with three. The line ending in * is an unnamed box, checked by its place in
    // the count alone. Mode 7 shows the same lines as mode 0.
    const Case cases[] = {
        // Files only: no model holds a file inside it.
        {0, {u"plant.tkd", u"site.tkd"}},
        // Files and layers: the plant has a layer, so all its children show;
        // the layer's own children are no layers.
        {1, {u"plant.tkd", u"plant.tkd/Pumps", u"plant.tkd/Frame", u"plant.tkd/Hidden", u"site.tkd"}},
        // Every item, an insert of one child shown as that child.
        {2,
         {u"plant.tkd", u"plant.tkd/Pumps", u"plant.tkd/Pumps/P-1", u"plant.tkd/Pumps/P-1/*",
          u"plant.tkd/Pumps/P-1/P-1", u"plant.tkd/Pumps/P-1/P-1", u"plant.tkd/Pumps/Valve",
          u"plant.tkd/Frame", u"plant.tkd/Frame/Beam", u"plant.tkd/Hidden", u"plant.tkd/Hidden/Inside",
          u"site.tkd", u"site.tkd/Road", u"site.tkd/Kerb"}},
        {7, {u"plant.tkd", u"site.tkd"}},
    };
    m.m_kernel.m_with_options = 1;
    for (const Case &c : cases) {
        // The option is set before the tree is built, and each mode gets a new tree.
        m.m_kernel.m_props.m_select.m_compact = c.mode;
        LcOpCompactSelectionTreeInterface tree(&m.m_kernel, 0);
        std::vector<std::u16string> walked = Walk(tree);
        ASSERT_EQ(walked.size(), c.lines.size()) << "mode " << c.mode;
        LcUInt32Vector root;
        // Compact modes leave out or merge levels, so going down from a parent's handle and coming
        // from the root by indices must still end at the same handle.
        EXPECT_TRUE(ChildHandlesAgree(tree, &root, nullptr)) << "mode " << c.mode;
        for (size_t i = 0; i < walked.size(); ++i) {
            // back() needs a string that is not empty, so a case line must have at least one
            // character.
            if (c.lines[i].back() != u'*') {
                EXPECT_EQ(walked[i], c.lines[i]) << "mode " << c.mode;
            }
        }
    }

    // In mode 2 the collapsed insert is the box itself, and counts its
    // children.
    m.m_kernel.m_props.m_select.m_compact = 2;
    LcOpCompactSelectionTreeInterface collapsed(&m.m_kernel, 0);
    // The path is plant, Frame, Beam. In the standard tree the same path leads to the insert, with
    // its geometry one level further down.
    void *beam = collapsed.CreateHandle(P({0, 1, 0}));
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(static_cast<const LcOaPathLink *>(beam)->GetNode()->IsGeometry(), 1);
    EXPECT_EQ(collapsed.GetNumChildren(P({0, 1, 0}), beam), 0);
    EXPECT_EQ(collapsed.GetTextFormat(P({0, 1, 0}), beam), LcOpSelectionTreeInterface::eTEXT_MARKED)
        << "named by the insert";

    // A path deep inside a model without files in it is held by the
    // model's item, partly.
    m.m_kernel.m_props.m_select.m_compact = 0;
    LcOpCompactSelectionTreeInterface files(&m.m_kernel, 0);
    LcOpSelection selection;
    selection.AddPath(m.Valve());
    selection.AddPath(m.Site());
    // The valve has no item in this mode and is reported through the plant with kind 1. The site
    // is an item and selected as a whole, so it gets kind 0.
    EXPECT_EQ(Items(files, selection), (std::vector<Reported>{{1, {0}}, {0, {1}}}));
}

TEST_F(ModelTreeTest, OwnersHearWhatChangedAndCompactTreesFollowTheOption)
{
    m.m_kernel.m_with_options = 1;
    // Declared before the trees, so the owners are destroyed after the trees that were given their
    // addresses.
    RecordingOwner standardOwner, compactOwner;
    Std standard(&m.m_kernel, LcOpPluginEnum::ePART_SELECTION);
    standard.SetOwner(&standardOwner);
    LcOpCompactSelectionTreeInterface compact(&m.m_kernel, 0);
    compact.SetOwner(&compactOwner);

    // The lock lasts until the lambda returns, so the new mode is written while it is held, and
    // the owners have been told by the time change() is back. ASSERT_TRUE needs a function
    // returning void and leaves just this lambda when it fails.
    auto change = [&](unsigned parts, int mode) {
        LcOpAutoLock lock(&m.m_kernel, parts);
        ASSERT_TRUE(lock.IsLocked());
        m.m_kernel.m_props.m_select.m_compact = mode;
    };
    // Both owners end with 0x30, although one tree was built with ePART_SELECTION and the other
    // with 0. The option now holds 1, so the next call really changes it.
    change(LcOpPluginEnum::ePART_NODE_OVERRIDES, 1);
    ASSERT_FALSE(standardOwner.m_bits.empty());
    EXPECT_EQ(standardOwner.m_bits.back(), 0x30u);
    ASSERT_FALSE(compactOwner.m_bits.empty());
    EXPECT_EQ(compactOwner.m_bits.back(), 0x30u);

    // Emptied so that the size check counts the updates of the next change alone.
    compactOwner.m_bits.clear();
    change(LcOpPluginEnum::ePART_GLOBAL_PROPS, 2);
    ASSERT_EQ(compactOwner.m_bits.size(), 1u);
    EXPECT_EQ(compactOwner.m_bits.back() & 0x01u, 0x01u) << "the option changed: rebuild";
    EXPECT_EQ(compact.GetMode(), 2);

    compactOwner.m_bits.clear();
    // Writes the same mode again. The owner still gets one update, but without bit 0x01, because
    // the mode the tree works with did not change.
    change(LcOpPluginEnum::ePART_GLOBAL_PROPS, 2);
    ASSERT_EQ(compactOwner.m_bits.size(), 1u);
    EXPECT_EQ(compactOwner.m_bits.back() & 0x01u, 0u) << "another option changed";
    EXPECT_EQ(compact.GetMode(), 2);
}

} // namespace
