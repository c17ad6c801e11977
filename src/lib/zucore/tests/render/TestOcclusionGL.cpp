// Prioritized frames drawn with real OpenGL into an off-screen context, with
// hardware occlusion queries: a box behind a full-screen quad is skipped, a
// box in front of it is drawn, and a box outside the view is neither drawn
// nor queried. The outcome is checked twice: through what the context
// recorded and through the pixels read back from the picture.

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ZucoreTestSupport.h"
#include "context/ZuglExtensions.h"
#include "context/ZuglImage.h"
#include "context/ZuglOffscreenContext.h"
#include "hierarchy/LcOcStaticGroup.h"
#include "hierarchy/LcOcStaticLeaf.h"
#include "node/LcOcContext.h"
#include "node/LcOcShape.h"
#include "render/LcOcPrioritizedTraversal.h"
#include "time/LcUTime.h"

// The query handle of the test context: one OpenGL query object and the
// index of its record.
class LcOcOcclusionQuery
{
public:
    GLuint m_name = 0;
    size_t m_record = 0;
    bool m_live = false;
};

namespace
{

const int kSize = 128;

struct Colour
{
    unsigned char r, g, b;
};

// Draws the six faces of a box with immediate-mode OpenGL; a box that is
// flat in z draws as a quad.
void DrawBox(const LcLBox3f &box)
{
    const LcLPos3f &a = box.GetMin();
    const LcLPos3f &b = box.GetMax();
    auto v = [&](int i) { glVertex3d((i & 1) ? b[0] : a[0], (i & 2) ? b[1] : a[1], (i & 4) ? b[2] : a[2]); };
    static const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                    {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    glBegin(GL_QUADS);
    for (const auto &q : quads)
        for (int i : q)
            v(i);
    glEnd();
}

class GLOcclusionContext;

// A box of one colour that the test context draws when the walk reaches it.
class GLBoxShape : public LcOcShape
{
public:
    GLBoxShape(const LcLBox3f &box, Colour colour, GLOcclusionContext *context, unsigned tris)
        : LcOcShape(1.0, tris, 1), m_box(box), m_colour(colour), m_context(context)
    {}
    LcLBox3f CalcShapeBox() const override { return m_box; }
    void RenderShape(LcOcRenderTraversal *) override;
    void PickFrustumShape(LcOcPickFrustumTraversal *) override {}

    LcLBox3f m_box;
    Colour m_colour;
    GLOcclusionContext *m_context;
};

// A rendering context that draws every shape at once into the current
// OpenGL context and answers occlusion queries with OpenGL query objects.
// Like a viewer's context it makes no query before anything was drawn in
// the frame (nothing could hide the box yet), and its EndRender deletes the
// queries that the walk left unread.
class GLOcclusionContext : public LcOcContext
{
public:
    enum End
    {
        eOUTSTANDING,
        eREAD,
        eABORTED,
        eDELETED_AT_END
    };
    struct QueryRecord
    {
        LcLBox3f m_box;
        unsigned m_tris;
        End m_end;
        unsigned m_samples;
    };

    // Binds the query entry points: OpenGL 1.5's own, else those of
    // GL_ARB_occlusion_query. 0 with the reason when neither is there.
    int BindQueries(std::string *reason)
    {
        int major = 0, minor = 0;
        ZuglExtensions::GetGLVersion(&major, &minor);
        const char *suffix = nullptr;
        if (major > 1 || (major == 1 && minor >= 5))
            suffix = "";
        else if (ZuglExtensions::HasGLExtension("GL_ARB_occlusion_query"))
            suffix = "ARB";
        if (!suffix) {
            *reason = "OpenGL " + std::to_string(major) + "." + std::to_string(minor) +
                      " without GL_ARB_occlusion_query has no occlusion queries";
            return 0;
        }
        auto proc = [&](const char *name) {
            return ZuglExtensions::GetProcAddress((std::string(name) + suffix).c_str());
        };
        m_gen = reinterpret_cast<PFNGLGENQUERIESPROC>(proc("glGenQueries"));
        m_delete = reinterpret_cast<PFNGLDELETEQUERIESPROC>(proc("glDeleteQueries"));
        m_begin = reinterpret_cast<PFNGLBEGINQUERYPROC>(proc("glBeginQuery"));
        m_end = reinterpret_cast<PFNGLENDQUERYPROC>(proc("glEndQuery"));
        m_get = reinterpret_cast<PFNGLGETQUERYOBJECTUIVPROC>(proc("glGetQueryObjectuiv"));
        if (!m_gen || !m_delete || !m_begin || !m_end || !m_get) {
            *reason = std::string("the occlusion query entry points") + suffix + " are missing";
            return 0;
        }
        return 1;
    }

    void GetWindowSize(int *width, int *height) override
    {
        *width = kSize;
        *height = kSize;
    }

    // Clears the picture and sets the traversal's view for the frame.
    void StartRender() override
    {
        ++m_frames;
        m_drawn_in_frame = 0;
        glViewport(0, 0, kSize, kSize);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDisable(GL_CULL_FACE);
        glDisable(GL_LIGHTING);
        const LcLMatrix4f m = m_traversal->GetViewFrustum().GetMatrix();
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(&m[0][0]);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    LcOcOcclusionQuery *BeginOcclusionQuery(const LcLBox3f &box, unsigned tris) override
    {
        if (!m_drawn_in_frame)
            return nullptr;
        auto query = std::make_unique<LcOcOcclusionQuery>();
        m_gen(1, &query->m_name);
        query->m_live = true;
        query->m_record = m_queries.size();
        m_queries.push_back({box, tris, eOUTSTANDING, 0});
        // The box counts samples only: it leaves neither colour nor depth.
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDepthMask(GL_FALSE);
        m_begin(GL_SAMPLES_PASSED, query->m_name);
        DrawBox(box);
        m_end(GL_SAMPLES_PASSED);
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        m_handles.push_back(std::move(query));
        return m_handles.back().get();
    }

    // A viewer polls without waiting; the test finishes the drawing first so
    // that the outcome does not depend on the speed of the driver.
    int CheckOcclusionQueryReady(LcOcOcclusionQuery *query) override
    {
        EXPECT_TRUE(query->m_live);
        glFinish();
        GLuint available = 0;
        m_get(query->m_name, GL_QUERY_RESULT_AVAILABLE, &available);
        return available != 0;
    }

    unsigned EndOcclusionQuery(LcOcOcclusionQuery *query) override
    {
        EXPECT_TRUE(query->m_live);
        GLuint samples = 0;
        m_get(query->m_name, GL_QUERY_RESULT, &samples);
        Release(query, eREAD);
        m_queries[query->m_record].m_samples = samples;
        return samples;
    }

    void AbortOcclusionQuery(LcOcOcclusionQuery *query) override
    {
        EXPECT_TRUE(query->m_live);
        Release(query, eABORTED);
    }

    double EndRender() override
    {
        for (auto &query : m_handles)
            if (query->m_live)
                Release(query.get(), eDELETED_AT_END);
        m_handles.clear();
        glFinish();
        return 1.0;
    }

    void Draw(GLBoxShape *shape)
    {
        glColor3ub(shape->m_colour.r, shape->m_colour.g, shape->m_colour.b);
        DrawBox(shape->m_box);
        m_drawn.push_back(shape);
        ++m_drawn_in_frame;
        if (m_drawn_in_frame == m_clip_after)
            m_traversal->ForceFrameClipped();
        m_traversal->CheckFrameExpired();
    }

    const QueryRecord *FindQuery(const LcLBox3f &box) const
    {
        const QueryRecord *found = nullptr;
        for (const QueryRecord &r : m_queries)
            if (r.m_box == box) {
                EXPECT_EQ(found, nullptr) << "the same box was queried twice";
                found = &r;
            }
        return found;
    }

    LcOcPrioritizedTraversal *m_traversal = nullptr;
    int m_frames = 0;
    int m_drawn_in_frame = 0;
    int m_clip_after = 0; // cuts the frame short after this many shapes (0: never)
    std::vector<GLBoxShape *> m_drawn;
    std::vector<QueryRecord> m_queries;

private:
    void Release(LcOcOcclusionQuery *query, End end)
    {
        m_delete(1, &query->m_name);
        query->m_live = false;
        m_queries[query->m_record].m_end = end;
    }

    std::vector<std::unique_ptr<LcOcOcclusionQuery>> m_handles;
    PFNGLGENQUERIESPROC m_gen = nullptr;
    PFNGLDELETEQUERIESPROC m_delete = nullptr;
    PFNGLBEGINQUERYPROC m_begin = nullptr;
    PFNGLENDQUERYPROC m_end = nullptr;
    PFNGLGETQUERYOBJECTUIVPROC m_get = nullptr;
};

void GLBoxShape::RenderShape(LcOcRenderTraversal *)
{
    m_context->Draw(this);
}

const Colour kQuadColour = {40, 60, 220};
const Colour kFrontColour = {230, 30, 30};
const Colour kSecondFrontColour = {240, 220, 20};
const Colour kHiddenColour = {30, 200, 40};
const Colour kOutsideColour = {220, 30, 220};

class OcclusionGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcUTime::Initialise();
        LcOcPrioritizedTraversal::Initialise();
        ZuglOffscreenContext::Initialise();
        if (!m_gl.Create(kSize, kSize))
            GTEST_SKIP() << "no off-screen OpenGL context: " << m_gl.GetErrorText();
        std::string reason;
        if (!m_context.BindQueries(&reason))
            GTEST_SKIP() << reason;

        m_traversal = std::make_unique<LcOcPrioritizedTraversal>(&m_context);
        m_context.m_traversal = m_traversal.get();
        ConfigureLikeViewer(m_traversal.get());
        // Eye at the origin looking down −z: a 1-radian view from 1 to 100.
        m_traversal->SetViewFrustum(LcLFrustum3f(1.0, 1.0, 1.0, 100.0));
        BuildScene();
    }

    void TearDown() override
    {
        delete m_root;
        m_root = nullptr;
        m_traversal.reset();
        m_gl.Destroy();
        ZuglOffscreenContext::Terminate();
        LcOcPrioritizedTraversal::Terminate();
        LcUTime::Terminate();
    }

    // The settings a viewer gives its render traversal.
    static void ConfigureLikeViewer(LcOcPrioritizedTraversal *t)
    {
        t->SetTargetFrameTime(0.1);
        t->SetLowBand(0.8);
        t->SetHighBand(0.95);
        t->SetPolicy(LcOcRenderTraversal::ePOLICY_ADAPTIVE);
        t->SetPrimary(LcOcRenderTraversal::ePRIORITY_AREA);
        t->SetSecondary(LcOcRenderTraversal::eSECONDARY_DISTANCE_SCALES |
                        LcOcRenderTraversal::eSECONDARY_NODE_SCALE |
                        LcOcRenderTraversal::eSECONDARY_HYSTERESIS_SCALES);
        t->SetDevelopFrame(1);
        t->SetCullArea(1.0);
        t->SetCullExtent(1.0);
        t->SetMaxStress(1.0);
        const double distances[3] = {10.0, 100.0, 1000.0};
        const double distance_scales[3] = {0.1, 0.25, 0.5};
        t->SetDistanceScales(distances, distance_scales, 3);
        const double hysteresis[2] = {0.001, 1000.0};
        t->SetHysteresisScales(hysteresis, 2);
    }

    // A static hierarchy of one leaf per shape. By projected area the quad
    // comes first, then the two front boxes, then the hidden box; the fifth
    // box lies far to the right, outside the view.
    void BuildScene()
    {
        m_quad = Add(TestBox(-4, -4, -3, 4, 4, -3), kQuadColour, 2);
        m_front = Add(TestBox(-0.8, -0.3, -2.2, -0.2, 0.3, -1.8), kFrontColour, 12);
        m_second_front = Add(TestBox(0.2, 0.4, -2.4, 0.6, 0.8, -2.0), kSecondFrontColour, 12);
        m_hidden = Add(TestBox(0.5, -0.5, -8, 1.5, 0.5, -7), kHiddenColour, 12);
        m_outside = Add(TestBox(20, -0.5, -6, 21, 0.5, -5), kOutsideColour, 12);
        m_root = new LcOcStaticGroup(m_leaves.data(), int(m_leaves.size()));
        m_root->Update();
    }

    GLBoxShape *Add(const LcLBox3f &box, Colour colour, unsigned tris)
    {
        auto *shape = new GLBoxShape(box, colour, &m_context, tris);
        LcOcShape *one[1] = {shape};
        m_leaves.push_back(new LcOcStaticLeaf(one, 1));
        return shape;
    }

    int TimesDrawn(const GLBoxShape *shape, size_t from = 0) const
    {
        int n = 0;
        for (size_t i = from; i < m_context.m_drawn.size(); ++i)
            n += m_context.m_drawn[i] == shape;
        return n;
    }

    // The picture's pixel at the centre of a box's nearest face.
    static const unsigned char *PixelAt(const ZuglImage &image, const LcLBox3f &box)
    {
        // With a symmetric 1-radian view, x / (−z · tan 0.5) is the normalised
        // device coordinate.
        const double z = -box.GetMax()[2];
        const double k = 1.0 / (z * std::tan(0.5));
        const double nx = 0.5 * (box.GetMin()[0] + box.GetMax()[0]) * k;
        const double ny = 0.5 * (box.GetMin()[1] + box.GetMax()[1]) * k;
        return image.GetPixel(int((nx + 1.0) * 0.5 * kSize), int((1.0 - ny) * 0.5 * kSize));
    }

    static void ExpectColour(const unsigned char *pixel, Colour colour, const char *what)
    {
        ASSERT_NE(pixel, nullptr) << what;
        EXPECT_EQ(pixel[0], colour.r) << what;
        EXPECT_EQ(pixel[1], colour.g) << what;
        EXPECT_EQ(pixel[2], colour.b) << what;
    }

    void ExpectPicture(const ZuglImage &image)
    {
        ASSERT_EQ(image.GetWidth(), kSize);
        ASSERT_EQ(image.GetHeight(), kSize);
        ExpectColour(image.GetPixel(1, 1), kQuadColour, "top-left corner");
        ExpectColour(image.GetPixel(kSize - 2, kSize - 2), kQuadColour, "bottom-right corner");
        ExpectColour(PixelAt(image, m_front->m_box), kFrontColour, "front box");
        ExpectColour(PixelAt(image, m_second_front->m_box), kSecondFrontColour, "second front box");
        ExpectColour(PixelAt(image, m_hidden->m_box), kQuadColour, "behind the quad");
        int hidden_colour = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const unsigned char *p = image.GetPixel(x, y);
                hidden_colour +=
                    p[0] == kHiddenColour.r && p[1] == kHiddenColour.g && p[2] == kHiddenColour.b;
                hidden_colour +=
                    p[0] == kOutsideColour.r && p[1] == kOutsideColour.g && p[2] == kOutsideColour.b;
            }
        EXPECT_EQ(hidden_colour, 0);
    }

    ZuglImage Frame()
    {
        m_traversal->Apply(m_root);
        ZuglImage image;
        EXPECT_EQ(m_gl.ReadPixels(ZuglOffscreenContext::eBACK, &image), 1);
        return image;
    }

    ZuglOffscreenContext m_gl;
    GLOcclusionContext m_context;
    std::unique_ptr<LcOcPrioritizedTraversal> m_traversal;
    std::vector<LcOcTraversable *> m_leaves;
    LcOcStaticGroup *m_root = nullptr;
    GLBoxShape *m_quad = nullptr;
    GLBoxShape *m_front = nullptr;
    GLBoxShape *m_second_front = nullptr;
    GLBoxShape *m_hidden = nullptr;
    GLBoxShape *m_outside = nullptr;
};

TEST_F(OcclusionGLTest, BoxBehindQuadIsSkippedAndBoxesInFrontAreDrawn)
{
    m_traversal->SetOcclusionCulling(1);
    // Two frames: the second runs with the hysteresis of the first.
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const size_t drawn_before = m_context.m_drawn.size();
        m_context.m_queries.clear();
        ZuglImage image = Frame();

        // The quad first, as the occluder; then the front boxes; never the
        // hidden box nor the one outside the view.
        const std::vector<GLBoxShape *> drawn(m_context.m_drawn.begin() + long(drawn_before),
                                              m_context.m_drawn.end());
        EXPECT_EQ(drawn, (std::vector<GLBoxShape *>{m_quad, m_front, m_second_front}));
        EXPECT_FALSE(m_traversal->IsFrameClipped());
        EXPECT_EQ(m_traversal->GetShapesRendered(), 3u);
        EXPECT_EQ(m_traversal->GetTrisOcclusionCulled(), m_hidden->GetTris());
        EXPECT_EQ(m_traversal->GetTrisFrustumCulled(), m_outside->GetTris());

        // The second front box was queried after the quad was drawn and
        // passed; the hidden box's query counted no sample. Nothing was
        // queried before the quad, and the box outside the view never was.
        ASSERT_EQ(m_context.m_queries.size(), 2u);
        const auto *front_query = m_context.FindQuery(m_second_front->m_box);
        ASSERT_NE(front_query, nullptr);
        EXPECT_EQ(front_query->m_end, GLOcclusionContext::eREAD);
        EXPECT_GT(front_query->m_samples, 1u);
        const auto *hidden_query = m_context.FindQuery(m_hidden->m_box);
        ASSERT_NE(hidden_query, nullptr);
        EXPECT_EQ(hidden_query->m_end, GLOcclusionContext::eREAD);
        EXPECT_EQ(hidden_query->m_samples, 0u);
        EXPECT_EQ(hidden_query->m_tris, m_hidden->GetTris());
        EXPECT_EQ(m_context.FindQuery(m_outside->m_box), nullptr);
        EXPECT_EQ(m_context.FindQuery(m_quad->m_box), nullptr);

        ExpectPicture(image);
        if (frame == 0) {
            const std::string path = ::testing::TempDir() + "zucore_occlusion_gl.png";
            EXPECT_EQ(image.WritePNG(path.c_str()), 1) << image.GetErrorText();
            RecordProperty("picture", path);
        }
    }
    EXPECT_EQ(TimesDrawn(m_hidden), 0);
    EXPECT_EQ(TimesDrawn(m_outside), 0);
    EXPECT_FALSE(m_root->IsTraversed());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(OcclusionGLTest, WithoutOcclusionCullingTheHiddenBoxIsDrawnToTheSamePicture)
{
    m_traversal->SetOcclusionCulling(1);
    ZuglImage culled = Frame();
    const size_t first = m_context.m_drawn.size();
    m_context.m_queries.clear();

    m_traversal->SetOcclusionCulling(0);
    ZuglImage full = Frame();
    const std::vector<GLBoxShape *> drawn(m_context.m_drawn.begin() + long(first), m_context.m_drawn.end());
    EXPECT_EQ(drawn, (std::vector<GLBoxShape *>{m_quad, m_front, m_second_front, m_hidden}));
    EXPECT_TRUE(m_context.m_queries.empty());
    EXPECT_EQ(m_traversal->GetTrisOcclusionCulled(), 0u);
    EXPECT_EQ(TimesDrawn(m_outside), 0);

    // The depth test hides the box anyway: skipping it changed nothing seen.
    ExpectPicture(full);
    ASSERT_EQ(full.GetStride() * size_t(kSize), culled.GetStride() * size_t(kSize));
    EXPECT_EQ(std::vector<unsigned char>(full.GetData(), full.GetData() + full.GetStride() * kSize),
              std::vector<unsigned char>(culled.GetData(), culled.GetData() + culled.GetStride() * kSize));
}

TEST_F(OcclusionGLTest, QueryLeftUnreadByClippedFrameIsDeletedAtItsEnd)
{
    m_traversal->SetOcclusionCulling(1);
    // Cut short while the first front box is drawn: the query of the second,
    // the next candidate, is already out and is never reached.
    m_context.m_clip_after = 2;
    Frame();
    EXPECT_TRUE(m_traversal->IsFrameClipped());
    EXPECT_EQ(m_context.m_drawn, (std::vector<GLBoxShape *>{m_quad, m_front}));
    ASSERT_EQ(m_context.m_queries.size(), 1u);
    EXPECT_TRUE(m_context.m_queries[0].m_box == m_second_front->m_box);
    EXPECT_EQ(m_context.m_queries[0].m_end, GLOcclusionContext::eDELETED_AT_END);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace
