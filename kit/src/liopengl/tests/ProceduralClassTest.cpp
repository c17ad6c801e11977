// OpenGL procedural classes and the primitive records that hold them: a
// class's operation slots, the release of a class's data when it is
// replaced or its record goes, records shared by copies and given up by
// the last of them, and a class that draws its primitive itself with the
// vertex needs it answers.
#include "PrimitiveDrawFixture.h"
#include "og_pclas.h"

#include <GL/gl.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace
{

// What the release-data operations were called with, by class.
struct Released
{
    int cls;
    LtPrimitive primitive;
    void *data;
};
std::vector<Released> g_released;

LtStatus ReleaseFirst(LtPrimitive p, void *data)
{
    g_released.push_back({1, p, data});
    return 0;
}

LtStatus ReleaseSecond(LtPrimitive p, void *data)
{
    g_released.push_back({2, p, data});
    return 0;
}

// A draw operation that fills the quad (data: its x0, x1, y0, y1) and
// keeps what each pass handed it.
struct Drawn
{
    LtPrimitive primitive;
    LtNat32 needs, request;
};
std::vector<Drawn> g_drawn;

LtStatus DrawQuad(LtPrimitive p, void *data, LtNat32 needs, RlOpenGLProcRenContext *context)
{
    const double *q = static_cast<const double *>(data);
    g_drawn.push_back({p, needs, context ? context->request : 0xFFFFFFFFu});
    glBegin(GL_QUADS);
    glVertex3d(q[0], q[2], 0);
    glVertex3d(q[1], q[2], 0);
    glVertex3d(q[1], q[3], 0);
    glVertex3d(q[0], q[3], 0);
    glEnd();
    return 0;
}

constexpr LtNat32 kOffered = 0x6;

LtNat32 OffersColoursAndTexture(LtPrimitive, void *)
{
    return kOffered;
}

template <typename F>
LtFunc Fn(F f)
{
    return reinterpret_cast<LtFunc>(f);
}

} // namespace

class ProceduralClassTest : public PrimitiveDrawTest
{
protected:
    void SetUp() override
    {
        PrimitiveDrawTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        g_released.clear();
        g_drawn.clear();
        for (LtOpenGLProceduralClass *&c : classes_) {
            c = LiOpenGLProceduralClassCreate();
            ASSERT_NE(c, nullptr);
        }
        ASSERT_EQ(LiOpenGLProceduralClassSetCallback(classes_[0], 2, Fn(ReleaseFirst)), 0u);
        ASSERT_EQ(LiOpenGLProceduralClassSetCallback(classes_[1], 2, Fn(ReleaseSecond)), 0u);
    }
    void TearDown() override
    {
        // Primitives let their records go before the classes do.
        for (LtPrimitive p : own_)
            EXPECT_EQ(LiPrimitiveDestroy(p), 0u);
        own_.clear();
        for (LtOpenGLProceduralClass *c : classes_)
            EXPECT_EQ(LiOpenGLProceduralClassDestroy(c), 0u);
        PrimitiveDrawTest::TearDown();
    }
    // A quadrilateral the test destroys itself (or TearDown does).
    LtPrimitive Own(LtPrimitive p)
    {
        made_.erase(std::remove(made_.begin(), made_.end(), p), made_.end());
        own_.push_back(p);
        return p;
    }
    void Destroy(LtPrimitive p)
    {
        own_.erase(std::remove(own_.begin(), own_.end(), p), own_.end());
        EXPECT_EQ(LiPrimitiveDestroy(p), 0u);
    }
    LtOpenGLProceduralClass *classes_[2] = {};
    std::vector<LtPrimitive> own_;
    int data_[2] = {};
};

TEST_F(ProceduralClassTest, SlotsZeroToThreeAreTheOnlyOnes)
{
    for (LtNat32 slot = 0; slot < 4; ++slot)
        EXPECT_EQ(LiOpenGLProceduralClassSetCallback(classes_[0], slot, Fn(ReleaseFirst)), 0u) << slot;
    EXPECT_EQ(LiOpenGLProceduralClassSetCallback(classes_[0], 4, Fn(ReleaseFirst)), 2u);
    EXPECT_EQ(LiOpenGLProceduralClassSetCallback(nullptr, 0, Fn(ReleaseFirst)), 2u);
    EXPECT_EQ(LiOpenGLProceduralClassDestroy(nullptr), 0u);
    EXPECT_EQ(LiOpenGLPrimitiveSetProceduralClass(nullptr, classes_[0], &data_[0]), 2u);
}

TEST_F(ProceduralClassTest, ASecondClassReleasesTheFirstsData)
{
    LtPrimitive quad = Own(Quad(-1, 0, -1, 1));
    ASSERT_EQ(LiOpenGLPrimitiveSetProceduralClass(quad, classes_[0], &data_[0]), 0u);
    RlOpenGLPrimitiveRecord *record = RlOpenGLPrimitiveRecordGet(quad);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(g_released.empty());
    ASSERT_EQ(LiOpenGLPrimitiveSetProceduralClass(quad, classes_[1], &data_[1]), 0u);
    ASSERT_EQ(g_released.size(), 1u);
    EXPECT_EQ(g_released[0].cls, 1);
    EXPECT_EQ(g_released[0].primitive, quad);
    EXPECT_EQ(g_released[0].data, &data_[0]);
    EXPECT_EQ(RlOpenGLPrimitiveRecordGet(quad), record) << "the record stays the primitive's";
    // The record goes with the primitive, and the second class hears it.
    Destroy(quad);
    ASSERT_EQ(g_released.size(), 2u);
    EXPECT_EQ(g_released[1].cls, 2);
    EXPECT_EQ(g_released[1].data, &data_[1]);
}

TEST_F(ProceduralClassTest, ACopySharesTheRecordAndOutlivesTheOriginal)
{
    LtPrimitive quad = Own(Quad(-1, 0, -1, 1));
    ASSERT_EQ(LiOpenGLPrimitiveSetProceduralClass(quad, classes_[0], &data_[0]), 0u);
    RlOpenGLPrimitiveRecord *record = RlOpenGLPrimitiveRecordGet(quad);
    LtPrimitive copy = Own(LiPrimitiveCopy(quad, nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(RlOpenGLPrimitiveRecordGet(copy), record);
    EXPECT_EQ(record->references, 2u);
    Destroy(quad);
    EXPECT_TRUE(g_released.empty()) << "the copy still holds the record";
    ASSERT_EQ(RlOpenGLPrimitiveRecordGet(copy), record);
    EXPECT_EQ(record->proceduralData, &data_[0]);
    EXPECT_EQ(record->references, 1u);
    Destroy(copy);
    ASSERT_EQ(g_released.size(), 1u);
    EXPECT_EQ(g_released[0].primitive, copy);
    EXPECT_EQ(g_released[0].data, &data_[0]);
}

TEST_F(ProceduralClassTest, AClassSetOnACopyGivesItARecordOfItsOwn)
{
    LtPrimitive quad = Own(Quad(-1, 0, -1, 1));
    ASSERT_EQ(LiOpenGLPrimitiveSetProceduralClass(quad, classes_[0], &data_[0]), 0u);
    RlOpenGLPrimitiveRecord *record = RlOpenGLPrimitiveRecordGet(quad);
    LtPrimitive copy = Own(LiPrimitiveCopy(quad, nullptr));
    ASSERT_EQ(LiOpenGLPrimitiveSetProceduralClass(copy, classes_[1], &data_[1]), 0u);
    RlOpenGLPrimitiveRecord *own = RlOpenGLPrimitiveRecordGet(copy);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, record);
    EXPECT_EQ(own->owner, copy);
    EXPECT_EQ(own->proceduralClass, classes_[1]);
    // The original's record is as it was, and nothing was released.
    EXPECT_EQ(RlOpenGLPrimitiveRecordGet(quad), record);
    EXPECT_EQ(record->proceduralClass, classes_[0]);
    EXPECT_EQ(record->proceduralData, &data_[0]);
    EXPECT_EQ(record->references, 1u);
    EXPECT_TRUE(g_released.empty());
}

// Drawing the primitive runs the class's draw operation in place of its
// polygons, with the request word the class answers.
TEST_F(ProceduralClassTest, TheClassDrawsThePrimitiveItself)
{
    LtPrimitive quad = Own(Quad(-1, 0, -1, 1));
    // The class fills the right half; the primitive's own polygon is the
    // left half.
    double right[4] = {0, 1, -1, 1};
    ASSERT_EQ(LiOpenGLProceduralClassSetCallback(classes_[0], 0, Fn(DrawQuad)), 0u);
    ASSERT_EQ(LiOpenGLProceduralClassSetCallback(classes_[0], 3, Fn(OffersColoursAndTexture)), 0u);
    ASSERT_EQ(LiOpenGLPrimitiveSetProceduralClass(quad, classes_[0], right), 0u);
    ASSERT_EQ(LiOpenGLPrimitiveRender(quad), 0u);
    EXPECT_TRUE(Lit(48, 32));
    EXPECT_FALSE(Lit(16, 32));
    ASSERT_FALSE(g_drawn.empty());
    EXPECT_EQ(g_drawn[0].primitive, quad);
    EXPECT_EQ(g_drawn[0].request, kOffered);
    // Without a draw operation the polygons are drawn again.
    ASSERT_EQ(LiOpenGLProceduralClassSetCallback(classes_[0], 0, nullptr), 0u);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_EQ(LiOpenGLPrimitiveRender(quad), 0u);
    EXPECT_TRUE(Lit(16, 32));
    EXPECT_FALSE(Lit(48, 32));
}
