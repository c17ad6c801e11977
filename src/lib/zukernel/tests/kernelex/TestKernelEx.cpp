// The extended kernel over real models, a real off-screen viewer and the
// kernel's real undo: each review operation changes what it should and is
// one undoable step; inverting twice gives the selection back; colouring
// keeps shared appearances and materials shared; paging, the user-property
// monitor, the nested-frame guard and the plug-in access by name.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../TestElements.h"
#include "KernelExFixture.h"
#include "KernelExTestKernel.h"
#include "appearance/ZuglAppearance.h"
#include "appearance/ZuglMaterial.h"
#include "context/ZuglImage.h"
#include "attribute/LcOaMaterial.h"
#include "attribute/LcOaTransform.h"
#include "avatar/LcOaAvatar.h"
#include "avatar/LcOaAvatarSet.h"
#include "driver/LcNvNavigator.h"
#include "export/LcOpExportPlugin.h"
#include "fragment/LcOaFragment.h"
#include "hyperlink/LcOaURLAttribute.h"
#include "kernelex/LcOpCurrentSavedView.h"
#include "kernelex/LcOpUserPropertyEventMonitor.h"
#include "light/LcOaLight.h"
#include "override/LcOpHyperlinksOverrideElement.h"
#include "override/LcOpPropertyOverrideElement.h"
#include "options/LcOpGlobalProps.h"
#include "paging/LcUPage.h"
#include "paging/LcUPageOutProgress.h"
#include "path/LcOaPathLink.h"
#include "plugindb/LcOpDB.h"
#include "record/LcOpElementRecord.h"
#include "selection/LcOpSelectFragIt.h"
#include "shadow/LcOpShadFragMaterialElement.h"
#include "shadow/LcOpShadOverridesElement.h"
#include "shadow/LcOpShadowElements.h"
#include "standard/LcOpSelectionElement.h"
#include "standard/LcOpStandardElements.h"
#include "comment/LcOpComment.h"
#include "comment/LcOpCommentElement.h"
#include "redline/LcOpRedlineLine.h"
#include "standard/LcOpCurrentAnimationElement.h"
#include "standard/LcOpRedlineElement.h"
#include "standard/LcOpSavedViewsElement.h"
#include "tool/LcOpKernelPageOut.h"
#include "tool/LcOpSelectTool.h"
#include "views/LcOpAnimView.h"
#include "views/LcOpFolderView.h"
#include "watcher/LcOpStateWatcher.h"
#include "views/LcOpView.h"

namespace
{

using kexTest::OffscreenViewerEx;
using kexTest::TestKernelEx;

// The side of the square off-screen picture in pixels, for the fixture's viewer and for the second
// viewer of the nested-frame test. Whole pictures are compared byte by byte, so the cost grows
// with its square: 48 by 48 is 2304 pixels.
constexpr int kSize = 48;

// A watcher that ignores what it hears.
class QuietWatcher : public LcOpStateWatcher
{
public:
    // The animation test needs a watcher only as an object to pass as the caller of a view change,
    // so nothing has to happen here.
    void Notify(unsigned, Access) override {}
};

// The lambdas in the operation table take a KernelExTest pointer, while each TEST_F body belongs
// to a class derived from it. C++ lets a derived class reach protected members only through its
// own type, so the using declarations below have to make the fixture's kernel and viewer public.
class KernelExTest : public kexTest::KernelExFixture<TestKernelEx>
{
public:
    KernelExTest() : KernelExFixture(kSize) {}
    // The operation cases reach the viewer and kernel from outside.
    using KernelExFixture::m_kernel;
    using KernelExFixture::m_viewer;

    // Model "a": groups of two and one boxes; model "b": one group of one.
    void ShowTwoModels()
    {
        // Model a lies at z 0 with boxes at x 0 and 2 in group 0 and one box at y 2 in group 1;
        // model b's box lies at z 4. That makes four boxes under two models, the numbers the
        // inversion, paging and select-all tests count on.
        m_kernel->Show(
            {kexTest::MakeGroupsModel(u"a", {2, 1}, 0.0), kexTest::MakeGroupsModel(u"b", {1}, 4.0)});
        m_viewer->DrawPending(50);
    }
    // The index follows the order in which the models were shown: 0 is model a, 1 is model b. This
    // holds after ShowTwoModels; with a single model its own partition is the root, and tests
    // start from the root link instead.
    const LcOaPathLink *Model(int i) const { return m_kernel->FileToPath(i); }
    // The n-th child link of link.
    static const LcOaPathLink *Child(const LcOaPathLink *link, int n)
    {
        // Counting starts at 0. For n = 1 the loop steps once from the first child and stops. A
        // null link, or an n past the last child, gives null, so nested calls pass a missing link
        // on instead of failing midway.
        const LcOaPathLink *child = link ? link->GetFirstChild() : nullptr;
        while (child && n-- > 0)
            child = child->GetNextSibling();
        return child;
    }
    // Box b of group g of model m.
    const LcOaPathLink *Box(int m, int g, int b) const { return Child(Child(Model(m), g), b); }
    LcOpSelection Sel(std::initializer_list<const LcOaPathLink *> paths) const
    {
        // The selection comes back by value. Most kernel operations take a pointer to one, so
        // callers keep it in a named local for the length of the call.
        LcOpSelection s;
        for (const LcOaPathLink *p : paths)
            s.AddPath(p);
        return s;
    }
    // Writes the selection element directly under a lock instead of going through a kernel
    // operation. It returns void because the ASSERT macros leave by a plain return; a failed
    // assertion therefore ends this helper but not the test that called it.
    void SetCurrentSelection(const LcOpSelection &selection)
    {
        LcOpAutoLock lock(LcOpSelectionElement::GetClass(), m_kernel.get(), 0);
        ASSERT_TRUE(lock.IsLocked());
        auto *element = dynamic_cast<LcOpSelectionElement *>(
            m_kernel->EditElement(LcOpSelectionElement::GetClassIndex(), lock));
        ASSERT_NE(element, nullptr);
        element->Set(selection);
    }
    // Every fragment of the review with its colour, transparency and place,
    // every item's hide and required flags, the current selection and the
    // camera.
    std::string Snapshot() const
    {
        // Snapshots are compared as text. The stream prints six significant digits, so 5.5 and
        // 5.5000001 read alike: rounding noise after an undo does not count as a change, but
        // neither does a real change that small.
        std::ostringstream out;
        const LcOaPathLink *root = m_kernel->GetPartition()->GetRootLink();
        LcOpSelection all;
        all.AddPath(root);
        for (LcOpSelectFragIt it(&all); it.IsValid(); it.Next()) {
            // A fragment may have no appearance, or an appearance without a material. Its line
            // then has no colour or transparency part, so an item that gains or loses a material
            // also changes the text.
            const ZuglAppearance *a = it->Appearance();
            const ZuglMaterial *m = a ? a->GetMaterial() : nullptr;
            LcLTransform3f t;
            it->GetLocalToWorldMatrix(&t);
            LcLVec3f move = t.GetTranslation();
            out << "frag";
            if (m)
                out << " d" << m->GetDiffuse()[0] << "," << m->GetDiffuse()[1] << "," << m->GetDiffuse()[2]
                    << " t" << m->GetTransparency();
            out << " at" << move[0] << "," << move[1] << "," << move[2] << "\n";
        }
        // The lambda calls itself, which needs a named type declared before its body; with auto it
        // could not refer to its own name. It captures by reference and is used only inside this
        // function.
        std::function<void(const LcOaPathLink *, int)> walk = [&](const LcOaPathLink *link, int depth) {
            // The indentation by depth puts the shape of the tree into the text, so a node that
            // moves to another parent shows even when its flags are the same.
            out << std::string((size_t)depth, ' ') << "node"
                << (link->GetNode()->IsOverrideHide() ? " H" : "")
                << (link->GetNode()->IsOverrideShow() ? " R" : "")
                << (m_kernel->GetSelection()->IsPathSelected(link) ? " S" : "") << "\n";
            for (const LcOaPathLink *c = link->GetFirstChild(); c; c = c->GetNextSibling())
                walk(c, depth + 1);
        };
        walk(root, 0);
        // Only the eye's position is recorded. A camera that merely turns on the spot leaves the
        // snapshot unchanged, so a test of the view direction needs a check of its own.
        const LcLPos3f &eye = m_kernel->GetCurrentView()->GetCamera().GetPosition();
        out << "eye " << eye[0] << "," << eye[1] << "," << eye[2] << "\n";
        return out.str();
    }
    // Looks at the first fragment only, which is enough for a single box. Null means no fragment,
    // no appearance or no material; callers that dereference the result must know that the box has
    // one.
    static const ZuglMaterial *MaterialOf(const LcOaPathLink *box)
    {
        LcOpSelection s;
        s.AddPath(box);
        LcOpSelectFragIt it(&s);
        return it.IsValid() && it->Appearance() ? it->Appearance()->GetMaterial() : nullptr;
    }
    // Returns the pointer itself, because the sharing tests compare identities: two boxes share an
    // appearance only when the addresses are equal. Null stands for an item that has no appearance
    // of its own.
    static const ZuglAppearance *AppearanceOf(const LcOaPathLink *box)
    {
        LcOpSelection s;
        s.AddPath(box);
        LcOpSelectFragIt it(&s);
        return it.IsValid() ? it->Appearance() : nullptr;
    }
};

} // namespace

// Runs a table of operations through one sequence: act, check, undo, redo, check, undo. Comparing
// whole snapshots also catches side effects on items that a case does not name.
TEST_F(KernelExTest, EachReviewOperationIsOneUndoableStep)
{
    ShowTwoModels();
    struct Case
    {
        const char *name;
        std::function<void(KernelExTest *)> act;
        // Runs twice for each case, after the operation and again after the redo, so it must only
        // read. A check that changed the review would add a step and upset the undo that follows.
        std::function<void(KernelExTest *)> check;
    };
    LcLTransform3f move;
    // Only the z part is set. The moved box has its centre at z 0.5, so it must end at 0.5 + 5 =
    // 5.5.
    move.MakeTranslation(LcLVec3f(0, 0, 5));
    const Case cases[] = {
        {"hide",
         [](KernelExTest *t) {
             LcOpSelection s = t->Sel({t->Box(0, 0, 1), t->Model(1)});
             t->m_kernel->SetSelectionHidden(&s, 1);
         },
         [](KernelExTest *t) {
             LcOpSelection s = t->Sel({t->Box(0, 0, 1), t->Model(1)});
             EXPECT_EQ(t->m_kernel->IsSelectionHidden(&s), 1);
             // The box beside the hidden one must stay visible: hiding a box acts on that path
             // alone and not on its group.
             LcOpSelection other = t->Sel({t->Box(0, 0, 0)});
             EXPECT_EQ(t->m_kernel->IsSelectionHidden(&other), 0);
         }},
        {"require",
         [](KernelExTest *t) {
             LcOpSelection s = t->Sel({t->Box(0, 1, 0)});
             t->m_kernel->SetSelectionRequired(&s, 1);
         },
         [](KernelExTest *t) {
             LcOpSelection s = t->Sel({t->Box(0, 1, 0)});
             EXPECT_EQ(t->m_kernel->IsSelectionRequired(&s), 1);
             // Required and hidden are separate flags, so setting one must not answer for the
             // other.
             EXPECT_EQ(t->m_kernel->IsSelectionHidden(&s), 0);
         }},
        {"recolour",
         [](KernelExTest *t) {
             // The selection holds the group and not its boxes, so the colour has to reach both
             // boxes below it.
             LcOpSelection s = t->Sel({Child(t->Model(0), 0)});
             t->m_kernel->OverrideColour(&s, ZuglVec3f(1, 0, 0));
         },
         [](KernelExTest *t) {
             for (int b : {0, 1}) {
                 const ZuglMaterial *m = MaterialOf(t->Box(0, 0, b));
                 ASSERT_NE(m, nullptr);
                 EXPECT_FLOAT_EQ(m->GetDiffuse()[0], 1.0f);
                 EXPECT_FLOAT_EQ(m->GetDiffuse()[1], 0.0f);
                 EXPECT_FLOAT_EQ(m->GetAmbient()[0], 1.0f);
                 // Without this flag the colours stored at the vertices could still decide the
                 // look, and the new material would not show.
                 EXPECT_TRUE(AppearanceOf(t->Box(0, 0, b))->IsNoVertexColor());
             }
             // The box in group 1 keeps its 0.8 green. The override writes 0 there, so any value
             // other than 0 shows that the box was left out.
             EXPECT_NE(MaterialOf(t->Box(0, 1, 0))->GetDiffuse()[1], 0.0f) << "unselected box unchanged";
         }},
        {"transparency",
         [](KernelExTest *t) {
             LcOpSelection s = t->Sel({t->Model(1)});
             t->m_kernel->OverrideTransparency(&s, 0.5);
         },
         [](KernelExTest *t) {
             const ZuglMaterial *m = MaterialOf(t->Box(1, 0, 0));
             ASSERT_NE(m, nullptr);
             EXPECT_FLOAT_EQ(m->GetTransparency(), 0.5f);
             // The 0.8 comes from the material MakeGroupsModel gives each box. The transparency
             // override must carry the rest of the material over and not start from a default one.
             EXPECT_FLOAT_EQ(m->GetDiffuse()[1], 0.8f) << "colour kept";
         }},
        {"move",
         [move](KernelExTest *t) {
             LcOpSelection s = t->Sel({Child(t->Model(0), 1)});
             t->m_kernel->OverrideTransform(s, move);
         },
         [](KernelExTest *t) {
             LcOpSelection s = t->Sel({t->Box(0, 1, 0)});
             LcOpSelectFragIt it(&s);
             ASSERT_TRUE(it.IsValid());
             LcLTransform3f where;
             it->GetLocalToWorldMatrix(&where);
             // The box's centre stood at z 0.5.
             EXPECT_NEAR(where.GetTranslation()[2], 5.5, 1e-9);
         }},
        {"invert", [](KernelExTest *t) { t->m_kernel->InvertSelection(); },
         [](KernelExTest *t) {
             const LcOpSelection *s = t->m_kernel->GetSelection();
             // Starting from box 0 of group 0, the inverse is its sibling box, group 1 and model
             // b: three paths. Group 1 and model b are wholly unselected, so each is one path at
             // its highest level and not a list of boxes.
             EXPECT_EQ(s->GetNumPaths(), 3);
             EXPECT_TRUE(s->IsPathSelected(t->Model(1)));
             EXPECT_TRUE(s->IsPathSelected(t->Box(0, 0, 1)));
             EXPECT_TRUE(s->IsPathSelected(Child(t->Model(0), 1)));
         }},
        {"zoom",
         [](KernelExTest *t) {
             LcOpSelection s = t->Sel({t->Box(0, 0, 0)});
             t->m_kernel->ZoomInCurViewOnSel(&s);
             t->m_viewer->DrawPending(50);
         },
         [](KernelExTest *t) {
             // The eye comes close to the small box.
             const LcLPos3f &eye = t->m_kernel->GetCurrentView()->GetCamera().GetPosition();
             LcLVec3f d = eye - LcLPos3f(0.5, 0.5, 0.5);
             // A loose bound: the selected box has sides of length 1, and the exact distance
             // depends on the camera's field of view. The inequality of the snapshots separately
             // shows that the camera moved at all.
             EXPECT_LT(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 6.0);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every operation starts from one selected box.
        SetCurrentSelection(Sel({Box(0, 0, 0)}));
        // Cleared after the starting selection is set, so that the history holds nothing but the
        // operation under test and the first undo cannot take back the setup instead.
        m_kernel->ClearUndo();
        std::string before = Snapshot();
        c.act(this);
        std::string after = Snapshot();
        // An operation that did nothing would pass the undo comparison below without proving
        // anything.
        EXPECT_NE(after, before);
        c.check(this);
        // This is where one step is proved: had the operation recorded two, a single undo would
        // take back only the second and the snapshot would still differ from the one before.
        ASSERT_EQ(m_kernel->Undo(), 1);
        m_viewer->DrawPending(50);
        EXPECT_EQ(Snapshot(), before);
        ASSERT_EQ(m_kernel->Redo(), 1);
        m_viewer->DrawPending(50);
        EXPECT_EQ(Snapshot(), after);
        c.check(this);
        // Besides checking that an undo works after a redo, this leaves the review as the case
        // found it, so hidden or coloured items do not carry over into the next case.
        EXPECT_EQ(m_kernel->Undo(), 1);
        EXPECT_EQ(Snapshot(), before);
    }
}

TEST_F(KernelExTest, InvertingSelectsTheSmallestUnselectedSubtreesAndTwiceGivesItBack)
{
    ShowTwoModels();
    struct Case
    {
        const char *name;
        // Each entry names a model and the way down from it. {0, {0, 1}} is model a, group 0, box
        // 1; an empty way is the model itself.
        std::vector<std::pair<int, std::vector<int>>> selected; // model, child indices down
        // The number of paths, not of boxes. In the last case the two boxes make up all of group
        // 0, so the inverse is group 1 and model b: two paths, as if the group had been selected.
        int inverseSize;
    } cases[] = {
        {"one box", {{0, {0, 0}}}, 3}, // its sibling, the other group, model b
        {"one group", {{0, {1}}}, 2},  // the other group, model b
        {"a model", {{1, {}}}, 1},     // model a
        {"two boxes", {{0, {0, 0}}, {0, {0, 1}}}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LcOpSelection s;
        for (const auto &[model, way] : c.selected) {
            const LcOaPathLink *link = Model(model);
            for (int n : way)
                link = Child(link, n);
            s.AddPath(link);
        }
        // InvertSelection replaces the contents of the selection it is given, so the original is
        // kept for the comparisons below.
        LcOpSelection inverse = s;
        m_kernel->InvertSelection(&inverse);
        EXPECT_EQ(inverse.GetNumPaths(), c.inverseSize);
        EXPECT_FALSE(inverse.IsContentsIntersected(s));
        // Together they cover the whole review.
        LcOpSelection both = s;
        both.UniteContents(inverse);
        // Minimizing folds the pieces of the two selections together where they complete a parent,
        // so the union can be compared with the models that SelectAll gives.
        both.Minimize();
        LcOpSelection models;
        m_kernel->SelectAll(&models);
        EXPECT_TRUE(both.IsContained(models));
        LcOpSelection twice = inverse;
        m_kernel->InvertSelection(&twice);
        // Two inversions may name the same contents at another level: the two boxes of group 0
        // come back as the group. Both sides are minimized first so that only the contents count.
        twice.Minimize();
        LcOpSelection minimal = s;
        minimal.Minimize();
        // Containment both ways means equality here, whatever order the paths are stored in.
        EXPECT_TRUE(twice.IsContained(minimal) && minimal.IsContained(twice));
    }

    // Everything inverted is nothing; select all selects each model.
    LcOpSelection all;
    // With an argument, SelectAll fills that selection and leaves the kernel's current one alone;
    // without one it changes the current selection, as the next test uses it.
    m_kernel->SelectAll(&all);
    EXPECT_EQ(all.GetNumPaths(), 2);
    EXPECT_EQ(m_kernel->IsSelectAll(&all), 1);
    m_kernel->InvertSelection(&all);
    EXPECT_TRUE(all.IsNoneSelected());
    // Every child of a model is not the model.
    LcOpSelection children = Sel({Child(Model(0), 0), Child(Model(0), 1), Model(1)});
    // The three paths cover every box, yet the answer is 0: the question is whether the models
    // themselves are selected, not whether their contents are.
    EXPECT_EQ(m_kernel->IsSelectAll(&children), 0);
    LcOpSelection none;
    EXPECT_EQ(m_kernel->IsSelectAll(&none), 0);
}

TEST_F(KernelExTest, CurrentSelectionOperationsAreUndoableAndForgetTheirLocator)
{
    ShowTwoModels();
    m_kernel->ClearUndo();
    m_kernel->SelectAll();
    EXPECT_EQ(m_kernel->GetSelection()->GetNumPaths(), 2);
    m_kernel->InvertSelection();
    EXPECT_TRUE(m_kernel->GetSelection()->IsNoneSelected());
    // Selecting nothing when nothing is selected is no step.
    m_kernel->SelectNone();
    // The selection was already empty, so SelectNone recorded nothing and this undo reaches the
    // inversion, bringing the two models back. An empty step recorded by SelectNone would use up
    // this undo and leave the selection empty.
    ASSERT_EQ(m_kernel->Undo(), 1);
    EXPECT_EQ(m_kernel->GetSelection()->GetNumPaths(), 2);
    // This time there is something to clear, so it is a real step. The first of the two undos
    // below brings the two models back, the second takes back SelectAll and ends at the empty
    // selection the test began with.
    m_kernel->SelectNone();
    EXPECT_TRUE(m_kernel->GetSelection()->IsNoneSelected());
    ASSERT_EQ(m_kernel->Undo(), 1);
    ASSERT_EQ(m_kernel->Undo(), 1);
    EXPECT_TRUE(m_kernel->GetSelection()->IsNoneSelected());
}

TEST_F(KernelExTest, HiddenAndRequiredQueriesAndResets)
{
    ShowTwoModels();
    LcOpSelection empty;
    // For an empty selection both queries answer 0 instead of being true for want of a
    // counterexample.
    EXPECT_EQ(m_kernel->IsSelectionHidden(&empty), 0);
    EXPECT_EQ(m_kernel->IsUnselectedHidden(&empty), 0);
    LcOpSelection a = Sel({Model(0)});
    EXPECT_EQ(m_kernel->IsUnselectedHidden(&a), 0);
    LcOpSelection b = Sel({Model(1)});
    m_kernel->SetSelectionHidden(&b, 1);
    EXPECT_EQ(m_kernel->IsUnselectedHidden(&a), 1) << "model b, the only unselected item, is hidden";
    LcOpSelection box = Sel({Box(0, 0, 0)});
    // The unselected items now include the sibling box and group 1, which are visible, so model b
    // being hidden is not enough.
    EXPECT_EQ(m_kernel->IsUnselectedHidden(&box), 0);
    // With everything selected no unselected item exists.
    LcOpSelection all;
    m_kernel->SelectAll(&all);
    EXPECT_EQ(m_kernel->IsUnselectedHidden(&all), 0);

    // The box is both required and hidden, so that each reset can be seen to clear its own flag
    // and leave the other alone.
    m_kernel->SetSelectionRequired(&box, 1);
    m_kernel->SetSelectionHidden(&box, 1);
    // Leaves the two resets as the only steps. They are undone in reverse order: the required flag
    // returns first, then the hidden ones.
    m_kernel->ClearUndo();
    m_kernel->HiddenItemsResetAll();
    EXPECT_EQ(m_kernel->IsSelectionHidden(&b), 0);
    EXPECT_EQ(m_kernel->IsSelectionHidden(&box), 0);
    EXPECT_EQ(m_kernel->IsSelectionRequired(&box), 1);
    m_kernel->RequiredItemsResetAll();
    EXPECT_EQ(m_kernel->IsSelectionRequired(&box), 0);
    // Each reset is one step.
    ASSERT_EQ(m_kernel->Undo(), 1);
    EXPECT_EQ(m_kernel->IsSelectionRequired(&box), 1);
    ASSERT_EQ(m_kernel->Undo(), 1);
    EXPECT_EQ(m_kernel->IsSelectionHidden(&b), 1);
    EXPECT_EQ(m_kernel->IsSelectionHidden(&box), 1);
}

TEST_F(KernelExTest, ColouringKeepsSharedAppearancesAndMaterialsShared)
{
    ShowTwoModels();
    // Boxes one and two share an appearance; box three has its own
    // appearance over the same material; model b's box is left alone.
    auto fragment = [](const LcOaPathLink *box) {
        // The iterator hands out fragments as const, and the cast is there because the test sets
        // their appearances directly. That happens outside the kernel's operations, so the single
        // undo below returns to these appearances and not to the ones the model was built with.
        LcOpSelection s;
        s.AddPath(box);
        return const_cast<LcOaFragment *>(LcOpSelectFragIt(&s).Current());
    };
    auto *material = new ZuglMaterial;
    material->SetTransparency(0.25f);
    auto *shared = new ZuglAppearance;
    shared->SetMaterial(material);
    auto *own = new ZuglAppearance;
    own->SetMaterial(material);
    fragment(Box(0, 0, 0))->UpdateAppearance(shared);
    fragment(Box(0, 0, 1))->UpdateAppearance(shared);
    fragment(Box(0, 1, 0))->UpdateAppearance(own);
    const ZuglAppearance *untouched = AppearanceOf(Box(1, 0, 0));
    // Copied as a number, so the check after the undo compares with the value from before the
    // colouring and does not read it back from a material that may have changed.
    const float green = material->GetDiffuse()[1];

    LcOpSelection s = Sel({Model(0)});
    m_kernel->OverrideColour(&s, ZuglVec3f(0, 1, 0));
    const ZuglAppearance *first = AppearanceOf(Box(0, 0, 0));
    const ZuglAppearance *third = AppearanceOf(Box(0, 1, 0));
    // Colouring must give the fragments new objects instead of editing the old ones in place:
    // unselected items may use the same appearance, and undo needs the originals unchanged.
    EXPECT_NE(first, shared);
    // The sharing pattern survives. Before, two boxes use one appearance and the third its own,
    // all over one material; afterwards there are again two appearances over one new material. A
    // copy per fragment would look the same but lose the sharing.
    EXPECT_EQ(AppearanceOf(Box(0, 0, 1)), first);
    EXPECT_NE(third, first);
    EXPECT_NE(third, own);
    ASSERT_NE(first->GetMaterial(), nullptr);
    EXPECT_EQ(third->GetMaterial(), first->GetMaterial());
    EXPECT_NE(first->GetMaterial(), material);
    // The colour changes, the transparency stays.
    EXPECT_FLOAT_EQ(first->GetMaterial()->GetDiffuse()[1], 1.0f);
    EXPECT_FLOAT_EQ(first->GetMaterial()->GetTransparency(), 0.25f);
    // Compares addresses: model b's box keeps the very same appearance, not an equal copy.
    EXPECT_EQ(AppearanceOf(Box(1, 0, 0)), untouched);
    // The originals are back after undo.
    ASSERT_EQ(m_kernel->Undo(), 1);
    EXPECT_FLOAT_EQ(MaterialOf(Box(0, 0, 0))->GetDiffuse()[1], green);
    EXPECT_FLOAT_EQ(MaterialOf(Box(0, 1, 0))->GetTransparency(), 0.25f);

    // An empty or missing selection changes nothing and makes no step.
    m_kernel->ClearUndo();
    LcOpSelection none;
    m_kernel->OverrideTransparency(&none, 0.5);
    // For this override a null selection means nothing to do. OverrideMaterialReset differs: there
    // null stands for everything.
    m_kernel->OverrideTransparency(nullptr, 0.5);
    EXPECT_EQ(m_kernel->Undo(), 0);
}

namespace
{

// A model whose items mostly have no material: box 0 of group 0 is grey,
// the other boxes carry no material attribute at all.
LcOpModel *MakeMostlyBareModel()
{
    auto *partition = new LcOaPartition;
    // Three boxes in group 0 and two in group 1. One of the five gets a material, so the model
    // mixes an item that has a look to restore with four that must go back to having none.
    const int groups[] = {3, 2};
    for (int g = 0; g < 2; ++g) {
        auto *group = new LcOaExGroup;
        for (int b = 0; b < groups[g]; ++b) {
            auto *box = new shadowtest::BoxGeometry(2.0 * b, 2.0 * g, 0.0);
            if (g == 0 && b == 0)
                box->AddAttribute(shadowtest::Model::Material(0.5, 0.5, 0.5));
            group->AddChild(box);
        }
        partition->AddChild(group);
    }
    auto *model = new LcOpModel;
    auto *scene = new modeltest::BoxScene;
    scene->SetPartition(partition);
    model->SetScene(scene);
    model->SetPartition(partition);
    model->SetName(reinterpret_cast<const unsigned short *>(u"bare"));
    model->SetFilename(reinterpret_cast<const unsigned short *>(u"bare"));
    return model;
}

// The picture drawn afresh, as bytes.
std::vector<unsigned char> DrawnPicture(OffscreenViewerEx *viewer)
{
    // The redraw is requested even when nothing has changed, so that the picture read back comes
    // from a new frame and not from an earlier one.
    viewer->RequestRedraw(LcOaViewer::eREDRAW_VIEWER);
    viewer->DrawPending(50);
    ZuglImage image;
    EXPECT_EQ(viewer->ReadPicture(&image), 1);
    const unsigned char *data = image.GetData();
    if (!data)
        return {};
    // Copies full rows of stride bytes, so any padding at the end of a row takes part in
    // comparisons too. Null image data gives an empty vector, which is why the caller first
    // asserts that its reference picture is not empty.
    return std::vector<unsigned char>(data, data + image.GetStride() * (size_t)image.GetHeight());
}

// Shading darkens a pure red surface, so the red byte needs only to pass 120, while green and blue
// must stay below 40. A grey pixel such as 128, 128, 128 fails on green and is not counted.
int RedPixels(const std::vector<unsigned char> &picture)
{
    int red = 0;
    for (size_t i = 0; i + 3 < picture.size(); i += 4)
        red += picture[i] > 120 && picture[i + 1] < 40 && picture[i + 2] < 40;
    return red;
}

} // namespace

TEST_F(KernelExTest, ResettingColourGivesItemsWithoutMaterialTheirOwnLookBack)
{
    m_kernel->Show({MakeMostlyBareModel()});
    m_viewer->DrawPending(50);
    const LcOaPathLink *root = m_kernel->GetPartition()->GetRootLink();
    ASSERT_NE(root, nullptr);
    // There is one model, so its partition is the root and the root's children are the groups.
    // This is box 1 of group 0, one of those without a material.
    const LcOaPathLink *bare = Child(Child(root, 0), 1);
    ASSERT_NE(bare, nullptr);
    // The starting point matters: the item has no appearance at all, so a reset has to return it
    // to null. A default appearance in its place would not be the original state.
    ASSERT_EQ(AppearanceOf(bare), nullptr);
    const std::vector<unsigned char> before = DrawnPicture(m_viewer.get());
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(RedPixels(before), 0);

    // For a selection (the two groups) and for everything (null).
    const struct
    {
        const char *name;
        bool everything;
    } cases[] = {{"selection", false}, {"everything", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case then has two steps, the colouring and the reset, and the undo and redo calls
        // below count on exactly these.
        m_kernel->ClearUndo();
        LcOpSelection all = Sel({Child(root, 0), Child(root, 1)});
        m_kernel->OverrideColour(&all, ZuglVec3f(1, 0, 0));
        ASSERT_NE(AppearanceOf(bare), nullptr);
        const std::vector<unsigned char> red = DrawnPicture(m_viewer.get());
        ASSERT_GT(RedPixels(red), 0);

        m_kernel->OverrideMaterialReset(c.everything ? nullptr : &all);
        EXPECT_EQ(AppearanceOf(bare), nullptr);
        EXPECT_TRUE(DrawnPicture(m_viewer.get()) == before);

        // Undo brings the colour back; redo takes it away again.
        ASSERT_EQ(m_kernel->Undo(), 1);
        EXPECT_TRUE(DrawnPicture(m_viewer.get()) == red);
        ASSERT_EQ(m_kernel->Redo(), 1);
        EXPECT_EQ(AppearanceOf(bare), nullptr);
        EXPECT_TRUE(DrawnPicture(m_viewer.get()) == before);

        // Undoing the colouring itself gives the bare items no appearance.
        ASSERT_EQ(m_kernel->Undo(), 1);
        ASSERT_EQ(m_kernel->Undo(), 1);
        EXPECT_EQ(AppearanceOf(bare), nullptr);
        EXPECT_TRUE(DrawnPicture(m_viewer.get()) == before);
        ASSERT_EQ(m_kernel->Redo(), 1);
        EXPECT_TRUE(DrawnPicture(m_viewer.get()) == red);
        m_kernel->OverrideMaterialReset(nullptr);
        EXPECT_TRUE(DrawnPicture(m_viewer.get()) == before);
    }
}

TEST_F(KernelExTest, ZoomFitsTheBoxScaledAndIgnoresEmptyBoxesAndBadScales)
{
    ShowTwoModels();
    // Reads the live camera at every call, so the same lambda measures the distance before and
    // after a zoom.
    auto eyeDistance = [&](const LcLPos3f &to) {
        const LcLPos3f &eye = m_kernel->GetCurrentView()->GetCamera().GetPosition();
        LcLVec3f d = eye - to;
        return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    };
    LcLBox3f box(LcLPos3f(0, 0, 0), LcLPos3f(4, 4, 4));
    LcLPos3f centre(2, 2, 2);
    m_kernel->ZoomInCurViewOnBoundingBox(box, 1.0);
    m_viewer->DrawPending(50);
    double one = eyeDistance(centre);
    m_kernel->ZoomInCurViewOnBoundingBox(box, 2.0);
    m_viewer->DrawPending(50);
    double two = eyeDistance(centre);
    // A scale of 2 fits a box of half the size, so the eye stands at half the distance. The
    // tolerance is 5 percent of the first distance.
    EXPECT_NEAR(two, one / 2, one * 0.05) << "half the box, half the distance";
    std::string before = Snapshot();
    LcLBox3f empty;
    empty.MakeEmpty();
    // NaN is listed besides zero and the negative scale because it compares false with everything:
    // a guard that only asks whether the scale is at most 0 would let it through to the camera.
    for (double scale : {0.0, -1.0, std::nan("")})
        m_kernel->ZoomInCurViewOnBoundingBox(box, scale);
    m_kernel->ZoomInCurViewOnBoundingBox(empty, 1.0);
    m_viewer->DrawPending(50);
    EXPECT_EQ(Snapshot(), before);

    // A view's own camera is fitted; the live view stays.
    LcOpAnonView view;
    LcOpSelection s = Sel({Box(1, 0, 0)});
    m_kernel->ZoomInViewOnSel(&s, &view);
    EXPECT_EQ(Snapshot(), before);
    // Model b lies at z 4, so the centre of its unit box is at z 4.5. The position comes from the
    // view passed in, since the live camera must not have moved.
    LcLVec3f d = view.GetViewPoint().GetCamera().GetPosition() - LcLPos3f(0.5, 0.5, 4.5);
    EXPECT_LT(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 6.0);
}

TEST_F(KernelExTest, SavedViewCarriesEachOverrideRecordOnce)
{
    ShowTwoModels();
    LcOpView view;
    // Starting at -1 shows whether the call writes its results: left untouched, the two would add
    // up to -2 and not 0.
    int visibility = -1, materials = -1;
    m_kernel->GetViewSavedAttributeStatus(nullptr, visibility, materials);
    EXPECT_EQ(visibility + materials, 0);
    for (int round = 0; round < 2; ++round) {
        // The arguments after the view are visibility and materials. The second round must replace
        // the two records already there; appending them would give four.
        m_kernel->SetViewSavedAttributeStatus(&view, 1, 1);
        EXPECT_EQ(view.GetRecords().Size(), 2) << round;
    }
    m_kernel->GetViewSavedAttributeStatus(&view, visibility, materials);
    EXPECT_EQ(visibility, 1);
    EXPECT_EQ(materials, 1);
    // Turning visibility off removes its record and keeps the one for materials, as the next query
    // shows.
    m_kernel->SetViewSavedAttributeStatus(&view, 0, 1);
    m_kernel->GetViewSavedAttributeStatus(&view, visibility, materials);
    EXPECT_EQ(visibility, 0);
    EXPECT_EQ(materials, 1);
    m_kernel->SetViewSavedAttributeStatus(&view, 0, 0);
    EXPECT_EQ(view.GetRecords().Size(), 0);
}

TEST_F(KernelExTest, UserPropertyMonitorRedrawsOncePerEdit)
{
    LcOpUserPropertyEventMonitor monitor;
    const LcOpStateEvent *property = m_kernel->GetUserPropertyEvent();
    const LcOpStateEvent *endEdit = m_kernel->GetEndEditEvent();
    EXPECT_EQ(monitor.NeedUpdate(m_kernel.get(), property), 1) << "outside an edit at once";
    // The end of an edit asks for a redraw only when a property event came during that edit; so
    // far none has.
    EXPECT_EQ(monitor.NeedUpdate(m_kernel.get(), endEdit), 0);
    m_kernel->BeginEdit(nullptr);
    // Inside an edit the three events are only remembered. An unrelated event such as idle does
    // not release them; the end-edit event does, with a single 1, and a second end-edit finds
    // nothing left.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(monitor.NeedUpdate(m_kernel.get(), property), 0);
    EXPECT_EQ(monitor.NeedUpdate(m_kernel.get(), m_kernel->GetIdleEvent()), 0);
    m_kernel->EndEdit();
    EXPECT_EQ(monitor.NeedUpdate(m_kernel.get(), endEdit), 1);
    EXPECT_EQ(monitor.NeedUpdate(m_kernel.get(), endEdit), 0);
    EXPECT_EQ(monitor.NeedUpdate(nullptr, property), 0);
}

TEST_F(KernelExTest, StateDowncastsAreChecked)
{
    KernelTestState other;
    EXPECT_EQ(LcOpKernelEx::FromState(&other), nullptr);
    EXPECT_EQ(LcOpKernelEx::FromState(static_cast<LcOpState *>(nullptr)), nullptr);
    // The argument is passed with the static type of the base class, so the check has to find the
    // extended kernel from the object itself.
    EXPECT_EQ(LcOpKernelEx::FromState(static_cast<LcOpState *>(m_kernel.get())), m_kernel.get());
    EXPECT_EQ(m_viewer->GetKernel(), m_kernel.get());
    // A tool kernel that is not an extended one is no extended kernel.
    modeltest::ModelKernel plain;
    EXPECT_EQ(LcOpKernelEx::FromState(&plain), nullptr);
}

TEST_F(KernelExTest, AViewerDrawsNothingWhileAnotherOfTheKernelIsDrawing)
{
    ShowTwoModels();
    struct Counter : LcOpRenderHandler
    {
        void OpenGLDraw(LcOpKernelViewer *) override { ++m_draws; }
        int m_draws = 0;
    } counter;
    // The counter is a local object, while the kernel lives until TearDown. It must be removed
    // again before the test ends, or the list would keep a pointer to a destroyed handler.
    m_kernel->EditRenderHandlers().AddHandler(&counter);
    m_viewer->GLRender(0);
    EXPECT_GT(counter.m_draws, 0);
    EXPECT_EQ(m_kernel->GetRenderingViewer(), nullptr) << "cleared after the frame";
    int drawn = counter.m_draws;
    OffscreenViewerEx other;
    ASSERT_EQ(other.Create(kSize, kSize), 1);
    other.Attach(m_kernel.get());
    // Stands in for a frame of the other viewer in progress. While it is set, GLRender on the
    // first viewer must return without calling the draw handlers, so the count stays the same.
    m_kernel->SetRenderingViewer(&other);
    m_viewer->GLRender(0);
    EXPECT_EQ(counter.m_draws, drawn);
    // Taken back before the other viewer goes, as the kernel would otherwise still name it as the
    // one drawing and the fixture's viewer would stay blocked.
    m_kernel->SetRenderingViewer(nullptr);
    m_kernel->EditRenderHandlers().RemoveHandler(&counter);
    EXPECT_EQ(other.GetAvatarSet(), m_kernel->GetAvatarSet());
    // Off-screen viewers leave their kernel before their drawing context
    // goes.
    other.Detach();
}

TEST_F(KernelExTest, IdlePagingWithoutAViewerDoesNothing)
{
    ShowTwoModels();
    TestKernelEx headless(nullptr);
    headless.Show({kexTest::MakeGroupsModel(u"c", {3}, 0.0)});
    // Far below what the process holds: memory is to be conserved.
    LcUPage::SetAllocMemoryLimit64(1024);
    // The memory limit belongs to the whole process and not to one kernel. The answers are
    // therefore kept in variables and checked only after the limit and the out-of-memory mark are
    // back to normal, so later tests do not run under the tiny limit.
    int conserve = LcUPage::ShouldConserveMemory();
    int answer = headless.OnIdle(0);
    // With the viewer, paging runs and stops only when memory suffices or
    // the user acts; the off-screen viewer never has input waiting.
    int withViewer = m_kernel->OnIdle(0);
    // Back to the adaptive limit the process runs with.
    LcUPage::SetAllocMemoryLimit64(0);
    // Paging could not reach the impossible target.
    LcUPage::ClearOutOfMemory();
    EXPECT_EQ(conserve, 1);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(withViewer, 0);
    // Everything still draws after the page-out.
    m_viewer->DrawPending(50);
    LcOpSelection all;
    m_kernel->SelectAll(&all);
    int fragments = 0;
    for (LcOpSelectFragIt it(&all); it.IsValid(); it.Next())
        fragments += it->Geometry() != nullptr;
    // Model a's three boxes and model b's one: each must still answer with its geometry after the
    // page-out.
    EXPECT_EQ(fragments, 4);
}

TEST_F(KernelExTest, PluginsByNameReportAMissingPluginByTheirAnswer)
{
    LcOaPropertyVector options;
    LcOaData value;
    value.EditInt32() = 3;
    EXPECT_EQ(m_kernel->ExecuteExportPlugin("no such plug-in", LcUWideString(), nullptr),
              LcOpPluginEnum::eEXPORT_UNIMPLEMENTED);
    // A null name is answered like an unknown one.
    EXPECT_EQ(m_kernel->ExecuteExportPlugin(nullptr, LcUWideString(), nullptr),
              LcOpPluginEnum::eEXPORT_UNIMPLEMENTED);
    // The failure answer differs by method: the export options give -1, the global options below
    // give 0. Callers cannot test all of them the same way.
    EXPECT_EQ(m_kernel->GetExportPluginOptions("no such plug-in", &options), -1);
    EXPECT_EQ(m_kernel->SetPluginGlobalOptions("no such plug-in", &options), 0);
    EXPECT_EQ(m_kernel->GetPluginGlobalOptions("no such plug-in", &options), 0);
    EXPECT_EQ(m_kernel->SetPluginGlobalOption("no such plug-in", "x", &value), 0);
    EXPECT_EQ(m_kernel->GetPluginGlobalOption("no such plug-in", "x", &value), 0);
}

TEST_F(KernelExTest, AvatarsStartWithNoneOrNotAtAll)
{
    EXPECT_TRUE(m_kernel->GetAvatarSet()->GetAvatars().empty()) << "built without avatars";
    // The second argument asks for avatars; the fixture builds its kernel without it, so the set
    // checked above is empty. The first entry of a loaded set is the one named none.
    TestKernelEx withAvatars(nullptr, 1);
    ASSERT_GE(withAvatars.GetAvatarSet()->GetAvatars().size(), 1u);
    EXPECT_STREQ(withAvatars.GetAvatarSet()->GetAvatars()[0]->GetName().GetString(), "none");
}

TEST_F(KernelExTest, ChoosingASavedViewAppliesItAsOneUndoableStep)
{
    ShowTwoModels();
    LcOpSelection box = Sel({Box(0, 0, 1)});
    // A view from elsewhere, with clip planes linked, box (0, 0, 1) hidden
    // in its captured display state, and two comments.
    auto *view = new LcOpView;
    *view->EditViewPoint() = *m_kernel->GetCurrentView();
    view->EditViewPoint()->EditCamera()->SetPosition(LcLPos3f(1, 2, 30));
    view->EditClipPlanes()->SetLinked(1);
    // The box is hidden just long enough for the view to record it and is then shown again. The
    // view now carries a state the live review does not have, so applying it has a visible effect.
    m_kernel->SetSelectionHidden(&box, 1);
    m_kernel->SetViewSavedAttributeStatus(view, 1, 0);
    m_kernel->SetSelectionHidden(&box, 0);
    for (const char16_t *text : {u"first", u"second"}) {
        LcOpComment comment(1);
        comment.SetBody(reinterpret_cast<const unsigned short *>(text));
        view->EditComments()->PushBackCopy(comment);
    }
    auto *folder = new LcOpFolderView;
    folder->AddChild(view);
    LcOpFolderView root;
    root.AddChild(folder);

    // Hiding and showing the box above left steps of their own. They are dropped so that the one
    // undo below can only take back the choice of the view.
    m_kernel->ClearUndo();
    std::string before = Snapshot();
    m_kernel->SetCurrentSavedView(view);
    m_viewer->DrawPending(50);
    EXPECT_EQ(m_kernel->GetCurrentSavedView(), view);
    const LcLPos3f &eye = m_kernel->GetCurrentView()->GetCamera().GetPosition();
    EXPECT_EQ(eye[2], 30.0);
    EXPECT_EQ(m_kernel->GetCurrentClipPlane()->IsLinked(), 1);
    EXPECT_EQ(m_kernel->IsSelectionHidden(&box), 1);
    // Looks the element up at each call, because choosing views adds and removes it. A pointer
    // kept from an earlier call could point to an element that is gone.
    auto comments = [&]() {
        return dynamic_cast<const LcOpCommentElement *>(
            m_kernel->GetElement(LcOpCommentElement::GetClassIndex()));
    };
    ASSERT_NE(comments(), nullptr);
    EXPECT_EQ(comments()->GetComments().Size(), 2);
    EXPECT_EQ(comments()->GetCurrentComment(), 1) << "the last one first";
    EXPECT_EQ(comments()->GetKept(), LcOpViewWatcher::eIMAGE_PERSPECTIVE);

    // One step takes it all back.
    ASSERT_EQ(m_kernel->Undo(), 1);
    m_viewer->DrawPending(50);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(m_kernel->GetCurrentClipPlane()->IsLinked(), 0);

    // A folder stands for its first view and shows its own comments.
    m_kernel->GetCurrentSavedViewEvent()->SetCurrentSavedView(folder, 5, LcOpViewWatcher::eSET_ALL);
    EXPECT_EQ(m_kernel->GetCurrentSavedView(), folder);
    EXPECT_EQ(m_kernel->GetCurrentView()->GetCamera().GetPosition()[2], 30.0);
    ASSERT_NE(comments(), nullptr);
    EXPECT_EQ(comments()->GetKept(), LcOpViewWatcher::eIMAGE_FOLDER);
    EXPECT_EQ(comments()->GetCurrentComment(), -1) << "the folder has none";

    // Navigating away from a plain view leaves nothing current and takes
    // the watcher's comments away.
    m_kernel->GetCurrentSavedViewEvent()->SetCurrentSavedView(view, 5, LcOpViewWatcher::eSET_ALL);
    ASSERT_NE(comments(), nullptr);
    EXPECT_EQ(comments()->GetCurrentComment(), 1) << "out of range: the last";
    // The zoom moves the camera away from the viewpoint saved in the view, and that is what ends
    // its being current.
    m_kernel->ZoomInCurViewOnSel(&box);
    m_viewer->DrawPending(50);
    EXPECT_EQ(m_kernel->GetCurrentSavedView(), nullptr);
    EXPECT_EQ(comments(), nullptr);
}

TEST_F(KernelExTest, AViewpointMatchesWhateverItsFieldOfViewIs)
{
    LcNvViewPoint saved;
    saved.EditCamera()->SetPosition(LcLPos3f(1, 2, 3));
    saved.SetCamera(saved.GetCamera());
    LcNvViewPoint current = saved;
    EXPECT_EQ(LcOpViewWatcher::IsSameViewPoint(current, saved, nullptr), 1);
    current.EditCamera()->SetHeightField(current.GetCamera().GetHeightField() * 0.5);
    EXPECT_EQ(LcOpViewWatcher::IsSameViewPoint(current, saved, nullptr), 1);
    // Positions are compared without a tolerance: a difference of one ten-millionth in z already
    // makes another viewpoint. Only the field of view is left out of the comparison.
    current.EditCamera()->SetPosition(LcLPos3f(1, 2, 3.0000001));
    EXPECT_EQ(LcOpViewWatcher::IsSameViewPoint(current, saved, nullptr), 0);
    LcNvViewPoint none;
    EXPECT_EQ(LcOpViewWatcher::IsSameViewPoint(none, saved, nullptr), 0);
    EXPECT_EQ(LcOpViewWatcher::IsSameViewPoint(none, none, nullptr), 1);
}

TEST_F(KernelExTest, AFrameOfAnAnimationMakesItCurrentAndKeepsTheNavigationSpeeds)
{
    ShowTwoModels();
    // The live view navigates at speed 7.
    {
        LcOpAutoLock lock(m_kernel.get(), LcOpPluginEnum::ePART_CURRENT_VIEW);
        auto *element = dynamic_cast<LcOpCurrentViewElement *>(
            m_kernel->EditElement(LcOpCurrentViewElement::GetClassIndex(), lock));
        ASSERT_NE(element, nullptr);
        // The frames below carry 99 instead. After a frame is applied the live speed must still be
        // 7, which shows that the camera is taken from the frame and the speed is not.
        element->Edit()->EditViewPoint()->SetLinearSpeed(7.0);
    }
    auto *animation = new LcOpAnimView;
    static const char16_t kName[] = u"walk";
    animation->SetName(reinterpret_cast<const unsigned short *>(kName));
    LcOpView *frames[2];
    for (int i = 0; i < 2; ++i) {
        frames[i] = new LcOpView;
        *frames[i]->EditViewPoint() = *m_kernel->GetCurrentView();
        // The two frames stand at z 20 and 21, so the camera's z tells which one was applied.
        frames[i]->EditViewPoint()->EditCamera()->SetPosition(LcLPos3f(0, 0, 20.0 + i));
        frames[i]->EditViewPoint()->SetLinearSpeed(99.0);
        animation->AddChild(frames[i]);
    }
    // The animation joins the review's saved views, where the watcher finds
    // it again by name.
    const auto *views = dynamic_cast<const LcOpSavedViewsElement *>(
        m_kernel->GetElement(LcOpSavedViewsElement::GetClassIndex()));
    ASSERT_NE(views, nullptr);
    ASSERT_EQ(LcOpSavedViewsElement::InsertView(m_kernel.get(), &views->Get(), 0, animation), 1);
    // Looked up again because the insertion edited this element; the earlier pointer need not be
    // the current one.
    views = dynamic_cast<const LcOpSavedViewsElement *>(
        m_kernel->GetElement(LcOpSavedViewsElement::GetClassIndex()));
    auto currentAnimation = [&]() {
        return dynamic_cast<const LcOpCurrentAnimationElement *>(
            m_kernel->GetElement(LcOpCurrentAnimationElement::GetClassIndex()));
    };

    LcOpCurrentSavedView handle(m_kernel.get());
    handle.Set(frames[0], nullptr);
    EXPECT_EQ(handle.Get(), frames[0]);
    EXPECT_EQ(handle.GetAnim(), animation);
    EXPECT_FALSE(handle.IsUpdating());
    EXPECT_EQ(m_kernel->GetCurrentView()->GetCamera().GetPosition()[2], 20.0);
    EXPECT_EQ(m_kernel->GetCurrentView()->GetLinearSpeed(), 7.0);
    ASSERT_NE(currentAnimation(), nullptr);
    EXPECT_EQ(currentAnimation()->Get().GetNumChildren(), 2);

    // Another frame of the same animation leaves the element alone.
    {
        LcOpAutoLock lock(m_kernel.get(), LcOpPluginEnum::ePART_CURRENT_ANIMATION);
        auto *element = dynamic_cast<LcOpCurrentAnimationElement *>(
            m_kernel->EditElement(LcOpCurrentAnimationElement::GetClassIndex(), lock));
        ASSERT_NE(element, nullptr);
        // The loop value marks the element. If choosing another frame filled it again from the
        // animation, the 3 would be lost; it must still be there after the second frame is set.
        element->Edit()->SetLoop(3);
    }
    QuietWatcher caller;
    // Ties the watcher to the kernel without subscribing it to anything, so it can be passed as
    // the caller of the change.
    caller.BeginNoWatch(m_kernel.get());
    handle.Set(frames[1], &caller);
    EXPECT_EQ(handle.Get(), frames[1]);
    EXPECT_EQ(m_kernel->GetCurrentView()->GetCamera().GetPosition()[2], 21.0);
    EXPECT_EQ(handle.GetAnim(), animation);
    EXPECT_EQ(currentAnimation()->Get().GetLoop(), 3u);

    // A frame inserted into the current animation reaches the element.
    auto *third = new LcOpView;
    // Index 2 is the place after the two existing frames. The insertion goes into the animation in
    // the tree, and the current-animation element must follow to three children.
    ASSERT_EQ(LcOpSavedViewsElement::InsertView(m_kernel.get(), animation, 2, third), 1);
    EXPECT_EQ(currentAnimation()->Get().GetNumChildren(), 3);
    EXPECT_EQ(handle.GetAnim(), animation);

    // Choosing nothing keeps no view but the animation chosen before.
    handle.Set(nullptr, nullptr);
    EXPECT_EQ(handle.Get(), nullptr);
    EXPECT_EQ(handle.GetAnim(), nullptr);
    ASSERT_NE(currentAnimation(), nullptr);
    EXPECT_EQ(currentAnimation()->Get().GetNumChildren(), 0) << "emptied";

    // Removing the current animation from the tree clears it and empties
    // the current-animation element.
    handle.Set(frames[0], nullptr);
    EXPECT_EQ(handle.GetAnim(), animation);
    // Index 0 is where the animation was inserted. From here on the test asks only the handle and
    // the element and does not use the animation's or the frames' pointers again.
    ASSERT_EQ(LcOpSavedViewsElement::DeleteView(m_kernel.get(), &views->Get(), 0), 1);
    EXPECT_EQ(handle.Get(), nullptr);
    EXPECT_EQ(handle.GetAnim(), nullptr);
    EXPECT_EQ(currentAnimation()->Get().GetNumChildren(), 0);
}

TEST_F(KernelExTest, EditingTheShownCommentsReplacesTheViewByAnUndoableCopy)
{
    ShowTwoModels();
    auto *view = new LcOpView;
    *view->EditViewPoint() = *m_kernel->GetCurrentView();
    LcOpComment comment(1);
    view->EditComments()->PushBackCopy(comment);
    const auto *views = dynamic_cast<const LcOpSavedViewsElement *>(
        m_kernel->GetElement(LcOpSavedViewsElement::GetClassIndex()));
    ASSERT_NE(views, nullptr);
    ASSERT_EQ(LcOpSavedViewsElement::InsertView(m_kernel.get(), &views->Get(), 0, view), 1);
    views = dynamic_cast<const LcOpSavedViewsElement *>(
        m_kernel->GetElement(LcOpSavedViewsElement::GetClassIndex()));
    m_kernel->SetCurrentSavedView(view);
    ASSERT_EQ(m_kernel->GetCurrentSavedView(), view);
    // Inserting and choosing the view are setup; without this the undo below could not be tied to
    // the replacement alone.
    m_kernel->ClearUndo();

    // The user adds a comment to those shown.
    {
        // The braces matter: the lock is released at their end, before the current view is read
        // and compared.
        LcOpAutoLock lock(LcOpCommentElement::GetClass(), m_kernel.get(), 0);
        auto *shown = dynamic_cast<LcOpCommentElement *>(
            m_kernel->EditElement(LcOpCommentElement::GetClassIndex(), lock));
        ASSERT_NE(shown, nullptr);
        shown->EditComments().PushBackCopy(LcOpComment(2));
    }
    const LcOpSavedView *copy = m_kernel->GetCurrentSavedView();
    ASSERT_NE(copy, nullptr);
    // The edit must not change the chosen view in place. A copy with both comments takes its
    // position in the tree and becomes current, which keeps the one-comment view for the undo.
    EXPECT_NE(copy, view);
    EXPECT_EQ(copy->GetComments().Size(), 2);
    EXPECT_EQ(views->Get(0), copy) << "the copy stands in the tree";
    // The replacement is undoable.
    ASSERT_EQ(m_kernel->Undo(), 1);
    views = dynamic_cast<const LcOpSavedViewsElement *>(
        m_kernel->GetElement(LcOpSavedViewsElement::GetClassIndex()));
    ASSERT_NE(views->Get(0), nullptr);
    EXPECT_EQ(views->Get(0)->GetComments().Size(), 1);
}

TEST_F(KernelExTest, RedlinesAreShownWithTheirViewAndDrawingGoesBackIntoIt)
{
    ShowTwoModels();
    auto *view = new LcOpView;
    *view->EditViewPoint() = *m_kernel->GetCurrentView();
    view->EditRedlines()->PushBackCopy(LcOpRedlineLine(LcLPos2f(0, 0), LcLPos2f(1, 1)));
    // The view sits inside a folder and not at the top level, so the copy made later has to find
    // its place in a nested parent.
    auto *folder = new LcOpFolderView;
    folder->AddChild(view);
    const auto *views = dynamic_cast<const LcOpSavedViewsElement *>(
        m_kernel->GetElement(LcOpSavedViewsElement::GetClassIndex()));
    ASSERT_NE(views, nullptr);
    ASSERT_EQ(LcOpSavedViewsElement::InsertView(m_kernel.get(), &views->Get(), 0, folder), 1);
    auto redlines = [&]() {
        return dynamic_cast<const LcOpRedlineElement *>(
            m_kernel->GetElement(LcOpRedlineElement::GetClassIndex()));
    };

    m_kernel->SetCurrentSavedView(view);
    ASSERT_NE(redlines(), nullptr);
    EXPECT_EQ(redlines()->m_redlines.Size(), 1);
    EXPECT_EQ(redlines()->m_value, 1) << "the camera they were drawn in is known";

    // The user draws a second redline over the view: it goes into a copy
    // that stands in the tree and is current.
    {
        LcOpAutoLock lock(LcOpRedlineElement::GetClass(), m_kernel.get(), 0);
        auto *shown = dynamic_cast<LcOpRedlineElement *>(
            m_kernel->EditElement(LcOpRedlineElement::GetClassIndex(), lock));
        ASSERT_NE(shown, nullptr);
        shown->m_redlines.PushBackCopy(LcOpRedlineLine(LcLPos2f(1, 0), LcLPos2f(0, 1)));
    }
    auto *copy = dynamic_cast<const LcOpView *>(m_kernel->GetCurrentSavedView());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, view);
    EXPECT_EQ(copy->GetRedlines().Size(), 2);
    EXPECT_EQ(folder->GetChild(0), copy);

    // A folder shows no redlines: the watcher's go.
    m_kernel->SetCurrentSavedView(folder);
    EXPECT_EQ(redlines(), nullptr);
    // Redlines someone else put up stay.
    {
        LcOpAutoLock lock(LcOpRedlineElement::GetClass(), m_kernel.get(), 0);
        // The redline element has just been found missing, so a non-null answer means that
        // EditElement made a new one. It does not come from the watcher, which is why clearing the
        // current view must leave it in place.
        ASSERT_NE(m_kernel->EditElement(LcOpRedlineElement::GetClassIndex(), lock), nullptr);
    }
    m_kernel->SetCurrentSavedView(nullptr);
    EXPECT_NE(redlines(), nullptr);
}

TEST_F(KernelExTest, ToolsAreMadeOnceAndLeaveTheHandlerListsWhenDestroyed)
{
    EXPECT_EQ(m_kernel->GetSelectTool(), nullptr);
    // Counted first because the list need not be empty. The test kernel returns null for the tools
    // that draw through a window system, so CreateTools adds just one handler here, and
    // DestroyTools must bring the count back to this number.
    int before = m_kernel->EditToolInputHandlers().Size();
    m_kernel->CreateTools();
    ASSERT_NE(m_kernel->GetSelectTool(), nullptr);
    EXPECT_EQ(m_kernel->GetMeasureTool(), nullptr) << "the host's own";
    EXPECT_EQ(m_kernel->EditToolInputHandlers().Size(), before + 1);
    const LcOpSelectTool *made = m_kernel->GetSelectTool();
    m_kernel->CreateTools();
    EXPECT_EQ(m_kernel->GetSelectTool(), made) << "made once";
    m_kernel->DestroyTools();
    EXPECT_EQ(m_kernel->GetSelectTool(), nullptr);
    EXPECT_EQ(m_kernel->EditToolInputHandlers().Size(), before);
    EXPECT_EQ(m_kernel->GetCurrentSavedView(), nullptr) << "answers without its watcher";
    m_kernel->SetCurrentSavedView(nullptr);
    // A kernel ended with its tools still made takes them along.
    TestKernelEx other(nullptr);
    // No DestroyTools call follows: this kernel goes out of scope with its tools in place, so its
    // destructor has to deal with them.
    other.CreateTools();
    EXPECT_NE(other.GetSelectTool(), nullptr);
}

namespace
{

// Counts what a page-out hands it and says enough after a number of asks.
class CountingProgress : public LcUPageOutProgress
{
public:
    explicit CountingProgress(int stopAfter) : m_stop_after(stopAfter) {}
    int m_asked = 0;

protected:
    // Counts the asks and answers yes from the given one on. With a limit of 2 the first ask gives
    // 0 and the second 1; a limit of 100 is never reached with four boxes.
    int IShouldStop(int) override { return ++m_asked >= m_stop_after; }

private:
    int m_stop_after;
};

} // namespace

TEST_F(KernelExTest, GeometryPagesOutShapesNotDrawnLatelyOrEveryShape)
{
    LcOpKernelPageOut *pageOut = m_kernel->GetGeometryPageOut();
    ASSERT_NE(pageOut, nullptr);
    {
        // Without a model there is nothing to give.
        CountingProgress progress(100);
        EXPECT_EQ(pageOut->PageOut(0, 0, 0, LcOpKernelEx::kGeomRecentLevel, &progress), 1);
        // The progress is asked once per shape offered, so the count tells how many shapes a
        // page-out reached; with no model it stays at 0.
        EXPECT_EQ(progress.m_asked, 0);
    }
    ShowTwoModels();
    // Model b hidden: only model a's three boxes are drawn from now on.
    LcOpSelection b = Sel({Model(1)});
    m_kernel->SetSelectionHidden(&b, 1);
    // Several frames without model b make its box one that was not drawn lately, while each frame
    // draws the boxes of model a again.
    for (int frame = 0; frame < 3; ++frame) {
        m_viewer->RequestRedraw(LcOaViewer::eREDRAW_VIEWER);
        m_viewer->DrawPending(50);
    }
    struct Case
    {
        int level;
        int stopAfter;
        int answer;
        // One ask at the recent level for the hidden box, four at the level that takes every
        // shape, and two when the progress stops it at the second.
        int asked;
    } cases[] = {
        {LcOpKernelEx::kGeomRecentLevel, 100, 0, 1}, // the hidden box alone
        {LcOpKernelEx::kGeomAllLevel, 100, 1, 4},    // every box
        {LcOpKernelEx::kGeomAllLevel, 2, 1, 2},      // until the progress says enough
        {3, 100, 0, 0},                              // other levels give nothing
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.level);
        CountingProgress progress(c.stopAfter);
        EXPECT_EQ(pageOut->PageOut(0, 0, 0, c.level, &progress), c.answer);
        EXPECT_EQ(progress.m_asked, c.asked);
    }
    // Everything still draws.
    m_viewer->RequestRedraw(LcOaViewer::eREDRAW_VIEWER);
    m_viewer->DrawPending(50);
}

namespace
{

// An extended kernel with options of its own, as a host's kernel has.
class OptionsKernelEx : public TestKernelEx
{
public:
    explicit OptionsKernelEx(LcOpKernelViewer *viewer) : TestKernelEx(viewer) {}
    // The kernel's code reads the options through this override, so a test can change m_props
    // directly. It must do so under a lock on the global-props part, whose release lets watchers
    // see the change.
    const LcOpGlobalProps *GetGlobalProps() const override { return &m_props; }
    LcOpGlobalProps m_props;
};

class KernelExOptionsTest : public kexTest::KernelExFixture<OptionsKernelEx>
{
public:
    KernelExOptionsTest() : KernelExFixture(kSize) {}
};

// The user-property events an extended kernel raises, by category.
class UserPropertyEvents : public LcOpStateWatcher
{
public:
    // Starts with no subscriptions and adds only the user-property event, so the list holds
    // nothing else. The kernel is kept as a plain pointer, and this object must end before the
    // kernel does.
    explicit UserPropertyEvents(LcOpKernel *kernel) : m_kernel(kernel)
    {
        BeginNoWatch(kernel);
        AddWatch(kernel->GetUserPropertyEvent());
    }
    void Notify(unsigned, Access) override {}
    void NotifyEvent(const LcOpStateEvent *, Access) override
    {
        // The details are read from the kernel's own event while it is being announced. Each entry
        // is the type, a colon and the class name if there is one, then ":path" if there is a
        // path: type 3 with class LcOaNode gives "3:LcOaNode", and without a class "3:".
        const LcOpUserPropertyData &data = m_kernel->GetUserPropertyEvent()->GetData();
        m_seen.push_back(std::to_string(data.GetType()) + ":" +
                         (data.GetAttributeClassName() ? data.GetAttributeClassName() : "") +
                         (data.GetPath() ? ":path" : ""));
    }
    LcOpKernel *m_kernel;
    std::vector<std::string> m_seen;
};

// The extended kernel owns the property plug-ins' watcher: a new profile
// in its options, and hiding an item, each tell every property view once.
TEST_F(KernelExOptionsTest, TheKernelAnnouncesANewPropertySelectionAndHiddenItems)
{
    m_kernel->Show({kexTest::MakeGroupsModel(u"a", {2}, 0.0)});
    UserPropertyEvents events(m_kernel.get());
    {
        LcOpAutoLock lock(m_kernel.get(), LcOpPluginEnum::ePART_GLOBAL_PROPS);
        m_kernel->m_props.m_profile.m_type = 14;
    }
    EXPECT_EQ(events.m_seen, (std::vector<std::string>{"3:"}));
    // Another option changes no property view.
    {
        LcOpAutoLock lock(m_kernel.get(), LcOpPluginEnum::ePART_GLOBAL_PROPS);
        m_kernel->m_props.m_select.m_highlight = 1;
    }
    // The list was not cleared after the profile change, so the same single entry means that this
    // option added nothing.
    EXPECT_EQ(events.m_seen, (std::vector<std::string>{"3:"}));

    events.m_seen.clear();
    LcOpSelection model;
    model.AddPath(m_kernel->FileToPath(0));
    // One model with two boxes is hidden, yet exactly one entry is expected: the announcement is
    // made per operation and not per item.
    m_kernel->SetSelectionHidden(&model, 1);
    EXPECT_EQ(events.m_seen, (std::vector<std::string>{"3:LcOaNode"}));
    events.EndWatch();
}

} // namespace
