// The scene property sheet over a state that records its lock service:
// what Cancel puts back and which parts it updates, the pages' loading and
// storing, and a revoked lock.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "OptionsTestSupport.h"
#include "camera/LcNvCamera.h"
#include "options/LcOmOrientationOpts.h"
#include "options/LcOmCullingOpts.h"
#include "options/LcOmHeadlightOpts.h"
#include "options/LcOmScenelightOpts.h"
#include "options/LcOmSpeedSceneOpts.h"
#include "options/LcOmScenePropertySheet.h"
#include "partition/LcOaPartition.h"
#include "scene/LcOpSceneSet.h"
#include "standard/LcOpCullingElement.h"
#include "standard/LcOpHeadlightElement.h"
#include "standard/LcOpSpeedElement.h"
#include "state/LcOpLock.h"
#include "vector/LcLVec3f.h"

namespace
{

// A state with a scene set and a root partition whose lock service grants
// parts locks (except the parts it is told to refuse) and records every
// lock, update and unlock.
class RecordingState : public LcOpState
{
public:
    // Kept an aggregate, so a test can write an expected history as a braced list. For a parts
    // lock or unlock m_parts is the whole mask, for an update the single part told.
    struct Call
    {
        std::string m_what;
        unsigned m_parts;
        // Lets EXPECT_EQ compare whole histories, so the order and number of calls are checked
        // along with their content.
        bool operator==(const Call &other) const
        {
            return m_what == other.m_what && m_parts == other.m_parts;
        }
    };

    RecordingState() : m_partition(new LcOaPartition) { m_partition->Ref(); }
    ~RecordingState() override
    {
        // Locks nobody gave back are freed here without an "unlock" record, so a test that cares
        // must look at m_held while the state still lives.
        for (LcOpLock *lock : m_held)
            delete lock;
        m_partition->Unref();
    }

    const LcOaPartition *GetPartition() const override { return m_partition; }
    const LcOpSceneSet *GetSceneSet() const override { return &m_set; }
    LcOpLock *Lock(unsigned parts, Access access, LcOpNotify *notify) override
    {
        // One shared bit is enough to refuse the whole request. A refusal leaves no record, so
        // m_calls lists granted locks only.
        if (parts & m_refused)
            return nullptr;
        auto *lock = new LcOpLock;
        lock->m_parts = parts;
        lock->m_access = access;
        lock->m_notify = notify;
        // The state owns the lock from here on and the caller gets a bare pointer, valid until
        // Unlock, a revocation or the state's destructor.
        m_held.push_back(lock);
        m_calls.push_back({"lock", parts});
        return lock;
    }
    // Element-class locks are granted too, recorded with parts 0 and the
    // class kept as the lock's object.
    LcOpLock *Lock(const LcOpElementClass *elementClass, Access access, LcOpNotify *notify, unsigned) override
    {
        if (m_refuse_classes)
            return nullptr;
        auto *lock = new LcOpLock;
        lock->m_access = access;
        lock->m_notify = notify;
        lock->m_lock_type = eLOCK_ELEMENT;
        lock->m_object = elementClass;
        m_held.push_back(lock);
        m_calls.push_back({"lock class", 0});
        return lock;
    }
    void Update(LcOpLock *lock, Part part) override
    {
        EXPECT_TRUE(Holds(lock)) << "update through a lock not held";
        m_calls.push_back({"update", unsigned(part)});
    }
    void Unlock(LcOpLock *lock) override
    {
        // The assertion returns from this function on failure, so an unknown pointer is neither
        // read nor deleted. The record must come before Forget, which frees the lock whose parts
        // it reads.
        ASSERT_TRUE(Holds(lock)) << "unlock of a lock not held";
        m_calls.push_back({"unlock", lock->m_parts});
        Forget(lock);
    }
    // The state takes the lock of parts away from its holder.
    void RevokeLockOf(unsigned parts)
    {
        // Looks for a lock of exactly these parts, not one that merely overlaps them.
        for (LcOpLock *lock : m_held)
            if (lock->m_parts == parts) {
                ASSERT_TRUE(lock->m_notify->RevokeOk(lock));
                m_calls.push_back({"revoke", parts});
                // The lock stays in m_held while its holder is told, and is forgotten only
                // afterwards. The holder may cancel within this call and send updates through its
                // other locks, which Update checks against m_held.
                lock->m_notify->Revoke(lock);
                Forget(lock);
                // Forget has erased an element of the vector this loop walks, so going on would
                // use an invalid iterator.
                return;
            }
        ADD_FAILURE() << "no lock of parts " << parts;
    }
    bool Holds(const LcOpLock *lock) const
    {
        // Compares addresses only and never reads the lock passed in.
        for (const LcOpLock *held : m_held)
            if (held == lock)
                return true;
        return false;
    }
    // Parts in the order they were told, with repeats kept, so a part updated twice shows up
    // twice.
    std::vector<unsigned> Updates() const
    {
        std::vector<unsigned> parts;
        for (const Call &call : m_calls)
            if (call.m_what == "update")
                parts.push_back(call.m_parts);
        return parts;
    }

    LcOpSceneSet m_set;
    LcOaPartition *m_partition;
    // Mask of parts to refuse. Set it before the sheet's Init, since it is read only when a lock
    // is asked for.
    unsigned m_refused = 0;
    bool m_refuse_classes = false;
    // Tests clear this before the step they examine, so that earlier locks and updates don't
    // count.
    std::vector<Call> m_calls;
    std::vector<LcOpLock *> m_held;

private:
    void Forget(LcOpLock *lock)
    {
        for (auto it = m_held.begin(); it != m_held.end(); ++it)
            if (*it == lock) {
                // The entry goes before the lock is freed, so m_held never keeps a dangling
                // pointer. A lock that isn't in the list is left alone.
                m_held.erase(it);
                delete lock;
                return;
            }
    }
};

// The host's sheet: counts the drags it is told of.
class TestSheet : public LcOmScenePropertySheet
{
public:
    using LcOmScenePropertySheet::LcOmScenePropertySheet;
    int m_starts = 0;
    int m_ends = 0;

protected:
    // Both hooks only count and don't call the base class. A whole drag should raise each counter
    // by one, however many tracking messages it has.
    void OnStartInteractive() override { ++m_starts; }
    void OnEndInteractive() override { ++m_ends; }
};

// The parts serve as bit masks: tests join them with | to compare with GetAppliedParts, and
// m_refused is tested against them with &.
constexpr unsigned kHeadlight = LcOpPluginEnum::ePART_HEADLIGHT;
constexpr unsigned kCulling = LcOpPluginEnum::ePART_CULLING;
constexpr unsigned kSceneLights = LcOpPluginEnum::ePART_SCENE_LIGHTS;

// Gives each test a fresh state and camera with known values. The sheets are locals of the test
// bodies, so they are gone before TearDown destroys the state they point to.
class ScenePropertySheet : public optionstest::OptionsFixture
{
protected:
    void SetUp() override
    {
        optionstest::OptionsFixture::SetUp();
        m_state = std::make_unique<RecordingState>();
        LcOpSceneSet &set = m_state->m_set;
        set.SetHeadlightAmbient(0.3);
        set.SetHeadlightIntensity(1.0);
        set.SetAreaCullThreshold(2.0);
        // Zero stands for an automatic near distance, while the far distance below is a real one.
        // The culling page thus loads one of each kind.
        set.SetMaxNearDistance(0.0);
        set.SetMinFarDistance(500.0);
        // A tenth of a second per frame, which the speed page shows as a rate of 10.
        set.SetTargetFrameTime(0.1);
        m_state->m_partition->SetGlobalAmbient(LcLVec3f(0.2, 0.4, 0.6));
        // Near and far differ from the scene set's 0 and 500, so a test can tell from the text
        // whether a field shows the camera's value or the set's.
        m_camera.SetNear(0.25);
        m_camera.SetFar(800.0);
    }
    void TearDown() override
    {
        // The state goes first, while what the base fixture set up is still there.
        m_state.reset();
        optionstest::OptionsFixture::TearDown();
    }
    // A sheet with the culling, headlight and scene light pages, locked.
    void Build(TestSheet *sheet)
    {
        // The order of adding gives the page indexes: culling 0, headlight 1, scene light 2. Init
        // comes last because it takes the locks for the pages added so far.
        m_culling = new LcOmCullingOpts(&m_camera);
        m_headlight = new LcOmHeadlightOpts;
        m_light = new LcOmScenelightOpts;
        sheet->AddScenePage(m_culling);
        sheet->AddScenePage(m_headlight);
        sheet->AddScenePage(m_light);
        // A failure here returns from Build only; the calling test runs on.
        ASSERT_EQ(sheet->Init(), 1);
    }
    LcLVec3f Light() const { return m_state->m_partition->GetGlobalAmbient(); }

    std::unique_ptr<RecordingState> m_state;
    LcNvCamera m_camera;
    // These three are set by Build alone and stay null in tests that add their own pages.
    LcOmCullingOpts *m_culling = nullptr;
    LcOmHeadlightOpts *m_headlight = nullptr;
    LcOmScenelightOpts *m_light = nullptr;
};

} // namespace

// Takes the three pages to different stages before Cancel: the headlight applied by dragging, the
// scene light applied by Apply, and the culling threshold stored in the scene set but never
// announced. All three values must come back, but only the first two parts may be updated.
TEST_F(ScenePropertySheet, CancelAfterApplyRestoresAndUpdatesTheAppliedPartsOnly)
{
    TestSheet sheet(m_state.get());
    Build(&sheet);
    using Call = RecordingState::Call;
    // The locks come in the sheet's own order, headlight first, although Build added the culling
    // page first.
    EXPECT_EQ(m_state->m_calls,
              (std::vector<Call>{{"lock", kHeadlight}, {"lock", kCulling}, {"lock", kSceneLights}}));
    m_state->m_calls.clear();

    // A headlight drag is applied as it goes.
    m_headlight->OnHScroll(LcOmHeadlightOpts::eIDC_INTENSITY, LcOmScenePropertyPage::eSB_THUMBTRACK, 700);
    // Slider positions count in thousandths: 700 stands for 0.7. The value is in the scene set and
    // its part updated while the drag is still under way.
    EXPECT_DOUBLE_EQ(m_state->m_set.GetHeadlightIntensity(), 0.7);
    EXPECT_EQ(m_state->Updates(), std::vector<unsigned>{kHeadlight});
    // The thumb's release ends the drag that the tracking message began, so one start and one end
    // are counted for the two messages.
    m_headlight->OnHScroll(LcOmHeadlightOpts::eIDC_INTENSITY, LcOmScenePropertyPage::eSB_THUMBPOSITION, 650);
    EXPECT_EQ(sheet.m_starts, 1);
    EXPECT_EQ(sheet.m_ends, 1);
    // The scene light is raised and applied by Apply.
    m_light->OnHScroll(LcOmScenelightOpts::eIDC_INTENSITY, LcOmScenePropertyPage::eSB_ENDSCROLL, 800);
    // The colour is scaled as a whole. Position 800 asks for 0.8 against the mean 0.4 of (0.2,
    // 0.4, 0.6), a factor of 2, so blue goes from 0.6 to 1.2. A channel may therefore pass 1.
    EXPECT_NEAR(Light()[2], 1.2, 1e-6);
    ASSERT_EQ(sheet.OnApplyNow(), 1);
    // The mask gathers parts from both ways of applying: the headlight from its drag, the scene
    // light from OnApplyNow.
    EXPECT_EQ(sheet.GetAppliedParts(), kHeadlight | kSceneLights);
    // The culling threshold is changed but not applied.
    m_culling->Create();
    // The field already shows "2" for the threshold 2.0 and the key is typed after it, so the text
    // becomes "25".
    QTest::keyClicks(ControlOf<QLineEdit>(m_culling, LcOmCullingOpts::eIDC_AREA), "5");
    // UpdateData(1) moves the edit into the scene set but tells the state nothing. That leaves a
    // changed value whose part is not among the applied ones.
    ASSERT_TRUE(m_culling->UpdateData(1));
    EXPECT_DOUBLE_EQ(m_state->m_set.GetAreaCullThreshold(), 25.0);
    m_state->m_calls.clear();

    sheet.reject();
    // Every value expected here is the one SetUp gave. The ambient was never moved and must
    // survive the restoring of its part.
    EXPECT_DOUBLE_EQ(m_state->m_set.GetHeadlightIntensity(), 1.0);
    EXPECT_DOUBLE_EQ(m_state->m_set.GetHeadlightAmbient(), 0.3);
    EXPECT_DOUBLE_EQ(m_state->m_set.GetAreaCullThreshold(), 2.0);
    EXPECT_NEAR(Light()[0], 0.2, 1e-6);
    EXPECT_NEAR(Light()[1], 0.4, 1e-6);
    EXPECT_NEAR(Light()[2], 0.6, 1e-6);
    // Exactly the applied parts are told; the culling change never reached
    // the state, so it is not.
    std::vector<unsigned> updates = m_state->Updates();
    // The order in which Cancel updates the parts is left open, so the list is sorted before it is
    // compared.
    std::sort(updates.begin(), updates.end());
    EXPECT_EQ(updates, (std::vector<unsigned>{kHeadlight, kSceneLights}));
    // With the values put back nothing counts as applied any more, so the mask is empty again.
    EXPECT_EQ(sheet.GetAppliedParts(), 0u);
    // Cancel leaves the locks in place; Term is what gives them back.
    sheet.Term();
    EXPECT_TRUE(m_state->m_held.empty());
}

// Guards against a Cancel that writes its saved values back regardless, which would wipe out
// changes made by others while the sheet was open.
TEST_F(ScenePropertySheet, CancelWithNothingChangedTouchesNothing)
{
    TestSheet sheet(m_state.get());
    Build(&sheet);
    // Creating the page fills its controls, and this must not count as an edit that makes Cancel
    // pending.
    m_culling->Create();
    m_state->m_calls.clear();
    // A change the sheet did not make: a Cancel that restored would undo it.
    m_state->m_set.SetHeadlightIntensity(0.9);
    m_state->m_partition->SetGlobalAmbient(LcLVec3f(0.1, 0.1, 0.1));
    EXPECT_FALSE(sheet.IsCancelPending());
    sheet.reject();
    // A restoring Cancel would have written 1.0 here, the intensity the sheet found at the start.
    EXPECT_DOUBLE_EQ(m_state->m_set.GetHeadlightIntensity(), 0.9);
    EXPECT_NEAR(Light()[0], 0.1, 1e-6);
    // Empty means no update and no unlock either: the locks wait for Term.
    EXPECT_TRUE(m_state->m_calls.empty());
    sheet.Term();
}

// Follows the near distance from automatic to a value of its own: what the page shows while it is
// automatic, what switching that off stores, and when the state hears of it.
TEST_F(ScenePropertySheet, NearDistanceZeroLoadsAutomaticWithTheCamerasNear)
{
    TestSheet sheet(m_state.get());
    Build(&sheet);
    m_culling->Create();
    QCheckBox *nearAuto = ControlOf<QCheckBox>(m_culling, LcOmCullingOpts::eIDC_NEAR_AUTO);
    QLineEdit *nearEdit = ControlOf<QLineEdit>(m_culling, LcOmCullingOpts::eIDC_NEAR);
    // The stored 0 is never shown as a number. The box is checked and the disabled field displays
    // the camera's near, 0.25.
    EXPECT_TRUE(nearAuto->isChecked());
    EXPECT_FALSE(nearEdit->isEnabled());
    EXPECT_EQ(nearEdit->text(), QStringLiteral("0.25"));
    // A set far distance shows itself, not the camera's.
    EXPECT_FALSE(ControlOf<QCheckBox>(m_culling, LcOmCullingOpts::eIDC_FAR_AUTO)->isChecked());
    EXPECT_EQ(ControlOf<QLineEdit>(m_culling, LcOmCullingOpts::eIDC_FAR)->text(), QStringLiteral("500"));
    QTest::mouseClick(nearAuto, Qt::LeftButton);
    EXPECT_TRUE(nearEdit->isEnabled());
    // Switching automatic off turns the camera's value on display into the stored one, at once and
    // before any Apply.
    EXPECT_DOUBLE_EQ(m_state->m_set.GetMaxNearDistance(), 0.25);
    EXPECT_TRUE(sheet.IsApplyPending());
    // Leaving the page applies it.
    m_state->m_calls.clear();
    // One update of the culling part only, since no other page was touched.
    ASSERT_TRUE(m_culling->OnKillActive());
    EXPECT_EQ(m_state->Updates(), std::vector<unsigned>{kCulling});
    sheet.Term();
}

// Shows that a bad threshold stops the page change, and that both ends of the range, 0 and 10000,
// are allowed.
TEST_F(ScenePropertySheet, AreaThresholdOutsideItsRangeKeepsThePage)
{
    TestSheet sheet(m_state.get());
    Build(&sheet);
    sheet.SetActivePage(0);
    QLineEdit *area = ControlOf<QLineEdit>(m_culling, LcOmCullingOpts::eIDC_AREA);
    // Here kept speaks of the value, not the page: true means it is stored and the sheet moves on.
    // The refused texts come first because they expect the threshold still to be SetUp's 2.0,
    // which the accepted ones overwrite.
    const struct Case
    {
        const char *typed;
        bool kept;
    } cases[] = {{"10000.5", false}, {"-1", false}, {"many", false}, {"10000", true}, {"0", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        m_messages.clear();
        area->setText(QString::fromUtf8(c.typed));
        // On a refusal SetActivePage returns 0, the culling page stays active and exactly one
        // message is shown.
        EXPECT_EQ(sheet.SetActivePage(1), c.kept ? 1 : 0);
        EXPECT_EQ(sheet.GetActiveIndex(), c.kept ? 1 : 0);
        EXPECT_EQ(m_messages.size(), c.kept ? 0u : 1u);
        if (!c.kept) {
            EXPECT_DOUBLE_EQ(m_state->m_set.GetAreaCullThreshold(), 2.0);
        } else {
            EXPECT_DOUBLE_EQ(m_state->m_set.GetAreaCullThreshold(), std::atof(c.typed));
            // Back to the culling page, so that the next case leaves it again.
            sheet.SetActivePage(0);
        }
    }
    sheet.Term();
}

// Checks the conversion in both directions, since the scene set holds seconds per frame and the
// page shows frames per second: first loading, then storing.
TEST_F(ScenePropertySheet, FrameRatesAreClampedFromOneToSixty)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The rate is one over the time: 0.04 gives 25, and 1.0 / 100 gives 100, cut to 60. A time of
    // 30 gives a rate below one, raised to 1. Zero, negative and NaN times have no usable rate and
    // show 1 as well.
    const struct Load
    {
        double frameTime;
        const char *shown;
    } loads[] = {{0.1, "10"}, {1.0 / 100, "60"}, {0.0, "1"},  {-0.5, "1"},
                 {nan, "1"},  {30.0, "1"},       {0.04, "25"}};
    for (const Load &l : loads) {
        SCOPED_TRACE(l.frameTime);
        m_state->m_set.SetTargetFrameTime(l.frameTime);
        // Loading needs no lock, so this sheet is never given an Init, nor a Term.
        TestSheet sheet(m_state.get());
        auto *page = new LcOmSpeedSceneOpts;
        sheet.AddScenePage(page);
        page->Create();
        EXPECT_EQ(ControlOf<QLineEdit>(page, LcOmSpeedSceneOpts::eIDC_RATE)->text(),
                  QString::fromUtf8(l.shown));
    }
    // Typed rates are clamped before they are turned round: "100" becomes 60 and is stored as
    // 1/60. Unlike the culling threshold, a text without a number doesn't hold the page back but
    // stores the slowest rate.
    const struct Store
    {
        const char *typed;
        double frameTime;
    } stores[] = {{"0", 1.0},
                  {"-1", 1.0},
                  {"100", 1.0 / 60},
                  {"60", 1.0 / 60},
                  {"1", 1.0},
                  {"20", 0.05},
                  {"fast", 1.0},
                  {"", 1.0},
                  // Beyond any whole number the page reads: no rate, so the slowest.
                  {"99999999999999999999", 1.0}};
    for (const Store &s : stores) {
        SCOPED_TRACE(s.typed);
        // A new sheet per case loads the frame time the previous case stored. "60", for instance,
        // starts from the 1/60 left by "100".
        TestSheet sheet(m_state.get());
        auto *page = new LcOmSpeedSceneOpts;
        sheet.AddScenePage(page);
        ASSERT_EQ(sheet.Init(), 1);
        page->Create();
        ControlOf<QLineEdit>(page, LcOmSpeedSceneOpts::eIDC_RATE)->setText(QString::fromUtf8(s.typed));
        ASSERT_TRUE(page->OnKillActive());
        EXPECT_DOUBLE_EQ(m_state->m_set.GetTargetFrameTime(), s.frameTime);
        sheet.Term();
    }
}

TEST_F(ScenePropertySheet, SceneLightScalesItsColourOrBecomesGrey)
{
    // Black has no colour to scale, so position 300 gives grey at 0.3. Otherwise the factor is the
    // position in thousandths over the colour's mean: 0.8 / 0.4 doubles the second case, and 0.25
    // / 0.5 halves the third.
    const struct Case
    {
        LcLVec3f start;
        int position;
        LcLVec3f stored;
    } cases[] = {{LcLVec3f(0, 0, 0), 300, LcLVec3f(0.3, 0.3, 0.3)},
                 {LcLVec3f(0.2, 0.4, 0.6), 800, LcLVec3f(0.4, 0.8, 1.2)},
                 {LcLVec3f(0.5, 0.5, 0.5), 250, LcLVec3f(0.25, 0.25, 0.25)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.position);
        m_state->m_partition->SetGlobalAmbient(c.start);
        TestSheet sheet(m_state.get());
        auto *page = new LcOmScenelightOpts;
        sheet.AddScenePage(page);
        ASSERT_EQ(sheet.Init(), 1);
        page->Create();
        // Leaving the page untouched changes nothing, whatever the slider's rounding.
        ASSERT_TRUE(page->OnKillActive());
        // Compared exactly, without a tolerance: a value sent through the slider's whole positions
        // and back could differ in its last digits.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Light()[i], c.start[i]);
        page->OnHScroll(LcOmScenelightOpts::eIDC_INTENSITY, LcOmScenePropertyPage::eSB_ENDSCROLL, c.position);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(Light()[i], c.stored[i], 1e-6) << i;
        sheet.Term();
    }
}

// Losing any one lock ends the whole sheet, even when the revoked part was never changed: the edit
// is on the headlight, the lock taken is the culling one.
TEST_F(ScenePropertySheet, ARevokedLockCancelsTheSheet)
{
    TestSheet sheet(m_state.get());
    Build(&sheet);
    // Shown first, so that the later check for an invisible sheet proves it was closed.
    sheet.show();
    m_headlight->OnHScroll(LcOmHeadlightOpts::eIDC_AMBIENT, LcOmScenePropertyPage::eSB_ENDSCROLL, 900);
    EXPECT_DOUBLE_EQ(m_state->m_set.GetHeadlightAmbient(), 0.9);
    // The cancel runs inside this call. It restores the ambient from 0.9 to 0.3 while the
    // headlight lock is still held.
    m_state->RevokeLockOf(kCulling);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.result(), int(QDialog::Rejected));
    EXPECT_DOUBLE_EQ(m_state->m_set.GetHeadlightAmbient(), 0.3);
    EXPECT_EQ(sheet.GetLock(5), nullptr);
    // Term releases the locks still held, never the revoked one.
    m_state->m_calls.clear();
    sheet.Term();
    using Call = RecordingState::Call;
    EXPECT_EQ(m_state->m_calls, (std::vector<Call>{{"unlock", kHeadlight}, {"unlock", kSceneLights}}));
    EXPECT_TRUE(m_state->m_held.empty());
}

// The scene light lock is the last of the three asked for, so two locks have already been granted
// when Init fails.
TEST_F(ScenePropertySheet, InitReleasesEveryLockWhenOneIsRefused)
{
    m_state->m_refused = kSceneLights;
    TestSheet sheet(m_state.get());
    // Build can't be used here, as it asserts that Init succeeds.
    sheet.AddScenePage(new LcOmCullingOpts(&m_camera));
    sheet.AddScenePage(new LcOmHeadlightOpts);
    sheet.AddScenePage(new LcOmScenelightOpts);
    EXPECT_EQ(sheet.Init(), 0);
    EXPECT_TRUE(m_state->m_held.empty());
    using Call = RecordingState::Call;
    // The refused request leaves no trace, and the two granted locks go back in the order they
    // were taken. Init does this itself, without a Term.
    EXPECT_EQ(m_state->m_calls,
              (std::vector<Call>{
                  {"lock", kHeadlight}, {"lock", kCulling}, {"unlock", kHeadlight}, {"unlock", kCulling}}));
}

// Unlike the other pages, this one works through an element-class lock, and it edits two vectors
// that must stay perpendicular.
TEST_F(ScenePropertySheet, OrientationDefaultsStoreAnOrthogonalNorthAndCancelPutsTheVectorsBack)
{
    LcOaPartition *partition = m_state->m_partition;
    // Z up and Y north differ from the page's defaults, Y up and minus Z north, so both defaulting
    // and cancelling visibly change the vectors.
    partition->SetUpVector(LcLVec3f(0, 0, 1));
    partition->SetNorthVector(LcLVec3f(0, 1, 0));
    TestSheet sheet(m_state.get());
    auto *page = new LcOmOrientationOpts;
    sheet.AddScenePage(page);
    ASSERT_EQ(sheet.Init(), 1);
    using Call = RecordingState::Call;
    EXPECT_EQ(m_state->m_calls, (std::vector<Call>{{"lock class", 0}}));
    ASSERT_NE(page->GetLock(), nullptr);
    page->Create();
    EXPECT_EQ(ControlOf<QLineEdit>(page, LcOmOrientationOpts::eIDC_UP_Z)->text(), QStringLiteral("1"));
    // Leaving the page untouched changes nothing.
    ASSERT_TRUE(page->OnKillActive());
    EXPECT_FALSE(sheet.IsCancelPending());

    // The button fills the edits; the partition gets the vectors when the page is left.
    Click(page, LcOmOrientationOpts::eIDC_DEFAULTS);
    const struct
    {
        int id;
        const char *shown;
    } shown[] = {{LcOmOrientationOpts::eIDC_UP_X, "0"},    {LcOmOrientationOpts::eIDC_UP_Y, "1"},
                 {LcOmOrientationOpts::eIDC_UP_Z, "0"},    {LcOmOrientationOpts::eIDC_NORTH_X, "0"},
                 {LcOmOrientationOpts::eIDC_NORTH_Y, "0"}, {LcOmOrientationOpts::eIDC_NORTH_Z, "-1"}};
    for (const auto &s : shown)
        EXPECT_EQ(ControlOf<QLineEdit>(page, s.id)->text(), QString::fromUtf8(s.shown)) << s.id;
    // A north that leans towards up is made orthogonal to it as it is stored.
    Type(page, LcOmOrientationOpts::eIDC_NORTH_Y, QStringLiteral("1"));
    ASSERT_TRUE(page->OnKillActive());
    // North was entered as (0, 1, -1). Its part along up (0, 1, 0) is 1 * up, and taking that away
    // leaves (0, 0, -1), which is what the checks below find.
    const LcLVec3f up = partition->GetUpVector(), north = partition->GetNorthVector();
    EXPECT_NEAR(up[1], 1.0, 1e-6);
    EXPECT_NEAR(up[0] * north[0] + up[1] * north[1] + up[2] * north[2], 0.0, 1e-6);
    EXPECT_NEAR(north[2], -1.0, 1e-6);
    // One update covers both vectors, and it carries part 0.
    EXPECT_EQ(m_state->Updates(), std::vector<unsigned>{0u});

    // An edit that holds no number keeps the page and the partition.
    m_messages.clear();
    Type(page, LcOmOrientationOpts::eIDC_UP_X, QStringLiteral("east"));
    EXPECT_FALSE(page->OnKillActive());
    EXPECT_EQ(m_messages.size(), 1u);
    EXPECT_NEAR(partition->GetUpVector()[1], 1.0, 1e-6);

    // Cancel works although an edit still holds "east": it puts back the saved vectors and doesn't
    // need the page's texts to be valid.
    sheet.reject();
    EXPECT_NEAR(partition->GetUpVector()[2], 1.0, 1e-6);
    EXPECT_NEAR(partition->GetNorthVector()[1], 1.0, 1e-6);
    sheet.Term();
    // Term must also clear the page's own pointer, since the state has deleted the lock it
    // referred to.
    EXPECT_EQ(page->GetLock(), nullptr);
    EXPECT_TRUE(m_state->m_held.empty());
}

// The class lock is requested through a different overload, so its refusal needs a check of its
// own: Init fails and whatever else was granted is given back.
TEST_F(ScenePropertySheet, AnOrientationLockRefusedFailsInit)
{
    m_state->m_refuse_classes = true;
    TestSheet sheet(m_state.get());
    sheet.AddScenePage(new LcOmHeadlightOpts);
    sheet.AddScenePage(new LcOmOrientationOpts);
    EXPECT_EQ(sheet.Init(), 0);
    EXPECT_TRUE(m_state->m_held.empty());
}

// A page must write only what the user edited. Storing the shown texts again would quietly replace
// each value by its rounded form.
TEST_F(ScenePropertySheet, PagesLeftUntouchedKeepValuesTheirTextsRound)
{
    // Frame times and thresholds that the pages' texts show rounded.
    m_state->m_set.SetTargetFrameTime(0.15);
    m_state->m_set.SetAreaCullThreshold(1.23456789);
    m_state->m_set.SetMaxNearDistance(0.123456789);
    TestSheet sheet(m_state.get());
    auto *culling = new LcOmCullingOpts(&m_camera);
    auto *speed = new LcOmSpeedSceneOpts;
    sheet.AddScenePage(culling);
    sheet.AddScenePage(speed);
    ASSERT_EQ(sheet.Init(), 1);
    culling->Create();
    speed->Create();
    // 1 / 0.15 is about 6.67 and is shown cut to 6. Stored back, that would turn 0.15 into about
    // 0.167.
    EXPECT_EQ(ControlOf<QLineEdit>(speed, LcOmSpeedSceneOpts::eIDC_RATE)->text(), QStringLiteral("6"));
    ASSERT_TRUE(culling->OnKillActive());
    ASSERT_TRUE(speed->OnKillActive());
    // EXPECT_EQ rather than EXPECT_DOUBLE_EQ, because the stored numbers must be the very same,
    // not just close.
    EXPECT_EQ(m_state->m_set.GetTargetFrameTime(), 0.15);
    EXPECT_EQ(m_state->m_set.GetAreaCullThreshold(), 1.23456789);
    EXPECT_EQ(m_state->m_set.GetMaxNearDistance(), 0.123456789);
    // The defaults are written, though their rate is the one shown before.
    Click(speed, LcOmSpeedSceneOpts::eIDC_DEFAULTS);
    // The text is "6" before and after the button, so comparing texts can't tell the page that it
    // has something to store.
    ASSERT_TRUE(speed->OnKillActive());
    EXPECT_DOUBLE_EQ(m_state->m_set.GetTargetFrameTime(), 1.0 / 6);
    sheet.Term();
}
