/*
 * Draws shapes the moment a traversal hands them over and times that work apart from the walk. A
 * frame runs from StartRender, which zeroes the figures and loads the frustum's matrix, through
 * Draw and the query calls, to EndRender, which waits for OpenGL to finish. Query objects move
 * between an open and a free list, so later frames reuse their names. SetTraversal must come
 * before the first frame, because StartRender, Draw and ShowRender use the pointer unchecked.
 */
#include "PlantContext.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>

#include "PlantShape.h"
#include "context/ZuglOffscreenContext.h"
#include "render/LcOcPrioritizedTraversal.h"
#include "state/ZuglContext.h"
#include "strip/ZuglTriStripSet.h"

// The benchmark's query handle: one OpenGL query object.
class LcOcOcclusionQuery
{
public:
    unsigned m_name = 0;
};

namespace
{

// A frame issues no query before it has drawn this much: nothing could hide
// a box yet.
const unsigned kMinShapesBeforeQueries = 10;
const unsigned kMinTrisBeforeQueries = 2000;
// A node with fewer triangles costs less to draw than to query.
const unsigned kMinQueryTris = 25;

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The box as two triangle fans, corners a (maximum) and b (minimum).
void DrawQueryBox(const LcLBox3f &box)
{
    // Each fan turns about one corner and covers the three faces that meet there: eight vertices
    // give six triangles. As a and b are opposite corners, the two fans close the box, wound
    // counter-clockwise seen from outside.
    const LcLPos3f &a = box.GetMax();
    const LcLPos3f &b = box.GetMin();
    glBegin(GL_TRIANGLE_FAN);
    glVertex3d(a[0], a[1], a[2]);
    glVertex3d(a[0], a[1], b[2]);
    glVertex3d(b[0], a[1], b[2]);
    glVertex3d(b[0], a[1], a[2]);
    glVertex3d(b[0], b[1], a[2]);
    glVertex3d(a[0], b[1], a[2]);
    glVertex3d(a[0], b[1], b[2]);
    glVertex3d(a[0], a[1], b[2]);
    glEnd();
    glBegin(GL_TRIANGLE_FAN);
    glVertex3d(b[0], b[1], b[2]);
    glVertex3d(a[0], b[1], b[2]);
    glVertex3d(a[0], b[1], a[2]);
    glVertex3d(b[0], b[1], a[2]);
    glVertex3d(b[0], a[1], a[2]);
    glVertex3d(b[0], a[1], b[2]);
    glVertex3d(a[0], a[1], b[2]);
    glVertex3d(a[0], b[1], b[2]);
    glEnd();
}

} // namespace

PlantShape::PlantShape(const LcLBox3f &box, unsigned tris, ZuglTriStripSet *strips, PlantContext *context)
    : LcOcShape(1.0, tris, 1), m_box(box), m_strips(strips), m_context(context)
{
    // The shape holds its own reference until its destructor; the context is a plain pointer that
    // must outlive any drawing.
    m_strips->Ref();
}

PlantShape::~PlantShape()
{
    m_strips->Unref();
}

void PlantShape::RenderShape(LcOcRenderTraversal *)
{
    m_context->Draw(this);
}

PlantContext::PlantContext(ZuglOffscreenContext *gl, ZuglContext *zugl, int width, int height)
    : m_gl(gl), m_zugl(zugl), m_width(width), m_height(height)
{}

PlantContext::~PlantContext()
{
    ReleaseQueries();
}

void PlantContext::ReleaseQueries()
{
    // Only free queries are deleted, so this belongs after EndRender, which empties the open list.
    // A second call finds nothing to do.
    for (LcOcOcclusionQuery *q : m_free) {
        m_zugl->DeleteQueryARB(q->m_name);
        delete q;
    }
    m_free.clear();
}

void PlantContext::GetWindowSize(int *width, int *height)
{
    *width = m_width;
    *height = m_height;
}

void PlantContext::StartRender()
{
    m_draw_seconds = 0.0;
    m_drawn_shapes = 0;
    m_drawn_tris = 0;
    m_queries_issued = 0;
    m_shown = Shown();
    m_zugl->Begin(1);
    glViewport(0, 0, m_width, m_height);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    const LcLMatrix4f m = m_traversal->GetViewFrustum().GetMatrix();
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(&m[0][0]);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLfloat direction[4] = {0.3f, 0.5f, 1.0f, 0.0f};
    // OpenGL transforms the light by the modelview matrix current at this call, so the identity
    // must be loaded first. The fourth component, 0, makes it a direction.
    glLightfv(GL_LIGHT0, GL_POSITION, direction);
    glEnable(GL_LIGHT0);
}

LcOcOcclusionQuery *PlantContext::BeginOcclusionQuery(const LcLBox3f &box, unsigned tris)
{
    // With queries on and counter bits available, a node of 25 triangles gets a query after 10
    // shapes and 2000 triangles; one of 24 never does.
    if (!m_queries_on || tris < kMinQueryTris || m_drawn_shapes < kMinShapesBeforeQueries ||
        m_drawn_tris < kMinTrisBeforeQueries || !m_zugl->GetQueryCounterBitsARB())
        return nullptr;
    const double t0 = Now();
    LcOcOcclusionQuery *q;
    if (!m_free.empty()) {
        q = m_free.back();
        m_free.pop_back();
    } else {
        q = new LcOcOcclusionQuery;
        q->m_name = m_zugl->GenQueryARB();
    }
    // With colour and depth writes off, the box is tested against the depth buffer but leaves no
    // mark that could hide later shapes.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    m_zugl->BeginSamplesPassedQueryARB(q->m_name);
    DrawQueryBox(box);
    m_zugl->EndSamplesPassedQueryARB();
    // Later shapes need depth writes again, and so does the next frame's glClear, which obeys this
    // mask.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    m_open.push_back(q);
    ++m_queries_issued;
    m_draw_seconds += Now() - t0;
    return q;
}

// Asking for a query's result makes the renderer flush what it queued: that
// time is the drawing's, not the walk's.
int PlantContext::CheckOcclusionQueryReady(LcOcOcclusionQuery *query)
{
    const double t0 = Now();
    const int ready = m_zugl->IsQueryResultAvailableARB(query->m_name);
    m_draw_seconds += Now() - t0;
    return ready;
}

unsigned PlantContext::EndOcclusionQuery(LcOcOcclusionQuery *query)
{
    const double t0 = Now();
    const unsigned n = m_zugl->GetQueryResultARB(query->m_name);
    m_draw_seconds += Now() - t0;
    FreeQuery(query);
    return n;
}

void PlantContext::AbortOcclusionQuery(LcOcOcclusionQuery *query)
{
    FreeQuery(query);
}

void PlantContext::FreeQuery(LcOcOcclusionQuery *query)
{
    // The query must be in the open list, so it can be ended or aborted just once, and not after
    // EndRender.
    m_open.erase(std::find(m_open.begin(), m_open.end(), query));
    m_free.push_back(query);
}

void PlantContext::ShowRender()
{
    // The figures are copied before the read-back below, so they leave out its cost.
    m_shown.m_valid = 1;
    m_shown.m_elapsed = m_traversal->GetElapsedTime();
    m_shown.m_draw_seconds = m_draw_seconds;
    m_shown.m_shapes = m_drawn_shapes;
    m_shown.m_tris = m_drawn_tris;
    m_shown.m_tests = m_traversal->GetNumFrustumCullTests();
    if (m_capture_shown) {
        const double t0 = Now();
        m_gl->ReadPixels(ZuglOffscreenContext::eBACK, &m_shown_image);
        // Reading the picture back is not part of the frame's drawing.
        m_draw_seconds += Now() - t0;
    }
}

double PlantContext::EndRender()
{
    const double t0 = Now();
    // Queries still open are recycled with their results unread, which makes their handles stale
    // for the caller.
    for (LcOcOcclusionQuery *q : m_open)
        m_free.push_back(q);
    m_open.clear();
    m_zugl->End();
    // Without this wait, work still queued in OpenGL would be missing from the drawing time.
    glFinish();
    m_draw_seconds += Now() - t0;
    return 1.0;
}

void PlantContext::Draw(PlantShape *shape)
{
    const double t0 = Now();
    shape->GetStrips()->GLRender(m_zugl);
    m_draw_seconds += Now() - t0;
    ++m_drawn_shapes;
    m_drawn_tris += shape->GetTris();
    // Called last, so the figures already include this shape and the test's own time stays out of
    // the drawing time.
    m_traversal->CheckFrameExpired();
}
