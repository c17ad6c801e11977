/*
 * Turns one fragment's geometry into kit primitives. The first overload gathers the view from the
 * current session and passes it to the second, which locks the geometry, sets up a
 * ZurenderPrimitives sink and lets the geometry push its triangles and lines into it. The sink's
 * planes, flip, clip and vertex settings must be in place before generation starts, because the
 * sink consults them as primitives arrive.
 */
#include "geometry/BuildFragmentGeometry.h"

#include "fragment/LcOaFragment.h"
#include "geometry/ZuglGeometry.h"
#include "geometry/ZurenderPrimitives.h"
#include "paged/ZuglGeomRef.h"
#include "session/ZurenderSession.h"
#include "state/LcOpState.h"
#include "state/ZuglContext.h"
#include "viewer/LcOaViewer.h"

namespace
{

// Holds the geometry locked for as long as it is converted.
class GeometryLock
{
public:
    // A null ref or a lock that yields nothing leaves Get() null, and the destructor then has
    // nothing to unlock.
    explicit GeometryLock(ZuglGeomRef *ref) : m_ref(ref), m_geometry(ref ? ref->LockGeometry() : nullptr) {}
    ~GeometryLock()
    {
        if (m_geometry)
            m_ref->UnlockGeometry(m_geometry);
    }
    // A copy would unlock the same geometry a second time.
    GeometryLock(const GeometryLock &) = delete;
    GeometryLock &operator=(const GeometryLock &) = delete;
    const ZuglGeometry *Get() const { return m_geometry; }

private:
    ZuglGeomRef *m_ref;
    const ZuglGeometry *m_geometry;
};

} // namespace

LtReference *BuildFragmentGeometry(LcOaFragment *fragment, _LtTransform *transform, _LtMaterial *material,
                                   _LtShader *textureSpace, unsigned extraFlags)
{
    if (!fragment)
        return nullptr;
    ZurenderFragmentView view;
    if (ZurenderSession *session = ZurenderSession::GetInstance()) {
        view.m_frustum = &session->GetViewClippingFrustum();
        view.m_num_planes = session->GetNumActiveClipPlanes();
        view.m_line_width = session->GetViewLineWidth();
        view.m_path_flags = session->GetPrimitiveFlags(fragment);
        const LcOpState *state = session->GetState();
        const LcOaViewer *viewer = state ? state->GetViewer() : nullptr;
        const ZuglContext *context = viewer ? viewer->GetGLContext() : nullptr;
        // The view stays two-sided unless a viewer context exists and asks for culling of this
        // fragment, given whether it is solid.
        if (context && context->ShouldBackfaceCull((fragment->GetShapeFlags() & LcOaFragment::eSOLID) != 0))
            view.m_two_sided = 0;
    }
    return BuildFragmentGeometry(fragment, transform, material, textureSpace, extraFlags, view);
}

LtReference *BuildFragmentGeometry(LcOaFragment *fragment, _LtTransform *transform, _LtMaterial *material,
                                   _LtShader *textureSpace, unsigned extraFlags,
                                   const ZurenderFragmentView &view)
{
    ZuglGeomRef *ref = fragment ? fragment->GetGeomRef() : nullptr;
    GeometryLock lock(ref);
    const ZuglGeometry *geometry = lock.Get();
    if (!geometry)
        return nullptr;

    // A geometry was locked, so ref cannot be null from here on.
    const LcLVec3f &offset = ref->GetUserOffset();
    ZurenderPrimitives sink(transform, material, textureSpace, offset, extraFlags | view.m_path_flags);
    if (view.m_frustum && view.m_num_planes > 0) {
        sink.Planes() = ZurenderClippingPlanes(*view.m_frustum, view.m_num_planes, offset);
        // Must run before ClassifyFragment: until then the planes are in world coordinates, while
        // the box tested is the fragment's local one.
        sink.Planes().PrepareForFragment(*fragment);
    }
    const unsigned flags = fragment->GetShapeFlags();
    // Flags 0x10 alone give a flip; 0x30 sets both and the two reversals cancel out.
    sink.SetFlip(((flags & kZurenderFlipFlags[0]) != 0) != ((flags & kZurenderFlipFlags[1]) != 0));
    sink.SetTwoSided(view.m_two_sided);
    sink.SetLineWidth(view.m_line_width);
    // Without planes this answers eINSIDE, so clipping stays off. The early return for eOUTSIDE
    // destroys the sink first and unlocks the geometry after it, as lock was declared earlier.
    switch (sink.Planes().ClassifyFragment(*fragment)) {
    case ZurenderClippingPlanes::eOUTSIDE:
        return nullptr;
    case ZurenderClippingPlanes::eSTRADDLING:
        sink.SetClip(1);
        break;
    case ZurenderClippingPlanes::eINSIDE:
        break;
    }
    // With a texture space the kit computes the texture coordinates, so the
    // stored ones are not sent.
    unsigned props = geometry->GetVertexProps();
    if (textureSpace)
        props &= ~unsigned(ZurenderPrimitives::kTexCoords);
    sink.SetKitVertexProps(props);
    geometry->GenerateSimplePrimitives(&sink);
    // Ownership of the result passes to the caller; the sink's destructor no longer releases it.
    return sink.TakeResult();
}
