// The navigation command target of a real view over a real document, its
// commands reached through the frame's menus and router: alignment,
// navigation modes, lighting, styles and projection, primitives, collision
// and gravity, the dynamic sub-menus of saved views, hyperlinks and
// selection sets, the animation timer and finding the active target.

#include <QDeadlineTimer>
#include <QKeySequence>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "ViewTestKit.h"
#include "app/LcOmMessageBox.h"
#include "error/LcUError.h"
#include "hyperlink/LcOaURLDef.h"
#include "hyperlink/LcOaURLDefVector.h"
#include "node/LcOcTraversable.h"
#include "override/LcOpHyperlinksOverrideElement.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLink.h"
#include "selection/LcOpSelectionSet.h"
#include "standard/LcOpSavedViewsElement.h"
#include "standard/LcOpSelectionElement.h"
#include "standard/LcOpSelectionSetsElement.h"
#include "state/LcOpAutoLock.h"
#include "tool/LcOmLinkTarget.h"
#include "view/LcOmRenderWnd.h"
#include "window/LcOmWindow.h"

namespace
{

using viewtest::SavedViewEntry;
using viewtest::TestFrame;

constexpr double kTol = 1e-9;

bool Near(const LcLVec3f &a, const LcLVec3f &b, double tol = kTol)
{
    return (a - b).Length() < tol;
}

std::string Text(const LcLVec3f &v)
{
    std::ostringstream s;
    s << "(" << v[0] << ", " << v[1] << ", " << v[2] << ")";
    return s.str();
}

class CommandTarget : public viewtest::ViewFixture
{
protected:
    // Routes the command as a menu item does.
    int Run(unsigned id) { return m_frame->Router().Route(id); }
    LcOmCmdUI Update(unsigned id)
    {
        LcOmCmdUI ui(id);
        m_frame->Router().RouteUpdate(&ui);
        return ui;
    }
    // Sets the live viewpoint's paradigm and viewer switches.
    void SetViewer(LcNvViewPoint::Paradigm paradigm, int collision, int crouch, int gravity)
    {
        LcNvViewPoint *vp = Nav()->BeginEditing();
        vp->SetParadigm(paradigm);
        LcNvViewer viewer = vp->GetViewer();
        viewer.SetCollisionDetection(collision);
        viewer.SetAutoCrouch(crouch);
        viewer.SetGravity(gravity);
        viewer.SetCameraMode(LcNvViewer::eFIRST_PERSON);
        vp->SetViewer(viewer);
        Nav()->EndEditing(0);
    }
    void SetWorldUp(const LcLVec3f &up)
    {
        LcNvViewPoint *vp = Nav()->BeginEditing();
        vp->SetWorldUpVector(LcLUnitVec3f(up[0], up[1], up[2]));
        Nav()->EndEditing(0);
    }
    const LcNvCamera &Camera() const { return Nav()->GetViewPoint().GetCamera(); }

    // Selects the paths (none: clears the selection).
    void Select(const std::vector<const LcOaPathLink *> &paths)
    {
        LcOpAutoLock lock(LcOpSelectionElement::GetClass(), m_document->GetState(), 0);
        ASSERT_TRUE(lock.IsLocked());
        LcOpSelectionElement *element = LcOpSelectionElement::Edit(m_document->GetState(), lock);
        ASSERT_NE(element, nullptr);
        LcOpSelection *selection = element->Edit();
        selection->SelectNone();
        for (const LcOaPathLink *p : paths)
            selection->AddPath(p);
    }
    // Two paths of the model: the file's root and its first child.
    std::pair<const LcOaPathLink *, const LcOaPathLink *> TwoPaths() const
    {
        const LcOaPathLink *root = m_document->FileToPath(0);
        return {root, root ? root->GetFirstChild() : nullptr};
    }
};

TEST_F(CommandTarget, AlignLooksAlongTheAxisAndASecondPressFromTheOtherSide)
{
    OpenReview({});
    SetWorldUp(LcLVec3f(0, 0, 1));
    const struct
    {
        unsigned id;
        LcLVec3f worldUp;
        LcLVec3f direction, up; // the camera's after the press
    } cases[] = {
        {LcOmCmdTarget::eID_ALIGN_X, LcLVec3f(0, 0, 1), LcLVec3f(1, 0, 0), LcLVec3f(0, 0, 1)},
        // Pressed again while looking along +X: along -X.
        {LcOmCmdTarget::eID_ALIGN_X, LcLVec3f(0, 0, 1), LcLVec3f(-1, 0, 0), LcLVec3f(0, 0, 1)},
        // Once more: -X is not the command's direction, so +X again.
        {LcOmCmdTarget::eID_ALIGN_X, LcLVec3f(0, 0, 1), LcLVec3f(1, 0, 0), LcLVec3f(0, 0, 1)},
        {LcOmCmdTarget::eID_ALIGN_Y, LcLVec3f(0, 0, 1), LcLVec3f(0, 1, 0), LcLVec3f(0, 0, 1)},
        // Looking down the world up: the fallback up (0, 1, 0).
        {LcOmCmdTarget::eID_ALIGN_Z, LcLVec3f(0, 0, 1), LcLVec3f(0, 0, -1), LcLVec3f(0, 1, 0)},
        {LcOmCmdTarget::eID_ALIGN_Z, LcLVec3f(0, 0, 1), LcLVec3f(0, 0, 1), LcLVec3f(0, 1, 0)},
        // With the world up along X, aligning to X takes the fallback (0, 0, -1).
        {LcOmCmdTarget::eID_ALIGN_X, LcLVec3f(1, 0, 0), LcLVec3f(1, 0, 0), LcLVec3f(0, 0, -1)},
        // With the world up along Y, aligning to Z keeps it.
        {LcOmCmdTarget::eID_ALIGN_Z, LcLVec3f(0, 1, 0), LcLVec3f(0, 0, -1), LcLVec3f(0, 1, 0)},
    };
    int step = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << step++);
        if (!Near(Nav()->GetViewPoint().GetWorldUpVector(), c.worldUp))
            SetWorldUp(c.worldUp);
        ASSERT_EQ(Run(c.id), 1);
        EXPECT_TRUE(Near(Camera().ViewDir(), c.direction, 1e-6)) << Text(Camera().ViewDir());
        EXPECT_TRUE(Near(Camera().UpVector(), c.up, 1e-6)) << Text(Camera().UpVector());
    }
}

TEST_F(CommandTarget, ModeLightingStyleAndProjectionCommandsSetTheNavigatorAndShowRadioMarks)
{
    OpenReview({});
    using VP = LcNvViewPoint;
    const struct
    {
        unsigned id;
        std::function<int()> value;
        int expected;
        std::vector<unsigned> group; // the commands of which only id is marked
    } cases[] = {
        {LcOmCmdTarget::eID_MODE_WALK,
         [this] { return int(Nav()->GetParadigm()); },
         VP::eWALK,
         {43012, 43011, 43028}},
        // Swivel from a world-up paradigm is the world's swivel.
        {LcOmCmdTarget::eID_MODE_SWIVEL,
         [this] { return int(Nav()->GetParadigm()); },
         VP::eSWIVEL_WORLD,
         {43029, 43012}},
        {LcOmCmdTarget::eID_MODE_EXAMINE,
         [this] { return int(Nav()->GetParadigm()); },
         VP::eEXAMINE,
         {43011, 43029}},
        {LcOmCmdTarget::eID_MODE_SWIVEL,
         [this] { return int(Nav()->GetParadigm()); },
         VP::eSWIVEL,
         {43029, 43011}},
        {LcOmCmdTarget::eID_MODE_FIXED,
         [this] { return int(Nav()->GetParadigm()); },
         VP::eFIXED,
         {43028, 43029}},
        {LcOmCmdTarget::eID_MODE_FLY, [this] { return int(Nav()->GetParadigm()); }, VP::eFLY, {43031, 43028}},
        {LcOmCmdTarget::eID_MODE_TURNTABLE,
         [this] { return int(Nav()->GetParadigm()); },
         VP::eTURNTABLE,
         {43034}},
        {LcOmCmdTarget::eID_MODE_ZOOM,
         [this] { return int(Nav()->GetParadigm()); },
         VP::eZOOM,
         {43126, 43034}},
        {LcOmCmdTarget::eID_MODE_PAN, [this] { return int(Nav()->GetParadigm()); }, VP::ePAN, {43125}},
        {LcOmCmdTarget::eID_MODE_ORBIT,
         [this] { return int(Nav()->GetParadigm()); },
         VP::eORBIT_WORLD,
         {43127}},
        {LcOmCmdTarget::eID_MODE_ZOOMBOX,
         [this] { return int(Nav()->GetParadigm()); },
         VP::eZOOMBOX,
         {43128, 43127}},
        {LcOmCmdTarget::eID_LIGHT_NONE,
         [this] { return int(Nav()->GetLighting()); },
         VP::eLIGHTING_NONE,
         {43019, 43020, 43467}},
        {LcOmCmdTarget::eID_LIGHT_HEAD,
         [this] { return int(Nav()->GetLighting()); },
         VP::eLIGHTING_HEADLIGHT,
         {43020, 43019, 43467}},
        {LcOmCmdTarget::eID_LIGHT_FULL,
         [this] { return int(Nav()->GetLighting()); },
         VP::eLIGHTING_FULL,
         {43467, 43019, 43020}},
        {LcOmCmdTarget::eID_RENDER_WIRE,
         [this] { return int(Nav()->GetRenderStyle()); },
         VP::eWIREFRAME,
         {43018, 43017, 43015}},
        {LcOmCmdTarget::eID_RENDER_HLINE,
         [this] { return int(Nav()->GetRenderStyle()); },
         VP::eHIDDENLINE,
         {43013, 43018}},
        {LcOmCmdTarget::eID_RENDER_PREVIEW,
         [this] { return int(Nav()->GetRenderStyle()); },
         VP::ePREVIEW,
         {43016, 43013}},
        {LcOmCmdTarget::eID_RENDER_FULL,
         [this] { return int(Nav()->GetRenderStyle()); },
         VP::eTEXTURED,
         {43015, 43016}},
        {LcOmCmdTarget::eID_RENDER_SHADED,
         [this] { return int(Nav()->GetRenderStyle()); },
         VP::eSHADED,
         {43017, 43015}},
        {LcOmCmdTarget::eID_ORTHOGRAPHIC,
         [this] { return int(Camera().GetProjection()); },
         LcNvCamera::eORTHOGRAPHIC,
         {43026, 43025}},
        {LcOmCmdTarget::eID_PERSPECTIVE,
         [this] { return int(Camera().GetProjection()); },
         LcNvCamera::ePERSPECTIVE,
         {43025, 43026}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_EQ(Run(c.id), 1);
        EXPECT_EQ(c.value(), c.expected);
        for (unsigned other : c.group) {
            LcOmCmdUI ui = Update(other);
            EXPECT_TRUE(ui.m_check_set) << other;
            EXPECT_EQ(ui.m_checked, other == c.id ? 1 : 0) << other;
        }
    }
    // Orthographic is offered only where the paradigm allows it.
    Run(LcOmCmdTarget::eID_MODE_EXAMINE);
    EXPECT_TRUE(Update(LcOmCmdTarget::eID_ORTHOGRAPHIC).m_enabled);
    Run(LcOmCmdTarget::eID_MODE_WALK);
    EXPECT_FALSE(Update(LcOmCmdTarget::eID_ORTHOGRAPHIC).m_enabled);
    // User lighting needs the model's lights (the plant has two) or its
    // ambient colour.
    ASSERT_EQ(m_document->GetPartition()->GetNumLights(), 2);
    EXPECT_TRUE(Update(LcOmCmdTarget::eID_LIGHT_USER).m_enabled);
    EXPECT_TRUE(Update(LcOmCmdTarget::eID_LIGHT_HEAD).m_enabled);
}

TEST_F(CommandTarget, PrimitivesToggleOneBitOfTheMaskAndSetThePart)
{
    OpenReview({});
    const LcOcTraversable *trav = m_document->GetPartition()->GetTravRoot();
    ASSERT_NE(trav, nullptr);
    // The plant is made of triangles only.
    ASSERT_EQ(trav->GetPrimitives(), unsigned(LcNvViewPoint::ePOLYGONS));
    const struct
    {
        bool hasPart;
        unsigned mask; // before, when the part is there
        unsigned id;
        unsigned expected;
    } cases[] = {
        {false, 0, LcOmCmdTarget::eID_PRIMITIVE_TRIANGLES, 14},
        {false, 0, LcOmCmdTarget::eID_PRIMITIVE_LINES, 13},
        {false, 0, LcOmCmdTarget::eID_PRIMITIVE_SNAP_POINTS, 7},
        {true, 14, LcOmCmdTarget::eID_PRIMITIVE_TRIANGLES, 15},
        {true, 1, LcOmCmdTarget::eID_PRIMITIVE_POINTS, 5},
        {true, 5, LcOmCmdTarget::eID_PRIMITIVE_POINTS, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " from " << c.mask);
        LcNvViewPoint *vp = Nav()->BeginEditing();
        if (c.hasPart)
            vp->SetPrimitives(c.mask);
        else
            vp->RemovePart(LcNvViewPoint::ePRIMITIVES);
        Nav()->EndEditing(0);
        ASSERT_EQ(Run(c.id), 1);
        EXPECT_TRUE(Nav()->GetViewPoint().HasPart(LcNvViewPoint::ePRIMITIVES));
        EXPECT_EQ(Nav()->GetViewPoint().GetPrimitives(), c.expected);
    }
    // Only the kinds the model has are offered; triangles is checked while
    // its bit is in the mask.
    LcNvViewPoint *vp = Nav()->BeginEditing();
    vp->SetPrimitives(14);
    Nav()->EndEditing(0);
    LcOmCmdUI triangles = Update(LcOmCmdTarget::eID_PRIMITIVE_TRIANGLES);
    EXPECT_TRUE(triangles.m_enabled);
    EXPECT_EQ(triangles.m_checked, 0);
    Run(LcOmCmdTarget::eID_PRIMITIVE_TRIANGLES);
    EXPECT_EQ(Update(LcOmCmdTarget::eID_PRIMITIVE_TRIANGLES).m_checked, 1);
    for (unsigned id : {LcOmCmdTarget::eID_PRIMITIVE_LINES, LcOmCmdTarget::eID_PRIMITIVE_POINTS,
                        LcOmCmdTarget::eID_PRIMITIVE_SNAP_POINTS}) {
        LcOmCmdUI ui = Update(id);
        EXPECT_TRUE(ui.m_enable_set) << id;
        EXPECT_FALSE(ui.m_enabled) << id;
    }
}

TEST_F(CommandTarget, CollisionAutoCrouchGravityAndThirdPerson)
{
    OpenReview({});
    const struct
    {
        LcNvViewPoint::Paradigm paradigm;
        int collision, crouch, gravity; // before
        unsigned id;
        int collisionAfter, crouchAfter, gravityAfter;
    } cases[] = {
        // Auto-crouch with collision off turns both on.
        {LcNvViewPoint::eWALK, 0, 0, 0, LcOmCmdTarget::eID_AUTO_CROUCH, 1, 1, 0},
        // With collision on it toggles auto-crouch alone.
        {LcNvViewPoint::eWALK, 1, 1, 0, LcOmCmdTarget::eID_AUTO_CROUCH, 1, 0, 0},
        {LcNvViewPoint::eWALK, 1, 0, 1, LcOmCmdTarget::eID_AUTO_CROUCH, 1, 1, 1},
        // Gravity the same way.
        {LcNvViewPoint::eWALK, 0, 0, 0, LcOmCmdTarget::eID_GRAVITY, 1, 0, 1},
        {LcNvViewPoint::eWALK, 1, 1, 1, LcOmCmdTarget::eID_GRAVITY, 1, 1, 0},
        // Collision toggles alone.
        {LcNvViewPoint::eWALK, 0, 1, 1, LcOmCmdTarget::eID_COLLISION, 1, 1, 1},
        {LcNvViewPoint::eFLY, 1, 0, 0, LcOmCmdTarget::eID_COLLISION, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " from " << c.collision << c.crouch << c.gravity);
        SetViewer(c.paradigm, c.collision, c.crouch, c.gravity);
        ASSERT_EQ(Run(c.id), 1);
        const LcNvViewer &viewer = Nav()->GetViewPoint().GetViewer();
        EXPECT_EQ(viewer.IsCollisionDetection(), c.collisionAfter);
        EXPECT_EQ(viewer.IsAutoCrouch(), c.crouchAfter);
        EXPECT_EQ(viewer.IsGravity(), c.gravityAfter);
    }

    // Marks and offers follow the paradigm: walking allows all three.
    SetViewer(LcNvViewPoint::eWALK, 1, 1, 0);
    EXPECT_EQ(Update(LcOmCmdTarget::eID_COLLISION).m_checked, 1);
    EXPECT_EQ(Update(LcOmCmdTarget::eID_AUTO_CROUCH).m_checked, 1);
    EXPECT_EQ(Update(LcOmCmdTarget::eID_GRAVITY).m_checked, 0);
    EXPECT_TRUE(Update(LcOmCmdTarget::eID_GRAVITY).m_enabled);
    // Flying allows collision but not gravity.
    SetViewer(LcNvViewPoint::eFLY, 1, 0, 1);
    EXPECT_TRUE(Update(LcOmCmdTarget::eID_COLLISION).m_enabled);
    EXPECT_FALSE(Update(LcOmCmdTarget::eID_GRAVITY).m_enabled);
    EXPECT_EQ(Update(LcOmCmdTarget::eID_GRAVITY).m_checked, 0);
    // Examining allows neither, and shows no mark although the switch is on.
    SetViewer(LcNvViewPoint::eEXAMINE, 1, 1, 1);
    for (unsigned id :
         {LcOmCmdTarget::eID_COLLISION, LcOmCmdTarget::eID_AUTO_CROUCH, LcOmCmdTarget::eID_GRAVITY}) {
        LcOmCmdUI ui = Update(id);
        EXPECT_FALSE(ui.m_enabled) << id;
        EXPECT_EQ(ui.m_checked, 0) << id;
    }

    // Third person toggles the camera mode.
    ASSERT_EQ(Run(LcOmCmdTarget::eID_THIRD_PERSON), 1);
    EXPECT_EQ(Nav()->GetViewPoint().GetViewer().GetCameraMode(), LcNvViewer::eTHIRD_PERSON);
    EXPECT_EQ(Update(LcOmCmdTarget::eID_THIRD_PERSON).m_checked, 1);
    ASSERT_EQ(Run(LcOmCmdTarget::eID_THIRD_PERSON), 1);
    EXPECT_EQ(Nav()->GetViewPoint().GetViewer().GetCameraMode(), LcNvViewer::eFIRST_PERSON);
}

TEST_F(CommandTarget, SetUpMakesTheCamerasUpTheWorldUp)
{
    OpenReview({});
    SetWorldUp(LcLVec3f(0, 0, 1));
    LcNvViewPoint *vp = Nav()->BeginEditing();
    vp->RemovePart(LcNvViewPoint::eWORLD_UP_VECTOR);
    vp->EditCamera()->PointAt(vp->GetPosition() + LcLVec3f(1, 0, 0));
    vp->EditCamera()->AlignUp(LcLVec3f(0, 1, 1));
    Nav()->EndEditing(0);
    const LcLVec3f up = Camera().UpVector();
    ASSERT_FALSE(Near(up, LcLVec3f(0, 0, 1), 1e-3));
    ASSERT_EQ(Run(LcOmCmdTarget::eID_SET_UP), 1);
    EXPECT_TRUE(Nav()->GetViewPoint().HasPart(LcNvViewPoint::eWORLD_UP_VECTOR));
    EXPECT_TRUE(Near(Nav()->GetViewPoint().GetWorldUpVector(), up, 1e-9))
        << Text(Nav()->GetViewPoint().GetWorldUpVector());
}

// 25 top-level saved views, folders at 2, 9 and 15, and one name with an
// ampersand.
std::vector<SavedViewEntry> TwentyFiveViews()
{
    std::vector<SavedViewEntry> views;
    for (int i = 0; i < 25; ++i) {
        SavedViewEntry entry;
        entry.name = "View " + std::to_string(i);
        entry.folder = i == 2 || i == 9 || i == 15;
        entry.bearing = 10.0 * i;
        views.push_back(entry);
    }
    views[4].name = "A&B";
    return views;
}

TEST_F(CommandTarget, SavedViewsMenuListsThePlainViewsAmongTheFirstTwenty)
{
    OpenReview(TwentyFiveViews());
    m_frame->Router().UpdateAll();
    const auto items = TestFrame::Items(m_frame->m_saved_views, LcOmCmdTarget::eID_VP_ADD);
    ASSERT_EQ(items.size(), 17u);
    int plain = 0;
    for (int i = 0; i < 20; ++i) {
        if (i == 2 || i == 9 || i == 15)
            continue;
        SCOPED_TRACE(i);
        EXPECT_EQ(items[size_t(plain)].first, LcOmCmdTarget::eID_VP_FIRST + unsigned(plain));
        // The ampersand is doubled, so the menu shows it instead of taking
        // it as a mnemonic.
        const QString shown = i == 4 ? QStringLiteral("A&&B") : QStringLiteral("View %1").arg(i);
        EXPECT_EQ(items[size_t(plain)].second, shown);
        ++plain;
    }
    EXPECT_TRUE(QKeySequence::mnemonic(items[3].second).isEmpty());
    EXPECT_FALSE(QKeySequence::mnemonic(QStringLiteral("A&B")).isEmpty());

    // A second update pass leaves the list as it is.
    m_frame->Router().UpdateAll();
    EXPECT_EQ(TestFrame::Items(m_frame->m_saved_views, LcOmCmdTarget::eID_VP_ADD), items);
}

TEST_F(CommandTarget, ASavedViewItemRecallsThatView)
{
    OpenReview(TwentyFiveViews());
    m_frame->Router().UpdateAll();
    const LcOpSavedViewsElement *element = LcOpSavedViewsElement::Get(m_document->GetState());
    ASSERT_NE(element, nullptr);
    // Item 5 is the sixth plain view: top-level view 6 (view 2 is a folder).
    QAction *item = nullptr;
    for (QAction *a : m_frame->m_saved_views->actions())
        if (a->data().toUInt() == LcOmCmdTarget::eID_VP_FIRST + 5)
            item = a;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("View 6"));
    item->trigger();
    Settle();
    const auto *wanted = dynamic_cast<const LcOpView *>(element->Get(6));
    ASSERT_NE(wanted, nullptr);
    EXPECT_EQ(m_document->GetCurrentSavedView(), wanted);
    const LcNvCamera &camera = wanted->GetViewPoint().GetCamera();
    EXPECT_TRUE(Near(Nav()->GetViewPoint().GetPosition() - LcLPos3f(0, 0, 0),
                     camera.GetPosition() - LcLPos3f(0, 0, 0), 1e-6));
    EXPECT_TRUE(Near(Camera().ViewDir(), camera.ViewDir(), 1e-6));

    // Selecting by index does the same; out of range does nothing.
    Target().SelectViewPoint(0);
    Settle();
    EXPECT_EQ(m_document->GetCurrentSavedView(), element->Get(0));
    for (int bad : {-1, 25})
        Target().SelectViewPoint(bad);
    EXPECT_EQ(m_document->GetCurrentSavedView(), element->Get(0));
}

TEST_F(CommandTarget, WhileAContextMenuIsSetTheListGoesThere)
{
    OpenReview(TwentyFiveViews());
    QMenu context;
    QAction *add = context.addAction(QStringLiteral("Add viewpoint"));
    add->setData(LcOmCmdTarget::eID_VP_ADD);
    LcOmCmdTarget::SetContextMenu(&context);
    m_frame->Router().UpdateAll();
    LcOmCmdTarget::SetContextMenu(nullptr);
    EXPECT_EQ(TestFrame::Items(&context, LcOmCmdTarget::eID_VP_ADD).size(), 17u);
    EXPECT_TRUE(TestFrame::Items(m_frame->m_saved_views, LcOmCmdTarget::eID_VP_ADD).empty());
    // The context menu's items are routed like the frame's.
    QAction *item = context.actions().at(1);
    ASSERT_EQ(item->data().toUInt(), LcOmCmdTarget::eID_VP_FIRST);
    item->trigger();
    EXPECT_EQ(m_document->GetCurrentSavedView(), LcOpSavedViewsElement::Get(m_document->GetState())->Get(0));
}

TEST_F(CommandTarget, ChangedSavedViewsDropTheListAndTheNextUpdateListsThemAnew)
{
    OpenReview(TwentyFiveViews());
    m_frame->Router().UpdateAll();
    ASSERT_EQ(TestFrame::Items(m_frame->m_saved_views, LcOmCmdTarget::eID_VP_ADD).size(), 17u);
    // A view inserted at the front by another watcher of the state.
    LcOpState *state = m_document->GetState();
    const LcOpSavedViewsElement *element = LcOpSavedViewsElement::Get(state);
    auto *front = new LcOpView();
    const std::u16string name = u"Front";
    front->SetName(viewtest::W(name));
    ASSERT_EQ(LcOpSavedViewsElement::InsertView(state, &element->Get(), 0, front), 1);
    EXPECT_EQ(TestFrame::Items(m_frame->m_saved_views, LcOmCmdTarget::eID_VP_ADD).size(), 0u);
    m_frame->Router().UpdateAll();
    const auto items = TestFrame::Items(m_frame->m_saved_views, LcOmCmdTarget::eID_VP_ADD);
    // The first twenty are now Front and views 0 to 18: still three folders.
    ASSERT_EQ(items.size(), 17u);
    EXPECT_EQ(items[0].second, QStringLiteral("Front"));
    EXPECT_EQ(items[16].second, QStringLiteral("View 18"));

    // A view added through the target goes to the end and drops the list too.
    auto *added = new LcOpView();
    Target().AddViewPoint(added);
    EXPECT_EQ(element->GetNum(), 27);
    EXPECT_EQ(element->Get(26), added);
    EXPECT_EQ(TestFrame::Items(m_frame->m_saved_views, LcOmCmdTarget::eID_VP_ADD).size(), 0u);
}

TEST_F(CommandTarget, SetViewPointMakesTheCurrentViewAndNotifiesTheViewer)
{
    OpenReview({});
    LcNvViewPoint vp = Nav()->GetViewPoint();
    vp.EditCamera()->SetPosition(LcLPos3f(3, 4, 5));
    Target().SetViewPoint(vp);
    Settle();
    const LcNvViewPoint *current = m_document->GetState()->GetCurrentView();
    ASSERT_NE(current, nullptr);
    EXPECT_TRUE(Near(current->GetPosition() - LcLPos3f(0, 0, 0), LcLVec3f(3, 4, 5)));
    EXPECT_TRUE(Near(Nav()->GetViewPoint().GetPosition() - LcLPos3f(0, 0, 0), LcLVec3f(3, 4, 5), 1e-6));
}

class HyperlinkCommands : public CommandTarget
{
protected:
    void SetUp() override
    {
        CommandTarget::SetUp();
        m_bin = m_folder.Path() + "/bin";
        std::filesystem::create_directories(m_bin);
        std::filesystem::create_directories(m_folder.Path() + "/docs");
        Write(m_folder.Path() + "/docs/spec.pdf", "pdf", 0644);
        Write(m_folder.Path() + "/run.sh", "echo hi", 0755);
        m_record = m_folder.Path() + "/record";
        // The recording opener: each call appends its arguments, one a line.
        Write(m_bin + "/xdg-open",
              "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + m_record + "'; done\n", 0755);
        const char *path = std::getenv("PATH");
        m_old_path = path ? path : "";
        setenv("PATH", (m_bin + ":" + m_old_path).c_str(), 1);
        LcOmLinkTarget::SetWaitForOpener(1);
        // A refused link is told in the window layer's box: count the boxes.
        LcOmMessageBox::SetScript([](const QString &, unsigned) {
            ++s_refused;
            return int(LcUError::eID_OK);
        });
        s_refused = 0;
    }
    void TearDown() override
    {
        LcOmMessageBox::SetScript({});
        LcOmLinkTarget::SetWaitForOpener(0);
        setenv("PATH", m_old_path.c_str(), 1);
        CommandTarget::TearDown();
    }
    static void Write(const std::string &path, const std::string &text, mode_t mode)
    {
        std::ofstream(path) << text;
        chmod(path.c_str(), mode);
    }
    std::string Record() const
    {
        std::ifstream in(m_record);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void SetLinks(LcOpState *state, const LcOaPathLink *path,
                         const std::vector<std::pair<std::u16string, std::u16string>> &links)
    {
        LcOaURLDefVector list;
        for (const auto &[name, url] : links) {
            auto *link = new LcOaURLDef();
            link->SetName(viewtest::W(name));
            link->SetURL(viewtest::W(url));
            list.Insert(list.Size(), link);
        }
        LcOpHyperlinksOverrideElement::SetHyperlinks(state, path, list);
    }

    std::string m_bin, m_record, m_old_path;
    static int s_refused;
};

int HyperlinkCommands::s_refused = 0;

TEST_F(HyperlinkCommands, OneSelectedPathListsItsLinksAndTwoDisableTheItem)
{
    OpenReview({});
    auto [first, second] = TwoPaths();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    LcOpState *state = m_document->GetState();
    SetLinks(state, first, {{u"Spec", u"docs/spec.pdf"}, {u"", u"run.sh"}});
    SetLinks(state, second, {{u"Other", u"docs/spec.pdf"}});

    // Nothing selected: disabled, no items.
    m_frame->Router().UpdateAll();
    EXPECT_FALSE(Update(LcOmCmdTarget::eID_EDIT_HYPERLINKS).m_enabled);
    EXPECT_TRUE(TestFrame::Items(m_frame->m_hyperlinks, LcOmCmdTarget::eID_EDIT_HYPERLINKS).empty());

    Select({first});
    m_frame->Router().UpdateAll();
    EXPECT_TRUE(Update(LcOmCmdTarget::eID_EDIT_HYPERLINKS).m_enabled);
    const std::vector<std::pair<unsigned, QString>> expected = {{43334u, QStringLiteral("Spec")},
                                                                {43335u, QStringLiteral("run.sh")}};
    EXPECT_EQ(TestFrame::Items(m_frame->m_hyperlinks, LcOmCmdTarget::eID_EDIT_HYPERLINKS), expected);
    EXPECT_TRUE(Update(LcOmCmdTarget::eID_ADD_HYPERLINKS).m_enabled);

    // Two selected paths: disabled, and the items are gone.
    Select({first, second});
    m_frame->Router().UpdateAll();
    EXPECT_FALSE(Update(LcOmCmdTarget::eID_EDIT_HYPERLINKS).m_enabled);
    EXPECT_TRUE(TestFrame::Items(m_frame->m_hyperlinks, LcOmCmdTarget::eID_EDIT_HYPERLINKS).empty());
    EXPECT_TRUE(Update(LcOmCmdTarget::eID_ADD_HYPERLINKS).m_enabled);
}

TEST_F(HyperlinkCommands, ALinkItemOpensOnlyWhatTheHyperlinkToolAllows)
{
    OpenReview({});
    auto [first, second] = TwoPaths();
    ASSERT_NE(first, nullptr);
    SetLinks(m_document->GetState(), first, {{u"Spec", u"docs/spec.pdf"}, {u"Script", u"run.sh"}});
    Select({first});
    m_frame->Router().UpdateAll();
    std::vector<QAction *> items;
    for (QAction *a : m_frame->m_hyperlinks->actions())
        if (a->data().toUInt() != LcOmCmdTarget::eID_EDIT_HYPERLINKS)
            items.push_back(a);
    ASSERT_EQ(items.size(), 2u);
    items[1]->trigger(); // the script: refused, the opener never started
    EXPECT_EQ(Record(), "");
    EXPECT_EQ(s_refused, 1);
    items[0]->trigger();
    const std::string folder = std::filesystem::canonical(m_folder.Path()).string();
    EXPECT_EQ(Record(), folder + "/docs/spec.pdf\n");
    // Without a single selected path the command does nothing.
    Select({});
    EXPECT_EQ(Run(LcOmCmdTarget::eID_URL_FIRST), 1);
    EXPECT_EQ(Record(), folder + "/docs/spec.pdf\n");
}

TEST_F(CommandTarget, SelectionSetItemsReplaceTheSelection)
{
    OpenReview({});
    auto [first, second] = TwoPaths();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    LcOpState *state = m_document->GetState();
    {
        LcOpAutoLock lock(LcOpSelectionSetsElement::GetClass(), state, 0);
        ASSERT_TRUE(lock.IsLocked());
        LcOpSelectionSetsElement *sets = LcOpSelectionSetsElement::Edit(state, lock);
        ASSERT_NE(sets, nullptr);
        for (auto [name, path] : {std::pair{u"Pumps & valves", first}, std::pair{u"Second", second}}) {
            LcOpSelectionSet set;
            const std::u16string text = name;
            set.m_name.SetString(viewtest::W(text));
            LcOpSelection content;
            content.AddPath(path);
            set.m_content.SetExplicitSelection(content);
            sets->Add(set);
        }
    }
    // Without a selection there is nothing to replace: no items.
    m_frame->Router().UpdateAll();
    EXPECT_TRUE(Update(LcOmCmdTarget::eID_ADD_SELECTION_SET).m_enabled);
    EXPECT_TRUE(TestFrame::Items(m_frame->m_sets, LcOmCmdTarget::eID_ADD_SELECTION_SET).empty());

    Select({first});
    m_frame->Router().UpdateAll();
    const std::vector<std::pair<unsigned, QString>> expected = {{43379u, QStringLiteral("Pumps && valves")},
                                                                {43380u, QStringLiteral("Second")}};
    EXPECT_EQ(TestFrame::Items(m_frame->m_sets, LcOmCmdTarget::eID_ADD_SELECTION_SET), expected);
    ASSERT_EQ(Run(43380), 1);
    const LcOpSelection &selection = LcOpSelectionElement::Get(state)->Get();
    ASSERT_EQ(selection.GetNumPaths(), 1);
    EXPECT_EQ(selection.GetPath(0), second);
    // A set past the end changes nothing.
    ASSERT_EQ(Run(43381), 1);
    EXPECT_EQ(LcOpSelectionElement::Get(state)->Get().GetPath(0), second);
}

TEST(AnimationTimer, ThePeriodIsTheFrameTimeInMillisecondsAndNeverABusyLoop)
{
    const struct
    {
        double seconds;
        int ms;
    } cases[] = {
        {0.1, 100},  {1.0 / 6.0, 166}, {2.5, 2500}, {0.0105, 10},
        {0.004, 10}, {0.0, 10},        {-1.0, 10},  {std::nan(""), 10},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LcOmAnimationHelper::TimerPeriodMs(c.seconds), c.ms) << c.seconds;
}

TEST_F(CommandTarget, TheAnimationTimerRunsOnTheRenderWindowAtTheTargetFrameTime)
{
    OpenReview({});
    ASSERT_EQ(Viewer()->SetTargetFrameTime(0.1), 1);
    LcOmAnimationHelper *helper = Target().GetAnimationHelper();
    EXPECT_EQ(helper->GetView(), View());
    EXPECT_EQ(helper->GetTimerId(), LcOmAnimationHelper::kTimerId);
    LcOmWindow *window = View()->GetRenderWnd()->GetWindow();
    const int timersBefore = window->GetTimerCount();
    auto armed = [window] {
        std::vector<int> intervals;
        for (QTimer *timer : window->findChildren<QTimer *>())
            if (timer->isActive())
                intervals.push_back(timer->interval());
        return intervals;
    };
    ASSERT_FALSE(window->IsTimerArmed(LcOmAnimationHelper::kTimerId));
    helper->StartTimer();
    EXPECT_TRUE(window->IsTimerArmed(LcOmAnimationHelper::kTimerId));
    EXPECT_EQ(window->GetTimerCount(), timersBefore + 1);
    std::vector<int> intervals = armed();
    EXPECT_NE(std::find(intervals.begin(), intervals.end(), 100), intervals.end());
    EXPECT_EQ(std::find(intervals.begin(), intervals.end(), 0), intervals.end());
    // Re-armed with the same id: still one timer of it.
    helper->StartTimer();
    EXPECT_EQ(window->GetTimerCount(), timersBefore + 1);
    // The tick of its id is the helper's; other ids are not.
    EXPECT_EQ(Target().OnTimer(LcOmAnimationHelper::kTimerId), 1);
    EXPECT_EQ(Target().OnTimer(LcOmViewViewer::kTimerId), 0);
}

TEST_F(CommandTarget, TheFindTargetUpdateFindsTheActiveViewsTarget)
{
    OpenReview({});
    LcOmFindTargetCmdUI find;
    EXPECT_EQ(find.GetID(), 43035u);
    EXPECT_EQ(find.GetCmdTarget(), nullptr);
    EXPECT_EQ(m_frame->Router().RouteUpdate(&find), 1);
    EXPECT_EQ(find.GetCmdTarget(), &Target());
    // A copy carries the target.
    LcOmFindTargetCmdUI copy(find);
    EXPECT_EQ(copy.GetCmdTarget(), &Target());
    // A plain update of the same id is not an answer to collect.
    LcOmCmdUI plain(LcOmCmdTarget::eID_FIND_TARGET);
    EXPECT_EQ(m_frame->Router().RouteUpdate(&plain), 0);
    // Without a view on the route nobody answers.
    LcOmCmdRouter empty;
    LcOmFindTargetCmdUI none;
    EXPECT_EQ(empty.RouteUpdate(&none), 0);
    EXPECT_EQ(none.GetCmdTarget(), nullptr);
}

TEST_F(CommandTarget, WithoutAModelUserLightingAndPrimitivesAreNotOffered)
{
    Open("");
    ASSERT_EQ(m_document->GetPartition(), nullptr);
    EXPECT_FALSE(Update(LcOmCmdTarget::eID_LIGHT_USER).m_enabled);
    EXPECT_TRUE(Update(LcOmCmdTarget::eID_LIGHT_NONE).m_enabled);
    EXPECT_FALSE(Update(LcOmCmdTarget::eID_PRIMITIVE_TRIANGLES).m_enabled);
    // The commands still act on the navigator.
    ASSERT_EQ(Run(LcOmCmdTarget::eID_LIGHT_FULL), 1);
    EXPECT_EQ(Nav()->GetLighting(), LcNvViewPoint::eLIGHTING_FULL);
}

TEST_F(CommandTarget, PlayUpdatesTheFramesCommandsAtOnce)
{
    OpenReview({});
    // An item whose state is out of date: the plant has triangles, so the
    // update pass enables it.
    QAction *triangles =
        m_frame->Bind(m_frame->m_view_menu, LcOmCmdTarget::eID_PRIMITIVE_TRIANGLES, "Triangles");
    triangles->setEnabled(false);
    // Without a current animation the play item is offered as disabled.
    LcOmCmdUI play = Update(LcOmCmdTarget::eID_ANIM_PLAY);
    EXPECT_TRUE(play.m_enable_set);
    EXPECT_FALSE(play.m_enabled);
    ASSERT_EQ(Run(LcOmCmdTarget::eID_ANIM_PLAY), 1);
    EXPECT_TRUE(triangles->isEnabled());
    // The helper plays on the document's status, shared with the other
    // players of the document.
    EXPECT_EQ(Target().GetAnimationHelper()->GetAnimStatus(), m_document->GetAnimationStatus());
}

TEST_F(CommandTarget, WithoutAStateTheSubMenusAreDisabled)
{
    OpenReview({});
    Target().SetState(nullptr);
    for (unsigned id :
         {LcOmCmdTarget::eID_VP_ADD, LcOmCmdTarget::eID_EDIT_HYPERLINKS, LcOmCmdTarget::eID_ADD_SELECTION_SET,
          LcOmCmdTarget::eID_ADD_HYPERLINKS, LcOmCmdTarget::eID_ADD_IMPLICIT_SELECTION_SET}) {
        LcOmCmdUI ui = Update(id);
        EXPECT_TRUE(ui.m_enable_set) << id;
        EXPECT_FALSE(ui.m_enabled) << id;
    }
    // Commands that need the state do nothing.
    EXPECT_EQ(Run(LcOmCmdTarget::eID_VP_FIRST), 1);
    EXPECT_EQ(Run(LcOmCmdTarget::eID_SETS_FIRST), 1);
}

} // namespace

namespace
{

// Runs xdotool with the arguments; its exit status.
int Xdo(const std::vector<std::string> &args)
{
    std::vector<std::string> all = {"xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    return viewertest::RunProgram(all);
}

// Lets Qt run until done() holds, within a minute (a hang guard: a loaded
// display that answers late stays within it).
bool ProcessUntil(const std::function<bool()> &done)
{
    for (const QDeadlineTimer guard(60000); !guard.hasExpired();) {
        if (done())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return done();
}

TEST_F(CommandTarget, AlignByTheKeyboardShortcutAndByTheMenuAsAUserDoes)
{
    OpenReview({});
    SetWorldUp(LcLVec3f(0, 0, 1));
    m_frame->move(0, 0);
    // The align command in the View menu with a shortcut, as the frame's
    // menus carry it.
    QMenu *viewMenu = m_frame->m_view_menu;
    QAction *align = m_frame->Bind(viewMenu, LcOmCmdTarget::eID_ALIGN_X, "Align X");
    align->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+X")));
    align->setShortcutContext(Qt::ApplicationShortcut);
    ASSERT_TRUE(ProcessUntil(
        [&] { return m_frame->isVisible() && View()->GetRenderWnd()->GetWindow()->isExposed(); }));

    // A click in the render window gives it the keyboard.
    const QRect render = View()->GetRenderRect().translated(View()->mapToGlobal(QPoint(0, 0)));
    ASSERT_EQ(Xdo({"mousemove", "--sync", std::to_string(render.center().x()),
                   std::to_string(render.center().y()), "click", "1"}),
              0);
    ASSERT_TRUE(ProcessUntil([&] { return QGuiApplication::focusWindow() != nullptr; }));
    Nav()->KillAnimation();
    ASSERT_EQ(Xdo({"key", "--clearmodifiers", "ctrl+shift+x"}), 0);
    EXPECT_TRUE(ProcessUntil([&] { return Near(Camera().ViewDir(), LcLVec3f(1, 0, 0), 1e-6); }))
        << Text(Camera().ViewDir());

    // The second press through the menu: open View, click the item.
    QAction *viewItem = m_frame->menuBar()->actions().front();
    const QPoint menuAt =
        m_frame->menuBar()->mapToGlobal(m_frame->menuBar()->actionGeometry(viewItem).center());
    ASSERT_EQ(
        Xdo({"mousemove", "--sync", std::to_string(menuAt.x()), std::to_string(menuAt.y()), "click", "1"}),
        0);
    ASSERT_TRUE(ProcessUntil([&] { return viewMenu->isVisible(); }));
    const QPoint itemAt = viewMenu->mapToGlobal(viewMenu->actionGeometry(align).center());
    ASSERT_EQ(
        Xdo({"mousemove", "--sync", std::to_string(itemAt.x()), std::to_string(itemAt.y()), "click", "1"}),
        0);
    EXPECT_TRUE(ProcessUntil([&] { return Near(Camera().ViewDir(), LcLVec3f(-1, 0, 0), 1e-6); }))
        << Text(Camera().ViewDir());
    EXPECT_TRUE(Near(Camera().UpVector(), LcLVec3f(0, 0, 1), 1e-6)) << Text(Camera().UpVector());
}

} // namespace

namespace
{

// A view that keeps the messages its render window hands on.
class RecordingView : public LcOmView
{
public:
    using LcOmView::LcOmView;
    void RenderMsg(RenderMessage message, unsigned flags, int x, int y) override
    {
        m_messages.push_back({message, flags, QPoint(x, y)});
    }
    int Count(RenderMessage message) const
    {
        return int(std::count_if(m_messages.begin(), m_messages.end(),
                                 [message](const Message &m) { return m.message == message; }));
    }
    struct Message
    {
        RenderMessage message;
        unsigned flags;
        QPoint at;
    };
    std::vector<Message> m_messages;
};

TEST_F(CommandTarget, AZoomBoxIsTrackedAsARubberBandAndEndsWhereTheButtonIsReleased)
{
    RecordingView *view = nullptr;
    OpenReview({}, 2000, [&view](LcOmDoc *document) { return view = new RecordingView(document); });
    ASSERT_EQ(View(), view);
    m_frame->move(0, 0);
    ASSERT_TRUE(ProcessUntil([&] { return View()->GetRenderWnd()->GetWindow()->isExposed(); }));
    const QRect render = View()->GetRenderRect().translated(View()->mapToGlobal(QPoint(0, 0)));
    const QPoint from = render.center() - QPoint(60, 40), to = render.center() + QPoint(60, 40);
    auto drag = [&] {
        return Xdo({"mousemove", "--sync", std::to_string(from.x()), std::to_string(from.y()), "mousedown",
                    "1", "mousemove", "--sync", std::to_string(from.x() + 30), std::to_string(from.y() + 20),
                    "mousemove", "--sync", std::to_string(to.x()), std::to_string(to.y()), "mouseup", "1"});
    };

    // Examining, the drag reaches the window as moves and a release.
    ASSERT_EQ(Run(LcOmCmdTarget::eID_MODE_EXAMINE), 1);
    ASSERT_EQ(drag(), 0);
    ASSERT_TRUE(ProcessUntil([&] { return view->Count(LcOmView::eRM_LBUTTON_UP) == 1; }));
    EXPECT_GE(view->Count(LcOmView::eRM_MOUSE_MOVE), 1);
    Settle();
    Nav()->KillAnimation();

    // In the zoom-box mode the rubber band takes the drag: after the press
    // no move and no release reach the window.
    ASSERT_EQ(Run(LcOmCmdTarget::eID_MODE_ZOOMBOX), 1);
    Settle();
    const LcNvViewPoint before = Nav()->GetViewPoint();
    view->m_messages.clear();
    ASSERT_EQ(drag(), 0);
    ASSERT_TRUE(ProcessUntil([&] { return !(Nav()->GetViewPoint() == before); }));
    Settle();
    Nav()->KillAnimation();
    auto down = std::find_if(view->m_messages.begin(), view->m_messages.end(),
                             [](const auto &m) { return m.message == LcOmView::eRM_LBUTTON_DOWN; });
    ASSERT_NE(down, view->m_messages.end());
    EXPECT_EQ(down->at, from - render.topLeft());
    for (auto it = down + 1; it != view->m_messages.end(); ++it) {
        EXPECT_NE(it->message, LcOmView::eRM_MOUSE_MOVE) << "a move at " << it->at.x() << ", " << it->at.y();
        EXPECT_NE(it->message, LcOmView::eRM_LBUTTON_UP);
    }
    const LcNvCamera tracked = Camera();

    // The viewer got the release at the far corner: the same press and
    // release given to it directly give the same view.
    Nav()->SetViewPoint(before);
    const QPoint a = from - render.topLeft(), b = to - render.topLeft();
    Viewer()->OnLButtonDown(LcOmWindowHandler::eMK_LBUTTON, a.x(), a.y());
    Viewer()->OnLButtonUp(0, b.x(), b.y());
    Settle();
    Nav()->KillAnimation();
    EXPECT_TRUE(
        Near(Camera().GetPosition() - LcLPos3f(0, 0, 0), tracked.GetPosition() - LcLPos3f(0, 0, 0), 1e-6))
        << Text(Camera().GetPosition() - LcLPos3f(0, 0, 0)) << " against "
        << Text(tracked.GetPosition() - LcLPos3f(0, 0, 0));
    EXPECT_TRUE(Near(Camera().ViewDir(), tracked.ViewDir(), 1e-6));
    // And it zoomed: the camera came closer along its own direction.
    const LcLVec3f moved = tracked.GetPosition() - before.GetPosition();
    EXPECT_GT(moved.Dot(before.GetCamera().ViewDir()), 0.0) << Text(moved);
}

} // namespace
