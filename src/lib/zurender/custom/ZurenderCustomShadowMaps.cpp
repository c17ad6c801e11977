// The sizes, image start and caster box of the custom render's shadow maps.
#include "custom/ZurenderCustomShadowMaps.h"

#include "box/LcLBox3f.h"
#include "camera/LcNvCamera.h"
#include "custom/ZurenderCustomShadowFrustumVisitor.h"
#include "util/LcOwUtil.h"
#include "render/LcOcPrioritizedTraversal.h"
#include "offscreen/LcOmDIBViewer.h"
#include "state/ZuglContext.h"
#include "viewer/LcOaViewer.h"
#include "viewpoint/LcNvViewPoint.h"
#include "element/LcOwPrimitiveFlagsElement.h"
#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "fragment/LcOaFragment.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaFragPath.h"
#include "registry/LcUSysRegistry.h"
#include "scene/LcOaNode.h"
#include "state/LcOpState.h"

namespace
{

LcUComponent s_component;
// FitShadowFrustum is handed only a light and a view, so the viewer reaches it through this
// pointer. It is set by SetShadowViewer and not owned here, so it has to be reset to null before
// the viewer goes away.
LcOaViewer *s_shadow_viewer = nullptr;
// While empty, StartImage uses the viewer's own SetSize and BeginImage.
ZurenderCustomShadowMaps::ImageStarter s_image_starter;

// The frustum callback's refusal: the kit keeps its own distances.
constexpr LtStatus kNotFitted = 2;

// The render bits of a shadow pass's partition render.
constexpr unsigned kShadowRenderBits = 0x16F;
// Full quality: the shadow pass is never cut short.
constexpr int kShadowPolicy = 4;

// Settings are read with inheritance from the machine's defaults.
constexpr LcUSysRegistry::Mode kInherit = 11;

} // namespace

int ZurenderCustomShadowMaps::Initialise()
{
    {
        // The inner braces end the life of the Start object before the state is asked, so the
        // answer includes whatever its destructor does.
        LcUComponent::Start start(&s_component, "ZurenderCustomShadowMaps",
                                  "shadow maps of the custom render");
    }
    return s_component.IsInitialised();
}

int ZurenderCustomShadowMaps::Terminate()
{
    s_component.Terminate();
    return s_component.IsInitialised();
}

int ZurenderCustomShadowMaps::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *ZurenderCustomShadowMaps::GetComponent()
{
    return &s_component;
}

int ZurenderCustomShadowMaps::Resolution(int requested, int limit)
{
    // With a limit of 2048, a request of -1 becomes 4294967295 and is cut to 2048, while 1000
    // passes the limit and is rounded down to 512.
    unsigned size = static_cast<unsigned>(requested);
    if (size > static_cast<unsigned>(limit))
        size = static_cast<unsigned>(limit);
    // Tested after the limit, so a limit of 0 also ends at 256 and not at an empty map.
    if (size == 0)
        size = kLeastResolution;
    for (unsigned p = kLargestPowerOfTwo; p > 1; p >>= 1)
        if (p <= size)
            return static_cast<int>(p);
    // Only a size of 1 gets here, as 0 was replaced above and the loop stops at 2.
    return 1;
}

int ZurenderCustomShadowMaps::GetMaxResolutionSetting()
{
    // Read anew on each call, so a changed setting counts from the next map on.
    return LcUSysRegistry::GetInt32("Vistrel", "Max Shadow Map Resolution", kDefaultMaxResolution, kInherit);
}

int ZurenderCustomShadowMaps::StartImage(const std::function<int(int size)> &begin, int *resolution)
{
    int size = *resolution;
    // Refusals from 2048 lead through 1024 and 512 to 256, and a refusal there ends the search.
    // The test looks at the size just refused, so a start at 300 would still try 150 before giving
    // up.
    while (!begin(size)) {
        if (size <= kLeastResolution) {
            *resolution = size;
            LcUError::Post(LcUError::eWARNING, GetComponent(), "%s", kNoImageText);
            return 0;
        }
        size /= 2;
    }
    *resolution = size;
    return 1;
}

void ZurenderCustomShadowMaps::SetImageStarter(ImageStarter starter)
{
    s_image_starter = std::move(starter);
}

int ZurenderCustomShadowMaps::StartImage(LcOmDIBViewer *viewer, int size)
{
    // The starter replaces both steps below, so it has to set the size as well as begin the image.
    if (s_image_starter)
        return s_image_starter(viewer, size);
    viewer->SetSize(size, size);
    return viewer->BeginImage();
}

void ZurenderCustomShadowMaps::PostNoPbuffer()
{
    LcUError::Post(LcUError::eWARNING, GetComponent(), "%s", kNoPbufferText);
}

int ZurenderCustomShadowMaps::IsShadowless(const LcOpState *state, const void *frag_path)
{
    // Without a state, an element or a path the answer is 0, so the path counts as a caster.
    const LcOwPrimitiveFlagsElement *flags = state ? LcOwPrimitiveFlagsElement::Get(state) : nullptr;
    return flags && frag_path &&
           (flags->GetPathKIVOFlags(static_cast<const LcOaFragPath *>(frag_path)) &
            LcOwPrimitiveFlagsElement::kKitNoShadows) != 0;
}

int ZurenderCustomShadowMaps::CasterBounds(const LcOpState *state, double bounds[6])
{
    LcLBox3f box;
    box.MakeEmpty();
    const LcOaPartition *root = state ? state->GetPartition() : nullptr;
    const LcOwPrimitiveFlagsElement *flags = state ? LcOwPrimitiveFlagsElement::Get(state) : nullptr;
    if (root)
        for (LcOaNode::ImplicitFragPathIt it(root->GetFirstInstance()); it.IsValid(); ++it) {
            const LcOaFragPath *path = it.Current();
            // The flags belong to the path, so one test here leaves out all its fragments.
            if (flags && (flags->GetPathKIVOFlags(path) & LcOwPrimitiveFlagsElement::kKitNoShadows))
                continue;
            for (int i = 0; i < path->GetNumFragments(); ++i) {
                const LcOcShape *fragment = path->GetFragment(i);
                if (!fragment || fragment->IsHideRender())
                    continue;
                // An empty box is left out, so a shape without extent cannot disturb the sum.
                const LcLBox3f own = fragment->CalcShapeBox();
                if (!own.IsEmpty())
                    box.ExtendBy(own);
            }
        }
    if (box.IsEmpty()) {
        // Minimum 1 and maximum -1 on each axis let a caller who looks only at the box see that it
        // is empty.
        for (int a = 0; a < 3; ++a) {
            bounds[2 * a] = 1.0;
            bounds[2 * a + 1] = -1.0;
        }
        return 0;
    }
    for (int a = 0; a < 3; ++a) {
        bounds[2 * a] = box.GetMin()[a];
        bounds[2 * a + 1] = box.GetMax()[a];
    }
    return 1;
}

void ZurenderCustomShadowMaps::SetShadowViewer(LcOaViewer *viewer)
{
    s_shadow_viewer = viewer;
}

LcOaViewer *ZurenderCustomShadowMaps::GetShadowViewer()
{
    return s_shadow_viewer;
}

int ZurenderCustomShadowMaps::CullShadowless(const LcOcShape *shape, void *element)
{
    // A shape that is no fragment, or a fragment without a path, has no flags to look up and is
    // drawn.
    const auto *fragment = dynamic_cast<const LcOaFragment *>(shape);
    const auto *flags = static_cast<const LcOwPrimitiveFlagsElement *>(element);
    if (!fragment || !flags || !fragment->GetFragPath())
        return 0;
    return (flags->GetPathKIVOFlags(fragment->GetFragPath()) & LcOwPrimitiveFlagsElement::kKitNoShadows) != 0;
}

void ZurenderCustomShadowMaps::DrawCasters(LcOaViewer *viewer, const LcOpState *state,
                                           const LcNvCamera &camera)
{
    if (!viewer)
        return;
    // Only triangles cast shadows.
    LcNvViewPoint vp;
    vp.SetPrimitives(LcNvViewPoint::ePOLYGONS);
    vp.SetCamera(camera);
    LcOcPrioritizedTraversal *traversal = viewer->GetRenderTraversal();
    const LcOwPrimitiveFlagsElement *flags = state ? LcOwPrimitiveFlagsElement::Get(state) : nullptr;
    // The traversal keeps the bare pointer to the state's element, so the state must stay alive
    // until the callback is taken off below. The const_cast only fits the callback's signature, as
    // CullShadowless reads the element as const again.
    if (flags)
        traversal->SetDynamicShapeCullCallback(CullShadowless,
                                               const_cast<LcOwPrimitiveFlagsElement *>(flags));
    else
        traversal->SetDynamicShapeCullCallback(nullptr, nullptr);
    LcOaViewer::DefaultConfigureRenderTraversal(traversal);
    LcOaViewer::DefaultConfigureRenderTraversalView(traversal, vp, &camera);
    // Set after the default configuration, which could otherwise replace it.
    traversal->SetPolicy(static_cast<LcOcRenderTraversal::Policy>(kShadowPolicy));

    viewer->SetupCamera(camera, 1);
    ZuglContext *gl = viewer->GetGLContext();
    if (gl) {
        gl->Begin(viewer->GetContextId());
        gl->SendCullFace(0);
        gl->SendVertexProps(0);
        // Appearances stay off only for the Render below and are switched on again before End.
        gl->SetEnableAppearance(0);
    }
    viewer->Render(kShadowRenderBits);
    if (gl) {
        gl->SetEnableAppearance(1);
        gl->End();
    }
    // The traversal belongs to the viewer and outlives this pass. Left in place, the callback
    // would go on culling in later renders, with an element that may be gone by then.
    traversal->SetDynamicShapeCullCallback(nullptr, nullptr);
}

LtStatus ZurenderCustomShadowMaps::FitShadowFrustum(_LtShader *, _LtView *view, double *near, double *far)
{
    if (!view || !near || !far)
        return kNotFitted;
    LcNvCamera camera;
    if (LcOwUtil::ConvertView(view, &camera, nullptr, nullptr) & kNotFitted)
        return kNotFitted;
    // Asked before the viewer is looked at, so an orthographic view answers 0 even when no shadow
    // viewer is set.
    if (camera.GetProjection() == LcNvCamera::eORTHOGRAPHIC)
        return 0;
    const LcOaViewer *viewer = s_shadow_viewer;
    if (!viewer)
        return kNotFitted;
    const int fitted = ZurenderCustomShadowFrustumVisitor::Fit(camera, viewer->GetPartition(),
                                                               viewer->GetBackfaceCull(), near, far);
    // Fit leaves both distances alone when it finds nothing to fit, so the refusal hands the kit
    // its own values back.
    return fitted == ZurenderCustomShadowFrustumVisitor::eFITTED ? 0 : kNotFitted;
}
