#pragma once
// The base of every traversal of the core: the rendering context, up to six
// user clip planes in world coordinates, and counters of cull tests. A
// traversal is applied to a root as start-then-wait; start and end are the
// subclass's hooks.

#include "plane/LcLPlane3f.h"

class LcOcContext;
class LcOcTraversable;
class LcUComponent;

class LcOcTraversal
{
public:
    enum
    {
        kMaxClipPlanes = 6
    };

    explicit LcOcTraversal(LcOcContext *context);
    LcOcTraversal(const LcOcTraversal &other) = default;
    LcOcTraversal &operator=(const LcOcTraversal &other) = default;
    virtual ~LcOcTraversal();

    // Brings the root's summary up to date when it is marked modified,
    // resets the cull-test counters and starts the traversal.
    virtual void AsyncApply(LcOcTraversable *root);
    // Ends the traversal.
    virtual void WaitForCompletion();
    // AsyncApply, then WaitForCompletion.
    void Apply(LcOcTraversable *root);

    LcOcContext *GetContext() const { return m_context; }
    void SetContext(LcOcContext *context) { m_context = context; }

    // Stores up to six planes. A count below 0 is taken as 0, a count above
    // six keeps the first six, and a null array with a positive count
    // clears the planes (the fault is posted in both last cases).
    void SetClipPlanes(const LcLPlane3f *planes, int count);
    const LcLPlane3f *GetClipPlanes() const { return m_clip_planes; }
    int GetNumClipPlanes() const { return m_num_clip_planes; }
    // Copies the context and the clip planes.
    void CopyConfig(const LcOcTraversal *other);

    unsigned GetNumAreaCullTests() const { return m_area_cull_tests; }
    unsigned GetNumFrustumCullTests() const { return m_frustum_cull_tests; }
    void IncAreaCullTests(unsigned n) { m_area_cull_tests += n; }
    void IncFrustumCullTests(unsigned n) { m_frustum_cull_tests += n; }

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

protected:
    virtual void StartTraversal(LcOcTraversable *root) = 0;
    virtual void EndTraversal() = 0;
    void ResetStats()
    {
        m_area_cull_tests = 0;
        m_frustum_cull_tests = 0;
    }

private:
    LcOcContext *m_context;
    int m_num_clip_planes;
    LcLPlane3f m_clip_planes[kMaxClipPlanes];
    unsigned m_area_cull_tests;
    unsigned m_frustum_cull_tests;
};
