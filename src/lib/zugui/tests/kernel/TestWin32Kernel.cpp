// The desktop kernel and its window viewer: the speed options against the
// settings store (whole-part stress comparison, copy detail only for 1,
// numbers in the C locale), the tools the kernel makes, and the viewer
// applying the speed options when it is reset and when the global
// properties change.

#include <cstdio>

#include "TkTestCommaLocale.h"
#include "Win32KernelFixture.h"
#include "kernel/LcOmGlobalProps.h"
#include "kernel/LcOmSpeedProps.h"
#include "registry/LcOpRegistry.h"
#include "registry/LcUSysRegistry.h"
#include "state/LcOpAutoLock.h"
#include "state/LcOpPluginEnum.h"
#include "string/LcUStringBuffer.h"
#include "tool/LcOpHyperlinkTool.h"
#include "tool/LcOpMeasureTool.h"
#include "tool/LcOpRedlineTool.h"
#include "tool/LcOpTooltipTool.h"
#include "tool/LcOpSelectTool.h"

namespace
{

using kerneltest::HeadlessViewer;
using kerneltest::Win32KernelFixture;

// Reads without writing anything back: the user's copy only.
constexpr LcUSysRegistry::Mode kPeek = 1;

std::string SpeedSection()
{
    // The section name is built by the registry code, not spelled out here, and is returned as a
    // std::string because the buffer ends with the function.
    LcUStringBuffer s;
    LcOpRegistry::MakeOptionsSection(&s, "Speed");
    return s.GetString();
}

TEST(SpeedProps, StressScalingComparesByItsWholePartAndEveryOtherMemberExactly)
{
    // The whole part is taken towards zero: -0.5 and 0.5 both give 0 and are equal, where rounding
    // down would give -1 and 0. In the last case -1.5 gives -1 against 0, so the two differ.
    struct Case
    {
        double a, b;
        bool equal;
    };
    for (const Case &c : {Case{1.2, 1.8, true}, Case{1.8, 2.1, false}, Case{0.0, 0.9, true},
                          Case{-0.5, 0.5, true}, Case{-1.5, 0.5, false}}) {
        LcOmSpeedProps a, b;
        a.m_stress_scaling = c.a;
        b.m_stress_scaling = c.b;
        EXPECT_EQ(a == b, c.equal) << c.a << " against " << c.b;
        EXPECT_EQ(a != b, !c.equal) << c.a << " against " << c.b;
    }
    // Each of these members is raised by one in turn, so a comparison that forgets one of them
    // fails. A new int member is not covered until it is added to this list.
    int LcOmSpeedProps::*members[] = {&LcOmSpeedProps::m_acceleration,
                                      &LcOmSpeedProps::m_render_policy,
                                      &LcOmSpeedProps::m_interactive_transparency,
                                      &LcOmSpeedProps::m_overhead_adjust,
                                      &LcOmSpeedProps::m_copy_detail,
                                      &LcOmSpeedProps::m_point_size,
                                      &LcOmSpeedProps::m_line_size,
                                      &LcOmSpeedProps::m_snap_point_size,
                                      &LcOmSpeedProps::m_heads_up_mode,
                                      &LcOmSpeedProps::m_occlusion_culling};
    for (auto member : members) {
        LcOmSpeedProps a, b;
        b.*member += 1;
        EXPECT_FALSE(a == b);
        EXPECT_TRUE(a != b);
    }
}

TEST(SpeedProps, DefaultsAreTheDocumentedOnes)
{
    // These defaults matter beyond construction: the test on an empty store below expects missing
    // settings to read as exactly this record.
    LcOmSpeedProps p;
    EXPECT_EQ(p.m_acceleration, 1);
    EXPECT_EQ(p.m_render_policy, 3);
    EXPECT_EQ(p.m_interactive_transparency, 1);
    EXPECT_EQ(p.m_overhead_adjust, 0);
    EXPECT_EQ(p.m_stress_scaling, 1.0);
    EXPECT_EQ(p.m_copy_detail, 0);
    EXPECT_EQ(p.m_point_size, 1);
    EXPECT_EQ(p.m_line_size, 1);
    EXPECT_EQ(p.m_snap_point_size, 3);
    EXPECT_EQ(p.m_heads_up_mode, 0);
    EXPECT_EQ(p.m_occlusion_culling, 0);
}

class SpeedPropsStore : public Win32KernelFixture
{
protected:
    void SetUp() override
    {
        // The base class is set up first, then the whole key is removed, so a value left by an
        // earlier test cannot pass for a default or for a value just written.
        Win32KernelFixture::SetUp();
        // A fresh store for each test.
        LcUStringBuffer root;
        LcUSysRegistry::GetBaseKey(&root);
        LcUSysRegistry::RegZapKey(9, (std::string("Software\\") + root.GetString()).c_str());
    }
};

TEST_F(SpeedPropsStore, WrittenValuesReadBackIntoTheirSectionsAndTheStressIsCLocaleText)
{
    // Every value set here differs from its default, so a member that is not stored, or not read
    // back, returns as the default and shows up in the comparison.
    LcOmSpeedProps p;
    p.m_acceleration = 2;
    p.m_render_policy = 4;
    p.m_interactive_transparency = 0;
    p.m_overhead_adjust = 1;
    p.m_stress_scaling = 1.5;
    p.m_copy_detail = 1;
    p.m_point_size = 2;
    p.m_line_size = 3;
    p.m_snap_point_size = 7;
    p.m_heads_up_mode = 1;
    p.m_occlusion_culling = 1;
    {
        // The comma locale is in force only while the values are written. The stored text must
        // still be "1.5" and not "1,5".
        TkTestCommaLocale comma;
        p.RegisterValues();
    }
    const std::string speed = SpeedSection();
    // The fallback -1 is none of the values written, so a missing entry cannot look right. Peeking
    // also keeps the read itself from storing the fallback.
    EXPECT_EQ(LcUSysRegistry::GetInt32("OpenGL", "Acceleration", -1, kPeek), 2);
    EXPECT_EQ(LcUSysRegistry::GetInt32("OpenGL", "Copy Detail", -1, kPeek), 1);
    EXPECT_EQ(LcUSysRegistry::GetInt32(speed.c_str(), "Render Policy", -1, kPeek), 4);
    EXPECT_EQ(LcUSysRegistry::GetInt32(speed.c_str(), "Snap Point Size", -1, kPeek), 7);
    LcUStringBuffer stress;
    LcUSysRegistry::GetString(speed.c_str(), "Stress Scaling", "none", &stress, kPeek);
    EXPECT_STREQ(stress.GetString(), "1.5");

    LcOmSpeedProps back;
    {
        // Reading is tried under the comma locale as well, where a parser that follows the locale
        // would stop at the point and give 1.
        TkTestCommaLocale comma;
        back.RestoreValues();
    }
    // Checked on its own because the record's comparison looks only at the whole part: 1.0 would
    // count as equal to 1.5 in the next line.
    EXPECT_EQ(back.m_stress_scaling, 1.5);
    EXPECT_TRUE(back == p);
    EXPECT_EQ(back.m_render_policy, 4);
    EXPECT_EQ(back.m_line_size, 3);
    EXPECT_EQ(back.m_occlusion_culling, 1);
}

TEST_F(SpeedPropsStore, RestoringAnEmptyStoreGivesTheDefaultsAndWritesThemBack)
{
    LcOmSpeedProps p;
    // A value that is not the default, so the 1 expected below can only come from the restore
    // overwriting it.
    p.m_point_size = 9;
    p.RestoreValues();
    EXPECT_TRUE(p == LcOmSpeedProps());
    EXPECT_EQ(p.m_point_size, 1);
    // The peeking reads find the defaults in the store, which was empty before, so the restore
    // itself has written them. The stress is stored with its decimal, "1.0".
    EXPECT_EQ(LcUSysRegistry::GetInt32("OpenGL", "Acceleration", -1, kPeek), 1);
    EXPECT_EQ(LcUSysRegistry::GetInt32(SpeedSection().c_str(), "Snap Point Size", -1, kPeek), 3);
    LcUStringBuffer stress;
    LcUSysRegistry::GetString(SpeedSection().c_str(), "Stress Scaling", "none", &stress, kPeek);
    EXPECT_STREQ(stress.GetString(), "1.0");
}

TEST_F(SpeedPropsStore, CopyDetailIsOnOnlyForTheValueOneAndABadStressTextGivesTheDefault)
{
    struct Case
    {
        int stored;
        int on;
    };
    // On means exactly 1: neither 2 nor -1 counts, although both are non-zero.
    for (const Case &c : {Case{0, 0}, Case{1, 1}, Case{2, 0}, Case{-1, 0}}) {
        ASSERT_EQ(LcUSysRegistry::SetInt32("OpenGL", "Copy Detail", c.stored, 9), 1);
        LcOmSpeedProps p;
        p.RestoreValues();
        EXPECT_EQ(p.m_copy_detail, c.on) << "stored " << c.stored;
    }
    // The words "nan" and "inf" are accepted as numbers by the standard C parser, so a check that
    // merely asks whether the text could be parsed would let them through. They have to give the
    // default like the other texts.
    for (const char *text : {"fast", "", "nan", "inf"}) {
        ASSERT_EQ(LcUSysRegistry::SetString(SpeedSection().c_str(), "Stress Scaling", text, 9), 1);
        LcOmSpeedProps p;
        // Starts from 5.0, so the expected 1.0 shows that bad text sets the default and does not
        // just leave the member as it was.
        p.m_stress_scaling = 5.0;
        p.RestoreValues();
        EXPECT_EQ(p.m_stress_scaling, 1.0) << "stored \"" << text << "\"";
    }
}

TEST_F(Win32KernelFixture, GlobalPropsRegisterAndRestoreBothParts)
{
    LcOmGlobalProps props;
    props.m_speed.m_line_size = 4;
    props.m_select.m_radius = 6;
    props.RegisterValues();
    // A separate object, so the values 4 and 6 can reach it only through the store.
    LcOmGlobalProps back;
    back.RestoreValues();
    EXPECT_EQ(back.m_speed.m_line_size, 4);
    EXPECT_EQ(back.m_select.m_radius, 6);
    LcOmGlobalProps copy(back);
    EXPECT_TRUE(copy.m_speed == back.m_speed);
    EXPECT_EQ(copy.m_select.m_radius, 6);
}

TEST_F(Win32KernelFixture, TheDesktopFormsOfTheToolsAreMadeAndJoinTheWindowHandlersInOrder)
{
    LcOmWin32KernelEx kernel;
    HeadlessViewer viewer(&kernel);
    kernel.SetViewer(&viewer);
    kernel.CreateTools();
    EXPECT_NE(kernel.GetHyperLinkTool(), nullptr);
    EXPECT_NE(kernel.GetSelectTool(), nullptr);
    EXPECT_NE(kernel.GetTooltipTool(), nullptr);
    EXPECT_NE(kernel.GetRedlineTool(), nullptr);
    EXPECT_NE(kernel.GetMeasureTool(), nullptr);
    EXPECT_NE(kernel.GetOverlayTool(), nullptr);
    // Hyperlink, redline, measure and tooltip forms handle window events, in
    // that order.
    ASSERT_EQ(kernel.GetWin32Handlers().GetNumHandlers(), 4);
    // The tool pointer and the handler pointer are different base types of one object and may have
    // different addresses, so dynamic_cast is used to reach the handler. It gives null for a tool
    // that is no handler.
    EXPECT_EQ(kernel.GetWin32Handlers().GetHandler(0),
              dynamic_cast<LcOmWin32Handler *>(kernel.EditHyperLinkTool()));
    EXPECT_EQ(kernel.GetWin32Handlers().GetHandler(1),
              dynamic_cast<LcOmWin32Handler *>(kernel.EditRedlineTool()));
    EXPECT_EQ(kernel.GetWin32Handlers().GetHandler(2),
              dynamic_cast<LcOmWin32Handler *>(kernel.EditMeasureTool()));
    EXPECT_EQ(kernel.GetWin32Handlers().GetHandler(3),
              dynamic_cast<LcOmWin32Handler *>(kernel.EditTooltipTool()));
    EXPECT_EQ(viewer.IsWindowViewer(), 1);
    EXPECT_EQ(viewer.GetKernel(), &kernel);
    EXPECT_EQ(static_cast<LcOmWin32KernelViewer &>(viewer).GetKernel(), &kernel);
    // The tools go while the viewer is still attached. The viewer is then detached because it is
    // declared after the kernel and so destroyed before it.
    kernel.DestroyTools();
    kernel.SetViewer(nullptr);
}

TEST_F(Win32KernelFixture, ComponentsStartTheKernelChainAndStopItAgain)
{
    // The fixture started the chain once; these counts are the fixture's.
    EXPECT_TRUE(LcOmWin32Kernel::IsInitialised());
    EXPECT_TRUE(LcOmWin32Handler::IsInitialised());
    EXPECT_TRUE(LcOpKernelEx::IsInitialised());
    EXPECT_EQ(LcOmWin32KernelEx::Initialise(), 0);
    // This ends only the extra start made on the line before. The fixture's own start still
    // counts, so the chain must remain initialised.
    EXPECT_EQ(LcOmWin32KernelEx::Terminate(), 0);
    EXPECT_TRUE(LcOmWin32KernelEx::IsInitialised());
}

// Keeps only the latest call, and a size change stores its width and height in the same m_x and
// m_y as a click. The context menu is not overridden, so for that event the base class answers.
class HandlerSpy : public LcOmWin32Handler
{
public:
    int OnRButtonDown(LcOpKernelViewer *viewer, unsigned, int x, int y) override
    {
        m_viewer = viewer;
        m_x = x;
        m_y = y;
        return 1;
    }
    void OnSize(LcOpKernelViewer *viewer, unsigned, int cx, int cy) override
    {
        m_viewer = viewer;
        m_x = cx;
        m_y = cy;
    }
    LcOpKernelViewer *m_viewer = nullptr;
    int m_x = 0, m_y = 0;
};

TEST_F(Win32KernelFixture, TheViewerRoutesToTheKernelsHandlersWithItselfAndDetachedToNobody)
{
    LcOmWin32KernelEx kernel;
    HeadlessViewer viewer(&kernel);
    HandlerSpy spy;
    kernel.EditWin32Handlers().AddHandler(&spy);
    // The viewer was never given to SetViewer; the kernel passed to its constructor is enough for
    // the events to reach the handlers.
    EXPECT_EQ(viewer.OnRButtonDown(1, 12, 34), 1);
    EXPECT_EQ(spy.m_viewer, &viewer);
    EXPECT_EQ(spy.m_x, 12);
    viewer.OnSize(0, 300, 200);
    EXPECT_EQ(spy.m_y, 200);
    EXPECT_EQ(viewer.OnContextMenu(nullptr, 1, 1), 0);
    // The spy is declared last and so destroyed first; taking it out keeps the kernel's list from
    // holding a pointer to it.
    kernel.EditWin32Handlers().RemoveHandler(&spy);

    // Without a kernel there are no handlers to ask: the answers are 0, and the size change just
    // has to return.
    HeadlessViewer detached(nullptr);
    EXPECT_EQ(detached.OnRButtonDown(1, 1, 1), 0);
    EXPECT_EQ(detached.PreTranslateMessage(nullptr), 0);
    detached.OnSize(0, 1, 1);
}

TEST_F(Win32KernelFixture, AGlobalPropsChangeReappliesTheSpeedOptionsToEveryWindowViewer)
{
    LcOmWin32KernelEx kernel;
    // Both viewers belong to the kernel, but only the first is attached with SetViewer. The second
    // must receive the change all the same.
    HeadlessViewer main(&kernel), second(&kernel);
    kernel.SetViewer(&main);
    // Attaching applied the defaults.
    EXPECT_EQ(main.GetPointSize(), 1.0f);
    EXPECT_EQ(main.GetMaxStress(), 1.0);
    EXPECT_EQ(second.IsOcclusionCullingRequested(), 0);

    {
        // The change is announced when the lock is released at the end of this block, so the
        // viewers are checked only after it.
        LcOpAutoLock lock(&kernel, LcOpPluginEnum::ePART_GLOBAL_PROPS);
        ASSERT_TRUE(lock.IsLocked());
        LcOmSpeedProps &speed = kernel.EditOmGlobalProps().m_speed;
        speed.m_point_size = 4;
        speed.m_line_size = 3;
        speed.m_snap_point_size = 6;
        // The viewers get the full 2.5, although two records are compared by the whole part alone.
        // Against the default 1.0 the whole part differs too.
        speed.m_stress_scaling = 2.5;
        speed.m_interactive_transparency = 0;
        speed.m_overhead_adjust = 1;
        speed.m_copy_detail = 1;
        speed.m_occlusion_culling = 1;
        speed.m_acceleration = 2;
        // Not applied by the viewer.
        speed.m_render_policy = 1;
    }
    for (HeadlessViewer *v : {&main, &second}) {
        EXPECT_EQ(v->GetPointSize(), 4.0f);
        EXPECT_EQ(v->GetLineWidth(), 3.0f);
        EXPECT_EQ(v->GetMaxStress(), 2.5);
        EXPECT_EQ(v->IsInteractiveTransparency(), 0);
        EXPECT_EQ(v->IsCompensateForOverhead(), 1);
        EXPECT_EQ(v->GetCopyDetail(), 1);
        EXPECT_EQ(v->IsOcclusionCullingRequested(), 1);
    }
    // The acceleration is checked in the settings store, where applying the options writes it, and
    // not on the viewers.
    EXPECT_EQ(LcUSysRegistry::GetInt32("OpenGL", "Acceleration", -1, kPeek), 2);
    // Detaches the viewer before it is destroyed, as it goes out of scope ahead of the kernel.
    kernel.SetViewer(nullptr);
}

TEST_F(Win32KernelFixture, SetPropertiesAppliesTheRecordWithoutAKernel)
{
    HeadlessViewer viewer(nullptr);
    LcOmSpeedProps p;
    p.m_point_size = 5;
    p.m_snap_point_size = 8;
    p.m_acceleration = 3;
    viewer.SetProperties(p);
    EXPECT_EQ(viewer.GetPointSize(), 5.0f);
    // The acceleration reaches the store even without a kernel, so it is SetProperties itself that
    // writes it.
    EXPECT_EQ(LcUSysRegistry::GetInt32("OpenGL", "Acceleration", -1, kPeek), 3);
    // Redraw requests only gather bits while there are no window services.
    viewer.RequestRedraw(LcOaViewer::eREDRAW_WINDOW);
    viewer.RequestDelayedRedraw(LcOaViewer::eREDRAW_CONTINUE);
    // Both bits of the mask have to be set, so the second request must add to what the first
    // gathered and not replace it. Other bits are ignored.
    EXPECT_EQ(viewer.GetRedrawBits() & 0x5u, 0x5u);
}

} // namespace
