// The select tool on an off-screen tool viewer: which link each selection
// behaviour selects for a picked box, how clicks with Shift and Control
// change the selection, boxes that select contained against touched items,
// and the tool's own mouse input.
//
// The review: two models under a root partition.
//   left  (layer LY > composite AS > { GA > { GA2 > box A, X }, ... })
//   right (box C, and a hidden group that shares GA2)
// A lies left of the middle of the window, C right of it.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SelectToolFixture.h"
#include "ToolTestKernel.h"
#include "box/LcLBox2f.h"
#include "fragment/LcOaFragment.h"
#include "driver/LcNvNavigator.h"
#include "light/LcOaLight.h"
#include "path/LcOaFragPath.h"
#include "scene/LcOaGroup.h"
#include "shadow/LcOpShadowElements.h"
#include "standard/LcOpSelectionElement.h"
#include "standard/LcOpStandardElements.h"
#include "tool/LcOpSelectTool.h"
#include "toolviewer/LcOpOffscreenKernelToolViewer.h"

namespace
{

constexpr int kSize = 96;
constexpr unsigned kShift = 1, kControl = 4;

using Props = LcOpSelectProps;

// A tool kernel that shows several models under a root of their own, as a
// load of several documents leaves them.
class SelectKernel : public tooltest::ToolKernel
{
public:
    using tooltest::ToolKernel::ToolKernel;

    void ShowModels(const std::vector<LcOpModel *> &models)
    {
        int view = LcOpElement::FindElement(LcOpCurrentViewElement::kClassName);
        {
            LcOpAutoLock lock(LcOpElement::GetClass(view), this, 0);
            DeleteElement(view, lock);
        }
        LcOpKernelWriteScope scope(this, LcOpPluginEnum::ePART_LOAD_ALL, 1);
        for (LcOpModel *model : models) {
            model->GetPartition()->Update();
            AppendModel(model);
        }
        SetRootPartition(new LcOaPartition);
        AddModelPartition(0, (int)models.size());
        UpdateRootPartition(LcOaPartition::eUPDATE_IF_NEEDED, 21, nullptr);
        AddDefaultSceneLights();
    }
};

LcOpModel *MakeModel(const char16_t *name, LcOaPartition *partition)
{
    auto *model = new LcOpModel;
    auto *scene = new modeltest::BoxScene;
    scene->SetPartition(partition);
    model->SetScene(scene);
    model->SetPartition(partition);
    model->SetName(reinterpret_cast<const unsigned short *>(name));
    model->SetFilename(reinterpret_cast<const unsigned short *>(name));
    return model;
}

LcOaGroup *AddGroup(LcOaGroup *parent, const char *name, std::map<const LcOaNode *, std::string> *names)
{
    auto *group = new LcOaGroup;
    parent->AddChild(group);
    (*names)[group] = name;
    return group;
}

class SelectTool : public SelectToolFixture<SelectKernel>
{
protected:
    SelectTool() : SelectToolFixture(kSize) {}

    void SetUp() override
    {
        KernelViewerFixture::SetUp();
        if (HasFatalFailure())
            return;
        auto *left = new LcOaPartition;
        auto *right = new LcOaPartition;
        m_names[left] = "left";
        m_names[right] = "right";
        LcOaGroup *layer = AddGroup(left, "LY", &m_names);
        layer->SetDirect(1);
        LcOaGroup *assembly = AddGroup(layer, "AS", &m_names);
        assembly->SetComposite(1);
        LcOaGroup *ga = AddGroup(assembly, "GA", &m_names);
        LcOaGroup *ga2 = AddGroup(ga, "GA2", &m_names);
        AddGroup(ga, "X", &m_names);
        AddGroup(assembly, "Y", &m_names);
        auto *a =
            new modeltest::BoxGeometry(LcLPos3f(-3, -1, -1), LcLPos3f(-1.5f, 1, 1), LcLVec3f(0.9, 0.1, 0.1));
        ga2->AddChild(a);
        m_names[a] = "A";
        auto *c =
            new modeltest::BoxGeometry(LcLPos3f(1.5f, -1, -1), LcLPos3f(3, 1, 1), LcLVec3f(0.1, 0.9, 0.1));
        right->AddChild(c);
        m_names[c] = "C";
        LcOaGroup *hidden = AddGroup(right, "H", &m_names);
        hidden->SetOverrideHide(1);
        hidden->AddChild(ga2);
        m_kernel->ShowModels({MakeModel(u"left", left), MakeModel(u"right", right)});
        m_viewer->DrawPending(50);
        FindItems();
    }
    // Where A and C lie along the middle row: the pixel runs that pick them.
    void FindItems()
    {
        for (int x = 0; x < kSize; ++x) {
            LcOaFragment *f = m_viewer->PickPixel(x, kSize / 2, 1, 1, nullptr, 0, 16);
            if (!f || !f->GetFragPath())
                continue;
            std::string name = Name(f->GetFragPath());
            if (!m_runs.count(name))
                m_runs[name] = {x, x};
            m_runs[name].second = x;
        }
    }
    // Choosing a tool changes the current view: the whole scene is brought
    // into view again and the items are found again.
    void UseTool(LcOpKernelTool::Tool tool)
    {
        m_kernel->SetTool(tool, nullptr);
        LcNvNavigator *navigator = m_viewer->GetNavigator();
        navigator->PreEdit();
        navigator->SetBoundingBox(m_kernel->GetPartition()->GetBoundingBox());
        navigator->ViewAll();
        navigator->PostEdit(0);
        m_viewer->DrawPending(50);
        m_runs.clear();
        FindItems();
    }
    int Centre(const char *item) const
    {
        auto run = m_runs.at(item);
        return (run.first + run.second) / 2;
    }

    std::string Name(const LcOaPathLink *link) const
    {
        if (!link)
            return "-";
        if (!link->GetParent())
            return "root";
        auto it = m_names.find(link->GetNode());
        return it == m_names.end() ? "?" : it->second;
    }
    // The current selection by the names of its tails, in order.
    std::string Selected() const
    {
        std::string out;
        const LcOpSelection *s = m_kernel->GetSelection();
        for (int i = 0; s && i < s->GetNumPaths(); ++i)
            out += (i ? "," : "") + Name(s->GetPath(i));
        return out;
    }
    // Selects exactly the links the names give, tail first met depth first.
    void Select(std::vector<std::string> names)
    {
        LcOpSelection selection;
        for (const std::string &name : names)
            selection.AddPath(Find(m_kernel->GetPartition()->GetRootLink(), name));
        LcOpAutoLock lock(LcOpSelectionElement::GetClass(), m_kernel.get(), 0);
        LcOpSelectionElement::Edit(m_kernel.get(), lock)->Set(selection);
    }
    const LcOaPathLink *Find(const LcOaPathLink *link, const std::string &name) const
    {
        if (Name(link) == name)
            return link;
        for (const LcOaPathLink *c = link->GetFirstChild(); c; c = c->GetNextSibling())
            if (const LcOaPathLink *found = Find(c, name))
                return found;
        return nullptr;
    }
    int Click(const char *item, unsigned modifiers, Props::BehaviourType behaviour = Props::eGEOMETRY,
              int keep = 0)
    {
        // Empty space: the middle between A and C.
        int x = item ? Centre(item) : (m_runs.at("A").second + m_runs.at("C").first) / 2;
        return LcOpSelectTool::DoSelect(m_kernel.get(), x, kSize / 2, 1, keep, modifiers, behaviour);
    }
    // A box over the whole height, between window columns x0 and x1.
    int Box(int x0, int x1, unsigned modifiers, Props::BehaviourType behaviour = Props::eGEOMETRY)
    {
        LcLBox2f box(LcLPos2f((float)x0 / kSize, 0.0f), LcLPos2f((float)x1 / kSize, 1.0f));
        return LcOpSelectTool::DoSelectBox(m_kernel.get(), box, modifiers, behaviour);
    }

    std::map<const LcOaNode *, std::string> m_names;
    std::map<std::string, std::pair<int, int>> m_runs;
};

} // namespace

TEST_F(SelectTool, EachBehaviourSelectsItsLevel)
{
    ASSERT_TRUE(m_runs.count("A") && m_runs.count("C")) << "A and C must be drawn on the middle row";
    ASSERT_LT(Centre("A"), Centre("C"));
    // A box reduces what it selects to the fewest links: a link that is
    // its parent's only child gives the parent (A gives GA2, AS gives LY and
    // LY the left model).
    struct Case
    {
        int behaviour;
        const char *item;
        const char *clicked;
        const char *boxed;
    } cases[] = {
        {Props::eBY_MODEL, "A", "left", "left"},
        {Props::eBY_LAYER, "A", "LY", "left"},
        // Without a layer below the model the model itself.
        {Props::eBY_LAYER, "C", "right", "right"},
        {Props::eFIRST_OBJECT, "A", "AS", "left"},
        // Above GA2, which the hidden group shares.
        {Props::eLAST_UNIQUE, "A", "GA", "GA"},
        {Props::eLAST_UNIQUE, "C", "C", "C"},
        {Props::eGEOMETRY, "A", "A", "GA2"},
        {Props::eGEOMETRY, "C", "C", "C"},
        // A is GA2's only child; GA has two.
        {Props::eUNIQUE_EQUIVALENT_GEOMETRY, "A", "GA2", "GA2"},
        {Props::eUNIQUE_EQUIVALENT_GEOMETRY, "C", "C", "C"},
        {Props::eLAST_COMPOSITE, "A", "AS", "left"},
        {Props::eLAST_COMPOSITE, "C", "C", "C"},
        // Outside the behaviours: the whole path.
        {9, "A", "A", "GA2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "behaviour " << c.behaviour << " on " << c.item);
        Select({});
        EXPECT_EQ(Click(c.item, 0, (Props::BehaviourType)c.behaviour), 1);
        EXPECT_EQ(Selected(), c.clicked);
        Select({});
        EXPECT_EQ(Box(m_runs.at(c.item).first - 2, m_runs.at(c.item).second + 2, 0,
                      (Props::BehaviourType)c.behaviour),
                  1);
        EXPECT_EQ(Selected(), c.boxed);
    }
    // No selection change: neither a click nor a box does anything.
    Select({"C"});
    EXPECT_EQ(Click("A", 0, Props::eNO_SELECTION_CHANGE), 0);
    EXPECT_EQ(Box(0, kSize, 0, Props::eNO_SELECTION_CHANGE), 0);
    EXPECT_EQ(Selected(), "C");
    // The path picking stands for, outside the viewer: the no-change
    // behaviour is the last composite there.
    LcOaFragment *a = m_viewer->PickPixel(Centre("A"), kSize / 2, 1, 1, nullptr, 0, 16);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Name(LcOpSelectTool::GetSelPath(m_kernel.get(), a, Props::eNO_SELECTION_CHANGE)), "AS");
    EXPECT_EQ(LcOpSelectTool::GetSelPath(m_kernel.get(), (LcOaFragment *)nullptr, Props::eGEOMETRY), nullptr);
    EXPECT_EQ(LcOpSelectTool::GetSelPath(nullptr, a, Props::eGEOMETRY), nullptr);
}

TEST_F(SelectTool, ClicksWithShiftAndControl)
{
    struct Case
    {
        const char *name;
        std::vector<std::string> before;
        const char *item; // null: empty space
        unsigned modifiers;
        int answer;
        const char *after;
    } cases[] = {
        {"a click replaces", {"C"}, "A", 0, 1, "A"},
        {"control adds", {"C"}, "A", kControl, 1, "C,A"},
        {"control removes a selected item only", {"C", "A"}, "A", kControl, 1, "C"},
        {"empty space empties", {"C", "A"}, nullptr, 0, 1, ""},
        {"empty space with shift keeps", {"C"}, nullptr, kShift, 0, "C"},
        {"empty space with control keeps", {"C"}, nullptr, kControl, 0, "C"},
        {"empty space with nothing selected", {}, nullptr, 0, 0, ""},
        {"shift with nothing selected: every model", {}, "A", kShift, 1, "left,right"},
        {"shift below the first selected: the next link", {"left"}, "A", kShift, 1, "LY"},
        {"shift again: one deeper", {"LY"}, "A", kShift, 1, "AS"},
        {"shift at the geometry's parent", {"GA2"}, "A", kShift, 1, "A"},
        {"shift off the first selected's way: the whole scene", {"C"}, "A", kShift, 1, "root"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Select(c.before);
        EXPECT_EQ(Click(c.item, c.modifiers), c.answer);
        EXPECT_EQ(Selected(), c.after);
    }
}

// keep (the context menu's click): a selected item leaves the selection as
// it is; another replaces it without an undo step; a miss changes nothing.
TEST_F(SelectTool, KeepLeavesASelectedItemAndRecordsNoUndo)
{
    Select({"C", "A"});
    m_kernel->ClearUndo();
    EXPECT_EQ(Click("A", 0, Props::eGEOMETRY, 1), 1);
    EXPECT_EQ(Selected(), "C,A");
    EXPECT_EQ(Click(nullptr, 0, Props::eGEOMETRY, 1), 0);
    EXPECT_EQ(Selected(), "C,A");
    Select({"C"});
    m_kernel->ClearUndo();
    EXPECT_EQ(Click("A", 0, Props::eGEOMETRY, 1), 1);
    EXPECT_EQ(Selected(), "A");
    EXPECT_EQ(m_kernel->GetUndoBufferUsed(), 0u);
    // Without keep the same change is an undoable step.
    EXPECT_EQ(Click("C", 0, Props::eGEOMETRY, 0), 1);
    EXPECT_EQ(Selected(), "C");
    EXPECT_GT(m_kernel->GetUndoBufferUsed(), 0u);
    EXPECT_EQ(m_kernel->Undo(), 1);
    EXPECT_EQ(Selected(), "A");
}

TEST_F(SelectTool, BoxesSelectContainedOrTouchedItems)
{
    const int aFrom = m_runs.at("A").first, aTo = m_runs.at("A").second;
    const int half = (aFrom + aTo) / 2;
    struct Case
    {
        const char *name;
        std::vector<std::string> before;
        int x0, x1;
        unsigned modifiers;
        const char *after;
    } cases[] = {
        // A is GA2's only child: all of GA2 is selected, which is GA2.
        {"the whole window holds both", {}, 0, kSize, 0, "GA2,C"},
        {"half of A is not contained", {"C"}, aFrom - 2, half, 0, ""},
        {"half of A is touched with shift", {"C"}, aFrom - 2, half, kShift, "GA2"},
        {"control unites", {"C"}, aFrom - 2, aTo + 2, kControl, "C,GA2"},
        {"control and shift unite what is touched", {"C"}, aFrom - 2, half, kControl | kShift, "C,GA2"},
        {"empty space without control empties", {"C"}, 0, 1, 0, ""},
        {"empty space with control keeps", {"C"}, 0, 1, kControl, "C"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Select(c.before);
        EXPECT_EQ(Box(c.x0, c.x1, c.modifiers), 1);
        EXPECT_EQ(Selected(), c.after);
    }
    // Both models are all of the root's children: the whole scene.
    Select({});
    EXPECT_EQ(Box(0, kSize, 0, Props::eBY_MODEL), 1);
    EXPECT_EQ(Selected(), "root");
}

// The tool reacts to button 1 with the select and box tools only, with the
// behaviour of the options (the last composite by default).
TEST_F(SelectTool, MouseInputOfTheSelectAndBoxTools)
{
    LcOpSelectTool tool(m_kernel.get());
    EXPECT_EQ(tool.GetKernel(), m_kernel.get());
    const int y = kSize / 2;
    Select({"C"});
    EXPECT_EQ(tool.MouseDown(nullptr, 0, 1, Centre("A"), y, 0), 0);
    EXPECT_EQ(tool.MouseUp(nullptr, 0, 1, Centre("A"), y, 0), 0);
    EXPECT_EQ(Selected(), "C");

    UseTool(LcOpKernelTool::eSELECT);
    EXPECT_EQ(tool.MouseDown(nullptr, 0, 3, Centre("A"), y, 0), 0);
    EXPECT_EQ(tool.MouseUp(nullptr, 0, 3, Centre("A"), y, 0), 0);
    EXPECT_EQ(Selected(), "C");
    EXPECT_EQ(tool.MouseDown(nullptr, 0, 1, Centre("A"), y, 0), 1);
    EXPECT_EQ(tool.MouseUp(nullptr, 0, 1, Centre("A"), y, 0), 1);
    EXPECT_EQ(Selected(), "AS");

    // The box tool selects between the press and the release.
    UseTool(LcOpKernelTool::eADV_SELECT_BOX);
    EXPECT_EQ(tool.MouseDown(nullptr, 0, 1, kSize - 1, kSize - 1, 0), 1);
    EXPECT_EQ(tool.MouseUp(nullptr, 0, 1, Centre("A") + 1, 0, 0), 1);
    EXPECT_EQ(Selected(), "C");
}
