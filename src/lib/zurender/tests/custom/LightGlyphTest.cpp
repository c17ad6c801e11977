// The light glyphs of the custom render and dragging lights in the view, over
// a real tool kernel, the real lights element and its undo, the real kit and
// a headless off-screen viewer: which glyph the cursor picks, what a click
// and a drag leave in the light and on the undo list, the pixels of the
// glyphs, when the render takes the mouse, and that a drag the button-up
// never ends still ends as one committed step.
//
// The view: the eye at (0, 0, 10) looking down −z, a height field of 0.5
// rad in a 200 × 200 window. A point at depth 10 and window pixel x lies
// at world x = ((x + 0.5) / 100 − 1) · 10 · tan(0.25); the world origin is
// pixel (100, 100). A location glyph has a radius of 15 pixels and its arms
// reach from 22.5 to 45 pixels off its centre, a target's 10, 13 and 26.
#include "KitTestRun.h"

#include "context/ZuglImage.h"
#include "custom/ZurenderCustomRender.h"
#include "driver/LcNvNavigator.h"
#include "element/LcOwLightsElement.h"
#include "element/LcOwPrimitiveFlagsElement.h"
#include "light/LcOaLight.h"
#include "partition/LcOaPartition.h"
#include "resource/LcUResource.h"
#include "shadow/LcOpShadowElements.h"
#include "standard/LcOpStandardElements.h"
#include "string/LcUWideStringBuffer.h"
#include "tool/LcOpKernelTool.h"
#include "toolviewer/LcOpOffscreenKernelToolViewer.h"

#include "lisesman.h"
#include "lishader.h"
#include "sn_api.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int kSize = 200;
constexpr double kEye = 10.0;
constexpr double kHeightField = 0.5;
constexpr LtNat32 kLocation = 0x708008, kTarget = 0x708009, kLightSwitch = 0x70C001;
constexpr unsigned short kLeft = 1;

// World x at depth 10 of the centre of window column px (y of row px).
double WorldX(int px)
{
    return ((px + 0.5) / (kSize / 2.0) - 1.0) * kEye * std::tan(kHeightField / 2.0);
}

// The grab point on the world x axis of the ray through the centre of
// pixel (px, py): the ray (0, 0, 10) + t (a, b, −10), with a and b the world
// x and y at depth 10, comes closest to the axis at t = 100 / (100 + b²).
double GrabX(int px, int py)
{
    const double b = WorldX(py);
    return WorldX(px) * 100.0 / (100.0 + b * b);
}

std::string Number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", v + 0.0);
    return text;
}

// A tool kernel whose host shows the highlight colour green.
class GlyphKernel : public LcOpKernelTool
{
public:
    using LcOpKernelTool::LcOpKernelTool;
    void SetCursor(LcOpInputEnum::Cursor) override {}
    const LcOpGlobalProps *GetGlobalProps() const override { return &m_props; }
    LcOpGlobalProps m_props;
};

// One light of a scene: a spot light at location aimed at to; off when on
// is 0.
struct Light
{
    LcLPos3f location;
    LcLPos3f to;
    int on = 1;
};

LtData Point(const LcLPos3f &p)
{
    LtData d{};
    d.type = LtTypePoint;
    for (int i = 0; i < 3; ++i)
        d.value.v[i] = p[i];
    return d;
}

// The components, the viewer, the kernel with an empty model, the lights
// and the custom render attached to the viewer, one frame drawn.
class GlyphScene
{
public:
    explicit GlyphScene(const std::vector<Light> &lights)
    {
        LcOpKernelTool::Initialise();
        LcOpStandardElements::Initialise();
        LcOpShadowElements::Initialise();
        LcOaViewer::Initialise();
        LcOaLight::Initialise();
        LcOwUtil::Initialise();
        LcOwLightsElement::Initialise();
        LcOwPrimitiveFlagsElement::Initialise();
        LcUResource::AddString("lcowvistrel_res_70", W(u"Move Light"));
        m_viewer = std::make_unique<LcOpOffscreenKernelToolViewer>();
        m_created = m_viewer->Create(kSize, kSize);
        m_kernel = std::make_unique<GlyphKernel>(m_viewer.get());
        m_kernel->m_props.m_select.m_red = 0;
        m_kernel->m_props.m_select.m_green = 1;
        m_kernel->m_props.m_select.m_blue = 0;
        auto *root = new LcOaPartition;
        root->Ref();
        m_kernel->SetRootPartition(root);
        root->Unref();
        m_viewer->Attach(m_kernel.get());
        for (size_t i = 0; i < lights.size(); ++i)
            AddLight(lights[i], "light " + std::to_string(i));
        SetView();
        m_handlers = m_kernel->EditOverrideInputHandlers().Size();
        m_render = std::make_unique<ZurenderCustomRender>(m_kernel.get());
        m_viewer->SetCustomRender(m_render.get());
        Draw();
        m_kernel->ClearUndo();
    }
    ~GlyphScene()
    {
        m_viewer->SetCustomRender(nullptr);
        m_render.reset();
        m_kernel.reset();
        m_viewer.reset();
        LcUResource::RemoveString("lcowvistrel_res_70");
        LcOwPrimitiveFlagsElement::Terminate();
        LcOwLightsElement::Terminate();
        LcOwUtil::Terminate();
        LcOaLight::Terminate();
        LcOaViewer::Terminate();
        LcOpShadowElements::Terminate();
        LcOpStandardElements::Terminate();
        LcOpKernelTool::Terminate();
    }

    bool Ready() const { return m_created == 1; }

    // The eye at (0, 0, 10) looking down -z, with the lighting and style.
    void SetView(LcNvViewPoint::Lighting lighting = LcNvViewPoint::eLIGHTING_FULL,
                 LcNvViewPoint::RenderStyle style = LcNvViewPoint::eTEXTURED)
    {
        LcNvNavigator *navigator = m_viewer->GetNavigator();
        LcNvViewPoint *view = navigator->BeginEditing();
        LcNvCamera *camera = view->EditCamera();
        camera->SetProjection(LcNvCamera::ePERSPECTIVE);
        camera->SetPosition(LcLPos3f(0, 0, kEye));
        camera->SetRotation(LcLRotation3f());
        camera->SetHeightField(kHeightField);
        camera->SetAspectRatio(1.0);
        camera->SetNear(0.5);
        camera->SetFar(100.0);
        view->SetLighting(lighting);
        view->SetRenderStyle(style);
        navigator->EndEditing(1);
    }

    void SetLighting(LcNvViewPoint::Lighting lighting)
    {
        LcNvNavigator *navigator = m_viewer->GetNavigator();
        navigator->BeginEditing()->SetLighting(lighting);
        navigator->EndEditing(1);
        Draw();
    }

    void Draw()
    {
        m_viewer->RequestRedraw(LcOaViewer::eREDRAW_VIEWER);
        m_viewer->DrawPending(5);
    }

    // The light's point (location or target) as "x y z"; "none" without it.
    std::string PointOf(int light, LtNat32 variable) const
    {
        const LcOwLightsElement *lights =
            LcOwLightsElement::Get(static_cast<const LcOpState *>(m_kernel.get()));
        LtData d{};
        if (!lights || !lights->Get(light) || (LiEntityGetVariable(lights->Get(light), variable, &d) & 2))
            return "none";
        return Number(d.value.v[0]) + " " + Number(d.value.v[1]) + " " + Number(d.value.v[2]);
    }

    // "undo off", "editing" when they hold, then the undo steps and the
    // newest one's name.
    std::string UndoState() const
    {
        std::string text;
        if (m_kernel->isOverrideUndoNone())
            text += "undo off, ";
        if (m_kernel->IsEditing())
            text += "editing, ";
        LcUWideStringBuffer name;
        text += std::to_string(m_kernel->GetUndoList().GetNumBlocks()) + " steps";
        if (m_kernel->GetNextUndo(&name))
            text += " \"" + Utf8(name.GetString()) + "\"";
        return text;
    }

    // How many handlers the render added to the kernel's override list.
    int Registered() const { return m_kernel->EditOverrideInputHandlers().Size() - m_handlers; }

    void DestroyRender()
    {
        m_viewer->SetCustomRender(nullptr);
        m_render.reset();
    }

    // Whether a pixel of the window near (x, y) (bottom-left origin, within
    // two rows and columns) has the colour.
    bool HasColour(const ZuglImage &image, int x, int y, int r, int g, int b) const
    {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const unsigned char *p = image.GetPixel(x + dx, kSize - 1 - (y + dy));
                if (p && std::abs(p[0] - r) <= 2 && std::abs(p[1] - g) <= 2 && std::abs(p[2] - b) <= 2)
                    return true;
            }
        return false;
    }
    // "white", "green", "black" or "other" near (x, y) of a fresh frame.
    std::string ColourNear(int x, int y)
    {
        Draw();
        ZuglImage image;
        if (!m_viewer->ReadPicture(&image))
            return "no picture";
        if (HasColour(image, x, y, 255, 255, 255))
            return "white";
        if (HasColour(image, x, y, 0, 255, 0))
            return "green";
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const unsigned char *p = image.GetPixel(x + dx, kSize - 1 - (y + dy));
                if (p && (p[0] > 2 || p[1] > 2 || p[2] > 2))
                    return "other";
            }
        return "black";
    }

    std::unique_ptr<LcOpOffscreenKernelToolViewer> m_viewer;
    std::unique_ptr<GlyphKernel> m_kernel;
    std::unique_ptr<ZurenderCustomRender> m_render;

private:
    void AddLight(const Light &light, const std::string &name)
    {
        LtShader shader = LiShaderCreate(0x50008, "spot");
        const LtData location = Point(light.location), to = Point(light.to);
        LiShaderSetArg(shader, "location", &location);
        LiShaderSetArg(shader, "to", &to);
        LtEntity entity = LiEntityCreateLight(name.c_str(), shader);
        if (!light.on) {
            LtData off{};
            off.type = LtTypeBitfield;
            off.value.n32 = 1;
            LiEntitySetVariable(entity, kLightSwitch, &off);
        }
        LcOwLightsElement::DeltaAddLight(m_kernel.get(), entity);
        LiEntityDestroy(entity);
    }

    int m_created = 0;
    int m_handlers = 0;
};

// The light, point and axis under the cursor and the cursor shown.
std::string Hover(GlyphScene &scene, int x, int y)
{
    scene.m_viewer->MouseMove(0, x, y, 0.0);
    ZurenderCustomRender &r = *scene.m_render;
    return std::to_string(r.GetHoveredLight()) + " " + std::to_string(r.GetHoveredPoint()) + " " +
           std::to_string(r.GetHoveredAxis()) + " " +
           std::to_string((int)scene.m_render->GetCursor(scene.m_viewer.get(), 0));
}

const LcLPos3f kOrigin(0, 0, 0);
// Off the window: a target there has no glyph.
const LcLPos3f kAway(5, 5, 0);

} // namespace

// Lights are tried in the element's order, each location before its target;
// switched-off lights and points behind the eye or off the window have no
// glyph; the first axis segment under the cursor is the hovered axis.
TEST(LightGlyphTest, TheFirstGlyphUnderTheCursorIsPicked)
{
    struct Case
    {
        const char *what;
        std::vector<Light> lights;
        int x, y;
        const char *expected; // light, point, axis, cursor
    };
    const Case cases[] = {
        {"the centre: x first", {{kOrigin, kAway}}, 100, 100, "0 1 1 6"},
        {"the x arm", {{kOrigin, kAway}}, 140, 100, "0 1 1 6"},
        {"the y arm", {{kOrigin, kAway}}, 100, 60, "0 1 2 6"},
        {"beyond the arm", {{kOrigin, kAway}}, 150, 100, "-1 0 0 0"},
        {"off the arms", {{kOrigin, kAway}}, 130, 130, "-1 0 0 0"},
        {"two at one place: the first", {{kOrigin, kAway}, {kOrigin, kAway}}, 100, 100, "0 1 1 6"},
        {"the first switched off", {{kOrigin, kAway, 0}, {kOrigin, kAway}}, 100, 100, "1 1 1 6"},
        {"a target before a later location", {{kAway, kOrigin}, {kOrigin, kAway}}, 100, 100, "0 2 1 6"},
        {"a target's arm is shorter", {{kAway, kOrigin}}, 120, 100, "0 2 1 6"},
        {"beyond a target's arm", {{kAway, kOrigin}}, 130, 100, "-1 0 0 0"},
        {"behind the eye", {{LcLPos3f(0, 0, 20), kAway}}, 100, 100, "-1 0 0 0"},
        {"no lights element", {}, 100, 100, "-1 0 0 0"},
    };
    for (const Case &c : cases) {
        const std::string answer = RunWithModule([&] {
            GlyphScene scene(c.lights);
            if (!scene.Ready())
                return std::string("no viewer");
            scene.m_render->SetLightPageActive(1);
            return Hover(scene, c.x, c.y);
        });
        EXPECT_EQ(answer, c.expected) << c.what;
    }
}

// A drag moves the grabbed point along the hovered axis only, keeping the
// offset between the grab point and the light's point; the whole drag is
// one undo step under the module's name, and undoing it puts the point
// back. A click without moving leaves no step and the light as it was.
TEST(LightGlyphTest, ADragMovesOnlyAlongItsAxisAsOneStepAndAClickMovesNothing)
{
    struct Case
    {
        const char *what;
        Light light;
        LtNat32 point;
        int down_x, down_y, up_x, up_y;
        std::string moved, steps;
    };
    const Case cases[] = {
        {"x",
         {kOrigin, kAway},
         kLocation,
         130,
         100,
         170,
         100,
         Number(GrabX(170, 100) - GrabX(130, 100)) + " 0.0000 0.0000",
         "1 steps \"Move Light\""},
        // By symmetry the grab on the y axis is GrabX with the roles swapped.
        {"y",
         {kOrigin, kAway},
         kLocation,
         100,
         130,
         100,
         170,
         "0.0000 " + Number(GrabX(170, 100) - GrabX(130, 100)) + " 0.0000",
         "1 steps \"Move Light\""},
        // Sideways motion moves nothing sideways.
        {"x with a wobble",
         {kOrigin, kAway},
         kLocation,
         130,
         100,
         170,
         80,
         Number(GrabX(170, 80) - GrabX(130, 100)) + " 0.0000 0.0000",
         "1 steps \"Move Light\""},
        {"a target",
         {kAway, kOrigin},
         kTarget,
         110,
         100,
         150,
         100,
         Number(GrabX(150, 100) - GrabX(110, 100)) + " 0.0000 0.0000",
         "1 steps \"Move Light\""},
        {"a click", {kOrigin, kAway}, kLocation, 130, 100, 130, 100, "0.0000 0.0000 0.0000", "0 steps"},
    };
    for (const Case &c : cases) {
        const std::string answer = RunWithModule([&] {
            GlyphScene scene({c.light});
            if (!scene.Ready())
                return std::string("no viewer");
            scene.m_render->SetLightPageActive(1);
            Hover(scene, c.down_x, c.down_y);
            LcOpKernelToolViewer &v = *scene.m_viewer;
            std::string text = std::to_string(v.MouseDown(0, kLeft, c.down_x, c.down_y, 0.0));
            // Halfway, then the end.
            v.MouseDrag(0, (c.down_x + c.up_x) / 2, (c.down_y + c.up_y) / 2, 0.1);
            v.MouseDrag(0, c.up_x, c.up_y, 0.2);
            text += " " + std::to_string(v.MouseUp(0, kLeft, c.up_x, c.up_y, 0.3));
            text += "; " + scene.PointOf(0, c.point) + "; " + scene.UndoState();
            scene.m_kernel->Undo();
            text += "; undone " + scene.PointOf(0, c.point);
            return text;
        });
        EXPECT_EQ(answer, "1 1; " + c.moved + "; " + c.steps + "; undone 0.0000 0.0000 0.0000") << c.what;
    }
}

// A location glyph keeps its size on screen at any depth: its circle
// passes 15 pixels off the centre (at 45°, pixel (110.6, 110.6)) and its
// arm ends 45 pixels off it.
TEST(LightGlyphTest, AGlyphKeepsItsSizeOnScreenAtAnyDepth)
{
    // The location's z; its depth is 10 − z.
    for (const double z : {0.0, -10.0, 6.0}) {
        const std::string answer = RunWithModule([&] {
            // The target lies up and to the left, off the window.
            GlyphScene scene({{LcLPos3f(0, 0, z), LcLPos3f(-5, 5, 0)}});
            if (!scene.Ready())
                return std::string("no viewer");
            scene.m_render->SetLightPageActive(1);
            return "circle " + scene.ColourNear(111, 111) + ", inside " + scene.ColourNear(105, 105) +
                   ", arm " + scene.ColourNear(144, 100) + ", beyond " + scene.ColourNear(148, 100);
        });
        EXPECT_EQ(answer, "circle white, inside black, arm white, beyond black") << z;
    }
}

// Each step of a drag reaches the render's own copy of the light in place:
// the lights stay built and the copy's location follows the element's.
TEST(LightGlyphTest, TheRenderFollowsADraggedLightInPlace)
{
    const std::string answer = RunWithModule([] {
        GlyphScene scene({{kOrigin, kAway}});
        if (!scene.Ready())
            return std::string("no viewer");
        scene.m_render->SetLightPageActive(1);
        auto copy = [&] {
            const auto &items = scene.m_render->GetLightItems();
            if (scene.m_render->AreLightsDirty() || items.empty())
                return std::string("not built");
            LtData d{};
            LiShaderGetArg(items[0]->m_shader, "location", &d);
            return Number(d.value.v[0]) + " " + Number(d.value.v[1]) + " " + Number(d.value.v[2]);
        };
        std::string text = copy();
        Hover(scene, 130, 100);
        scene.m_viewer->MouseDown(0, kLeft, 130, 100, 0.0);
        scene.m_viewer->MouseDrag(0, 150, 100, 0.1);
        text += "; dragging " + copy() + " / " + scene.PointOf(0, kLocation);
        scene.m_viewer->MouseUp(0, kLeft, 150, 100, 0.2);
        text += "; done " + copy() + " / " + scene.PointOf(0, kLocation);
        return text;
    });
    const std::string moved = Number(GrabX(150, 100) - GrabX(130, 100)) + " 0.0000 0.0000";
    EXPECT_EQ(answer,
              "0.0000 0.0000 0.0000; dragging " + moved + " / " + moved + "; done " + moved + " / " + moved);
}

// The glyph of the selected light is drawn in the highlight colour, the
// others white; nothing is drawn without the lights page; the dragged arm
// reaches twice as far only while the drag lasts.
TEST(LightGlyphTest, GlyphPixelsShowTheSelectionAndTheDraggedArm)
{
    const std::string answer = RunWithModule([] {
        GlyphScene scene({{kOrigin, kAway}, {LcLPos3f(-1.5, 0, 0), kAway}});
        if (!scene.Ready())
            return std::string("no viewer");
        // The second light's centre lies at pixel x 100 − 1.5 / 0.0255 ≈ 41.
        const int second = (int)std::lround(100 + (-1.5) / (WorldX(101) - WorldX(100)));
        std::string text = "page off " + scene.ColourNear(130, 100);
        scene.m_render->SetLightPageActive(1);
        text += "; page on " + scene.ColourNear(130, 100) + " " + scene.ColourNear(second, 130);
        scene.m_render->SetSelectedLight(1);
        text += "; second selected " + scene.ColourNear(130, 100) + " " + scene.ColourNear(second, 130);
        // Beyond the arm's end: dark until the drag doubles it.
        text += "; far " + scene.ColourNear(100, 170);
        Hover(scene, 100, 130);
        scene.m_viewer->MouseDown(0, kLeft, 100, 130, 0.0);
        text += " dragging " + scene.ColourNear(100, 170) + " other arm " + scene.ColourNear(170, 100);
        scene.m_viewer->MouseUp(0, kLeft, 100, 130, 0.1);
        text += " after " + scene.ColourNear(100, 170);
        return text;
    });
    EXPECT_EQ(answer, "page off black; page on white white; second selected white green; far black dragging "
                      "white other arm black after black");
}

// Without full lighting there are no glyphs: nothing is drawn, picked or
// dragged, and the render box is empty.
TEST(LightGlyphTest, WithoutFullLightingThereAreNoGlyphs)
{
    const std::string answer = RunWithModule([] {
        GlyphScene scene({{kOrigin, kAway}});
        if (!scene.Ready())
            return std::string("no viewer");
        scene.m_render->SetLightPageActive(1);
        std::string text = "full: " + Hover(scene, 130, 100) + " " + scene.ColourNear(130, 100);
        scene.SetLighting(LcNvViewPoint::eLIGHTING_HEADLIGHT);
        text += "; headlight: " + Hover(scene, 130, 100) + " " + scene.ColourNear(130, 100);
        scene.m_viewer->MouseDown(0, kLeft, 130, 100, 0.0);
        text += scene.m_kernel->isOverrideUndoNone() ? " glyph" : " navigation";
        scene.m_viewer->MouseUp(0, kLeft, 130, 100, 0.1);
        LcLBox3f box;
        scene.m_render->MakeRenderBoundingBox(&box);
        text += box.IsEmpty() ? " empty box" : " box";
        return text;
    });
    EXPECT_EQ(answer, "full: 0 1 1 6 white; headlight: -1 0 0 0 black navigation empty box");
}

// Showing the page or selecting another light asks the main viewer for a
// redraw (bit 2) only when its view shows full lighting in the textured or
// shaded style; the same value again asks for nothing.
TEST(LightGlyphTest, ThePageAndTheSelectionRedrawOnlyAViewThatShowsGlyphs)
{
    struct Case
    {
        LcNvViewPoint::Lighting lighting;
        LcNvViewPoint::RenderStyle style;
        const char *expected; // page shown, light selected, the same light again
    };
    const Case cases[] = {
        {LcNvViewPoint::eLIGHTING_FULL, LcNvViewPoint::eTEXTURED, "2 2 0"},
        {LcNvViewPoint::eLIGHTING_FULL, LcNvViewPoint::eSHADED, "2 2 0"},
        {LcNvViewPoint::eLIGHTING_FULL, LcNvViewPoint::eWIREFRAME, "0 0 0"},
        {LcNvViewPoint::eLIGHTING_HEADLIGHT, LcNvViewPoint::eTEXTURED, "0 0 0"},
    };
    for (const Case &c : cases) {
        const std::string answer = RunWithModule([&] {
            GlyphScene scene({{kOrigin, kAway}});
            if (!scene.Ready())
                return std::string("no viewer");
            scene.SetView(c.lighting, c.style);
            auto bits = [&](const std::function<void()> &change) {
                scene.Draw();
                const unsigned before = scene.m_viewer->GetRedrawBits();
                change();
                return std::to_string((scene.m_viewer->GetRedrawBits() & ~before) & 2u);
            };
            std::string text = bits([&] { scene.m_render->SetLightPageActive(1); });
            text += " " + bits([&] { scene.m_render->SetSelectedLight(0); });
            text += " " + bits([&] { scene.m_render->SetSelectedLight(0); });
            return text;
        });
        EXPECT_EQ(answer, c.expected) << c.lighting << " " << c.style;
    }
}

// The render takes the mouse only while the lights page shows with the
// edit dialog closed; otherwise the events go on to navigation.
TEST(LightGlyphTest, TheRenderTakesTheMouseOnlyWithThePageAndWithoutTheDialog)
{
    struct Case
    {
        int page, dialog;
        const char *expected; // registered, hovered light, who had the press
    };
    const Case cases[] = {
        {0, 0, "0 -1 navigation"},
        {1, 0, "1 0 glyph"},
        {1, 1, "0 -1 navigation"},
        {0, 1, "0 -1 navigation"},
    };
    for (const Case &c : cases) {
        const std::string answer = RunWithModule([&] {
            GlyphScene scene({{kOrigin, kAway}});
            if (!scene.Ready())
                return std::string("no viewer");
            scene.m_render->SetLightEditActive(c.dialog);
            scene.m_render->SetLightPageActive(c.page);
            scene.m_viewer->MouseMove(0, 100, 100, 0.0);
            const int hovered = scene.m_render->GetHoveredLight();
            scene.m_viewer->MouseDown(0, kLeft, 100, 100, 0.0);
            // A glyph drag holds undo recording off until its button-up.
            const char *who = scene.m_kernel->isOverrideUndoNone() ? "glyph" : "navigation";
            scene.m_viewer->MouseUp(0, kLeft, 100, 100, 0.1);
            return std::to_string(scene.Registered()) + " " + std::to_string(hovered) + " " + who;
        });
        EXPECT_EQ(answer, c.expected) << c.page << " " << c.dialog;
    }
}

// The box the viewer keeps inside its clip planes: the lit lights' points
// in glyph mode, else empty.
TEST(LightGlyphTest, TheRenderBoxHoldsTheLitLightsPointsInGlyphModeOnly)
{
    const std::string answer = RunWithModule([] {
        GlyphScene scene({{LcLPos3f(1, 2, 3), LcLPos3f(-1, 0, 0)}, {LcLPos3f(50, 50, 50), kOrigin, 0}});
        if (!scene.Ready())
            return std::string("no viewer");
        auto show = [&] {
            LcLBox3f box;
            scene.m_render->MakeRenderBoundingBox(&box);
            const LcLPos3f &lo = box.GetMin(), &hi = box.GetMax();
            return Number(lo[0]) + " " + Number(lo[1]) + " " + Number(lo[2]) + " / " + Number(hi[0]) + " " +
                   Number(hi[1]) + " " + Number(hi[2]);
        };
        std::string text = show();
        scene.m_render->SetLightPageActive(1);
        text += "; " + show();
        return text;
    });
    EXPECT_EQ(answer, "1.0000 1.0000 1.0000 / 0.0000 0.0000 0.0000; "
                      "-1.0000 0.0000 0.0000 / 1.0000 2.0000 3.0000");
}

// A drag whose button-up never comes still ends as one committed step at
// the last point it reached, with undo recording back on and no edit left
// open: when the page closes, when the edit dialog opens, when the pointer
// grab is lost, at the next button-down, when the render goes, or when
// the button-up comes after glyph mode went.
TEST(LightGlyphTest, ADragWithoutItsButtonUpEndsAsOneCommittedStep)
{
    struct Case
    {
        const char *what;
        void (*end)(GlyphScene &);
        const char *registered;
    };
    const Case cases[] = {
        {"page closes", [](GlyphScene &s) { s.m_render->SetLightPageActive(0); }, "0"},
        {"dialog opens", [](GlyphScene &s) { s.m_render->SetLightEditActive(1); }, "0"},
        {"grab lost", [](GlyphScene &s) { s.m_render->PointerGrabLost(); }, "1"},
        {"next button-down", [](GlyphScene &s) { s.m_viewer->MouseDown(0, kLeft, 20, 20, 1.0); }, "1"},
        {"the render goes", [](GlyphScene &s) { s.DestroyRender(); }, "0"},
        // The button-up comes after glyph mode went: it still ends the drag.
        {"lighting changes before the button-up",
         [](GlyphScene &s) {
             s.SetLighting(LcNvViewPoint::eLIGHTING_HEADLIGHT);
             s.m_viewer->MouseUp(0, kLeft, 170, 100, 1.0);
         },
         "1"},
    };
    const std::string moved = Number(GrabX(170, 100) - GrabX(130, 100)) + " 0.0000 0.0000";
    for (const Case &c : cases) {
        const std::string answer = RunWithModule([&] {
            GlyphScene scene({{kOrigin, kAway}});
            if (!scene.Ready())
                return std::string("no viewer");
            scene.m_render->SetLightPageActive(1);
            Hover(scene, 130, 100);
            scene.m_viewer->MouseDown(0, kLeft, 130, 100, 0.0);
            scene.m_viewer->MouseDrag(0, 170, 100, 0.1);
            std::string text = "during: " + scene.UndoState();
            c.end(scene);
            text += "; after: " + scene.UndoState() + "; " + scene.PointOf(0, kLocation) + "; registered " +
                    std::to_string(scene.Registered());
            // A button-up arriving late changes nothing more.
            scene.m_viewer->MouseUp(0, kLeft, 190, 100, 1.1);
            text += "; late up " + scene.PointOf(0, kLocation) + " " + scene.UndoState();
            scene.m_kernel->Undo();
            text += "; undone " + scene.PointOf(0, kLocation);
            return text;
        });
        EXPECT_EQ(answer, std::string("during: undo off, editing, 0 steps; after: 1 steps \"Move Light\"; ") +
                              moved + "; registered " + c.registered + "; late up " + moved +
                              " 1 steps \"Move Light\"; undone 0.0000 0.0000 0.0000")
            << c.what;
    }
}
