// The calling sequence shared by every traversal: update the root's summary,
// reset the counters, start; then end.

#include "traversal/LcOcTraversal.h"

#include "error/LcUError.h"
#include "node/LcOcContext.h"
#include "node/LcOcTraversable.h"

namespace
{
// Serves two purposes: it gates the set-up and release of the classes used here, and it is named
// as the source of the errors SetClipPlanes posts.
LcUComponent s_component;
}

int LcOcTraversal::Initialise()
{
    int first = s_component.Initialise("LcOcTraversal", "zucore traversal/LcOcTraversal.cpp");
    if (first) {
        LcOcContext::Initialise();
        LcOcTraversable::Initialise();
    }
    return first;
}

int LcOcTraversal::Terminate()
{
    int last = s_component.Terminate();
    if (last) {
        // Released in the reverse of the order in which Initialise set them up.
        LcOcTraversable::Terminate();
        LcOcContext::Terminate();
    }
    return last;
}

int LcOcTraversal::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOcTraversal::GetComponent()
{
    return &s_component;
}

LcOcTraversal::LcOcTraversal(LcOcContext *context)
    : m_context(context), m_num_clip_planes(0), m_area_cull_tests(0), m_frustum_cull_tests(0)
{}

LcOcTraversal::~LcOcTraversal() {}

void LcOcTraversal::AsyncApply(LcOcTraversable *root)
{
    // The update comes before StartTraversal so that the hook sees a current summary. A null root
    // skips the update but is still passed on to the hook.
    if (root && root->GetModified())
        root->Update();
    ResetStats();
    StartTraversal(root);
}

void LcOcTraversal::WaitForCompletion()
{
    EndTraversal();
}

void LcOcTraversal::Apply(LcOcTraversable *root)
{
    AsyncApply(root);
    WaitForCompletion();
}

void LcOcTraversal::SetClipPlanes(const LcLPlane3f *planes, int count)
{
    // The upper limit is applied before the copy loop, so a count of 1000000 reads just six planes
    // from the caller's array.
    if (count > kMaxClipPlanes) {
        LcUError::Post(LcUError::ePRECONDITION, &s_component,
                       "SetClipPlanes: %d planes given, only the first %d are kept", count,
                       (int)kMaxClipPlanes);
        count = kMaxClipPlanes;
    }
    if (count < 0)
        count = 0;
    // Tested after negative counts have become 0, so a null array with a count of 0 or below
    // clears the planes without posting an error.
    if (count > 0 && !planes) {
        LcUError::Post(LcUError::ePRECONDITION, &s_component, "SetClipPlanes: no planes given for count %d",
                       count);
        count = 0;
    }
    m_num_clip_planes = count;
    for (int i = 0; i < count; ++i)
        m_clip_planes[i] = planes[i];
}

void LcOcTraversal::CopyConfig(const LcOcTraversal *other)
{
    // The other traversal must not be null. The cull-test counters are left as they are, unlike in
    // a copy construction, which takes them too.
    m_context = other->m_context;
    SetClipPlanes(other->m_clip_planes, other->m_num_clip_planes);
}
