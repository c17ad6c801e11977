/*
 * Lets the user click points on the model, turns them into a distance, angle or area, and can move
 * the selected items by what was measured. Mouse moves snap the pointer to nearby geometry and
 * clicks add anchors; a change to the anchors is followed by NotifyChange, which recalculates the
 * result inside a write that watchers see. Anchors remember the tool that placed them, and
 * calculation and drawing go by that tool rather than the kernel's current one. The count of
 * measured steps already applied to the selection lives in a review element, apart from the
 * anchors, so Reset has to clear both.
 */
#include "tool/LcOpMeasureTool.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "camera/LcNvCamera.h"
#include "error/LcUComponent.h"
#include "frustum/LcLFrustum3f.h"
#include "kernelex/LcOpKernelEx.h"
#include "matrix/LcLMatrix4f.h"
#include "options/LcOpGlobalProps.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLink.h"
#include "pick/LcLPickFrustumContext3f.h"
#include "pick/LcOcPickFrustumTraversal.h"
#include "resource/LcUResource.h"
#include "selection/LcOpSelection.h"
#include "shadow/LcOpShadNodeAttribsElement.h"
#include "string/LcUWideLiteral.h"
#include "state/LcOpAutoLock.h"
#include "tool/LcOpMeasureTransformObjectsElement.h"
#include "transform/LcLTransform3f.h"
#include "viewer/LcOpKernelViewer.h"

namespace
{

LcUComponent s_component;

using Ctx = LcLPickFrustumContext3f;

// Every measuring pick takes the hit nearest the pixel's centre line.
constexpr int kPickCentreBits = Ctx::PICK_NEAREST_TO_CENTER | Ctx::PICK_CENTER_MUST_HIT;
// Properties asked of a pick: the normal and the edge direction.
constexpr unsigned kPickProperties = 3;
// Result bits of a snap to a triangle's vertex or a segment's end, and to
// an edge.
constexpr int kVertexResultBits = Ctx::PICK_RESULT_VERTICES | Ctx::PICK_RESULT_START | Ctx::PICK_RESULT_END;
constexpr int kEdgeResultBits = Ctx::PICK_RESULT_EDGES;
// Snap style bits of the measure options.
constexpr int kSnapVertices = 0x1;
constexpr int kSnapEdges = 0x2;
constexpr int kSnapLineVertices = 0x4;
// The redraw bits of an overlay change, with and without copying the
// picture first.
constexpr unsigned kRedrawOverlay = 32;
constexpr unsigned kRedrawOverlayNoCopy = 64;
constexpr double kPi = 3.141592653589793;

// Relies on the measuring tools filling the range 300 to 305 without gaps; a measuring tool given
// a value outside it would get no input, result or joining lines. The value -1, used for "no
// anchor tool", falls outside and is refused.
int IsMeasuringTool(int tool)
{
    return tool >= LcOpKernelTool::eMEASURE_POINT_TO_POINT && tool <= LcOpKernelTool::eMEASURE_AREA;
}

// (p, 1) · m: the clip coordinates in out and the w.
double ToClip(const LcLPos3f &p, const double (&m)[4][4], LcLVec3f *out)
{
    // Points are row vectors, so the translation sits in row 3 of the matrix. The result is not
    // yet divided by w, and callers must test w for zero before they divide. DrawAnchor also
    // passes the inverse matrix to go from clip space back to the model.
    double r[4];
    for (int j = 0; j < 4; ++j)
        r[j] = p[0] * m[0][j] + p[1] * m[1][j] + p[2] * m[2][j] + m[3][j];
    *out = LcLVec3f(r[0], r[1], r[2]);
    return r[3];
}

// The translation is added in double precision to what is handed to OpenGL only; the anchors
// themselves stay as picked.
void Vertex(const LcLPos3f &p, const LcLVec3f &translation)
{
    glVertex3d(p[0] + translation[0], p[1] + translation[1], p[2] + translation[2]);
}

} // namespace

// ---------------------------------------------------------------------------
// Component

int LcOpMeasureTool::Initialise()
{
    LcUComponent::Start start(&s_component, kEventName, __FILE__);
    if (!start.IsFirst())
        return 0;
    // Reached only by the first start. Terminate undoes these three in reverse order, so a new
    // dependency has to be added in both places.
    LcOpMeasureTransformObjectsElement::Initialise();
    LcOpInputHandler::Initialise();
    LcOpRenderHandler::Initialise();
    return 1;
}

int LcOpMeasureTool::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    LcOpRenderHandler::Terminate();
    LcOpInputHandler::Terminate();
    LcOpMeasureTransformObjectsElement::Terminate();
    return 1;
}

int LcOpMeasureTool::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOpMeasureTool::GetComponent()
{
    return &s_component;
}

const LcOpElementClass *LcOpMeasureTool::GetTransformElementClass()
{
    return LcOpMeasureTransformObjectsElement::GetClass();
}

// ---------------------------------------------------------------------------
// Life

LcOpMeasureTool::LcOpMeasureTool(LcOpKernelTool *kernel) : m_kernel(kernel)
{
    // Without a kernel the tool is neither registered nor watching, and IsActive stays false, so
    // the methods below have to test m_kernel before using it.
    if (m_kernel) {
        m_kernel->EditToolInputHandlers().AddHandler(this);
        m_kernel->EditRenderHandlers().AddHandler(this);
        BeginWatch(m_kernel, kModelChangedPart);
        AddWatch(LcOpKernelTool::GetToolElementClass());
    }
    Reset(0);
}

// Watching ends before the handlers are removed, so no notification arrives at a tool that is half
// taken down. The kernel must still be alive here, because its lists hold plain pointers to this
// object.
LcOpMeasureTool::~LcOpMeasureTool()
{
    EndWatch();
    if (m_kernel) {
        m_kernel->EditRenderHandlers().RemoveHandler(this);
        m_kernel->EditToolInputHandlers().RemoveHandler(this);
    }
}

int LcOpMeasureTool::IsActive() const
{
    return m_kernel && IsMeasuringTool(m_kernel->GetTool());
}

// Falls back in two steps: built-in defaults without a kernel, and the kernel's last known
// properties when it has no current ones. Callers fetch the properties again for a pick or a
// drawing, so changed options take effect without a notification.
const LcOpMeasureProps &LcOpMeasureTool::GetProps() const
{
    static const LcOpMeasureProps kDefaults;
    if (!m_kernel)
        return kDefaults;
    if (const LcOpGlobalProps *props = m_kernel->GetGlobalProps())
        return props->m_measure;
    return m_kernel->GetLastGlobalProps().m_measure;
}

void LcOpMeasureTool::DeleteAnchors()
{
    m_anchors.Clear();
}

int LcOpMeasureTool::GetAppliedCount() const
{
    const LcOpMeasureTransformObjectsElement *element =
        m_kernel ? LcOpMeasureTransformObjectsElement::Get(m_kernel) : nullptr;
    return element ? element->GetCount() : 0;
}

void LcOpMeasureTool::SetAppliedCount(int count)
{
    // Without the element nothing was applied; a write of the same count
    // would only add an empty undo step.
    if (!m_kernel || GetAppliedCount() == count)
        return;
    LcOpAutoLock lock(GetTransformElementClass(), m_kernel, 0);
    if (!lock.IsLocked())
        return;
    if (LcOpMeasureTransformObjectsElement *element =
            LcOpMeasureTransformObjectsElement::Edit(m_kernel, lock))
        element->SetCount(count);
}

// The anchors go first so that the NotifyChange at the end calculates from an empty list and
// publishes a result with no valid bits. With the anchor tool back at -1, the value type follows
// the kernel's current tool again. The pointer counts as untracked until the next mouse move, so a
// click before that uses its own coordinates.
void LcOpMeasureTool::Reset(int redraw)
{
    DeleteAnchors();
    m_anchor_tool = -1;
    SetAppliedCount(0);
    m_pointer_tracked = 0;
    m_pointer_x = m_pointer_y = 0;
    m_offset_x = m_offset_y = 0;
    m_on_edge = m_on_vertex = 0;
    if (redraw && m_kernel)
        m_kernel->RedrawViewers(0, kRedrawOverlay);
    NotifyChange();
}

void LcOpMeasureTool::NotifyChange()
{
    // The calculation runs even when the write is refused, so the stored result keeps up with the
    // anchors; only a granted write may be ended.
    const int granted = m_kernel ? BeginWrite(&m_event) : 0;
    DoCalculate();
    if (granted)
        EndWrite(1);
}

// Steps the count on by one after a measured leg has been applied. DoSelectionTransform calls it
// inside its open edit, so the move and the count belong to the same edit.
void LcOpMeasureTool::AdvanceAppliedCount()
{
    if (!m_kernel)
        return;
    LcOpAutoLock lock(GetTransformElementClass(), m_kernel, 0);
    if (!lock.IsLocked())
        return;
    if (LcOpMeasureTransformObjectsElement *element =
            LcOpMeasureTransformObjectsElement::Edit(m_kernel, lock))
        element->SetCount(element->GetCount() + 1);
}

// ---------------------------------------------------------------------------
// Results

void LcOpMeasureTool::DoCalculate()
{
    const int n = m_anchors.Size();
    // Validity is cleared before the early returns. Old positions and values stay in their fields,
    // and only the bits in m_valid tell whether they mean anything.
    m_valid = 0;
    m_value_type = GetToolValueType();
    if (n == 0)
        return;
    m_first_pos = *m_anchors[0];
    if (n == 1) {
        m_valid = eVALID_FIRST_POS;
        return;
    }
    if (!IsMeasuringTool(m_anchor_tool))
        return;
    m_valid = eVALID_FIRST_POS | eVALID_END_POS | eVALID_VALUE | eVALID_DIFF;
    // Sets both end positions and their difference from two anchors, so the difference always runs
    // from the earlier to the later point.
    auto segment = [&](int from, int to) {
        m_first_pos = *m_anchors[from];
        m_end_pos = *m_anchors[to];
        m_diff = m_end_pos - m_first_pos;
    };
    switch (m_anchor_tool) {
    case LcOpKernelTool::eMEASURE_POINT_TO_POINT:
    case LcOpKernelTool::eMEASURE_POINT_TO_MANY_POINTS:
        segment(0, 1);
        m_value = m_diff.Length();
        m_value_type = eVALUE_DISTANCE;
        break;
    case LcOpKernelTool::eMEASURE_POINT_STRING:
        // The value is the length of the whole string, but the end positions and difference
        // describe its last leg. Anchors at x = 0, 3 and 7 give a value of 7 and a difference of
        // 4.
        m_value = 0.0;
        for (int i = 1; i < n; ++i)
            m_value += (*m_anchors[i] - *m_anchors[i - 1]).Length();
        segment(n - 2, n - 1);
        m_value_type = eVALUE_DISTANCE;
        break;
    case LcOpKernelTool::eMEASURE_ACCUMULATIVE_POINTS:
        m_value = 0.0;
        // Steps by two, so anchors 0-1, 2-3 and so on are measured and the gaps between pairs are
        // not. An open last anchor adds nothing: with five anchors, i takes 1 and 3.
        for (int i = 1; i < n; i += 2)
            m_value += (*m_anchors[i] - *m_anchors[i - 1]).Length();
        // Clearing the lowest bit gives the number of anchors in closed pairs. For n = 4 or 5 that
        // is 4, so the segment runs from anchor 2 to anchor 3.
        segment((n & ~1) - 2, (n & ~1) - 1);
        // While a pair is still open only the first position counts.
        if (n & 1)
            m_valid = eVALID_FIRST_POS;
        m_value_type = eVALUE_DISTANCE;
        break;
    case LcOpKernelTool::eMEASURE_ANGLE:
        m_first_pos = *m_anchors[0];
        m_end_pos = *m_anchors[n - 1];
        m_diff = m_end_pos - m_first_pos;
        // Angle and area leave out the difference bit, so GetCalcDiff reports nothing for them
        // although m_diff is filled in. The value bit is added only once there are enough anchors.
        m_valid = eVALID_FIRST_POS | eVALID_END_POS;
        m_value_type = eVALUE_ANGLE;
        if (n == 3) {
            // The second anchor is the corner, and both arms point away from it. Anchors (1,0,0),
            // (0,0,0) and (0,1,0) give a dot product of 0 and so an angle of pi/2.
            const LcLVec3f a = *m_anchors[0] - *m_anchors[1];
            const LcLVec3f b = *m_anchors[2] - *m_anchors[1];
            // An arm of no length has no direction, so there is no angle.
            if (a.Length() == 0.0 || b.Length() == 0.0)
                break;
            const double d = LcLUnitVec3f(a).Dot(LcLUnitVec3f(b));
            // Rounding can push the dot product of two unit vectors slightly past 1 or -1, where
            // acos returns NaN, so the ends are handled apart.
            m_value = d <= -1.0 ? kPi : d >= 1.0 ? 0.0 : std::acos(d);
            m_valid |= eVALID_VALUE;
        }
        break;
    case LcOpKernelTool::eMEASURE_AREA: {
        m_first_pos = *m_anchors[0];
        m_end_pos = *m_anchors[n - 1];
        m_diff = m_end_pos - m_first_pos;
        m_valid = eVALID_FIRST_POS | eVALID_END_POS;
        m_value_type = eVALUE_AREA;
        if (n < 3)
            break;
        const LcLPos3f &p0 = *m_anchors[0];
        // Sums the cross products of a triangle fan around the first anchor; half the length of
        // the sum is the area. They are added as vectors, so parts that turn the other way
        // subtract, as a concave outline needs. For the square (0,0), (2,0), (2,2), (0,2) the two
        // products are -4 in z, the sum has length 8 and the area is 4.
        LcLVec3f sum(0, 0, 0);
        for (int i = 2; i < n; ++i)
            sum = sum + (*m_anchors[i] - p0).Cross(*m_anchors[i - 1] - p0);
        m_value = 0.5 * sum.Length();
        m_valid |= eVALID_VALUE;
        break;
    }
    default:
        break;
    }
}

LcOpMeasureTool::ValueType LcOpMeasureTool::GetToolValueType() const
{
    // While anchors exist, the tool that placed them decides the type, so a finished measurement
    // keeps its type after the user changes to another tool. Without anchors the current tool
    // tells what the next measurement will be.
    int tool = m_anchor_tool;
    if (tool == -1 || m_anchors.Empty())
        tool = m_kernel ? (int)m_kernel->GetTool() : -1;
    switch (tool) {
    case LcOpKernelTool::eMEASURE_POINT_TO_POINT:
    case LcOpKernelTool::eMEASURE_POINT_TO_MANY_POINTS:
    case LcOpKernelTool::eMEASURE_POINT_STRING:
    case LcOpKernelTool::eMEASURE_ACCUMULATIVE_POINTS:
        return eVALUE_DISTANCE;
    case LcOpKernelTool::eMEASURE_ANGLE:
        return eVALUE_ANGLE;
    case LcOpKernelTool::eMEASURE_AREA:
        return eVALUE_AREA;
    default:
        return eVALUE_NONE;
    }
}

// This getter and the three after it fill their outputs even when the result is not valid. The
// return value is the validity bit itself, zero or non-zero, and must be tested before the output
// is used.
unsigned LcOpMeasureTool::GetCalcFirstPos(LcLPos3f &pos) const
{
    pos = m_first_pos;
    return m_valid & eVALID_FIRST_POS;
}

unsigned LcOpMeasureTool::GetCalcEndPos(LcLPos3f &pos) const
{
    pos = m_end_pos;
    return m_valid & eVALID_END_POS;
}

unsigned LcOpMeasureTool::GetCalcDiff(LcLVec3f &diff) const
{
    diff = m_diff;
    return m_valid & eVALID_DIFF;
}

unsigned LcOpMeasureTool::GetCalcValue(ValueType &type, double &value) const
{
    type = m_value_type;
    value = m_value;
    return m_valid & eVALID_VALUE;
}

// ---------------------------------------------------------------------------
// Moving the selection

void LcOpMeasureTool::DoSelectionTransform(LcOpKernelEx *kernel)
{
    if (!kernel || kernel != m_kernel)
        return;
    const LcOpSelection *selection = kernel->GetSelection();
    if (!selection || selection->IsNoneSelected())
        return;
    // Edit is called only so that the element exists before the move's own edit begins; its result
    // is not needed.
    if (!LcOpMeasureTransformObjectsElement::Get(kernel)) {
        LcOpAutoLock lock(GetTransformElementClass(), kernel, 0);
        if (lock.IsLocked())
            LcOpMeasureTransformObjectsElement::Edit(kernel, lock);
    }
    const int applied = GetAppliedCount();
    const int n = m_anchors.Size();
    LcLTransform3f transform;
    int advance = 0;
    if (m_anchor_tool == LcOpKernelTool::eMEASURE_ANGLE) {
        ValueType type = eVALUE_NONE;
        double angle = 0.0;
        // Two anchors, or an arm of no length, leave no valid angle, and then nothing is moved.
        if (!GetCalcValue(type, angle) || n != 3)
            return;
        const LcLPos3f &vertex = *m_anchors[1];
        // Both arms are taken backwards, towards the vertex; the two sign changes cancel, so the
        // axis is the same as for the arms pointing outwards.
        const LcLVec3f axis = (vertex - *m_anchors[0]).Cross(vertex - *m_anchors[2]);
        // Arms on one line leave the axis open: turning about a guessed one
        // would put the items anywhere.
        if (axis.Length() == 0.0)
            return;
        // Into the vertex, turned, and back out.
        const LcLVec3f toVertex = vertex - LcLPos3f(0, 0, 0);
        transform.MakeTranslation(-toVertex);
        transform.MultRight(LcLTransform3f(LcLRotation3f(LcLUnitVec3f(axis), angle)));
        LcLTransform3f back;
        back.MakeTranslation(toVertex);
        transform.MultRight(back);
    } else {
        // Repeated calls walk along the anchors one leg at a time. With three anchors, a count of
        // 0 moves by anchor 1 minus anchor 0, a count of 1 by anchor 2 minus anchor 1, and a count
        // of 2 does nothing. The test also keeps both indices within the list.
        if (applied < 0 || applied >= n - 1)
            return;
        transform.MakeTranslation(*m_anchors[applied + 1] - *m_anchors[applied]);
        advance = 1;
    }

    // Items below the top of their model are moved by overrides; whole
    // models (their partitions) by their placement in the review.
    const int models = kernel->GetFileCount();
    // One path below model level is enough to send the whole selection through overrides. With
    // several models a parent link that has no node still counts as model level; with a single
    // model a parent link of any kind means the item lies below it.
    int below = 0;
    for (int i = 0; i < selection->GetNumPaths() && !below; ++i) {
        const LcOaPathLink *parent = selection->GetPath(i)->GetParent();
        below = models > 1 ? parent && parent->GetNode() : parent != nullptr;
    }
    if (below) {
        kernel->BeginEdit(nullptr);
        kernel->OverrideTransform(*selection, transform);
        // The count advances before EndEdit so that it goes into the same edit as the move; split
        // apart, an undo could take back one without the other and the next call would apply the
        // wrong leg.
        if (advance)
            AdvanceAppliedCount();
        kernel->EndEdit();
        return;
    }
    static constexpr LcUWideLiteral kTransformName(u"Transform");
    kernel->BeginEditW(LcUResource::FindString("LcOaTransform", kTransformName));
    // The paths first: moving a model may change the selection.
    std::vector<LcOaPartition *> partitions;
    for (int i = 0; i < selection->GetNumPaths(); ++i) {
        LcOaNode *node = selection->GetPath(i)->GetNode();
        if (node && node->IsPartition())
            partitions.push_back(static_cast<LcOaPartition *>(node));
    }
    for (LcOaPartition *partition : partitions) {
        // The present placement (the identity without one), then the move.
        LcLTransform3f placed;
        partition->GetTransform(&placed);
        // Multiplying on the right applies the new move after the present placement, so the
        // measured offset is used as it was measured in the review and is not turned or scaled by
        // the model's own placement.
        placed.MultRight(transform);
        // Moves and turns keep the handedness; the flag says whether the
        // placement mirrors the model.
        LcOpShadNodeAttribsElement::UpdateTransform(kernel, partition, placed, placed.Determinant() < 0.0,
                                                    partition->GetLinearUnits());
    }
    if (advance)
        AdvanceAppliedCount();
    kernel->EndEdit();
}

// ---------------------------------------------------------------------------
// Input

int LcOpMeasureTool::PickPoint(LcOpKernelViewer *viewer, int x, int y, LcLPos3f *point) const
{
    const LcOpMeasureProps &props = GetProps();
    // The snap styles are independent and simply add up: a style of 5 snaps to vertices and line
    // ends but not to edges, and 0 leaves just the centre-line pick.
    int bits = kPickCentreBits;
    if (props.m_snap_style & kSnapVertices)
        bits |= Ctx::PICK_SNAP_VERTICES;
    if (props.m_snap_style & kSnapEdges)
        bits |= Ctx::PICK_SNAP_EDGES;
    if (props.m_snap_style & kSnapLineVertices)
        bits |= Ctx::PICK_SNAP_ENDS;
    return viewer->PickPixel(x, y, props.m_snap_tolerance, 1, point, bits, kPickProperties) != nullptr;
}

void LcOpMeasureTool::RedrawViewer(LcOpKernelViewer *viewer, unsigned bits)
{
    // The viewer that took the input is drawn at once; the others are reached through the kernel
    // afterwards.
    viewer->AddRedrawBits(bits);
    viewer->GLRender(0);
    if (m_kernel)
        m_kernel->RedrawViewers(1, bits);
}

void LcOpMeasureTool::RestorePointer(LcOpKernelViewer *viewer)
{
    // Puts the system pointer back where the user really points. The offset must be cleared with
    // it, or the next move would add a shift that is no longer there.
    SetCursorPos(viewer, m_pointer_x, m_pointer_y);
    m_offset_x = m_offset_y = 0;
}

int LcOpMeasureTool::MouseMove(LcOpKernelViewer *viewer, unsigned int, int x, int y, double)
{
    if (!viewer || !IsActive())
        return 0;
    m_pointer_tracked = 1;
    // With snapping off no pick is made during moves, and the pointer is taken as it comes.
    if (GetProps().m_snap_tolerance <= kNoSnapTolerance) {
        m_pointer_x = x;
        m_pointer_y = y;
        m_offset_x = m_offset_y = 0;
        m_on_edge = m_on_vertex = 0;
        return 1;
    }
    // Where the user really points: the system pointer may stand on a
    // snapped point beside it.
    m_pointer_x = x + m_offset_x;
    m_pointer_y = y + m_offset_y;
    const int wasEdge = m_on_edge, wasVertex = m_on_vertex;
    m_on_edge = m_on_vertex = 0;
    const int offset = m_offset_x != 0 || m_offset_y != 0;
    int width = 0, height = 0;
    viewer->GetWindowSize(&width, &height);
    // Only a shifted pointer can have a true position outside the window while the event still
    // arrives inside it. The shift is then undone and the event left unhandled.
    if (offset && (m_pointer_x < 0 || m_pointer_y < 0 || m_pointer_x >= width || m_pointer_y >= height)) {
        RestorePointer(viewer);
        return 0;
    }
    LcLPos3f point;
    if (!PickPoint(viewer, m_pointer_x, m_pointer_y, &point)) {
        if (offset)
            RestorePointer(viewer);
        return 1;
    }
    // The details come from the viewer's most recent pick, so they have to be read before anything
    // else picks in this viewer. The pick above succeeded, so there is one.
    const LcOcPickFrustumTraversal *pick = viewer->GetLastPick();
    const int results = pick->GetResultBits();
    // A vertex takes precedence over an edge when the result carries both. The kernel is asked for
    // a new cursor only on entering either state, not on further moves within it.
    if (pick->GetPickType() == LcOcPickTraversal::ePICK_POINT || (results & kVertexResultBits)) {
        m_on_vertex = 1;
        if (!wasVertex && m_kernel)
            m_kernel->SetCursor(eCURSOR_MEASURE_VERTEX);
    } else if (pick->GetPickType() == LcOcPickTraversal::ePICK_LINE || (results & kEdgeResultBits)) {
        m_on_edge = 1;
        if (!wasEdge && m_kernel)
            m_kernel->SetCursor(eCURSOR_MEASURE_EDGE);
    }
    // The pixel the picked point lies on.
    const LcNvCamera camera = viewer->GetAspectMappedCamera();
    LcLFrustum3f frustum;
    if (!camera.Frustum(&frustum, 0.0))
        return 1;
    LcLVec3f clip;
    const double w = ToClip(point, frustum.GetMatrix().GetValue(), &clip);
    if (w == 0.0)
        return 1;
    // Maps clip -1..1 to 0..width: x = 0.5 in a window 800 wide gives pixel 600.
    const double px = (clip[0] / w + 1.0) * width * 0.5;
    const double py = (clip[1] / w + 1.0) * height * 0.5;
    // A point far outside the view has no pixel an int can hold.
    if (!(std::fabs(px) < 1e9 && std::fabs(py) < 1e9))
        return 1;
    const int sx = (int)px, sy = (int)py;
    int cx = 0, cy = 0;
    // The offset changes only if the pointer was really moved. It is added to rather than set,
    // because the pointer read here may already stand on an earlier snapped point.
    if (GetCursorPos(viewer, &cx, &cy) && (cx != sx || cy != sy) && SetCursorPos(viewer, sx, sy)) {
        m_offset_x += cx - sx;
        m_offset_y += cy - sy;
    }
    return 1;
}

void LcOpMeasureTool::AddAnchorPoint(LcOpKernelViewer *viewer, int x, int y)
{
    LcLPos3f point;
    // A click during a snap arrives with the shifted coordinates, so the tracked position is used
    // to repeat the pick that the last move made. A miss adds nothing and leaves the anchor tool
    // as it was.
    if (!PickPoint(viewer, m_pointer_tracked ? m_pointer_x : x, m_pointer_tracked ? m_pointer_y : y, &point))
        return;
    m_anchors.PushBackCopy(point);
    m_anchor_tool = m_kernel ? (int)m_kernel->GetTool() : -1;
    // A new anchor only draws more over the picture, so the redraw without the copy will do;
    // MouseDown asks for the one with the copy when it takes anchors away.
    RedrawViewer(viewer, kRedrawOverlayNoCopy);
}

int LcOpMeasureTool::MouseDown(LcOpKernelViewer *viewer, unsigned int, unsigned short button, int x, int y,
                               double)
{
    if (button != 1 || !viewer || !IsActive())
        return 0;
    const int tool = m_kernel->GetTool();
    int redraw = 0;
    if (tool == LcOpKernelTool::eMEASURE_POINT_TO_POINT || tool == LcOpKernelTool::eMEASURE_ANGLE) {
        // An angle is full with three anchors and a point-to-point distance with two. Until then a
        // click just adds one; after that the click clears them and becomes the first anchor of a
        // new measurement.
        const int full = tool == LcOpKernelTool::eMEASURE_ANGLE ? 3 : 2;
        if (m_anchors.Size() < full) {
            AddAnchorPoint(viewer, x, y);
            NotifyChange();
            return 1;
        }
        // The measurement is complete: this click starts the next one.
        DeleteAnchors();
        // The count refers to legs of the anchors just deleted; left standing, it would make the
        // next DoSelectionTransform skip legs of the new measurement.
        SetAppliedCount(0);
        redraw = 1;
    }
    if (tool == LcOpKernelTool::eMEASURE_POINT_TO_MANY_POINTS && m_anchors.Size() > 1) {
        // Every further point is measured from the first.
        m_anchors.PopBack();
        RedrawViewer(viewer, kRedrawOverlay);
    } else if (redraw) {
        RedrawViewer(viewer, kRedrawOverlay);
    }
    AddAnchorPoint(viewer, x, y);
    // Called even if the pick missed, since anchors may have been removed above and the old result
    // must not outlive them.
    NotifyChange();
    return 1;
}

int LcOpMeasureTool::MouseUp(LcOpKernelViewer *, unsigned int, unsigned short button, int, int, double)
{
    // Claims the release of the button whose press MouseDown claims, and leaves other buttons to
    // whoever comes next.
    return button == 1 && IsActive() ? 1 : 0;
}

LcOpInputEnum::Cursor LcOpMeasureTool::GetCursor(LcOpKernelViewer *, unsigned int)
{
    if (!IsActive())
        return eCURSOR_NONE;
    if (m_on_vertex)
        return eCURSOR_MEASURE_VERTEX;
    if (m_on_edge)
        return eCURSOR_MEASURE_EDGE;
    return eCURSOR_MEASURE;
}

// ---------------------------------------------------------------------------
// Watching

void LcOpMeasureTool::Notify(unsigned parts, Access)
{
    // The anchors are positions in the old model, so they are dropped whichever tool is current.
    if (parts & kModelChangedPart)
        Reset(1);
}

void LcOpMeasureTool::NotifyElement(const LcOpElementClass *elementClass, unsigned, Access)
{
    // Leaving for a tool that does not measure keeps the anchors, and they stay on screen. Coming
    // back to the same measuring tool continues with them; choosing a different one starts afresh.
    if (elementClass != LcOpKernelTool::GetToolElementClass() || !IsActive())
        return;
    if ((int)m_kernel->GetTool() != m_anchor_tool && !m_anchors.Empty())
        Reset(1);
}

// ---------------------------------------------------------------------------
// Drawing

int LcOpMeasureTool::HasOverlayDraw(LcOpKernelViewer *)
{
    return m_anchors.Empty() ? 0 : 1;
}

void LcOpMeasureTool::DrawAnchor(const LcLPos3f &anchor, const double (&matrix)[4][4],
                                 const double (&inverse)[4][4], const LcLVec3f &translation, int width,
                                 int height, int style) const
{
    LcLVec3f clip;
    const double w = ToClip(anchor, matrix, &clip);
    if (w == 0.0)
        return;
    const double x = clip[0] / w, y = clip[1] / w, z = clip[2] / w;
    // Anchors outside the view volume get no cross. Written as a negated range test so that NaN
    // coordinates are refused too.
    if (!(x >= -1.0 && x <= 1.0 && y >= -1.0 && y <= 1.0 && z >= -1.0 && z <= 1.0))
        return;
    const double px = (x + 1.0) * width * 0.5;
    const double py = (y + 1.0) * height * 0.5;
    if (style == 1) {
        // A cross along the model axes whose arms span the cross's size on
        // the screen at the anchor's depth.
        const LcLPos3f beside((px + kCrossHalfSize) / width * 2.0 - 1.0, y, z);
        LcLVec3f back;
        const double bw = ToClip(beside, inverse, &back);
        if (bw == 0.0)
            return;
        // The point kCrossHalfSize pixels to the right, at the same depth, is taken back into the
        // model; its distance from the anchor is the arm length. The cross therefore keeps about
        // the same size on screen at any zoom.
        const double s = (LcLPos3f(back[0] / bw, back[1] / bw, back[2] / bw) - anchor).Length();
        glBegin(GL_LINES);
        for (int axis = 0; axis < 3; ++axis) {
            LcLVec3f arm(0, 0, 0);
            arm[axis] = s;
            Vertex(anchor - arm, translation);
            Vertex(anchor + arm, translation);
        }
        glEnd();
        return;
    }
    // The other styles draw the cross in pixels with the origin at the bottom left, the same
    // layout as px and py. Both matrices are saved and restored, and the mode is left at
    // GL_MODELVIEW, so the lines drawn next in model coordinates are not affected.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glBegin(GL_LINES);
    glVertex3d(px - kCrossHalfSize, py, 0);
    glVertex3d(px + kCrossHalfSize, py, 0);
    glVertex3d(px, py - kCrossHalfSize, 0);
    glVertex3d(px, py + kCrossHalfSize, 0);
    glEnd();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void LcOpMeasureTool::OpenGLOverlayDraw(LcOpKernelViewer *viewer)
{
    if (!viewer || m_anchors.Empty())
        return;
    int width = 0, height = 0;
    viewer->GetWindowSize(&width, &height);
    // Protects the division by width in DrawAnchor and skips windows with no area.
    if (width < 1 || height < 1)
        return;
    const LcOpMeasureProps &props = GetProps();
    const LcLMatrix4f &matrix = viewer->GetWorldToClipMatrix();
    const LcLMatrix4f &inverse = viewer->GetClipToWorldMatrix();
    const LcLVec3f translation = viewer->GetPendingTranslation();

    // Covers the colour, the enable flags and the line width changed below. There must be no
    // return between here and glPopAttrib, or the state stack would grow with the frames.
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_LINE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_LINE_STIPPLE);
    // Style 1 leaves the depth test as it finds it, so its lines can be hidden behind the model;
    // the other styles show through.
    if (props.m_render_style != 1)
        glDisable(GL_DEPTH_TEST);
    glColor3d(props.m_red, props.m_green, props.m_blue);
    // OpenGL rejects a line width of zero or less, so the thickness is raised to at least 1.
    glLineWidth((float)std::max(props.m_line_thickness, 1));

    const int tool = m_anchor_tool;
    DrawAnchor(*m_anchors[0], matrix.GetValue(), inverse.GetValue(), translation, width, height,
               props.m_render_style);
    for (int i = 1; i < m_anchors.Size(); ++i) {
        if (!IsMeasuringTool(tool))
            continue;
        // Accumulated pairs are not joined to one another.
        if (tool != LcOpKernelTool::eMEASURE_ACCUMULATIVE_POINTS || (i & 1)) {
            // Begun and ended for a single line because DrawAnchor, called next, changes matrices,
            // which OpenGL does not allow between glBegin and glEnd.
            glBegin(GL_LINES);
            Vertex(*m_anchors[i - 1], translation);
            Vertex(*m_anchors[i], translation);
            glEnd();
        }
        DrawAnchor(*m_anchors[i], matrix.GetValue(), inverse.GetValue(), translation, width, height,
                   props.m_render_style);
    }
    glPopAttrib();
}
