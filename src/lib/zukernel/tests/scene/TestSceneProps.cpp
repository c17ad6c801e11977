// Scene properties: selectors find their element classes by part, value
// shortcuts make their elements, defaults fill only what a document lacks
// and always complete the current viewpoint, the overlay copy leaves the
// saved name and comment identifier alone, and a scene's first viewpoint
// comes from its current view.
#include <gtest/gtest.h>

#include "camera/LcNvCamera.h"
#include "geomnode/LcOaGeometry.h"
#include "partition/LcOaPartition.h"
#include "scene/LcOpSceneSet.h"
#include "scene/LcOpTarnwickScene.h"
#include "standard/LcOpBackgroundElement.h"
#include "standard/LcOpCurrentViewElement.h"
#include "standard/LcOpHeadlightElement.h"
#include "standard/LcOpSavedViewsElement.h"
#include "views/LcOpAnimView.h"
#include "views/LcOpView.h"
#include "viewpoint/LcNvViewPoint.h"

namespace
{

TEST(SceneProps, SelectorsMapToTheirElementClasses)
{
    struct Case
    {
        unsigned prop;
        const char *className;
    };
    // The last three rows are selectors without an element class: an unassigned bit, no bit at all
    // and a bit beyond the others. They must give index -1.
    const Case cases[] = {
        {1, "LcOpSavedViewsElement"},
        {2, "LcOpBackgroundElement"},
        {4, "LcOpHeadlightElement"},
        {16, "LcOpSpeedElement"},
        {32, "LcOpCullingElement"},
        {256, "LcOpCurrentViewElement"},
        {512, "LcOpPlanViewElement"},
        {1024, "LcOpSectionViewElement"},
        {2048, "LcOpCurrentAnimationElement"},
        {8, nullptr},
        {0, nullptr},
        {0x40000, nullptr},
    };
    LcOpSceneProps props;
    for (const Case &c : cases) {
        int index = LcOpSceneProps::GetIndexForProp((LcOpSceneProps::Prop)c.prop);
        if (!c.className) {
            EXPECT_EQ(index, -1) << c.prop;
            EXPECT_EQ(props.HasProp((LcOpSceneProps::Prop)c.prop), 0);
            // Removing a selector that has no class must do nothing, just as asking for it answers
            // 0.
            props.RemovePropA((LcOpSceneProps::Prop)c.prop);
            continue;
        }
        ASSERT_GE(index, 0) << c.prop;
        // The index is a position in the table of element classes, not in the properties' own
        // contents, so it is valid although props is still empty.
        EXPECT_STREQ(LcOpElement::GetClass(index)->GetName(), c.className);
        EXPECT_EQ(props.HasProp((LcOpSceneProps::Prop)c.prop), 0);
        // EditProp makes the missing element, while HasProp only looks. The check for 0 therefore
        // has to come first, and the removal leaves props empty again for the next row.
        EXPECT_NE(props.EditProp((LcOpSceneProps::Prop)c.prop), nullptr);
        EXPECT_EQ(props.HasProp((LcOpSceneProps::Prop)c.prop), 1);
        props.RemovePropA((LcOpSceneProps::Prop)c.prop);
        EXPECT_EQ(props.HasProp((LcOpSceneProps::Prop)c.prop), 0);
    }
}

TEST(SceneProps, SavedViewsAndShortcuts)
{
    LcOpSceneProps props;
    EXPECT_EQ(props.GetNumSavedViews(), 0);
    // Reading the views does not create their element, so the answer is null. This must be checked
    // before ClearSavedViews, which does create it.
    EXPECT_EQ(props.GetSavedViews(), nullptr);
    props.ClearSavedViews();
    EXPECT_NE(props.GetSavedViewsElement(), nullptr);
    LcOpView view;
    props.AddSavedView(view);
    // AddSavedView stores a copy, so the stored address differs from that of view, whereas
    // AddSavedViewOwn takes over the object it is given. Both views count, and index 5 lies beyond
    // them and gives null.
    props.AddSavedViewOwn(new LcOpAnimView);
    EXPECT_EQ(props.GetNumSavedViews(), 2);
    EXPECT_NE(props.GetSavedView(0), &view);
    EXPECT_EQ(props.GetSavedView(5), nullptr);
    props.ClearSavedViews();
    EXPECT_EQ(props.GetNumSavedViews(), 0);

    // The saved-view calls above have not created a current viewpoint.
    EXPECT_EQ(props.GetCurrentViewPoint(), nullptr);
    // None of the setters below needs an EditProp first: each makes its element in the still
    // incomplete props and stores the value there.
    props.SetHeadlightIntensity(0.7);
    EXPECT_EQ(props.GetHeadlightIntensity(), 0.7);
    props.SetBackfaceCull(ZuglContext::eBACKFACE_ON);
    EXPECT_EQ(props.GetBackfaceCull(), ZuglContext::eBACKFACE_ON);
    props.SetBackgroundColor(LcLVec3f(0.1, 0.2, 0.3));
    EXPECT_EQ(props.GetBackgroundColor()[2], 0.3);
}

TEST(SceneProps, DefaultsFillOnlyWhatIsMissing)
{
    LcOpSceneProps fresh;
    fresh.AddDefaultSceneProps(LcOaUnit::eFEET);
    EXPECT_EQ(fresh.GetHeadlightIntensity(), 1.0);
    EXPECT_EQ(fresh.GetHeadlightAmbient(), 0.3);
    EXPECT_EQ(fresh.GetTargetFrameTime(), 1.0 / 6.0);
    EXPECT_EQ(fresh.GetAreaCullThreshold(), 1.0);
    EXPECT_EQ(fresh.GetMaxNearDistance(), 0.0);
    EXPECT_NE(fresh.GetSavedViewsElement(), nullptr);
    EXPECT_NE(fresh.GetBackgroundElement(), nullptr);
    const LcNvViewPoint *vp = fresh.GetCurrentViewPoint();
    ASSERT_NE(vp, nullptr);
    EXPECT_EQ(vp->GetRenderStyle(), LcNvViewPoint::eSHADED);
    EXPECT_TRUE(vp->HasPart(LcNvViewPoint::eVIEWER));
    LcNvViewer metres;
    // The default viewer is measured in metres and the document in feet, so the height is divided
    // by 0.3048: a height of 1.8 would become about 5.906. The tolerance allows for rounding in
    // the conversion.
    EXPECT_NEAR(vp->GetViewer().GetHeight(), metres.GetHeight() / 0.3048, 1e-9);

    LcOpSceneProps held;
    // Both values differ from the defaults of 1.0 and 0.3, so a default written over them would
    // show.
    held.SetHeadlightIntensity(0.5);
    held.SetHeadlightAmbient(0.05);
    held.AddDefaultSceneProps(LcOaUnit::eMETRES);
    EXPECT_EQ(held.GetHeadlightIntensity(), 0.5);
    EXPECT_EQ(held.GetHeadlightAmbient(), 0.05);
    ASSERT_NE(held.GetCurrentViewPoint(), nullptr);
    // The viewpoint is completed here as well, although this document already had some properties
    // of its own.
    EXPECT_EQ(held.GetCurrentViewPoint()->GetRenderStyle(), LcNvViewPoint::eSHADED);
}

TEST(SceneProps, OverlayCopyKeepsNameAndCommentIdentifier)
{
    LcOpSceneSet a, b;
    a.SetHeadlightIntensity(0.9);
    a.EditSavedFilename() = reinterpret_cast<const unsigned short *>(u"/a.tkf");
    a.EditNextCommentId() = 40;
    // The two identifiers differ so that the check can tell them apart: after CopyFrom a still has
    // its 40 and not the 7 of b, while the headlight changes from 0.9 to 0.2.
    b.SetBackgroundColor(LcLVec3f(1, 1, 1));
    b.SetHeadlightIntensity(0.2);
    b.EditNextCommentId() = 7;
    a.CopyFrom(b);
    EXPECT_EQ(a.GetHeadlightIntensity(), 0.2);
    EXPECT_EQ(a.GetBackgroundColor()[0], 1.0);
    EXPECT_EQ(a.GetNextCommentId(), 40u);
    EXPECT_TRUE(a.GetSavedFilename().Equal(reinterpret_cast<const unsigned short *>(u"/a.tkf")));
    // The copy constructor, unlike CopyFrom, does carry the comment identifier over. It takes just
    // the properties part of the scene set, and its elements are new objects, so editing one side
    // leaves the other alone.
    LcOpSceneProps copy(a);
    EXPECT_EQ(copy.GetNextCommentId(), 40u);
    EXPECT_NE(copy.GetHeadlightElement(), a.GetHeadlightElement());
    a.ClearCurrentView();
    a.SwapProps(copy);
    // The copy was made after the overlay, so the swap brings back the same 0.2.
    EXPECT_EQ(a.GetHeadlightIntensity(), 0.2);
}

// A scene that drops its statistics and reports no cross-references, for tests that look only at
// properties and viewpoints.
class ViewScene : public LcOpTarnwickScene
{
public:
    ViewScene() : LcOpTarnwickScene("zuptestscene") {}
    void ISetSceneStats(const LcUWideString &) override {}
};

TEST(SceneProps, FirstViewpointComesFromTheCurrentView)
{
    ViewScene scene;
    LcNvViewPoint vp;
    scene.InitializeViewPoint(&vp); // no partition, no current view: untouched
    // Compared with a newly made viewpoint, so that the check does not depend on which parts one
    // starts with.
    EXPECT_EQ(vp.GetParts(), LcNvViewPoint().GetParts());

    LcNvViewPoint stored;
    stored.SetRenderStyle(LcNvViewPoint::eSHADED);
    LcNvCamera camera;
    camera.SetPosition(LcLPos3f(1, 2, 3));
    stored.SetCamera(camera);
    scene.EditProps().SetCurrentViewPoint(&stored);
    scene.InitializeViewPoint(&vp);
    EXPECT_TRUE(vp == stored);
}

} // namespace

namespace
{

// Twelve triangles of a box, enough for the partition to build its
// runtime hierarchy.
class BoxGeometry : public LcOaGeometry
{
public:
    explicit BoxGeometry(const LcLBox3f &box) : m_box(box) {}
    void Generate() override
    {
        const LcLPos3f &a = m_box.GetMin();
        const LcLPos3f &b = m_box.GetMax();
        // The three low bits of i choose between minimum and maximum for x, y and z. For the box
        // used below, i = 5 has bits 1 and 4 set and gives (12, 20, 31).
        auto corner = [&](int i) {
            return LcLPos3f((i & 1) ? b[0] : a[0], (i & 2) ? b[1] : a[1], (i & 4) ? b[2] : a[2]);
        };
        // Each row lists the corners of one face in order around its edge, counter-clockwise seen
        // from outside, so that the normals of all faces point outwards. Keep that order when
        // changing a row.
        static const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                        {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        Begin(0, 8);
        // The index pattern splits each face along the diagonal from its first to its third
        // corner, which gives 6 faces of 2 triangles, or 36 vertices.
        for (const auto &q : quads)
            for (int k : {0, 1, 2, 0, 2, 3})
                TriangleVertex(corner(q[k]));
        End();
    }
    LcLBox3f m_box;
};

TEST(SceneProps, DefaultViewpointViewsTheWholeModelUpright)
{
    ViewScene scene;
    LcOaPartition *partition = new LcOaPartition;
    partition->AddChild(new BoxGeometry(LcLBox3f(LcLPos3f(10, 20, 30), LcLPos3f(12, 24, 31))));
    scene.SetPartition(partition);
    // The update must run before the viewpoint is asked for: it builds the hierarchy that the next
    // check looks for.
    ASSERT_EQ(scene.InitialUpdate(nullptr), 1);
    ASSERT_NE(partition->GetTravRoot(), nullptr);

    LcNvViewPoint vp;
    // The up direction is set beforehand because the default camera is stood upright along it; the
    // camera's own up vector is then expected to match.
    vp.SetWorldUpVector(LcLUnitVec3f(0, 0, 1));
    scene.InitializeViewPoint(&vp);
    ASSERT_TRUE(vp.HasPart(LcNvViewPoint::eCAMERA));
    EXPECT_FALSE(vp.HasPart(LcNvViewPoint::eFOCAL_DISTANCE));
    const LcNvCamera &camera = vp.GetCamera();
    LcLVec3f up = camera.UpVector();
    EXPECT_NEAR(up[2], 1.0, 1e-9);
    // The box's centre lies on the line of sight, in front of the camera.
    LcLVec3f toCentre = LcLPos3f(11, 22, 30.5) - camera.GetPosition();
    LcLVec3f dir = camera.ViewDir();
    // Splits the way to the centre into a part along the view and a rest. A positive part puts the
    // box in front of the camera, and the length of the rest is the distance of the centre from
    // the line of sight, which should be 0.
    double along = toCentre.Dot(dir);
    EXPECT_GT(along, 0.0);
    EXPECT_NEAR((toCentre - dir * along).Length(), 0.0, 1e-6);
}

} // namespace
