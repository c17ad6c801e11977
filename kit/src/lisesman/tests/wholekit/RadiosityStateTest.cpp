// Radiosity solution states of the session manager over the whole kit,
// started as a host starts the shipped library (the real radiosity module,
// or none): the "RadiosityState" element's attributes, the refusals of a
// kit without the module and the progress stages' messages.
#include "KitHost.h"
#include "LcElementFrame.h"
#include "LcTagAttributes.h"
#include "LcTagIntBase.h"
#include "LcTagManager.h"
#include "liobject.h"
#include "lirlaio.h"
#include "sn_entty.h"
#include "sn_radio.h"
#include "sn_scene.h"
#include "sn_sess.h"
#include "sn_store.h"
#include "sn_view.h"
#include "ss_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{

LtData Real(double v)
{
    LtData d{};
    d.type = LtTypeFloat;
    d.value.d = v;
    return d;
}

LtData Word(LtNat32 type, LtNat32 v)
{
    LtData d{};
    d.type = type;
    d.value.n32 = v;
    return d;
}

// The kit with the session manager opened; the entities a test made are
// destroyed, last first, before the kit ends.
class RadiosityStateKit : public ::testing::Test
{
protected:
    virtual Modules Installed() const { return Modules::NoOpenGL; }
    void SetUp() override
    {
        ASSERT_EQ(StartKit(Installed()), 0u);
        ASSERT_EQ(OpenSessionManager(), 0u);
    }
    void TearDown() override
    {
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it)
            LiEntityDestroy(*it);
        if (g_rlRegistry)
            LiSystemTerminate();
    }
    LtEntity Session(const char *name)
    {
        LtEntity s = RlSessionCreate(name, nullptr);
        EXPECT_NE(s, nullptr);
        m_made.push_back(s);
        return s;
    }
    static RlRadiosityState *StateOf(LtEntity session) { return &RlSessionRecordOf(session)->radiosity; }
    std::vector<LtEntity> m_made;
};

class RadiosityAbsentKit : public RadiosityStateKit
{
protected:
    Modules Installed() const override { return Modules::NoOpenGLNoRadiosity; }
};

} // namespace

// A "RadiosityState" element read inside a session's element takes every
// attribute but the mode; one missing answers 2.
TEST_F(RadiosityStateKit, AStateElementWithoutAnAttributeAnswersTwo)
{
    LcTagIntBase *session = RlArchiveTagFind(0x17001D), *state = RlArchiveTagFind(0x170064);
    ASSERT_NE(session, nullptr);
    ASSERT_NE(state, nullptr);
    for (LtNat32 missing : {0u, 1u, 3u, 4u, 5u, 6u}) {
        LcElementFrame parent;
        parent.tag = session;
        parent.attributes = RlArchiveAttributesCreate();
        ASSERT_EQ(session->ReadBegin(&parent), 0u);
        LcElementFrame child;
        child.tag = state;
        child.parent = &parent;
        child.attributes = RlArchiveAttributesCreate();
        double limits[3] = {10, 20, 40};
        LtData phase{};
        phase.type = LtTypeInt32;
        phase.value.i32 = 4;
        LtData array{};
        array.type = 25;
        array.value.arr.count = 3;
        array.value.arr.elements = limits;
        const LtData values[] = {phase, Word(LtTypeBoolean, 1), Word(LtTypeNat32, 0x100), Real(40), array};
        const LtNat32 numbers[] = {1, 3, 4, 5, 6};
        for (int i = 0; i < 5; ++i)
            if (numbers[i] != missing)
                RlArchiveAttributeSet(child.attributes, numbers[i], &values[i], 0);
        RlSessionRecord *record = RlSessionRecordOfElement(&parent);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(state->ReadBegin(&child), missing ? 2u : 0u) << "without " << missing;
        if (!missing) {
            EXPECT_EQ(record->radiosity.phase, 4);
            EXPECT_EQ(record->radiosity.flags, 0x100u);
            EXPECT_DOUBLE_EQ(record->radiosity.relative[0], 0.25);
            EXPECT_DOUBLE_EQ(record->radiosity.relative[2], 1.0);
        }
        session->ReadEnd(&parent, 2);
        RlArchiveAttributesDestroy(child.attributes);
        RlArchiveAttributesDestroy(parent.attributes);
    }
}

// Without the radiosity module every operation on a state is refused, a
// view's update too; the display mode is the session's own.
TEST_F(RadiosityAbsentKit, EveryOperationIsRefused)
{
    LtEntity a = Session("a");
    RlRadiosityState *s = StateOf(a);
    RlObjectStream *w = RlObjectStreamCreate(kObjectStreamWrite);
    EXPECT_EQ(RlRadiosityStateMakeCurrent(s), 0x20000012u);
    EXPECT_EQ(RlRadiosityStateSave(s, nullptr), 0x20000012u);
    EXPECT_EQ(RlRadiosityStateSave(s, w), 0x20000012u);
    EXPECT_EQ(RlRadiosityStateRestore(s, nullptr), 0x20000012u);
    EXPECT_EQ(RlRadiosityStateReset(s), 0x20000012u);
    RlObjectStreamClose(w, true);
    LtEntity view = RlSessionViewCreate("view", a, nullptr, nullptr, nullptr);
    ASSERT_NE(view, nullptr);
    LtEntity scene = RlSceneEntityCreate("scene");
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(LiEntitySetEntity(view, scene, nullptr, 0x20000), 0u);
    RlRadiosityViewState *v = RlRadiosityViewStateOf(RlSessionViewRecordOf(view));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(RlRadiosityViewUpdate(v, 0), 0x20000012u);
    const LtData discard = Word(LtTypeBitfield, 0x40);
    EXPECT_EQ(LiEntitySetVariable(view, 0xB0C032, &discard), 0u) << "no solution to discard";
    EXPECT_EQ(RlRadiosityCurrentState(), nullptr);
    LtData mode = Word(LtTypeEnum, 1);
    EXPECT_EQ(LiEntitySetVariable(a, 0xC08010, &mode), 0u);
    EXPECT_EQ(RlRadiosityStateGetMode(s), 1u);
    mode.value.n32 = 3;
    EXPECT_EQ(LiEntitySetVariable(a, 0xC08010, &mode), 0x20000012u);
}

// The meshing stages and the phases of the refinement name their progress
// messages; other stages and phases name none.
TEST_F(RadiosityStateKit, ProgressStagesNameTheirMessages)
{
    LtEntity a = Session("a");
    RlRadiosityState *s = StateOf(a);
    ASSERT_EQ(RlRadiosityStateMakeCurrent(s), 0u);
    const struct
    {
        LtNat32 stage;
        int phase;
        LtNat32 message;
    } cases[] = {{1, -1, 610}, {2, -1, 611}, {3, -1, 612}, {4, -1, 613}, {6, -1, 613}, {5, 2, 614},
                 {5, 3, 615},  {5, 4, 616},  {5, 1, 0},    {7, 2, 0},    {0, 2, 0}};
    for (const auto &c : cases) {
        s->phase = c.phase;
        EXPECT_EQ(RlRadiosityProgressMessage(c.stage), c.message) << c.stage << " in phase " << c.phase;
    }
}
