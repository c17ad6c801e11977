// The light glyphs of the custom render and dragging lights in the view.
//
// While the lights page shows and the view uses full lighting, every lit
// light gets a glyph at its location and its target point, of a constant
// size on screen. The render is then a kernel input handler: the cursor over
// a glyph picks its light, point and axis, and a drag moves that point along
// the axis through the lights element's undoable edits. The writes during a
// drag are made without undo recording; the finish puts the start position
// back and writes the final one as one named edit, so a whole drag is one
// undo step and a click is none.
//
// A drag holds the kernel's undo recording off and an anonymous edit open
// until it finishes. A drag therefore always finishes as one committed step
// when it cannot end with its button-up: the handler leaving the kernel's
// list (the page closing, the edit dialog opening), a lost pointer grab, a
// second button-down, and the render's end.
#include "custom/ZurenderCustomRender.h"

#include "lisesman.h"

#include "camera/LcNvCamera.h"
#include "element/LcOwLightsElement.h"
#include "frustum/LcLFrustum3f.h"
#include "kernel/LcOpKernel.h"
#include "driver/LcNvNavigator.h"
#include "navigation/LcNvNavBase.h"
#include "options/LcOpGlobalProps.h"
#include "pick/LcLPickFrustum3f.h"
#include "pick/LcLPickFrustumContext3f.h"
#include "plane/LcLLine3f.h"
#include "resource/LcOwVistrelResourceFile.h"
#include "tool/LcOpKernelTool.h"
#include "util/LcOwUtil.h"
#include "vector/LcLVec.h"
#include "viewer/LcOaViewer.h"
#include "viewer/LcOpKernelViewer.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace
{

// The light entity's kit variables of its two points.
constexpr LtNat32 kLocationVariable = 0x708008;
constexpr LtNat32 kTargetVariable = 0x708009;
// Hovered points.
constexpr int kPointNone = 0, kPointLocation = 1, kPointTarget = 2;
// The glyph radius on screen, in pixels, of a location and of a target.
constexpr double kLocationPixels = 15.0, kTargetPixels = 10.0;
// The segments' gap and length in radii, of a location and of a target.
constexpr double kLocationSpan = 1.5, kTargetSpan = 1.3;
// The pick aperture of hovering and of grabbing, in pixels.
constexpr double kHoverPickPixels = 5.0, kGrabPickPixels = 1.0;
// The cursor over a glyph.
constexpr LcOpInputEnum::Cursor kGlyphCursor = LcOpInputEnum::eCURSOR_PAN;
// The redraw bit of a drag and of a changed glyph.
constexpr unsigned kDragRedraw = 1, kGlyphRedraw = 2;
// The mouse button that drags.
constexpr unsigned short kDragButton = 1;
constexpr int kFullLighting = LcNvViewPoint::eLIGHTING_FULL;

LcLVec3f Axis(int axis)
{
    return LcLVec3f(axis == 1 ? 1 : 0, axis == 2 ? 1 : 0, axis == 3 ? 1 : 0);
}

LtNat32 PointVariable(int point)
{
    return point == kPointTarget ? kTargetVariable : kLocationVariable;
}

// The light's point of the variable; 0 when the light has none.
int ReadPoint(_LtEntity *light, LtNat32 variable, LcLPos3f *p)
{
    LtData data{};
    if (!light || (LiEntityGetVariable(light, variable, &data) & 2))
        return 0;
    LcOwUtil::GetDoublePoint(data, p);
    return 1;
}

} // namespace

// Settings from the lights page.

void ZurenderCustomRender::SetLightPageActive(int active)
{
    active = active ? 1 : 0;
    if (active == m_light_page_active)
        return;
    m_light_page_active = active;
    RegisterInputHandler();
    RequestGlyphRedraw();
}

void ZurenderCustomRender::SetLightEditActive(int active)
{
    active = active ? 1 : 0;
    if (active == m_light_edit_active)
        return;
    m_light_edit_active = active;
    RegisterInputHandler();
}

void ZurenderCustomRender::SetSelectedLight(int index)
{
    if (index == m_selected_light)
        return;
    m_selected_light = index;
    RequestGlyphRedraw();
}

void ZurenderCustomRender::RequestGlyphRedraw()
{
    LcOaViewer *viewer = GetMainViewer();
    const LcNvNavBase *navigator = viewer ? viewer->GetNavigator() : nullptr;
    if (!navigator || navigator->GetLighting() != kFullLighting)
        return;
    const LcNvViewPoint::RenderStyle style = navigator->GetRenderStyle();
    if (style == LcNvViewPoint::eTEXTURED || style == LcNvViewPoint::eSHADED)
        viewer->RequestDelayedRedraw(kGlyphRedraw);
}

void ZurenderCustomRender::RegisterInputHandler()
{
    const int wanted = m_light_page_active && !m_light_edit_active;
    if (wanted == m_registered)
        return;
    // The button-up of a drag in progress will not reach the render any
    // more: the drag ends here, at the last point it reached.
    if (!wanted)
        FinishDrag(m_drag_last[0], m_drag_last[1]);
    LcOpKernelTool *kernel = dynamic_cast<LcOpKernelTool *>(m_state);
    if (!kernel)
        return;
    if (wanted)
        kernel->EditOverrideInputHandlers().AddHandler(this);
    else
        kernel->EditOverrideInputHandlers().RemoveHandler(this);
    m_registered = wanted;
}

void ZurenderCustomRender::PointerGrabLost()
{
    FinishDrag(m_drag_last[0], m_drag_last[1]);
}

void ZurenderCustomRender::EndLightInput()
{
    m_light_page_active = 0;
    RegisterInputHandler();
}

int ZurenderCustomRender::IsGlyphMode() const
{
    return m_nav_lighting == kFullLighting && m_light_page_active;
}

// Light bounds and glyph geometry.

int ZurenderCustomRender::GetLightBounds(LcLBox3f *box) const
{
    box->MakeEmpty();
    const LcOwLightsElement *lights = LcOwLightsElement::Get(static_cast<const LcOpState *>(m_state));
    if (!lights)
        return 0;
    for (int i = 0; i < lights->GetNum(); ++i) {
        _LtEntity *light = lights->Get(i);
        if (!LcOwUtil::IsLightOn(light))
            continue;
        LcLPos3f p;
        if (ReadPoint(light, kLocationVariable, &p))
            box->ExtendBy(p);
        if (ReadPoint(light, kTargetVariable, &p))
            box->ExtendBy(p);
    }
    return !box->IsEmpty();
}

void ZurenderCustomRender::MakeRenderBoundingBox(LcLBox3f *box)
{
    if (!IsGlyphMode() || !GetLightBounds(box))
        box->SetValue(LcLPos3f(1, 1, 1), LcLPos3f(0, 0, 0));
}

// The glyph of a point: 15 pixels of radius on screen for a location, 10
// for a target, at the point's depth. The centre is the point in world
// space, where picking works; drawing adds the viewer's camera offset (the
// pending translation), as the fragments are drawn camera-relative.
int ZurenderCustomRender::GetGlyphSize(const LcLPos3f &p, int location, LcOaViewer *viewer, GlyphSize *size)
{
    LcLVec3f clip;
    const double w = viewer->GetWorldToClipMatrix().MultLeftW(p, &clip);
    // Behind the eye, or at it, there is nothing to draw.
    if (!(w > 0.0))
        return 0;
    const double x = clip[0] / w, y = clip[1] / w, z = clip[2] / w;
    if (!(x >= -1.0 && x <= 1.0 && y >= -1.0 && y <= 1.0 && z >= -1.0 && z <= 1.0))
        return 0;
    int width = 0, height = 0;
    viewer->GetWindowSize(&width, &height);
    if (width < 1 || height < 1)
        return 0;
    const double px = width * (x + 1.0) / 2.0;
    const double m = location ? kLocationPixels : kTargetPixels;
    // The pixel m to the right at the point's depth, back in world space.
    LcLVec3f back;
    const double bw =
        viewer->GetClipToWorldMatrix().MultLeftW(LcLPos3f(2.0 * (px + m) / width - 1.0, y, z), &back);
    if (bw == 0.0)
        return 0;
    const LcLPos3f edge(back[0] / bw, back[1] / bw, back[2] / bw);
    const double r = (edge - p).Length();
    const double span = location ? kLocationSpan : kTargetSpan;
    size->m_centre = p;
    size->m_radius = r;
    size->m_inner = r * span;
    size->m_outer = size->m_inner + r * span;
    return 1;
}

// Drawing.

void ZurenderCustomRender::DrawGlyphs()
{
    LcOaViewer *viewer = GetViewer();
    const LcOwLightsElement *lights = LcOwLightsElement::Get(static_cast<const LcOpState *>(m_state));
    if (!viewer || !lights)
        return;
    // The fragments are drawn camera-relative: the view holds the rotation
    // and every position is moved by the pending translation.
    const LcLVec3f offset = viewer->GetPendingTranslation();
    const LcOpGlobalProps *props = m_state->GetGlobalProps();
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_LINE_STIPPLE);
    glLineWidth(1.0f);
    for (int i = 0; i < lights->GetNum(); ++i) {
        _LtEntity *light = lights->Get(i);
        if (!LcOwUtil::IsLightOn(light))
            continue;
        if (i == m_selected_light && props)
            glColor3d(props->m_select.m_red, props->m_select.m_green, props->m_select.m_blue);
        else
            glColor3d(1.0, 1.0, 1.0);
        LcLPos3f location, target;
        const int hasLocation = ReadPoint(light, kLocationVariable, &location);
        const int hasTarget = ReadPoint(light, kTargetVariable, &target);
        if (hasLocation)
            DrawGlyph(viewer, location, kPointLocation, i, offset);
        if (hasTarget)
            DrawGlyph(viewer, target, kPointTarget, i, offset);
        if (hasLocation && hasTarget) {
            const LcLPos3f a = location + offset, b = target + offset;
            glBegin(GL_LINES);
            glVertex3d(a[0], a[1], a[2]);
            glVertex3d(b[0], b[1], b[2]);
            glEnd();
        }
    }
    glPopAttrib();
}

void ZurenderCustomRender::DrawGlyph(LcOaViewer *viewer, const LcLPos3f &p, int point, int light,
                                     const LcLVec3f &offset)
{
    GlyphSize size;
    if (!GetGlyphSize(p, point == kPointLocation, viewer, &size))
        return;
    const LcLPos3f c = size.m_centre + offset;
    const double r = size.m_radius;
    if (point == kPointLocation) {
        // One circle in each pair of world axes.
        for (int plane = 0; plane < 3; ++plane) {
            const int u = plane == 2 ? 1 : 0, v = plane == 0 ? 1 : 2;
            glBegin(GL_LINE_STRIP);
            for (int k = 0; k <= kCirclePoints; ++k) {
                const double *q = m_circle[k % kCirclePoints];
                double at[3] = {c[0], c[1], c[2]};
                at[u] += r * q[0];
                at[v] += r * q[1];
                glVertex3d(at[0], at[1], at[2]);
            }
            glEnd();
        }
    }
    const int dragged = m_dragging && light == m_hover_light && point == m_hover_point;
    glBegin(GL_LINES);
    for (int axis = 1; axis <= 3; ++axis) {
        const LcLVec3f d = Axis(axis);
        const double outer = dragged && axis == m_hover_axis ? 2.0 * size.m_outer : size.m_outer;
        const LcLPos3f segments[4] = {c - d * size.m_inner, c - d * outer, c + d * size.m_inner,
                                      c + d * outer};
        for (const LcLPos3f &s : segments)
            glVertex3d(s[0], s[1], s[2]);
    }
    glEnd();
}

// Picking.

int ZurenderCustomRender::MakeGlyphPickFrustum(LcOaViewer *viewer, int x, int y, double pixels,
                                               LcLPickFrustum3f *frustum)
{
    int width = 0, height = 0;
    viewer->GetWindowSize(&width, &height);
    if (width < 1 || height < 1)
        return 0;
    const double u = (x + 0.5) / width, v = (y + 0.5) / height;
    const double du = std::max(pixels / (2.0 * width), LcLVec::m_resop);
    const double dv = std::max(pixels / (2.0 * height), LcLVec::m_resop);
    // A camera whose near and far planes enclose the lights.
    LcLBox3f bounds;
    GetLightBounds(&bounds);
    const LcNvCamera camera = viewer->GetAspectMappedCamera(bounds);
    LcLFrustum3f view;
    if (!camera.Frustum(&view, 0.0))
        return 0;
    view.Narrow(u - du, u + du, v - dv, v + dv);
    *frustum = LcLPickFrustum3f(view);
    return 1;
}

int ZurenderCustomRender::HitGlyph(LcOaViewer *viewer, const LcLPickFrustum3f &frustum, const LcLPos3f &p,
                                   int location, int *axis)
{
    GlyphSize size;
    if (!GetGlyphSize(p, location, viewer, &size))
        return 0;
    for (int a = 1; a <= 3; ++a) {
        const LcLVec3f d = Axis(a);
        LcLPickFrustumContext3f context;
        LcLPos3f from, to;
        // A segment wholly inside the aperture (seen end on) is as much a
        // hit as one that crosses it.
        if (frustum.FindLine(&context, size.m_centre - d * size.m_outer, size.m_centre + d * size.m_outer,
                             &from, &to, nullptr, nullptr) != LcLPickFrustum3f::POLY_OUTSIDE) {
            *axis = a;
            return 1;
        }
    }
    return 0;
}

int ZurenderCustomRender::PickLightGlyph(LcOaViewer *viewer, int x, int y)
{
    m_hover_point = kPointNone;
    m_hover_axis = 0;
    const LcOwLightsElement *lights = LcOwLightsElement::Get(static_cast<const LcOpState *>(m_state));
    LcLPickFrustum3f frustum;
    if (!lights || !MakeGlyphPickFrustum(viewer, x, y, kHoverPickPixels, &frustum))
        return -1;
    for (int i = 0; i < lights->GetNum(); ++i) {
        _LtEntity *light = lights->Get(i);
        if (!LcOwUtil::IsLightOn(light))
            continue;
        LcLPos3f p;
        int axis = 0;
        if (ReadPoint(light, kLocationVariable, &p) && HitGlyph(viewer, frustum, p, 1, &axis)) {
            m_hover_point = kPointLocation;
            m_hover_axis = axis;
            return i;
        }
        if (ReadPoint(light, kTargetVariable, &p) && HitGlyph(viewer, frustum, p, 0, &axis)) {
            m_hover_point = kPointTarget;
            m_hover_axis = axis;
            return i;
        }
    }
    return -1;
}

// Dragging.

int ZurenderCustomRender::FindGrabPoint(LcOaViewer *viewer, int x, int y, const LcLPos3f &p, LcLPos3f *grab)
{
    LcLPickFrustum3f frustum;
    if (!MakeGlyphPickFrustum(viewer, x, y, kGrabPickPixels, &frustum))
        return 0;
    const LcLLine3f axisLine(p, LcLUnitVec3f(Axis(m_hover_axis)));
    LcLPos3f onCentre;
    return axisLine.ClosestPoints(frustum.GetCenterLine(), grab, &onCentre);
}

_LtEntity *ZurenderCustomRender::GetHoveredLightEntity() const
{
    const LcOwLightsElement *lights = LcOwLightsElement::Get(static_cast<const LcOpState *>(m_state));
    return lights ? lights->Get(m_hover_light) : nullptr;
}

int ZurenderCustomRender::WriteDraggedPoint(const LcLPos3f &p)
{
    _LtEntity *light = GetHoveredLightEntity();
    _LtEntity *copy = light ? LcOwUtil::CopyEntity(light, nullptr) : nullptr;
    if (!copy)
        return 0;
    LtData data{};
    LcOwUtil::SetDoublePoint(p, &data);
    int done = 0;
    if (!(LiEntitySetVariable(copy, PointVariable(m_hover_point), &data) & 2))
        done = LcOwLightsElement::DeltaEditLight(m_state, copy);
    LiEntityDestroy(copy);
    return done;
}

int ZurenderCustomRender::MoveDraggedPoint(LcOaViewer *viewer, int x, int y)
{
    LcLPos3f p, grab;
    if (!ReadPoint(GetHoveredLightEntity(), PointVariable(m_hover_point), &p) ||
        !FindGrabPoint(viewer, x, y, p, &grab))
        return 0;
    const int a = m_hover_axis - 1;
    LcLPos3f moved = p;
    moved[a] = p[a] + ((grab[a] - p[a]) - m_grab_offset);
    if (!WriteDraggedPoint(moved))
        return 0;
    viewer->RequestRedraw(kDragRedraw);
    return 1;
}

int ZurenderCustomRender::StartDrag(LcOpKernelViewer *viewer, int x, int y)
{
    // Without its point the light cannot be put back at the finish.
    LcLPos3f p, grab;
    if (!ReadPoint(GetHoveredLightEntity(), PointVariable(m_hover_point), &p))
        return 0;
    LcOpKernel *kernel = dynamic_cast<LcOpKernel *>(m_state);
    m_dragging = 1;
    m_drag_start[0] = x;
    m_drag_start[1] = y;
    m_drag_last[0] = x;
    m_drag_last[1] = y;
    m_drag_viewer = viewer;
    m_state->BeginEdit(nullptr);
    m_drag_undo_was_off = kernel ? kernel->isOverrideUndoNone() : 0;
    if (kernel)
        kernel->SetOverrideUndoNone(1);
    viewer->StartInteractive();
    viewer->RequestRedraw(kDragRedraw);
    m_drag_point = p;
    m_grab_offset = 0.0;
    if (FindGrabPoint(viewer, x, y, p, &grab))
        m_grab_offset = grab[m_hover_axis - 1] - p[m_hover_axis - 1];
    return 1;
}

void ZurenderCustomRender::FinishDrag(int x, int y)
{
    if (!m_dragging)
        return;
    LcOpKernelViewer *viewer = m_drag_viewer;
    LcOpKernel *kernel = dynamic_cast<LcOpKernel *>(m_state);
    m_dragging = 0;
    m_drag_viewer = nullptr;
    // The start position goes back without undo, so that the named edit
    // below records the whole move.
    WriteDraggedPoint(m_drag_point);
    if (viewer)
        viewer->EndInteractive();
    if (kernel)
        kernel->SetOverrideUndoNone(m_drag_undo_was_off);
    m_state->EndEdit();
    if (viewer && (x != m_drag_start[0] || y != m_drag_start[1])) {
        m_state->BeginEditW(
            LcOwVistrelResourceFile::GetString(LcOwVistrelResourceFile::eMOVE_LIGHT).GetString());
        MoveDraggedPoint(viewer, x, y);
        m_state->EndEdit();
    }
    if (viewer)
        viewer->RequestRedraw(kDragRedraw);
}

// Input.

int ZurenderCustomRender::MouseMove(LcOpKernelViewer *viewer, unsigned int, int x, int y, double)
{
    if (!m_registered || !viewer || m_dragging)
        return 0;
    if (!IsGlyphMode()) {
        // No glyphs are shown: the cursor promises no drag.
        m_hover_light = -1;
        m_hover_point = kPointNone;
        m_hover_axis = 0;
        m_cursor = eCURSOR_NONE;
        return 0;
    }
    m_hover_light = PickLightGlyph(viewer, x, y);
    m_cursor = m_hover_light >= 0 ? kGlyphCursor : eCURSOR_NONE;
    return 0;
}

int ZurenderCustomRender::MouseDown(LcOpKernelViewer *viewer, unsigned int, unsigned short button, int x,
                                    int y, double)
{
    if (!m_registered || !viewer)
        return 0;
    if (m_dragging) {
        // The button-up of the drag in progress never came: the drag ends
        // as it stands before anything else happens.
        FinishDrag(m_drag_last[0], m_drag_last[1]);
        return 0;
    }
    if (!IsGlyphMode() || button != kDragButton)
        return 0;
    if (m_hover_light < 0 || m_hover_point == kPointNone || m_hover_axis == 0)
        return 0;
    return StartDrag(viewer, x, y);
}

int ZurenderCustomRender::MouseDrag(LcOpKernelViewer *viewer, unsigned int, int x, int y, double)
{
    if (!m_registered || !viewer || !IsGlyphMode() || !m_dragging)
        return 0;
    m_drag_last[0] = x;
    m_drag_last[1] = y;
    MoveDraggedPoint(viewer, x, y);
    return 1;
}

int ZurenderCustomRender::MouseUp(LcOpKernelViewer *viewer, unsigned int, unsigned short button, int x, int y,
                                  double)
{
    // A drag ends on its button-up even when glyph mode went meanwhile:
    // otherwise undo recording would stay off.
    if (!m_registered || !viewer || button != kDragButton || !m_dragging)
        return 0;
    FinishDrag(x, y);
    return 1;
}

LcOpInputEnum::Cursor ZurenderCustomRender::GetCursor(LcOpKernelViewer *, unsigned int)
{
    if (!m_registered)
        return eCURSOR_NONE;
    return Cursor(m_cursor);
}
