// The procedural render context and texture-coordinate records: queries
// and settings, the scale and offset of a unit, which units fill which
// sets, and coordinates sent to OpenGL. Texture spaces are evaluated
// through a stand-in of the shading services' texture-space evaluation that
// answers fixed coordinates per shader, installed as the evaluator.
#include "GlTestContext.h"
#include "limemman.h"
#include "liopengl.h"
#include "og_prim.h"
#include "og_state.h"
#include "og_texco.h"
#include "ss_state.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace
{

// The coordinates each marker shader answers, and the evaluations made.
std::map<const void *, std::pair<double, double>> g_answers;
int g_evaluations = 0;

// Uses the shader pointer purely as a map key and never looks behind it, which is why Use can pass
// the address of a plain int. The four trailing outputs are left unwritten.
LtStatus AnswerMarkers(_LtShadeContext *, _LtShader *space, double *s, double *t, double *, double *,
                       double *, double *)
{
    // Counted before the lookup, so a call with an unknown shader is counted too.
    ++g_evaluations;
    auto it = g_answers.find(space);
    // An unknown shader leaves s and t as the caller had them and still answers 0.
    if (it == g_answers.end())
        return 0;
    *s = it->second.first;
    *t = it->second.second;
    return 0;
}

class TexCoordsTest : public GlTestFixture
{
protected:
    // The system has to be initialised, the memory module installed and the system started before
    // the context is created. The evaluator is installed last, once the map and the counter are
    // empty.
    void SetUp() override
    {
        GlTestFixture::SetUp();
        // A skip in the base SetUp does not end this function by itself, so it returns here and
        // leaves context_ null.
        if (IsSkipped()) {
            return;
        }
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        context_ = RlOpenGLProcRenContextCreate();
        ASSERT_NE(context_, nullptr);
        g_answers.clear();
        g_evaluations = 0;
        RlOpenGLTexCoordsEvaluatorSet(AnswerMarkers);
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped or failed SetUp, so context_ may be null here and the
        // registry may be missing below. The context goes first, while the system is still
        // running.
        if (context_) {
            // The units' own shaders go back before the context destroys them.
            for (LtNat32 i = 0; i < kRlOpenGLTexUnitCapacity; ++i)
                context_->units[i].autoAxis = saved_[i];
            EXPECT_EQ(RlOpenGLProcRenContextDestroy(context_), 0u);
        }
        if (g_rlRegistry)
            LiSystemTerminate();
        // The evaluator is a global setting that outlives the context, so it is cleared for
        // whatever test runs next.
        RlOpenGLTexCoordsEvaluatorSet(nullptr);
        GlTestFixture::TearDown();
    }
    // Unit i in use, evaluated through a marker answering (s, t).
    void Use(LtNat32 i, double s, double t)
    {
        saved_[i] = context_->units[i].autoAxis;
        context_->units[i].autoAxis = reinterpret_cast<_LtShader *>(&markers_[i]);
        context_->units[i].autoAxisOn = 1;
        g_answers[&markers_[i]] = {s, t};
        // Set i is filled from unit i, with two components (s and t).
        context_->sets[i].unit = i;
        context_->sets[i].components = 2;
        // The counts only grow and cover the highest index used: Use(2, ...) on a fresh context
        // makes both 3, units 0 and 1 included.
        context_->unitCount = std::max(context_->unitCount, i + 1);
        context_->setCount = std::max(context_->setCount, i + 1);
    }

    RlOpenGLProcRenContext *context_ = nullptr;
    // Only the addresses matter; the integers are not read.
    int markers_[kRlOpenGLTexUnitCapacity] = {};
    _LtShader *saved_[kRlOpenGLTexUnitCapacity] = {};
};

const double kPoint[3] = {0.1, 0.2, 0.3};
const double kNormal[3] = {0, 0, 1};

TEST_F(TexCoordsTest, ANewContextIsOpaqueWhiteWithUnitScales)
{
    // Starts at zero, so the ones found below must have been written by the call.
    double colour[4] = {};
    EXPECT_EQ(LiOpenGLProcRenContextGetColour(context_, colour), 0u);
    for (double c : colour)
        EXPECT_EQ(c, 1.0);
    // Runs over the whole capacity, not just the units in use, since a later Use relies on these
    // defaults.
    for (LtNat32 i = 0; i < kRlOpenGLTexUnitCapacity; ++i) {
        EXPECT_EQ(context_->units[i].scaleS, 1.0);
        EXPECT_EQ(context_->units[i].scaleT, 1.0);
        EXPECT_EQ(context_->units[i].offsetS, 0.0);
        EXPECT_FALSE(context_->units[i].autoAxisOn);
    }
    // Starts at 7 so that an answer of 0 is seen to be written.
    LtNat32 pass = 7;
    EXPECT_EQ(LiOpenGLProcRenContextGetPass(context_, &pass), 0u);
    EXPECT_EQ(pass, 0u);
    EXPECT_EQ(LiOpenGLProcRenContextGetPass(nullptr, &pass), 2u);
    EXPECT_EQ(LiOpenGLProcRenContextGetColour(nullptr, colour), 2u);
}

TEST_F(TexCoordsTest, QueriesAnswerTheirItemsAndRefuseOthers)
{
    // Three different numbers, so an item that answered the wrong field would show.
    context_->pass = 3;
    context_->setCount = 2;
    context_->activeUnit = 1;
    struct Case
    {
        LtNat32 item;
        LtStatus status;
        LtNat32 type;
    } cases[] = {{1, 0, 2}, {2, 0, 14}, {3, 0, 2}, {4, 0, 2}, {5, 0, 11}, {6, 0x102, 0}, {0, 0x102, 0}};
    // Items 1 to 5 exist; 6 and 0 lie just outside that range and are refused with 0x102.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        // Cleared for every case, so that a refused item is expected to show type 0 and not the
        // type of the case before.
        LtData answer{};
        EXPECT_EQ(LiOpenGLProcRenContextQuery(context_, c.item, &answer), c.status);
        EXPECT_EQ(answer.type, c.type);
    }
    LtData answer{};
    LiOpenGLProcRenContextQuery(context_, 1, &answer);
    EXPECT_EQ(answer.value.n32, 3u);
    LiOpenGLProcRenContextQuery(context_, 2, &answer);
    // The answer points at the context's own array, so it is valid only as long as the context is.
    EXPECT_EQ(answer.value.ptr, context_->baseColour);
    LiOpenGLProcRenContextQuery(context_, 3, &answer);
    EXPECT_EQ(answer.value.n32, 2u);
    LiOpenGLProcRenContextQuery(context_, 4, &answer);
    EXPECT_EQ(answer.value.n32, 1u);
    LiOpenGLProcRenContextQuery(context_, 5, &answer);
    EXPECT_EQ(answer.value.ptr, context_->sets);
    EXPECT_EQ(LiOpenGLProcRenContextQuery(nullptr, 1, &answer), 2u);
    EXPECT_EQ(LiOpenGLProcRenContextQuery(context_, 1, nullptr), 2u);

    const LtData on = RlDataNat32(1, LtTypeBoolean);
    // Item numbers for setting are separate from those for querying: item 1 reads the pass number
    // but sets the two-sided flag.
    EXPECT_EQ(LiOpenGLProcRenContextSet(context_, 1, &on), 0u);
    EXPECT_TRUE(context_->twoSided);
    // Item 2 can be queried but not set.
    EXPECT_EQ(LiOpenGLProcRenContextSet(context_, 2, &on), 0x102u);
    EXPECT_EQ(LiOpenGLProcRenContextSet(context_, 1, nullptr), 2u);
    EXPECT_EQ(LiOpenGLProcRenContextSet(nullptr, 1, &on), 2u);
}

// s × scale of s + offset of s, t likewise.
TEST_F(TexCoordsTest, AUnitScalesAndOffsetsItsCoordinates)
{
    // First case: s = 0.25 * 2 + 0.5 = 1.0 and t = 0.25 * 3 + 0 = 0.75. Third case: s = 0.25 * -1
    // + 1 = 0.75 and t = 0.5 * 1 - 0.5 = 0.
    struct Case
    {
        double scaleS, scaleT, offsetS, offsetT, s, t, wantS, wantT;
    } cases[] = {
        {2, 3, 0.5, 0, 0.25, 0.25, 1.0, 0.75},
        {1, 1, 0, 0, 0.3, 0.6, 0.3, 0.6},
        {-1, 1, 1, -0.5, 0.25, 0.5, 0.75, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.wantS);
        Use(0, c.s, c.t);
        RlOpenGLTexUnit &unit = context_->units[0];
        unit.scaleS = c.scaleS, unit.scaleT = c.scaleT, unit.offsetS = c.offsetS, unit.offsetT = c.offsetT;
        // Filled with 9 so that the zeros expected in the last two places prove that all four are
        // written, although only two components are reported.
        double coordinates[4] = {9, 9, 9, 9};
        LtNat32 components = 0;
        EXPECT_EQ(LiOpenGLProcRenEvalTexCoords(context_, kPoint, kNormal, coordinates, &components), 0u);
        EXPECT_FLOAT_EQ(coordinates[0], c.wantS);
        EXPECT_FLOAT_EQ(coordinates[1], c.wantT);
        EXPECT_EQ(coordinates[2], 0.0);
        EXPECT_EQ(coordinates[3], 0.0);
        EXPECT_EQ(components, 2u);
    }
}

TEST_F(TexCoordsTest, TwoUnitsFillTheirOwnSets)
{
    // Four different values, so swapped sets or swapped s and t would be caught.
    Use(0, 0.1, 0.2);
    Use(1, 0.7, 0.8);
    LtOpenGLTexCoords *record = nullptr;
    // The last argument 1 gives the record its own storage for the sets, which the evaluation
    // below writes into.
    ASSERT_EQ(LiOpenGLTexCoordsCreate(context_, &record, 1), 0u);
    ASSERT_EQ(record->count, 2u);
    EXPECT_EQ(LiOpenGLEvaluateTexCoordsInfo(context_, kPoint, kNormal, record), 0u);
    EXPECT_FLOAT_EQ(record->sets[0][0], 0.1f);
    EXPECT_FLOAT_EQ(record->sets[0][1], 0.2f);
    EXPECT_FLOAT_EQ(record->sets[1][0], 0.7f);
    EXPECT_FLOAT_EQ(record->sets[1][1], 0.8f);
    // One evaluation for each unit. This must be checked before the second evaluating call below,
    // which would raise the count.
    EXPECT_EQ(g_evaluations, 2);
    EXPECT_EQ(LiOpenGLTexCoordsDestroy(context_, record), 0u);

    // Each set takes four doubles, so set 1 starts at index 4: its s is coordinates[4] and its t
    // is coordinates[5].
    LtNat32 count = 0, components[4] = {};
    double coordinates[16] = {};
    EXPECT_EQ(LiOpenGLEvaluateTexCoords(context_, kPoint, kNormal, &count, coordinates, components), 0u);
    EXPECT_EQ(count, 2u);
    EXPECT_FLOAT_EQ(coordinates[0], 0.1);
    EXPECT_FLOAT_EQ(coordinates[4], 0.7);
    EXPECT_FLOAT_EQ(coordinates[5], 0.8);
    EXPECT_EQ(components[1], 2u);
    EXPECT_EQ(LiOpenGLEvaluateTexCoords(context_, kPoint, kNormal, nullptr, coordinates, components), 2u);
}

TEST_F(TexCoordsTest, EvaluatingTheFirstUnitLeavesTheUnitCount)
{
    Use(0, 0.5, 0.5);
    Use(1, 0.1, 0.1);
    Use(2, 0.2, 0.2);
    double coordinates[4] = {};
    EXPECT_EQ(LiOpenGLProcRenEvalTexCoords(context_, kPoint, kNormal, coordinates, nullptr), 0u);
    // Three units are in use, yet only the first is evaluated. The count of units must still be 3
    // afterwards, or later calls would miss units 1 and 2.
    EXPECT_EQ(g_evaluations, 1);
    EXPECT_EQ(context_->unitCount, 3u);
    EXPECT_FLOAT_EQ(coordinates[0], 0.5);
}

TEST_F(TexCoordsTest, RecordsOwnTheirSetsOrCarryTheCallers)
{
    // Records take their size from the context's set count alone; no unit has to be in use.
    context_->setCount = 3;
    LtOpenGLTexCoords *owned = nullptr, *borrowed = nullptr;
    ASSERT_EQ(LiOpenGLTexCoordsCreate(context_, &owned, 1), 0u);
    ASSERT_EQ(LiOpenGLTexCoordsCreate(context_, &borrowed, 0), 0u);
    ASSERT_EQ(owned->count, 3u);
    ASSERT_EQ(borrowed->count, 3u);
    // An owning record has storage in each slot; the other has empty slots for the caller to fill.
    for (LtNat32 i = 0; i < 3; ++i) {
        EXPECT_NE(owned->sets[i], nullptr);
        EXPECT_EQ(borrowed->sets[i], nullptr);
    }
    LtData answer{};
    EXPECT_EQ(LiOpenGLTexCoordsGet(owned, 1, &answer), 0u);
    EXPECT_EQ(answer.type, 11u);
    EXPECT_EQ(answer.value.ptr, owned->sets);
    EXPECT_EQ(LiOpenGLTexCoordsGet(owned, 2, &answer), 0x102u);
    EXPECT_EQ(LiOpenGLTexCoordsGet(nullptr, 1, &answer), 2u);
    float mine[4] = {};
    // This array is on the stack, so destroying the record must leave it alone; freeing it would
    // be an error.
    borrowed->sets[0] = mine;
    EXPECT_EQ(LiOpenGLTexCoordsDestroy(context_, borrowed), 0u);
    EXPECT_EQ(LiOpenGLTexCoordsDestroy(context_, owned), 0u);
    // Destroying a null record is accepted, while creating one without a place to put it is
    // refused.
    EXPECT_EQ(LiOpenGLTexCoordsDestroy(context_, nullptr), 0u);
    EXPECT_EQ(LiOpenGLTexCoordsCreate(context_, nullptr, 1), 2u);
}

// Kind 1 sends the first coordinates with glTexCoord2dv when its flag is
// set; without multitexture the other units send nothing.
TEST_F(TexCoordsTest, CoordinatesReachOpenGL)
{
    // The current coordinates are OpenGL state that lasts between calls, so they start from a
    // known value; s still at 0 after the first call shows that nothing was sent.
    glTexCoord4d(0, 0, 0, 1);
    const double coordinates[8] = {0.25, 0.75, 0, 1, 0.5, 0.5, 0, 1};
    const LtNat32 off[4] = {0, 0, 0, 0}, on[4] = {1, 1, 0, 0};
    double current[4] = {};
    EXPECT_EQ(LiOpenGLSetTexCoords(context_, 1, coordinates, off), 0u);
    glGetDoublev(GL_CURRENT_TEXTURE_COORDS, current);
    EXPECT_EQ(current[0], 0.0);
    EXPECT_EQ(LiOpenGLSetTexCoords(context_, 1, coordinates, on), 0u);
    glGetDoublev(GL_CURRENT_TEXTURE_COORDS, current);
    EXPECT_DOUBLE_EQ(current[0], 0.25);
    EXPECT_DOUBLE_EQ(current[1], 0.75);
    EXPECT_EQ(LiOpenGLSetTexCoords(context_, 1, nullptr, on), 2u);
    EXPECT_EQ(LiOpenGLSetTexCoords(context_, 1, coordinates, nullptr), 2u);

    // A record's first set goes out through glTexCoord2fv when the pass
    // takes texture coordinates.
    Use(0, 0.6, 0.4);
    context_->needs = RL_OPENGL_NEED_EVALUATED_TEXCOORDS;
    LtOpenGLTexCoords *record = nullptr;
    ASSERT_EQ(LiOpenGLTexCoordsCreate(context_, &record, 1), 0u);
    EXPECT_EQ(LiOpenGLEvaluateTexCoordsInfo(context_, kPoint, kNormal, record), 0u);
    EXPECT_EQ(LiOpenGLSetTexCoordsInfo(context_, record), 0u);
    glGetDoublev(GL_CURRENT_TEXTURE_COORDS, current);
    // The record holds floats, so the value read back is 0.6 rounded to single precision and is
    // compared as such.
    EXPECT_FLOAT_EQ(float(current[0]), 0.6f);
    EXPECT_FLOAT_EQ(float(current[1]), 0.4f);
    EXPECT_EQ(LiOpenGLSetTexCoordsInfo(context_, nullptr), 2u);
    EXPECT_EQ(LiOpenGLTexCoordsDestroy(context_, record), 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The derivatives of a triangle of the pass, as the tangent frames of a
// GPU program take them: dP/ds and dP/dt in the triangle's plane, each as
// its direction times its length; a triangle that gives none, or a missing
// output, is refused.
TEST_F(TexCoordsTest, TriangleDerivativesComeFromThePositionsAndCoordinates)
{
    // (s, t) = (y / 3, -x) over a triangle in the plane z = 2.
    const double positions[9] = {0, 0, 2, 1, 0, 2, 0, 1, 2}, coords[6] = {0, 0, 0, -1, 1.0 / 3, 0};
    // From the first corner, the edge (1, 0, 0) changes (s, t) by (0, -1) and the edge (0, 1, 0)
    // changes it by (1/3, 0). So dP/dt = (-1, 0, 0) and dP/ds = (0, 3, 0).
    double dPds[3] = {}, dPdt[3] = {};
    // The outputs are passed as two pointers, dP/ds first and dP/dt second.
    double *out[2] = {dPds, dPdt};
    ASSERT_EQ(LiOpenGLEvaluateTexDerivs(context_, 0, positions, coords, out), 0u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(dPds[i], i == 1 ? 3 : 0, 1e-12) << i;
        EXPECT_NEAR(dPdt[i], i == 0 ? -1 : 0, 1e-12) << i;
    }
    // Three points on one line: the edges (1, 1, 1) and (2, 2, 2) are parallel and span no plane.
    // The coordinates are the good ones from above, so the refusal comes from the positions.
    const double line[9] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
    EXPECT_EQ(LiOpenGLEvaluateTexDerivs(context_, 0, line, coords, out), 0x2000000au);
    double *missing[2] = {dPds, nullptr};
    EXPECT_EQ(LiOpenGLEvaluateTexDerivs(context_, 0, positions, coords, missing), 2u);
    EXPECT_EQ(LiOpenGLEvaluateTexDerivs(nullptr, 0, positions, coords, out), 2u);
}

} // namespace
