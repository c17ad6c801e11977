/*
 * Keeps a viewer and a kernel in step in both directions. Kernel changes arrive in Notify or
 * NotifyElement, become reset bits, and ResetViewer pulls the matching values into the viewer and
 * its navigator. Navigator changes arrive through ViewChangedCallback and, while this is the
 * active viewer, go back through SetKernelView. m_changing_view is raised during a reset and
 * during drawing, so that navigator changes made there are not written back as if they came from
 * the user. The watched state doubles as the mark of being attached: GetKernel derives the kernel
 * from it.
 */
#include "viewer/LcOpKernelViewer.h"

#include <cmath>

#include "appearance/ZuglAppearance.h"
#include "appearance/ZuglMaterial.h"
#include "driver/LcNvNavigator.h"
#include "element/LcOpElement.h"
#include "kernel/LcOpKernel.h"
#include "options/LcOpGlobalProps.h"
#include "partition/LcOaPartition.h"
#include "shadow/LcOpShadNodeAttribsElement.h"
#include "shadow/LcOpShadOrientationElement.h"
#include "standard/LcOpBackgroundElement.h"
#include "standard/LcOpCullingElement.h"
#include "standard/LcOpCurrentViewElement.h"
#include "standard/LcOpHeadlightElement.h"
#include "standard/LcOpSavedViewsElement.h"
#include "standard/LcOpSpeedElement.h"
#include "views/LcOpFolderView.h"
#include "views/LcOpView.h"

namespace
{

// Every redraw this viewer asks for redraws the scene.
constexpr unsigned kRedraw = LcOaViewer::eREDRAW_VIEWER;
// The emissive share of the highlight colour.
constexpr float kHighlightEmissive = 0.25f;
// Highlight mode 1 draws selected items without a highlight colour.
constexpr int kHighlightOff = 1;

// Null when the name has no registered element. Callers must test for that before comparing,
// because a null class would otherwise equal an unregistered one.
const LcOpElementClass *ClassNamed(const char *name)
{
    int index = LcOpElement::FindElement(name);
    return index < 0 ? nullptr : LcOpElement::GetClass(index);
}

} // namespace

LcOpKernelViewer::LcOpKernelViewer()
{
    if (LcNvNavigator *navigator = GetNavigator())
        navigator->AddViewChangedCB(&ViewChangedCallback, this);
}

LcOpKernelViewer::~LcOpKernelViewer()
{
    // Only the watch ends here: the viewer's own teardown releases the
    // model, and the drawing layer's calls are no longer safe to make.
    if (GetState())
        EndWatch();
    // The navigator holds a bare pointer to this viewer, so the same callback and data pair given
    // in the constructor has to be taken out before the object goes.
    if (LcNvNavigator *navigator = GetNavigator())
        navigator->RemoveViewChangedCB(&ViewChangedCallback, this);
}

LcOpKernel *LcOpKernelViewer::GetKernel() const
{
    // Null both when nothing is watched and when the watched state is not a kernel, so one test by
    // the caller covers both.
    return dynamic_cast<LcOpKernel *>(GetState());
}

void LcOpKernelViewer::Attach(LcOpKernel *kernel)
{
    if (!kernel)
        return;
    if (GetState())
        Detach();
    // The watch comes before the reset because ResetViewer finds its kernel through the watched
    // state.
    BeginWatch(kernel, kWatchedParts);
    if (const LcOpElementClass *c = ClassNamed(LcOpShadNodeAttribsElement::kClassName))
        AddWatch(c);
    if (const LcOpElementClass *c = ClassNamed(LcOpShadOrientationElement::kClassName))
        AddWatch(c);
    // These bits add up to 0xF. With a navigator present a redraw still follows, since either way
    // of applying the view adds the redraw bit.
    ResetViewer(eRESET_VIEW | eRESET_BOUNDS | eRESET_SPEEDS | eRESET_SETTINGS);
    // Gives Notify its starting point for spotting the step from an empty kernel to a filled one.
    m_was_empty = kernel->IsEmpty();
}

void LcOpKernelViewer::Detach()
{
    if (GetState())
        EndWatch();
    SetPartition(nullptr);
}

void LcOpKernelViewer::Revoke(LcOpLock *lock)
{
    // Sampled before the base call, which may end the watch. Only a change from watched to
    // unwatched drops the partition; a revoke that leaves the watch standing keeps the model.
    const int watched = GetState() != nullptr;
    LcOpStateWatcher::Revoke(lock);
    if (watched && !GetState())
        SetPartition(nullptr);
}

int LcOpKernelViewer::ActiveViewer() const
{
    LcOpKernel *kernel = GetKernel();
    return kernel && kernel->GetViewer() == this ? 1 : 0;
}

// Turns the changed parts into reset bits. Bounds and settings are refreshed on every call, so a
// selection change with a highlight appearance set gives 0x2 + 0x8 + 0x10 = 0x1A, and without one
// 0xA.
void LcOpKernelViewer::Notify(unsigned parts, Access)
{
    LcOpKernel *kernel = GetKernel();
    if (!kernel)
        return;
    unsigned bits = 0;
    if (parts & (LcOpPluginEnum::ePART_16 | LcOpPluginEnum::ePART_17)) {
        // With m_was_empty 1 and the kernel now filled, bits becomes 0x1F; filled to filled leaves
        // it 0. The new state is stored either way, so emptying the kernel arms the full reset
        // again.
        int empty = kernel->IsEmpty();
        // The first model after an empty review brings everything.
        if (m_was_empty && !empty)
            bits = eRESET_ALL;
        m_was_empty = empty;
    }
    // The active viewer reloads the whole view. Other viewers keep their own camera and take over
    // just the paradigm.
    if (parts & LcOpPluginEnum::ePART_CURRENT_VIEW) {
        if (ActiveViewer())
            bits |= eRESET_VIEW;
        else
            FollowParadigm();
    }
    bits |= eRESET_BOUNDS | eRESET_SETTINGS;
    if ((parts & LcOpPluginEnum::ePART_SELECTION) && GetHighlightAppearance())
        bits |= eRESET_REDRAW;
    ResetViewer(bits);
}

// Expects an attached kernel, which Notify has already checked. m_changing_view stays down here,
// so a callback from this edit reaches ViewChanged, which writes nothing back because this viewer
// is not the active one.
void LcOpKernelViewer::FollowParadigm()
{
    LcOpKernel *kernel = GetKernel();
    LcNvNavigator *navigator = GetNavigator();
    const LcOpCurrentViewElement *current = kernel->GetSceneSet()->GetCurrentViewElement();
    if (!current || !navigator)
        return;
    const LcNvViewPoint &wanted = current->GetViewPoint();
    // The comparison is limited to the paradigm part; when that agrees no edit is opened and the
    // navigator is left alone.
    if (wanted.Equals(navigator->GetViewPoint(), LcNvViewPoint::ePARADIGM))
        return;
    LcNvViewPoint *edit = navigator->BeginEditing();
    if (wanted.HasPart(LcNvViewPoint::ePARADIGM))
        edit->SetParadigm(wanted.GetParadigm());
    else
        edit->RemovePart(LcNvViewPoint::ePARADIGM);
    navigator->EndEditing(1);
}

void LcOpKernelViewer::NotifyElement(const LcOpElementClass *elementClass, unsigned, Access access)
{
    // Needed before the comparisons below, since ClassNamed can itself answer null.
    if (!elementClass)
        return;
    // Passed on as a fragment transform change, which ends in a reset of bounds and settings.
    if (elementClass == ClassNamed(LcOpShadNodeAttribsElement::kClassName))
        Notify(LcOpPluginEnum::ePART_FRAG_TRANSFORM, access);
    else if (elementClass == ClassNamed(LcOpShadOrientationElement::kClassName))
        ResetViewer(eRESET_SETTINGS | eRESET_REDRAW);
}

void LcOpKernelViewer::ViewChangedCallback(LcNvNavBase *, const LcNvViewPoint &previous, void *data)
{
    // The data is the this pointer given at registration and must be cast back to exactly that
    // type: with two base classes, a pointer to the second could have a different address.
    auto *viewer = static_cast<LcOpKernelViewer *>(data);
    if (!viewer->m_changing_view)
        viewer->ViewChanged(previous);
}

void LcOpKernelViewer::ViewChanged(const LcNvViewPoint &previous)
{
    LcNvNavigator *navigator = GetNavigator();
    // The mask limits redraws alone. A change to a part outside it is still written to the kernel
    // below.
    if (navigator && !navigator->GetViewPoint().Equals(previous, kDrawnViewParts))
        RequestRedraw(kRedraw);
    if (GetKernel() && ActiveViewer())
        SetKernelView();
}

void LcOpKernelViewer::SetKernelView()
{
    LcOpKernel *kernel = GetKernel();
    if (!kernel)
        return;
    // A refused write returns without EndWrite; once granted, every path below runs on to the
    // EndWrite call.
    if (!BeginWrite(LcOpPluginEnum::ePART_CURRENT_VIEW))
        return;
    int index = LcOpElement::FindElement(LcOpCurrentViewElement::kClassName);
    // Only an element that exists takes the view.
    if (index >= 0 && kernel->GetElement(index))
        if (auto *element =
                static_cast<LcOpCurrentViewElement *>(kernel->EditElement(index, GetWriteLock()))) {
            LcOpAnonView *view = element->Edit();
            if (LcNvNavigator *navigator = GetNavigator())
                *view->EditViewPoint() = navigator->GetViewPoint();
            *view->EditClipPlanes() = GetClipPlaneSet();
        }
    EndWrite(1);
}

// Works inside one navigator edit, in the order settings, bounds, view, speeds. The local bits
// grow on the way: entering with 0xA and finding a different headlight intensity leaves 0x1A, so
// however many values differ, a single redraw is requested at the end.
void LcOpKernelViewer::ResetViewer(unsigned bits)
{
    LcNvNavigator *navigator = GetNavigator();
    if (!navigator)
        return;
    m_changing_view = 1;
    navigator->PreEdit();
    int viewApplied = 0;
    LcOpKernel *kernel = GetKernel();
    if (kernel) {
        const LcOpSceneSet *set = kernel->GetSceneSet();
        LcOaPartition *root = kernel->EditRootPartition();
        if (bits & eRESET_SETTINGS) {
            if (root) {
                const LcLVec3f &up = root->GetUpVector();
                LcLUnitVec3f unit;
                unit.SetUnitValue(up[0], up[1], up[2]);
                navigator->SetDefaultWorldUpVector(unit);
            }
            // Each value that differs is copied and redrawn; the
            // comparisons are exact.
            if (const LcOpHeadlightElement *e = set->GetHeadlightElement()) {
                if (e->GetIntensity() != GetHeadlightIntensity()) {
                    SetHeadlightIntensity(e->GetIntensity());
                    bits |= eRESET_REDRAW;
                }
                if (e->GetAmbient() != GetHeadlightAmbient()) {
                    SetHeadlightAmbient(e->GetAmbient());
                    bits |= eRESET_REDRAW;
                }
            }
            if (const LcOpSpeedElement *e = set->GetSpeedElement())
                if (e->GetTargetFrameTime() != GetTargetFrameTime()) {
                    SetTargetFrameTime(e->GetTargetFrameTime());
                    bits |= eRESET_REDRAW;
                }
            if (const LcOpCullingElement *e = set->GetCullingElement()) {
                // The area alone decides whether both values are stale. The extent is its square
                // root, so an area of 100 gives an extent of 10, and the two must be set together.
                if (e->GetAreaCullThreshold() != GetCullArea()) {
                    SetCullArea(e->GetAreaCullThreshold());
                    SetCullExtent(std::sqrt(e->GetAreaCullThreshold()));
                    bits |= eRESET_REDRAW;
                }
                if (e->GetMaxNearDistance() != navigator->GetMaxNearDistance()) {
                    navigator->SetMaxNearDistance(e->GetMaxNearDistance());
                    bits |= eRESET_REDRAW;
                }
                if (e->GetMinFarDistance() != navigator->GetMinFarDistance()) {
                    navigator->SetMinFarDistance(e->GetMinFarDistance());
                    bits |= eRESET_REDRAW;
                }
                if (e->GetBackfaceCull() != GetBackfaceCull()) {
                    SetBackfaceCull(e->GetBackfaceCull());
                    bits |= eRESET_REDRAW;
                }
            }
        }
        // The bounds come before the view, so that a view without a camera
        // is fitted to this model and not to the box of the one before.
        LcLBox3f box(LcLPos3f(1.0, 1.0, 1.0), LcLPos3f(0.0, 0.0, 0.0));
        // Without a root the box keeps its starting corners, (1,1,1) then (0,0,0), the first above
        // the second on each axis, and a bounds reset hands it on like that.
        if (root) {
            box = root->GetBoundingBox();
            if (GetPartition() != root) {
                SetPartition(root);
                bits |= eRESET_REDRAW;
            }
        } else
            SetPartition(nullptr);
        if (bits & eRESET_BOUNDS)
            navigator->SetBoundingBox(box);
        // The view: the current view, else a plain first saved view.
        const LcNvViewPoint *viewpoint = nullptr;
        const LcOpCurrentViewElement *current = set->GetCurrentViewElement();
        if (current)
            viewpoint = &current->GetViewPoint();
        else if (set->GetNumSavedViews() > 0) {
            const LcOpFolderView *folder = set->GetSavedViews();
            // Just the first child is considered. If it is a folder, cut or animation, no
            // viewpoint is chosen and the default view further down applies.
            const LcOpSavedView *first = folder && folder->GetNumChildren() ? folder->GetChild(0) : nullptr;
            if (first && first->GetType() == LcOpSavedView::eVIEW)
                viewpoint = &static_cast<const LcOpView *>(first)->GetViewPoint();
        }
        if (viewpoint && (bits & eRESET_VIEW)) {
            navigator->SetViewPoint(*viewpoint);
            if (!viewpoint->HasPart(LcNvViewPoint::eCAMERA))
                navigator->ViewAll();
            // A view from a saved view comes without clip planes.
            SetClipPlaneSet(current ? current->Get().GetClipPlanes() : LcOaClipPlaneSet());
            bits |= eRESET_REDRAW;
            viewApplied = 1;
        }
    }
    // Reached without a kernel, or with one that offers neither a current view nor a plain first
    // saved view.
    if (!viewApplied && (bits & eRESET_VIEW)) {
        navigator->ResetViewPoint();
        navigator->ViewAll();
        SetClipPlaneSet(LcOaClipPlaneSet());
        bits |= eRESET_REDRAW;
    }
    if (bits & eRESET_SPEEDS) {
        navigator->CalcDefaultLinearSpeed();
        navigator->CalcDefaultAngularSpeed();
        navigator->SetAutoClipping(1);
        navigator->AdjustClipPlanes();
    }
    // The edit is closed while m_changing_view is still raised; lowering it first would let a
    // callback from PostEdit write the view straight back to the kernel.
    navigator->PostEdit(1);
    m_changing_view = 0;
    if (bits & eRESET_REDRAW)
        RequestDelayedRedraw(kRedraw);
}

void LcOpKernelViewer::ApplyGlobalProps(const LcOpGlobalProps *props)
{
    if (!props)
        return;
    const LcOpSelectProps &select = props->m_select;
    if (select.m_highlight == kHighlightOff) {
        if (GetHighlightAppearance())
            SetHighlightAppearance(nullptr);
        RequestRedraw(kRedraw);
        return;
    }
    // Comparing the diffuse colour is enough, because ambient and emissive are derived from the
    // same three values. A match keeps the present appearance.
    if (const ZuglAppearance *current = GetHighlightAppearance())
        if (const ZuglMaterial *material = current->GetMaterial()) {
            const ZuglVec3f &diffuse = material->GetDiffuse();
            if (diffuse[0] == select.m_red && diffuse[1] == select.m_green && diffuse[2] == select.m_blue) {
                RequestRedraw(kRedraw);
                return;
            }
        }
    auto *material = new ZuglMaterial;
    float r = (float)select.m_red, g = (float)select.m_green, b = (float)select.m_blue;
    material->SetAmbient(r, g, b);
    material->SetDiffuse(r, g, b);
    // A red of 0.8 gives an emissive red of 0.2.
    material->SetEmissive(r * kHighlightEmissive, g * kHighlightEmissive, b * kHighlightEmissive);
    auto *appearance = new ZuglAppearance;
    appearance->SetMaterial(material);
    appearance->SetNoVertexColor(1);
    SetHighlightAppearance(appearance);
    RequestRedraw(kRedraw);
}

void LcOpKernelViewer::GLRender(int measure)
{
    if (LcOpKernel *kernel = GetKernel()) {
        LcOaPartition *shown = GetPartition();
        // Holds the frame back while the kernel updates, while the partition shown is no longer
        // the kernel's root, or while that partition is locked for update. Two nulls count as
        // equal, so an empty viewer still draws.
        if (kernel->IsUpdating() || shown != kernel->EditRootPartition() ||
            (shown && shown->IsUpdateLock())) {
            // Asks again with the bits still pending, so that the skipped frame is not lost.
            RequestRedraw(GetRedrawBits());
            return;
        }
    }
    m_changing_view = 1;
    LcOaViewer::GLRender(measure);
    m_changing_view = 0;
}

void LcOpKernelViewer::SetupFrameBuffer(double r, double g, double b)
{
    if (LcOpKernel *kernel = GetKernel())
        if (const LcOpBackgroundElement *background = kernel->GetSceneSet()->GetBackgroundElement()) {
            const LcLVec3f &color = background->GetColor();
            LcOaViewer::SetupFrameBuffer(color[0], color[1], color[2]);
            return;
        }
    LcOaViewer::SetupFrameBuffer(r, g, b);
}

void LcOpKernelViewer::StartInteractive()
{
    LcOpKernel *kernel = GetKernel();
    // The flag records that the kernel was told, so repeated starts reach it once. The kernel
    // starts before the base class and ends after it, which keeps the base class's own work inside
    // the kernel's gesture.
    if (kernel && ActiveViewer() && !m_kernel_interactive) {
        m_kernel_interactive = 1;
        kernel->StartInteractive();
    }
    LcOaViewer::StartInteractive();
}

void LcOpKernelViewer::EndInteractive()
{
    LcOaViewer::EndInteractive();
    // Tests the flag and not ActiveViewer, so a viewer that stops being active in mid-gesture
    // still ends what it began. The flag drops even if the kernel has gone.
    if (m_kernel_interactive) {
        m_kernel_interactive = 0;
        if (LcOpKernel *kernel = GetKernel())
            kernel->EndInteractive();
    }
}
