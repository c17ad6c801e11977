// The view setting elements: defaults, stream forms by format version,
// copies and how they follow the model's world space.

#include <gtest/gtest.h>

#include <vector>

#include "StandardTestSupport.h"
#include "action/LcOpModelAction.h"
#include "clip/LcOaClipPlane.h"
#include "vector/LcLUnitVec3f.h"
#include "standard/LcOpBackgroundElement.h"
#include "standard/LcOpCullingElement.h"
#include "standard/LcOpCurrentViewElement.h"
#include "standard/LcOpHeadlightElement.h"
#include "standard/LcOpPlanViewElement.h"
#include "standard/LcOpSectionViewElement.h"
#include "standard/LcOpSpeedElement.h"

namespace
{

// A view looking from (1, 2, 3) with three clip planes.
LcOpAnonView SampleView()
{
    LcOpAnonView view;
    LcNvViewPoint *vp = view.EditViewPoint();
    // The camera is copied into a local here, so the new position reaches the view only through
    // SetCamera below.
    LcNvCamera camera = vp->GetCamera();
    camera.SetPosition(LcLPos3f(1.0, 2.0, 3.0));
    vp->SetCamera(camera);
    // Editing an index past the end grows the set, so three passes give three planes. Their
    // distances 0, 1 and 2 differ, so a lost or swapped plane makes two views unequal.
    for (int i = 0; i < 3; ++i)
        view.EditClipPlanes()->Edit(i)->m_plane = LcLPlane3f(LcLUnitVec3f(0.0, 0.0, 1.0), (double)i);
    return view;
}

// Compares exactly, with no tolerance, so it suits values that were stored and handed back but not
// ones that were computed.
bool Same(const LcLVec3f &a, const LcLVec3f &b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

} // namespace

TEST(ViewElements, DefaultsAreTheDocumentedOnes)
{
    EXPECT_DOUBLE_EQ(LcOpSpeedElement().GetTargetFrameTime(), 0.1);
    LcOpCullingElement culling;
    EXPECT_EQ(culling.GetBackfaceCull(), ZuglContext::eBACKFACE_SOLID);
    EXPECT_EQ(culling.GetAreaCullThreshold(), 0.0);
    LcOpHeadlightElement headlight;
    EXPECT_EQ(headlight.GetAmbient(), 0.0);
    EXPECT_EQ(headlight.GetIntensity(), 0.0);
    EXPECT_TRUE(Same(LcOpBackgroundElement().GetColor(), LcLVec3f(0.0, 0.0, 0.0)));
    EXPECT_TRUE(LcOpPlanViewElement().Get() == LcOpAnonView());
}

TEST(ViewElements, CullingCarriesItsBackfaceModeFromVersion65)
{
    // Each row writes one mode at one format version and names the mode expected after reading.
    // Version 64 has no place for the mode, so OFF and ON both come back as SOLID; from 65 on the
    // written mode returns.
    struct Case
    {
        int version;
        ZuglContext::BackfaceCull written, read;
    } cases[] = {
        {64, ZuglContext::eBACKFACE_OFF, ZuglContext::eBACKFACE_SOLID},
        {64, ZuglContext::eBACKFACE_ON, ZuglContext::eBACKFACE_SOLID},
        {65, ZuglContext::eBACKFACE_OFF, ZuglContext::eBACKFACE_OFF},
        {72, ZuglContext::eBACKFACE_ON, ZuglContext::eBACKFACE_ON},
    };
    for (const Case &c : cases) {
        LcOpCullingElement culling;
        culling.SetAreaCullThreshold(0.25);
        culling.SetMaxNearDistance(2.0);
        culling.SetMinFarDistance(900.0);
        culling.SetBackfaceCull(c.written);
        LcOpCullingElement back;
        // The target starts at ON, so the SOLID expected in the version 64 rows shows that reading
        // resets a mode the stream lacks instead of keeping the old one.
        back.SetBackfaceCull(ZuglContext::eBACKFACE_ON);
        ASSERT_EQ(ReadElement(WriteElement(culling, c.version, nullptr), &back, nullptr), 0) << c.version;
        EXPECT_EQ(back.GetBackfaceCull(), c.read) << c.version;
        EXPECT_EQ(back.GetAreaCullThreshold(), 0.25);
        EXPECT_EQ(back.GetMaxNearDistance(), 2.0);
        EXPECT_EQ(back.GetMinFarDistance(), 900.0);
    }
    // A mode the drawing layer does not know reads as the default.
    std::vector<unsigned char> bytes = TkWriteElementBytes(72, [](LcUWriteStream *stream) {
        // Builds the version 72 contents by hand: the three distance values come first and the
        // mode last, so the mode read is the 77.
        for (int i = 0; i < 3; ++i)
            stream->WriteFloat(1.0);
        stream->WriteEnum(77);
    });
    LcOpCullingElement odd;
    // Starts away from the default, so SOLID afterwards must come from the read. The read itself
    // still returns 0: an unknown mode is not a stream error.
    odd.SetBackfaceCull(ZuglContext::eBACKFACE_OFF);
    EXPECT_EQ(ReadElement(bytes, &odd, nullptr), 0);
    EXPECT_EQ(odd.GetBackfaceCull(), ZuglContext::eBACKFACE_SOLID);

    LcOpCullingElement off, copy;
    off.SetBackfaceCull(ZuglContext::eBACKFACE_OFF);
    copy.CopyFrom(&off);
    EXPECT_EQ(copy.GetBackfaceCull(), ZuglContext::eBACKFACE_OFF);
}

TEST(ViewElements, ValueElementsReadBackWhatTheyWrote)
{
    LcOpBackgroundElement background;
    background.SetColor(LcLVec3f(0.1, 0.5, 0.9));
    LcOpHeadlightElement headlight;
    headlight.SetAmbient(0.3);
    headlight.SetIntensity(0.7);
    LcOpSpeedElement speed;
    speed.SetTargetFrameTime(0.04);

    LcOpBackgroundElement background2;
    LcOpHeadlightElement headlight2;
    LcOpSpeedElement speed2;
    // ReadElement returns 0 on success. Each target is a fresh element holding defaults that
    // differ from the values written, so a read that did nothing would fail the checks below.
    EXPECT_EQ(ReadElement(WriteElement(background, 72, nullptr), &background2, nullptr), 0);
    EXPECT_EQ(ReadElement(WriteElement(headlight, 72, nullptr), &headlight2, nullptr), 0);
    EXPECT_EQ(ReadElement(WriteElement(speed, 72, nullptr), &speed2, nullptr), 0);
    EXPECT_TRUE(Same(background2.GetColor(), LcLVec3f(0.1, 0.5, 0.9)));
    // 0.3 has no exact binary form, so this exact comparison would fail if the value were narrowed
    // to single precision on its way through the stream.
    EXPECT_EQ(headlight2.GetAmbient(), 0.3);
    EXPECT_EQ(headlight2.GetIntensity(), 0.7);
    EXPECT_EQ(speed2.GetTargetFrameTime(), 0.04);

    // Truncated contents end in a stream error, never a crash.
    std::vector<unsigned char> bytes = WriteElement(headlight, 72, nullptr);
    // Tries the prefixes from empty up to two bytes short of the whole: 16 bytes would give cuts 0
    // to 14. Adding 1 to cut, rather than subtracting 1 from the size, keeps an empty vector from
    // wrapping round to a huge limit.
    for (size_t cut = 0; cut + 1 < bytes.size(); ++cut) {
        LcOpHeadlightElement part;
        EXPECT_NE(
            ReadElement(std::vector<unsigned char>(bytes.begin(), bytes.begin() + (long)cut), &part, nullptr),
            0)
            << cut;
    }
}

TEST(ViewElements, ViewsReadBackAndSetViewPointDropsTheClipPlanes)
{
    LcOpSectionViewElement section;
    section.Set(SampleView());
    LcOpSectionViewElement back;
    ASSERT_EQ(ReadElement(WriteElement(section, 72, nullptr), &back, nullptr), 0);
    EXPECT_TRUE(back.Get() == SampleView());
    // Read over a view with more planes, the view read is the one written.
    LcOpSectionViewElement more;
    LcOpAnonView five = SampleView();
    // Index 4 lies past the three sample planes, so the set grows to five and the read below has
    // to shrink it back to three.
    five.EditClipPlanes()->Edit(4)->m_enabled = 1;
    more.Set(five);
    ASSERT_EQ(ReadElement(WriteElement(section, 72, nullptr), &more, nullptr), 0);
    EXPECT_EQ(more.Get().GetClipPlanes().Size(), 3);
    EXPECT_TRUE(more.Get() == SampleView());

    LcOpCurrentViewElement current;
    current.Set(SampleView());
    // Makes sure there are planes to lose; otherwise the comparison with an empty set below would
    // prove nothing.
    ASSERT_EQ(current.Get().GetClipPlanes().Size(), 3);
    LcNvViewPoint vp = SampleView().GetViewPoint();
    current.SetViewPoint(&vp);
    EXPECT_TRUE(current.GetViewPoint() == vp);
    EXPECT_TRUE(current.Get().GetClipPlanes() == LcOaClipPlaneSet());

    LcOpPlanViewElement plan, planCopy;
    plan.Set(SampleView());
    planCopy.CopyFrom(&plan);
    EXPECT_TRUE(planCopy.Get() == SampleView());
}

TEST(ViewElements, AWorldSpaceActionMovesOnlyTheViews)
{
    LcLTransform3f moved;
    moved.MakeTranslation(LcLVec3f(10.0, 0.0, 0.0));
    LcOpModelAction action(moved, 0);

    LcOpCurrentViewElement current;
    LcOpPlanViewElement plan;
    LcOpSectionViewElement section;
    current.Set(SampleView());
    plan.Set(SampleView());
    section.Set(SampleView());
    LcOpAnonView expected = SampleView();
    expected.Transform(moved);
    // Guards the checks below: if Transform changed nothing, views that ignored the action would
    // still equal the expected one.
    ASSERT_TRUE(expected != SampleView());

    LcOpBackgroundElement background;
    background.SetColor(LcLVec3f(1.0, 0.0, 0.0));
    LcOpSpeedElement speed;
    LcOpCullingElement culling;
    culling.SetMinFarDistance(5.0);
    LcOpHeadlightElement headlight;
    headlight.SetIntensity(0.5);
    // The calls go through the base class, as for a list of mixed elements. The vector holds plain
    // pointers to the locals above and owns none of them.
    for (LcOpElement *e :
         std::vector<LcOpElement *>{&current, &plan, &section, &background, &speed, &culling, &headlight})
        e->UpdateModel(&action);
    EXPECT_TRUE(current.Get() == expected);
    EXPECT_TRUE(plan.Get() == expected);
    EXPECT_TRUE(section.Get() == expected);
    EXPECT_TRUE(Same(background.GetColor(), LcLVec3f(1.0, 0.0, 0.0)));
    EXPECT_EQ(speed.GetTargetFrameTime(), 0.1);
    EXPECT_EQ(culling.GetMinFarDistance(), 5.0);
    EXPECT_EQ(headlight.GetIntensity(), 0.5);

    // Other kinds of action leave the views alone.
    LcOpModelAction prewrite(nullptr, nullptr, nullptr);
    // The plan view has already moved once, so a second shift by this action would show as a
    // difference from the expected view.
    plan.UpdateModel(&prewrite);
    EXPECT_TRUE(plan.Get() == expected);
}
