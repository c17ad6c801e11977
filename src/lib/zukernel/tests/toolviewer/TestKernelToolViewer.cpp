// The tool viewer over a real tool kernel, real navigation and real
// off-screen OpenGL: input goes to the override handlers, then to the
// current tool's or to navigation; cursors follow the same order and the
// navigation driver's style; a focus click turns the camera towards the
// clicked point and forces the picked fragment to be drawn only until the
// new view has been drawn; the tool follows the navigation mode of the
// active viewer; the kernel's render handlers draw in every frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../tool/ToolTestKernel.h"
#include "driver/LcNvDriver.h"
#include "driver/LcNvNavigator.h"
#include "fragment/LcOaFragment.h"
#include "light/LcOaLight.h"
#include "shadow/LcOpShadowElements.h"
#include "standard/LcOpStandardElements.h"
#include "toolviewer/LcOpOffscreenKernelToolViewer.h"

namespace
{

using tooltest::LogHandler;
using tooltest::ToolKernel;

constexpr int kSize = 64;
// The window's arrow keys for the navigation tables.
constexpr unsigned short kUp = 38, kDown = 40, kLeft = 37, kRight = 39;
// Mouse modifier words: Shift, Control.
constexpr unsigned kShift = 1, kControl = 4;

std::string Join(const std::vector<std::string> &log)
{
    std::string out;
    for (size_t i = 0; i < log.size(); ++i)
        out += (i ? " " : "") + log[i];
    return out;
}

class ToolViewerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcOpKernelTool::Initialise();
        LcOpStandardElements::Initialise();
        LcOpShadowElements::Initialise();
        LcOaViewer::Initialise();
        LcOaLight::Initialise();
        m_viewer = std::make_unique<LcOpOffscreenKernelToolViewer>();
        ASSERT_EQ(m_viewer->Create(kSize, kSize), 1) << m_viewer->GetErrorText();
        m_viewer->GetNavigator()->RegisterDrivers(kUp, kDown, kLeft, kRight);
        m_kernel = std::make_unique<ToolKernel>(m_viewer.get());
        m_viewer->Attach(m_kernel.get());
        m_override = std::make_unique<LogHandler>("o", &m_log);
        m_tool = std::make_unique<LogHandler>("t", &m_log);
        m_kernel->EditOverrideInputHandlers().AddHandler(m_override.get());
        m_kernel->EditToolInputHandlers().AddHandler(m_tool.get());
    }
    void TearDown() override
    {
        m_kernel->EditOverrideInputHandlers().RemoveHandler(m_override.get());
        m_kernel->EditToolInputHandlers().RemoveHandler(m_tool.get());
        m_kernel.reset();
        m_viewer.reset();
        LcOaLight::Terminate();
        LcOaViewer::Terminate();
        LcOpShadowElements::Terminate();
        LcOpStandardElements::Terminate();
        LcOpKernelTool::Terminate();
    }

    void ShowBox()
    {
        m_kernel->Show({modeltest::MakeBoxModel(u"box", LcLPos3f(-1, -1, -1), LcLPos3f(1, 1, 1),
                                                LcLVec3f(0.9, 0.1, 0.1))});
        m_viewer->DrawPending(50);
    }
    // The navigator's mode as the user changes it in this viewer.
    static void SetParadigm(LcOpKernelToolViewer *viewer, LcNvViewPoint::Paradigm paradigm)
    {
        LcNvNavigator *navigator = viewer->GetNavigator();
        navigator->BeginEditing()->SetParadigm(paradigm);
        navigator->EndEditing(1);
    }
    int NavigationDrives() const { return m_viewer->GetNavigator()->GetCurrentDriver() != nullptr; }

    std::unique_ptr<LcOpOffscreenKernelToolViewer> m_viewer;
    std::unique_ptr<ToolKernel> m_kernel;
    std::vector<std::string> m_log;
    std::unique_ptr<LogHandler> m_override, m_tool;
};

} // namespace

TEST_F(ToolViewerTest, OverridesFirstThenTheToolOrNavigation)
{
    SetParadigm(m_viewer.get(), LcNvViewPoint::eEXAMINE);
    struct Case
    {
        LcOpKernelTool::Tool tool;
        std::vector<std::string> overrideTakes, toolTakes;
        const char *seen;
        int consumed;
        int navigation;
    } cases[] = {
        // No tool: what the overrides leave goes to navigation.
        {LcOpKernelTool::eNORMAL, {}, {"all"}, "o:down", 1, 1},
        {LcOpKernelTool::eNORMAL, {"down"}, {}, "o:down", 1, 0},
        // A tool: the tool's handlers answer, navigation never sees it.
        {LcOpKernelTool::eSELECT, {}, {}, "o:down t:down", 0, 0},
        {LcOpKernelTool::eSELECT, {}, {"down"}, "o:down t:down", 1, 0},
        {LcOpKernelTool::eMEASURE_ANGLE, {"down"}, {"down"}, "o:down", 1, 0},
    };
    for (const Case &c : cases) {
        m_kernel->SetTool(c.tool, nullptr);
        ASSERT_EQ(m_kernel->GetTool(), c.tool);
        if (c.tool == LcOpKernelTool::eNORMAL)
            SetParadigm(m_viewer.get(), LcNvViewPoint::eEXAMINE);
        m_override->m_consumes = c.overrideTakes;
        m_tool->m_consumes = c.toolTakes;
        m_log.clear();
        EXPECT_EQ(m_viewer->MouseDown(0, 1, 10, 10, 0.0), c.consumed) << c.tool;
        EXPECT_EQ(Join(m_log), c.seen) << c.tool;
        EXPECT_EQ(NavigationDrives(), c.navigation) << c.tool;
        EXPECT_EQ(m_viewer->GetNavInput()->IsDragging(), c.navigation) << c.tool;
        m_override->m_consumes = {};
        m_tool->m_consumes = {};
        m_viewer->MouseUp(0, 1, 10, 10, 0.0);
        m_viewer->GetNavigator()->EndDriver(0.0);
    }

    // Every kind of event takes the same road.
    m_kernel->SetTool(LcOpKernelTool::eSELECT, nullptr);
    m_override->m_consumes = {};
    m_tool->m_consumes = {"all"};
    m_log.clear();
    EXPECT_EQ(m_viewer->MouseMove(0, 1, 2, 0.0), 1);
    EXPECT_EQ(m_viewer->MouseDrag(0, 1, 2, 0.0), 1);
    EXPECT_EQ(m_viewer->KeyDown(0, kUp, 0.0), 1);
    EXPECT_EQ(m_viewer->KeyDrag(0, 0.0), 1);
    EXPECT_EQ(m_viewer->KeyUp(0, kUp, 0.0), 1);
    EXPECT_EQ(m_viewer->WheelDrag(0, 0, 120.0, 0.0), 1);
    EXPECT_EQ(Join(m_log),
              "o:move t:move o:drag t:drag o:keydown t:keydown o:keydrag t:keydrag o:keyup t:keyup "
              "o:wheel t:wheel");

    // A detached viewer drops its input.
    LcOpOffscreenKernelToolViewer detached;
    m_log.clear();
    EXPECT_EQ(detached.MouseDown(0, 1, 1, 1, 0.0), 1);
    EXPECT_EQ(detached.GetCursor(0), LcOpInputEnum::eCURSOR_ARROW);
    EXPECT_TRUE(m_log.empty());
}

TEST_F(ToolViewerTest, EachDriverStyleShowsItsCursor)
{
    struct Style
    {
        int style;
        LcOpInputEnum::Cursor cursor;
    } styles[] = {
        {LcNvDriver::eSTYLE_TILT_LOCAL, LcOpInputEnum::eCURSOR_LOOK},
        {LcNvDriver::eSTYLE_TILT_WORLD, LcOpInputEnum::eCURSOR_LOOK},
        {LcNvDriver::eSTYLE_ROLL, LcOpInputEnum::eCURSOR_ROLL},
        {LcNvDriver::eSTYLE_ROTATE_LOCAL, LcOpInputEnum::eCURSOR_LOOK},
        {LcNvDriver::eSTYLE_ROTATE_WORLD, LcOpInputEnum::eCURSOR_WALK},
        {LcNvDriver::eSTYLE_DOLLY, LcOpInputEnum::eCURSOR_ZOOM},
        {LcNvDriver::eSTYLE_DOLLY_WORLD, LcOpInputEnum::eCURSOR_WALK},
        {LcNvDriver::eSTYLE_PAN_LOCAL, LcOpInputEnum::eCURSOR_PAN},
        {LcNvDriver::eSTYLE_PAN_WORLD, LcOpInputEnum::eCURSOR_PAN_WORLD},
        {LcNvDriver::eSTYLE_ORBIT_LOCAL, LcOpInputEnum::eCURSOR_EXAMINE},
        {LcNvDriver::eSTYLE_ORBIT_WORLD, LcOpInputEnum::eCURSOR_ORBIT},
        {LcNvDriver::eSTYLE_SWIVEL, LcOpInputEnum::eCURSOR_LOOK},
        {LcNvDriver::eSTYLE_SWIVEL_WORLD, LcOpInputEnum::eCURSOR_LOOK},
        {LcNvDriver::eSTYLE_WALK, LcOpInputEnum::eCURSOR_WALK},
        {LcNvDriver::eSTYLE_FLY, LcOpInputEnum::eCURSOR_FLY},
        {LcNvDriver::eSTYLE_EXAMINE, LcOpInputEnum::eCURSOR_EXAMINE},
        {LcNvDriver::eSTYLE_TURNTABLE, LcOpInputEnum::eCURSOR_TURNTABLE},
        {LcNvDriver::eSTYLE_ZOOMBOX, LcOpInputEnum::eCURSOR_ZOOM_BOX},
        {18, LcOpInputEnum::eCURSOR_ARROW},
        {-1, LcOpInputEnum::eCURSOR_ARROW},
    };
    for (const Style &s : styles)
        EXPECT_EQ(LcOpNavDirectInput::CursorForStyle(s.style), s.cursor) << s.style;

    // Through the real navigation tables: the driver a left press would
    // start, Control reaching them as the driver's bit 1.
    struct Case
    {
        LcNvViewPoint::Paradigm paradigm;
        unsigned modifiers;
        LcOpInputEnum::Cursor cursor;
    } cases[] = {
        {LcNvViewPoint::eEXAMINE, 0, LcOpInputEnum::eCURSOR_EXAMINE},
        {LcNvViewPoint::eEXAMINE, kShift, LcOpInputEnum::eCURSOR_ZOOM},
        {LcNvViewPoint::eEXAMINE, kControl, LcOpInputEnum::eCURSOR_PAN},
        {LcNvViewPoint::eWALK, 0, LcOpInputEnum::eCURSOR_WALK},
        {LcNvViewPoint::eFLY, 0, LcOpInputEnum::eCURSOR_FLY},
        {LcNvViewPoint::eTURNTABLE, 0, LcOpInputEnum::eCURSOR_TURNTABLE},
        {LcNvViewPoint::eSWIVEL, 0, LcOpInputEnum::eCURSOR_LOOK},
        {LcNvViewPoint::eORBIT_WORLD, 0, LcOpInputEnum::eCURSOR_ORBIT},
        {LcNvViewPoint::eZOOMBOX, 0, LcOpInputEnum::eCURSOR_ZOOM_BOX},
        {LcNvViewPoint::eFIXED, 0, LcOpInputEnum::eCURSOR_NO_DRIVER},
        // The application mode leaves the mouse to the host: the arrow.
        {LcNvViewPoint::eAPP, 0, LcOpInputEnum::eCURSOR_ARROW},
    };
    for (const Case &c : cases) {
        SetParadigm(m_viewer.get(), c.paradigm);
        // Changing into the application mode selected a tool; this case is
        // about navigation.
        m_kernel->SetTool(LcOpKernelTool::eNORMAL, nullptr);
        EXPECT_EQ(m_viewer->GetCursor(c.modifiers), c.cursor) << c.paradigm << " " << c.modifiers;
    }

    // While a drive runs its driver decides; a press that starts none
    // shows that there is none.
    SetParadigm(m_viewer.get(), LcNvViewPoint::eEXAMINE);
    m_viewer->MouseDown(kControl, 1, 10, 10, 0.0);
    EXPECT_EQ(m_viewer->GetNavigator()->GetModifier(), 2u);
    EXPECT_EQ(m_viewer->GetCursor(0), LcOpInputEnum::eCURSOR_PAN);
    m_viewer->MouseUp(kControl, 1, 10, 10, 0.0);
    SetParadigm(m_viewer.get(), LcNvViewPoint::eFIXED);
    m_viewer->MouseDown(0, 1, 10, 10, 0.0);
    EXPECT_EQ(m_viewer->GetCursor(0), LcOpInputEnum::eCURSOR_NO_DRIVER);
    m_viewer->MouseUp(0, 1, 10, 10, 0.0);

    // The override handlers' cursor first; a tool without one shows the
    // arrow; focus mode shows its own.
    m_override->m_cursor = LcOpInputEnum::eCURSOR_HYPERLINK;
    EXPECT_EQ(m_viewer->GetCursor(0), LcOpInputEnum::eCURSOR_HYPERLINK);
    m_override->m_cursor = LcOpInputEnum::eCURSOR_NONE;
    m_kernel->SetTool(LcOpKernelTool::eMEASURE_POINT_TO_POINT, nullptr);
    EXPECT_EQ(m_viewer->GetCursor(0), LcOpInputEnum::eCURSOR_ARROW);
    m_tool->m_cursor = LcOpInputEnum::eCURSOR_MEASURE_EDGE;
    EXPECT_EQ(m_viewer->GetCursor(0), LcOpInputEnum::eCURSOR_MEASURE_EDGE);
    m_viewer->SetFocusMode(1);
    EXPECT_EQ(m_viewer->GetCursor(0), LcOpInputEnum::eCURSOR_FOCUS);
}

TEST_F(ToolViewerTest, AFocusClickTurnsTowardsThePointAndForcesItsFragmentOnlyUntilDrawn)
{
    ShowBox();
    SetParadigm(m_viewer.get(), LcNvViewPoint::eEXAMINE);
    // Far enough back that the box fills only the middle of the view.
    LcNvNavigator *navigator = m_viewer->GetNavigator();
    navigator->BeginEditing()->EditCamera()->SetPosition(LcLPos3f(0.0, 0.0, 12.0));
    navigator->EndEditing(1);
    m_viewer->DrawPending(50);

    // Focus mode: the pointer's moves, presses and drags go nowhere; the
    // wheel is routed as usual.
    m_viewer->SetFocusMode(1);
    m_override->m_consumes = {"wheel"};
    m_log.clear();
    EXPECT_EQ(m_viewer->MouseMove(0, 40, 40, 0.0), 1);
    EXPECT_EQ(m_viewer->MouseDown(0, 1, 40, 40, 0.0), 1);
    EXPECT_EQ(m_viewer->MouseDrag(0, 40, 40, 0.0), 1);
    EXPECT_EQ(m_viewer->WheelDrag(0, 0, 120.0, 0.0), 1);
    EXPECT_EQ(Join(m_log), "o:wheel");
    EXPECT_EQ(NavigationDrives(), 0);

    // A click beside the model changes nothing but ends focus mode.
    LcNvViewPoint before = navigator->GetViewPoint();
    EXPECT_EQ(m_viewer->MouseUp(0, 1, 0, 0, 0.0), 1);
    EXPECT_EQ(m_viewer->IsFocusMode(), 0);
    EXPECT_TRUE(navigator->GetViewPoint().Equals(before, LcNvViewPoint::eCAMERA));
    EXPECT_EQ(m_viewer->GetFocusFragment(), nullptr);

    // A click on the box off the middle of the view.
    m_viewer->SetFocusMode(1);
    int x = kSize / 2 + 3, y = kSize / 2 + 2;
    EXPECT_EQ(m_viewer->MouseUp(0, 1, x, y, 0.0), 1);
    EXPECT_EQ(m_viewer->IsFocusMode(), 0);
    const LcOaFragment *forced = m_viewer->GetFocusFragment();
    ASSERT_NE(forced, nullptr);
    EXPECT_TRUE(forced->IsForceRender());
    const LcNvViewPoint &after = navigator->GetViewPoint();
    EXPECT_FALSE(after.Equals(before, LcNvViewPoint::eCAMERA)) << "the camera turned";
    // The picked point lies straight ahead, at the focal distance, on the
    // box's surface.
    LcLVec3f ahead = after.GetCamera().ViewDir();
    ahead.Normalize();
    LcLPos3f focal = after.GetCamera().GetPosition() + ahead * after.GetFocalDistance();
    double largest = 0.0;
    for (int i = 0; i < 3; ++i)
        largest = std::max(largest, std::fabs((double)focal[i]));
    EXPECT_NEAR(largest, 1.0, 1e-3) << focal[0] << " " << focal[1] << " " << focal[2];

    // The new view drawn, the fragment is drawn by its overrides again.
    m_viewer->DrawPending(50);
    EXPECT_EQ(m_viewer->GetFocusFragment(), nullptr);
    EXPECT_FALSE(forced->IsForceRender());

    // A replaced model takes a pending focus fragment with it untouched.
    m_viewer->SetFocusMode(1);
    m_viewer->MouseUp(0, 1, kSize / 2, kSize / 2, 0.0);
    ASSERT_NE(m_viewer->GetFocusFragment(), nullptr);
    m_kernel->DeleteKernelContents();
    EXPECT_EQ(m_viewer->GetFocusFragment(), nullptr);
}

TEST_F(ToolViewerTest, TheToolFollowsTheActiveViewersNavigationMode)
{
    ShowBox();
    SetParadigm(m_viewer.get(), LcNvViewPoint::eEXAMINE);
    ASSERT_EQ(m_kernel->GetTool(), LcOpKernelTool::eNORMAL);
    SetParadigm(m_viewer.get(), LcNvViewPoint::eAPP);
    EXPECT_EQ(m_kernel->GetTool(), LcOpKernelTool::eSELECT);
    m_kernel->SetTool(LcOpKernelTool::eMEASURE_AREA, nullptr);
    SetParadigm(m_viewer.get(), LcNvViewPoint::eWALK);
    EXPECT_EQ(m_kernel->GetTool(), LcOpKernelTool::eNORMAL);
    EXPECT_EQ(m_kernel->GetCurrentView()->GetParadigm(), LcNvViewPoint::eWALK);

    // Another viewer's change of mode changes no tool.
    LcOpOffscreenKernelToolViewer other(m_kernel.get());
    ASSERT_EQ(other.ActiveViewer(), 0);
    SetParadigm(&other, LcNvViewPoint::eAPP);
    EXPECT_EQ(m_kernel->GetTool(), LcOpKernelTool::eNORMAL);

    // A change of view ends focus mode.
    m_viewer->SetFocusMode(1);
    SetParadigm(m_viewer.get(), LcNvViewPoint::eEXAMINE);
    EXPECT_EQ(m_viewer->IsFocusMode(), 0);
}

TEST_F(ToolViewerTest, RenderHandlersDrawInEveryFrame)
{
    ShowBox();
    std::vector<std::string> log;
    LogHandler drawer("r", &log);
    m_kernel->EditRenderHandlers().AddHandler(&drawer);
    m_viewer->AddRedrawBits(LcOaViewer::eREDRAW_VIEWER);
    m_viewer->DrawPending(50);
    EXPECT_EQ(m_viewer->HasUserOverlay(), 0);
    EXPECT_NE(Join(log).find("r:draw"), std::string::npos);
    EXPECT_EQ(Join(log).find("r:overlay"), std::string::npos);
    drawer.m_overlay = 1;
    EXPECT_EQ(m_viewer->HasUserOverlay(), 1);
    m_viewer->UserOverlayRender();
    EXPECT_NE(Join(log).find("r:overlay"), std::string::npos);
    m_kernel->EditRenderHandlers().RemoveHandler(&drawer);
}

TEST_F(ToolViewerTest, NavigationGetsWindowFractionsAndTheModifierByte)
{
    SetParadigm(m_viewer.get(), LcNvViewPoint::eEXAMINE);
    LcNvNavigator *navigator = m_viewer->GetNavigator();
    m_viewer->MouseDown(0, 1, kSize / 4, kSize * 3 / 4, 0.0);
    EXPECT_EQ(navigator->GetMousePosition()[0], 0.25f);
    EXPECT_EQ(navigator->GetMousePosition()[1], 0.75f);
    m_viewer->MouseDrag(0, kSize / 2, kSize / 8, 0.0);
    EXPECT_EQ(navigator->GetMousePosition()[0], 0.5f);
    EXPECT_EQ(navigator->GetMousePosition()[1], 0.125f);
    m_viewer->MouseUp(0, 1, kSize / 2, kSize / 8, 0.0);
    EXPECT_EQ(m_viewer->GetNavInput()->IsDragging(), 0);

    // The modifier byte: Shift stays bit 0, Control comes as bit 1 from a
    // mouse event's bit 2 or a key event's bit 1; the host's bit 1 of a
    // mouse event passes on.
    struct Case
    {
        unsigned word;
        unsigned char byte;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {4, 2}, {5, 3}, {7, 3}, {8, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(LcOpNavDirectInput::ConvertModifiers(c.word), c.byte) << c.word;

    // A window not yet sized gives no infinite positions.
    class Unsized : public LcOpNavDirectInput
    {
    public:
        using LcOpNavDirectInput::LcOpNavDirectInput;
        void GetWindowSize(int *w, int *h) override { *w = *h = 0; }
    } unsized(navigator);
    unsized.MouseDown(0, 1, 3, 2, 0.0);
    EXPECT_TRUE(std::isfinite(navigator->GetMousePosition()[0]));
    EXPECT_TRUE(std::isfinite(navigator->GetMousePosition()[1]));
    unsized.MouseUp(0, 1, 3, 2, 0.0);
}
