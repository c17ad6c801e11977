// Box selection over a small plant selects exactly what the straightforward
// way selects: every picked item counted in a map, its selected level found,
// the links gathered in a hashed set and reduced family by family with
// hashed maps. The tool's box selection must give the same links in the same
// order for each box, each behaviour, contained and touched; and the
// reduction alone must agree with the straightforward one on many random
// sets of links of a deeper tree.
//
// The plant: a model of 6 groups of 3 × 4 boxes (each a whole row band), and
// a group holding a nested group of two boxes, with one box shared by two
// groups, so that completed families fold up one and two levels; and one
// item whose two boxes apart are two fragments, which a contained box takes
// only when it holds both.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "SelectToolFixture.h"
#include "ToolTestKernel.h"
#include "box/LcLBox2f.h"
#include "container/LcUPtrVector.h"
#include "driver/LcNvNavigator.h"
#include "fragment/LcOaFragment.h"
#include "geomnode/LcOaGeometry.h"
#include "path/LcOaFragPath.h"
#include "path/LcOaPathLink.h"
#include "path/LcOaPathLinkSet.h"
#include "scene/LcOaGroup.h"
#include "selection/LcOpSelection.h"
#include "tool/LcOpSelectTool.h"
#include "toolviewer/LcOpOffscreenKernelToolViewer.h"

namespace
{

constexpr int kSize = 128;
constexpr unsigned kShift = 1;

using Props = LcOpSelectProps;
using Links = LcUConstPtrVector<LcOaPathLink>;

// The reduction done the plain way: the first of each link, those with no
// ancestor among them, then complete families replaced by their parents
// round after round, each parent in its last child's slot.
Links PlainMinimize(const Links &in)
{
    std::vector<const LcOaPathLink *> unique;
    std::unordered_set<const LcOaPathLink *> members;
    for (int i = 0; i < in.Size(); ++i)
        if (members.insert(in[i]).second)
            unique.push_back(in[i]);
    std::vector<const LcOaPathLink *> slots;
    std::unordered_map<const LcOaPathLink *, size_t> position;
    std::vector<const LcOaPathLink *> candidates;
    std::unordered_set<const LcOaPathLink *> seen;
    for (const LcOaPathLink *link : unique) {
        int covered = 0;
        for (const LcOaPathLink *up = link->GetParent(); up && !covered; up = up->GetParent())
            covered = members.count(up) != 0;
        if (covered)
            continue;
        position[link] = slots.size();
        slots.push_back(link);
        if (link->GetParent() && seen.insert(link->GetParent()).second)
            candidates.push_back(link->GetParent());
    }
    while (!candidates.empty()) {
        std::vector<const LcOaPathLink *> next;
        seen.clear();
        for (const LcOaPathLink *parent : candidates) {
            if (position.count(parent))
                continue;
            const LcOaPathLink *last = nullptr;
            int complete = parent->GetFirstChild() != nullptr;
            for (const LcOaPathLink *c = parent->GetFirstChild(); c && complete; c = c->GetNextSibling()) {
                complete = position.count(c) != 0;
                last = c;
            }
            if (!complete)
                continue;
            size_t slot = position[last];
            for (const LcOaPathLink *c = parent->GetFirstChild(); c; c = c->GetNextSibling()) {
                slots[position[c]] = nullptr;
                position.erase(c);
            }
            slots[slot] = parent;
            position[parent] = slot;
            if (parent->GetParent() && seen.insert(parent->GetParent()).second)
                next.push_back(parent->GetParent());
        }
        candidates.swap(next);
    }
    Links out;
    for (const LcOaPathLink *link : slots)
        if (link)
            out.PushBack(link);
    return out;
}

std::vector<const LcOaPathLink *> AsVector(const Links &links)
{
    return std::vector<const LcOaPathLink *>(links.Begin(), links.End());
}

// Two boxes apart in one geometry, as two meshes: one item of two fragments,
// which a box takes in contained mode only when it holds both.
class PairGeometry : public LcOaGeometry
{
public:
    PairGeometry(const LcLPos3f &a, const LcLPos3f &b, float size) : m_a(a), m_b(b), m_size(size) {}

    void Generate() override
    {
        static const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                        {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (const LcLPos3f *lo : {&m_a, &m_b}) {
            auto corner = [&](int i) {
                return LcLPos3f((*lo)[0] + ((i & 1) ? m_size : 0.0f), (*lo)[1] + ((i & 2) ? m_size : 0.0f),
                                (*lo)[2] + ((i & 4) ? m_size : 0.0f));
            };
            // The second mesh is coloured: meshes of different vertex
            // properties are stored as fragments of their own.
            const int coloured = lo == &m_b;
            Begin(coloured ? 3 : 1, 36);
            for (const auto &q : quads)
                for (int k : {0, 1, 2, 0, 2, 3}) {
                    if (coloured)
                        Color(0.3, 0.5, 0.7, 1.0);
                    TriangleVertex(corner(q[k]));
                }
            End();
        }
    }

    LcLPos3f m_a, m_b;
    float m_size;
};

class SelectBoxPlant : public SelectToolFixture<tooltest::ToolKernel>
{
protected:
    SelectBoxPlant() : SelectToolFixture(kSize) {}

    void SetUp() override
    {
        KernelViewerFixture::SetUp();
        if (HasFatalFailure())
            return;
        const LcLVec3f grey(0.6, 0.6, 0.6);
        LcOpModel *model =
            modeltest::MakeBoxModel(u"plant", LcLPos3f(-1, -1, 0), LcLPos3f(-0.2f, -0.2f, 0.8f), grey);
        LcOaPartition *partition = model->GetPartition();
        modeltest::BoxGeometry *shared = nullptr;
        for (int g = 0; g < 6; ++g) {
            auto *group = new LcOaGroup;
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 3; ++j) {
                    float x = (float)i, y = (float)(g * 3 + j);
                    auto *box = new modeltest::BoxGeometry(LcLPos3f(x, y, 0),
                                                           LcLPos3f(x + 0.8f, y + 0.8f, 0.8f), grey);
                    group->AddChild(box);
                    if (!shared)
                        shared = box;
                }
            partition->AddChild(group);
        }
        // A group whose only child is a group of two boxes, one of them the
        // first box of the plant again (a second item of the same node).
        auto *outer = new LcOaGroup;
        auto *inner = new LcOaGroup;
        inner->AddChild(new modeltest::BoxGeometry(LcLPos3f(5, 0, 0), LcLPos3f(5.8f, 0.8f, 0.8f), grey));
        inner->AddChild(shared);
        outer->AddChild(inner);
        partition->AddChild(outer);
        // The item of two fragments, one at each end of a row above the rest.
        m_pair = new PairGeometry(LcLPos3f(0, 19, 0), LcLPos3f(3, 19, 0), 0.8f);
        partition->AddChild(m_pair);
        m_kernel->Show({model});
        LcNvNavigator *navigator = m_viewer->GetNavigator();
        navigator->PreEdit();
        navigator->SetBoundingBox(m_kernel->GetPartition()->GetBoundingBox());
        navigator->ViewAll();
        navigator->PostEdit(0);
        m_viewer->DrawPending(50);
    }

    // What the box selects the plain way, without touching the selection.
    std::vector<const LcOaPathLink *> PlainSelect(const LcLBox2f &box, unsigned modifiers,
                                                  Props::BehaviourType behaviour)
    {
        const int contained = (modifiers & kShift) ? 0 : 1;
        LcUPtrVector<LcOaFragment> fragments;
        m_viewer->PickBoxIntersecting(&fragments, box, contained, 0);
        std::unordered_map<const LcOaFragPath *, int> counts;
        std::vector<const LcOaFragPath *> order;
        for (int i = 0; i < fragments.Size(); ++i) {
            const LcOaFragPath *path = fragments[i] ? fragments[i]->GetFragPath() : nullptr;
            if (path && counts[path]++ == 0)
                order.push_back(path);
        }
        Links links;
        for (const LcOaFragPath *path : order) {
            if (contained && counts[path] != path->GetNumFragments())
                continue;
            if (const LcOaPathLink *link = LcOpSelectTool::GetSelPath(m_kernel.get(), path, behaviour))
                links.PushBack(link);
        }
        return AsVector(PlainMinimize(links));
    }

    std::vector<const LcOaPathLink *> Selected() const
    {
        std::vector<const LcOaPathLink *> out;
        const LcOpSelection *s = m_kernel->GetSelection();
        for (int i = 0; s && i < s->GetNumPaths(); ++i)
            out.push_back(s->GetPath(i));
        return out;
    }

    PairGeometry *m_pair = nullptr;
};

} // namespace

TEST_F(SelectBoxPlant, TheToolSelectsWhatThePlainWaySelects)
{
    const struct
    {
        const char *name;
        float x0, y0, x1, y1;
    } boxes[] = {
        {"whole window", 0.0f, 0.0f, 1.0f, 1.0f},   {"left half", 0.0f, 0.0f, 0.5f, 1.0f},
        {"bottom third", 0.0f, 0.0f, 1.0f, 0.34f},  {"middle", 0.3f, 0.3f, 0.7f, 0.7f},
        {"thin band", 0.0f, 0.48f, 1.0f, 0.52f},    {"top right corner", 0.6f, 0.6f, 1.0f, 1.0f},
        {"empty corner", 0.99f, 0.0f, 1.0f, 0.01f},
    };
    const Props::BehaviourType behaviours[] = {Props::eGEOMETRY, Props::eBY_MODEL, Props::eLAST_COMPOSITE,
                                               Props::eUNIQUE_EQUIVALENT_GEOMETRY, Props::eFIRST_OBJECT};
    // The pair is one item of two fragments.
    const LcOaFragPath *pair = static_cast<const LcOaFragPath *>(m_pair->GetFirstInstance());
    ASSERT_NE(pair, nullptr);
    ASSERT_EQ(pair->GetNumFragments(), 2);
    int selectedSomething = 0, folded = 0, pairTaken = 0, pairLeft = 0;
    for (const auto &b : boxes)
        for (Props::BehaviourType behaviour : behaviours)
            for (unsigned modifiers : {0u, kShift}) {
                SCOPED_TRACE(std::string(b.name) + " behaviour " + std::to_string((int)behaviour) +
                             (modifiers ? " touched" : " contained"));
                LcLBox2f box(LcLPos2f(b.x0, b.y0), LcLPos2f(b.x1, b.y1));
                std::vector<const LcOaPathLink *> expected = PlainSelect(box, modifiers, behaviour);
                ASSERT_EQ(LcOpSelectTool::DoSelectBox(m_kernel.get(), box, modifiers, behaviour), 1);
                EXPECT_EQ(Selected(), expected);
                selectedSomething += !expected.empty();
                for (const LcOaPathLink *link : expected)
                    folded += !link->IsFragPath();
                // A contained box over one of the pair's boxes leaves it.
                if (behaviour == Props::eGEOMETRY && !modifiers) {
                    LcUPtrVector<LcOaFragment> picked;
                    m_viewer->PickBoxIntersecting(&picked, box, 1, 0);
                    int inside = 0;
                    for (int i = 0; i < picked.Size(); ++i)
                        inside += picked[i]->GetFragPath() == pair;
                    // Taken itself or within a folded family.
                    int taken = 0;
                    for (const LcOaPathLink *link : expected)
                        for (const LcOaPathLink *up = pair; up && !taken; up = up->GetParent())
                            taken = up == link;
                    EXPECT_EQ(taken, inside == 2);
                    pairTaken += taken;
                    pairLeft += inside == 1;
                }
            }
    // The table reaches both kinds of result: items, and folded families.
    EXPECT_GT(selectedSomething, 20);
    EXPECT_GT(folded, 0);
    EXPECT_GT(pairTaken, 0);
    EXPECT_GT(pairLeft, 0);
}

TEST_F(SelectBoxPlant, AViewerWithoutASceneSelectsNothingAfterABoxThatSelected)
{
    // The pick leaves its list alone when the viewer shows nothing: what
    // the box before picked must not be selected again.
    const LcLBox2f whole(LcLPos2f(0, 0), LcLPos2f(1, 1));
    ASSERT_EQ(LcOpSelectTool::DoSelectBox(m_kernel.get(), whole, 0, Props::eGEOMETRY), 1);
    ASSERT_FALSE(Selected().empty());
    LcOaPartition *shown = m_viewer->GetPartition();
    ASSERT_NE(shown, nullptr);
    // Held here while the viewer lets it go.
    shown->Ref();
    m_viewer->SetPartition(nullptr);
    EXPECT_EQ(LcOpSelectTool::DoSelectBox(m_kernel.get(), whole, 0, Props::eGEOMETRY), 1);
    EXPECT_TRUE(Selected().empty());
    m_viewer->SetPartition(shown);
    shown->Unref();
}

TEST_F(SelectBoxPlant, ReductionAgreesWithThePlainWayOnRandomSets)
{
    // Every link of the plant, then random picks of them (with repeats,
    // ancestors and descendants mixed) reduced both ways.
    std::vector<const LcOaPathLink *> all;
    std::vector<const LcOaPathLink *> stack{m_kernel->GetPartition()->GetRootLink()};
    while (!stack.empty()) {
        const LcOaPathLink *link = stack.back();
        stack.pop_back();
        all.push_back(link);
        for (const LcOaPathLink *c = link->GetFirstChild(); c; c = c->GetNextSibling())
            stack.push_back(c);
    }
    ASSERT_GT(all.size(), 80u);
    std::mt19937 random(20261218);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        Links links;
        const int count = (int)(random() % (all.size() + 20));
        for (int i = 0; i < count; ++i)
            links.PushBack(all[random() % all.size()]);
        // Some rounds take only leaves, so that families complete often.
        if (round % 2) {
            Links leaves;
            for (int i = 0; i < links.Size(); ++i)
                if (!links[i]->GetFirstChild())
                    leaves.PushBack(links[i]);
            links.Swap(leaves);
        }
        Links fast = links;
        LcOaPathLinkSet::Minimize(&fast);
        EXPECT_EQ(AsVector(fast), AsVector(PlainMinimize(links)));
        // The same links each once, as the geometry behaviour gives them.
        Links distinct = links;
        LcOaPathLinkSet::MakeUnique(&distinct);
        LcOaPathLinkSet::MinimizeDistinct(&distinct);
        EXPECT_EQ(AsVector(distinct), AsVector(PlainMinimize(links)));
    }
    // All the leaves give the root.
    Links leaves;
    for (const LcOaPathLink *link : all)
        if (!link->GetFirstChild())
            leaves.PushBack(link);
    LcOaPathLinkSet::Minimize(&leaves);
    ASSERT_EQ(leaves.Size(), 1);
    EXPECT_EQ(leaves[0], m_kernel->GetPartition()->GetRootLink());
}

TEST_F(SelectBoxPlant, UndoAndRedoOfBoxSelectionsGiveBackEachSelection)
{
    // A run of box selections, each an undo step; the boxes reach folded
    // families, the nested group and both items of the shared box.
    const struct
    {
        float x0, y0, x1, y1;
        unsigned modifiers;
        Props::BehaviourType behaviour;
    } steps[] = {
        {0.0f, 0.0f, 1.0f, 1.0f, 0, Props::eGEOMETRY},
        {0.0f, 0.0f, 0.5f, 1.0f, kShift, Props::eGEOMETRY},
        {0.3f, 0.3f, 0.7f, 0.7f, 0, Props::eBY_MODEL},
        {0.0f, 0.0f, 1.0f, 0.34f, 0, Props::eLAST_COMPOSITE},
        {0.99f, 0.0f, 1.0f, 0.01f, 0, Props::eGEOMETRY},
        {0.6f, 0.6f, 1.0f, 1.0f, kShift, Props::eFIRST_OBJECT},
    };
    m_kernel->ClearUndo();
    std::vector<std::vector<const LcOaPathLink *>> selections{Selected()};
    for (const auto &s : steps) {
        LcLBox2f box(LcLPos2f(s.x0, s.y0), LcLPos2f(s.x1, s.y1));
        ASSERT_EQ(LcOpSelectTool::DoSelectBox(m_kernel.get(), box, s.modifiers, s.behaviour), 1);
        selections.push_back(Selected());
    }
    // Neighbouring steps differ, so that each comparison below can fail.
    int changed = 0;
    for (size_t i = 1; i < selections.size(); ++i)
        changed += selections[i] != selections[i - 1];
    EXPECT_GE(changed, 5);
    size_t largest = 0;
    for (const auto &selection : selections)
        largest = std::max(largest, selection.size());
    EXPECT_GT(largest, 10u);

    for (size_t i = selections.size() - 1; i > 0; --i) {
        SCOPED_TRACE("undo to step " + std::to_string(i - 1));
        ASSERT_EQ(m_kernel->Undo(), 1);
        EXPECT_EQ(Selected(), selections[i - 1]);
    }
    for (size_t i = 1; i < selections.size(); ++i) {
        SCOPED_TRACE("redo to step " + std::to_string(i));
        ASSERT_EQ(m_kernel->Redo(), 1);
        EXPECT_EQ(Selected(), selections[i]);
    }
}

namespace
{

// A plant of a few hundred parts: 12 row groups of 20 boxes, and one group
// of 8 boxes placed in 6 holder groups, so that 48 of the items are paths
// through the instances of one group. Large enough that the undo record's
// link numbering holds hundreds of links.
class SelectBoxLargerPlant : public SelectToolFixture<tooltest::ToolKernel>
{
protected:
    SelectBoxLargerPlant() : SelectToolFixture(kSize) {}

    void SetUp() override
    {
        KernelViewerFixture::SetUp();
        if (HasFatalFailure())
            return;
        const LcLVec3f grey(0.6, 0.6, 0.6);
        LcOpModel *model =
            modeltest::MakeBoxModel(u"larger plant", LcLPos3f(-1, -1, 0), LcLPos3f(-0.2f, -0.2f, 0.8f), grey);
        LcOaPartition *partition = model->GetPartition();
        for (int g = 0; g < 12; ++g) {
            auto *row = new LcOaGroup;
            for (int i = 0; i < 20; ++i) {
                float x = (float)i, y = (float)g;
                row->AddChild(
                    new modeltest::BoxGeometry(LcLPos3f(x, y, 0), LcLPos3f(x + 0.8f, y + 0.8f, 0.8f), grey));
            }
            partition->AddChild(row);
        }
        m_instanced = new LcOaGroup;
        for (int i = 0; i < 8; ++i)
            m_instanced->AddChild(new modeltest::BoxGeometry(
                LcLPos3f((float)i * 2.5f, 13, 0), LcLPos3f((float)i * 2.5f + 0.8f, 13.8f, 0.8f), grey));
        for (int h = 0; h < 6; ++h) {
            auto *holder = new LcOaGroup;
            holder->AddChild(m_instanced);
            partition->AddChild(holder);
        }
        m_kernel->Show({model});
        LcNvNavigator *navigator = m_viewer->GetNavigator();
        navigator->PreEdit();
        navigator->SetBoundingBox(m_kernel->GetPartition()->GetBoundingBox());
        navigator->ViewAll();
        navigator->PostEdit(0);
        m_viewer->DrawPending(50);
    }

    std::vector<const LcOaPathLink *> Selected() const
    {
        std::vector<const LcOaPathLink *> out;
        const LcOpSelection *s = m_kernel->GetSelection();
        for (int i = 0; s && i < s->GetNumPaths(); ++i)
            out.push_back(s->GetPath(i));
        return out;
    }

    // The selected paths that pass through the instanced group.
    int ThroughInstances(const std::vector<const LcOaPathLink *> &links) const
    {
        int n = 0;
        for (const LcOaPathLink *link : links) {
            int through = 0;
            for (const LcOaPathLink *up = link; up && !through; up = up->GetParent())
                through = up->GetNode() == m_instanced;
            n += through;
        }
        return n;
    }

    LcOaGroup *m_instanced = nullptr;
};

} // namespace

TEST_F(SelectBoxLargerPlant, UndoAndRedoGiveBackTheSameSetOfPaths)
{
    // The group's instances are six distinct paths.
    int instances = 0;
    for (const LcOaPathLink *link = m_instanced->GetFirstInstance(); link; link = link->GetNextInstance())
        ++instances;
    ASSERT_EQ(instances, 6);

    const struct
    {
        float x0, y0, x1, y1;
        unsigned modifiers;
    } steps[] = {
        {0.0f, 0.0f, 1.0f, 1.0f, 0},      {0.1f, 0.1f, 0.9f, 0.9f, 0},     {0.0f, 0.0f, 0.5f, 1.0f, kShift},
        {0.0f, 0.5f, 1.0f, 1.0f, kShift}, {0.25f, 0.25f, 0.75f, 0.75f, 0},
    };
    m_kernel->ClearUndo();
    std::vector<std::vector<const LcOaPathLink *>> selections{Selected()};
    for (const auto &s : steps) {
        LcLBox2f box(LcLPos2f(s.x0, s.y0), LcLPos2f(s.x1, s.y1));
        ASSERT_EQ(LcOpSelectTool::DoSelectBox(m_kernel.get(), box, s.modifiers, Props::eGEOMETRY), 1);
        selections.push_back(Selected());
    }
    // The whole window folds to the model's root; the other boxes keep
    // hundreds of items, some of them through the instances.
    const size_t paths[] = {0, 1, 240, 145, 12, 81};
    const int through[] = {0, 0, 36, 24, 0, 0};
    ASSERT_EQ(selections.size(), std::size(paths));
    for (size_t i = 0; i < selections.size(); ++i) {
        EXPECT_EQ(selections[i].size(), paths[i]) << "step " << i;
        EXPECT_EQ(ThroughInstances(selections[i]), through[i]) << "step " << i;
    }

    using Set = std::set<const LcOaPathLink *>;
    auto asSet = [](const std::vector<const LcOaPathLink *> &v) { return Set(v.begin(), v.end()); };
    for (size_t i = selections.size() - 1; i > 0; --i) {
        SCOPED_TRACE("undo to step " + std::to_string(i - 1));
        ASSERT_EQ(m_kernel->Undo(), 1);
        EXPECT_EQ(asSet(Selected()), asSet(selections[i - 1]));
        EXPECT_EQ(Selected(), selections[i - 1]);
    }
    for (size_t i = 1; i < selections.size(); ++i) {
        SCOPED_TRACE("redo to step " + std::to_string(i));
        ASSERT_EQ(m_kernel->Redo(), 1);
        EXPECT_EQ(asSet(Selected()), asSet(selections[i]));
        EXPECT_EQ(Selected(), selections[i]);
    }
    EXPECT_EQ(m_kernel->Redo(), 0);
}
