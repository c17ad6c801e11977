#pragma once
// PlantContext: the benchmark's rendering context. It draws each shape the
// walk hands it at once through the drawing layer (no queue), calls back the
// traversal's expiry test after every shape, answers occlusion queries with
// OpenGL query objects once the frame has drawn enough to hide anything, and
// keeps the figures of the frame: time spent drawing, shapes and triangles,
// and the picture and figures at the moment a developing frame is shown.

#include <vector>

#include "context/ZuglImage.h"
#include "node/LcOcContext.h"

class LcOcPrioritizedTraversal;
class PlantShape;
class ZuglContext;
class ZuglOffscreenContext;

class PlantContext : public LcOcContext
{
public:
    // What the frame had done when its picture was first shown.
    struct Shown
    {
        int m_valid = 0;
        double m_elapsed = 0.0;
        double m_draw_seconds = 0.0;
        unsigned m_shapes = 0;
        unsigned m_tris = 0;
        unsigned m_tests = 0;
    };

    PlantContext(ZuglOffscreenContext *gl, ZuglContext *zugl, int width, int height);
    ~PlantContext() override;

    void SetTraversal(LcOcPrioritizedTraversal *traversal) { m_traversal = traversal; }
    // Occlusion queries: the minimum shapes and triangles a frame draws
    // before its first query, and the least triangles a queried node holds.
    void SetQueries(int on) { m_queries_on = on; }
    // Captures the back buffer when the developing frame is shown.
    void SetCaptureShown(int on) { m_capture_shown = on; }

    void GetWindowSize(int *width, int *height) override;
    void StartRender() override;
    LcOcOcclusionQuery *BeginOcclusionQuery(const LcLBox3f &box, unsigned tris) override;
    int CheckOcclusionQueryReady(LcOcOcclusionQuery *query) override;
    unsigned EndOcclusionQuery(LcOcOcclusionQuery *query) override;
    void AbortOcclusionQuery(LcOcOcclusionQuery *query) override;
    void ShowRender() override;
    double EndRender() override;

    void Draw(PlantShape *shape);
    // Deletes the query objects; called before the drawing layer goes.
    void ReleaseQueries();

    double GetDrawSeconds() const { return m_draw_seconds; }
    unsigned GetQueriesIssued() const { return m_queries_issued; }
    const Shown &GetShown() const { return m_shown; }
    ZuglImage &GetShownImage() { return m_shown_image; }

private:
    void FreeQuery(LcOcOcclusionQuery *query);

    ZuglOffscreenContext *m_gl;
    ZuglContext *m_zugl;
    int m_width;
    int m_height;
    LcOcPrioritizedTraversal *m_traversal = nullptr;
    int m_queries_on = 0;
    int m_capture_shown = 0;
    double m_draw_seconds = 0.0;
    unsigned m_drawn_shapes = 0;
    unsigned m_drawn_tris = 0;
    unsigned m_queries_issued = 0;
    Shown m_shown;
    ZuglImage m_shown_image;
    std::vector<LcOcOcclusionQuery *> m_open;
    std::vector<LcOcOcclusionQuery *> m_free;
};
