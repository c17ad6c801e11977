// The recorder in the extended kernel, as hosts run it: with the options
// asking for them, every recorded frame carries the visibility or material
// records of the moment, and only those.

#include <gtest/gtest.h>

#include <memory>

#include "../kernelex/KernelExTestKernel.h"
#include "AnimTestSupport.h"
#include "anim/LcOpAnimation.h"
#include "anim/LcOpAnimationHelper.h"
#include "light/LcOaLight.h"
#include "options/LcOpGlobalProps.h"
#include "record/LcOpElementRecord.h"
#include "shadow/LcOpShadFragMaterialElement.h"
#include "shadow/LcOpShadOverridesElement.h"
#include "shadow/LcOpShadowElements.h"
#include "standard/LcOpStandardElements.h"
#include "state/LcOpAutoLock.h"

using namespace animtest;

namespace
{

// Returns the address of its own m_props, so a test switches options by writing to that member and
// the change shows through pointers already handed out.
class OptionsKernel : public kexTest::TestKernelEx
{
public:
    explicit OptionsKernel(LcOpKernelViewer *viewer) : kexTest::TestKernelEx(viewer, 0) {}
    const LcOpGlobalProps *GetGlobalProps() const override { return &m_props; }
    LcOpGlobalProps m_props;
};

// Time stands still here unless the test adds to m_now, and the empty StartTimer keeps the base
// class from starting its own timer.
class Recorder : public LcOpAnimationHelper
{
public:
    Recorder()
    {
        m_base = LcUTime::GetTimeOfDay();
        // The lambda holds this and reads m_now at each call, so a later change to m_now moves the
        // clock. A copy of the recorder would still follow the original's time.
        SetClock([this] { return m_base + m_now; });
    }
    void StartTimer() override {}
    LcUTime m_base;
    double m_now = 0.0;
};

class RecorderRecordsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcOpKernelEx::Initialise();
        LcOpStandardElements::Initialise();
        LcOpShadowElements::Initialise();
        LcOaViewer::Initialise();
        LcOaLight::Initialise();
        LcOpElementRecord::Initialise();
        LcOpAnimation::Initialise();
        m_viewer = std::make_unique<kexTest::OffscreenViewerEx>();
        ASSERT_EQ(m_viewer->Create(32, 32), 1) << m_viewer->GetErrorText();
        // The kernel takes the viewer's pointer when made, so the viewer has to exist first;
        // Attach then gives the viewer its kernel.
        m_kernel = std::make_unique<OptionsKernel>(m_viewer.get());
        m_viewer->Attach(m_kernel.get());
        m_kernel->Show({modeltest::MakeBoxModel(u"box", LcLPos3f(-1, -1, -1), LcLPos3f(1, 1, 1),
                                                LcLVec3f(0.9, 0.1, 0.1))});
        m_recorder = std::make_unique<Recorder>();
        m_recorder->Initialise(m_kernel.get(), nullptr);
    }
    void TearDown() override
    {
        // The objects go before the classes they use are terminated, users first, and the
        // Terminate calls mirror SetUp in reverse. If SetUp stopped early at its assertion, the
        // later pointers are null and reset does nothing.
        m_recorder.reset();
        m_kernel.reset();
        m_viewer.reset();
        LcOpAnimation::Terminate();
        LcOpElementRecord::Terminate();
        LcOaLight::Terminate();
        LcOaViewer::Terminate();
        LcOpShadowElements::Terminate();
        LcOpStandardElements::Terminate();
        LcOpKernelEx::Terminate();
    }

    std::unique_ptr<kexTest::OffscreenViewerEx> m_viewer;
    std::unique_ptr<OptionsKernel> m_kernel;
    std::unique_ptr<Recorder> m_recorder;
};

} // namespace

TEST_F(RecorderRecordsTest, FramesCarryTheRecordsTheOptionsAskFor)
{
    // The flags are also the expected record counts. The third case locks only the node overrides
    // part, yet expects a material record too.
    struct Case
    {
        int hide, material;
        unsigned part;
    } cases[] = {
        {1, 0, LcOpPluginEnum::ePART_NODE_OVERRIDES},
        {0, 1, LcOpPluginEnum::ePART_FRAG_MATERIAL},
        {1, 1, LcOpPluginEnum::ePART_NODE_OVERRIDES},
    };
    // Taken once and read again in every round, so the exact count of three below also fails if
    // children of an earlier round remain.
    const LcOpAnimView &recording = m_recorder->GetAnimStatus()->m_recording;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.part);
        m_kernel->m_props.m_element_record.m_hide_required = c.hide;
        m_kernel->m_props.m_element_record.m_override_material = c.material;
        m_recorder->OnAnimRecord();
        m_recorder->m_now += 1.0;
        {
            // Nothing is edited under the lock; the inner scope releases it before the recording
            // is read.
            LcOpAutoLock lock(m_kernel.get(), c.part);
        }
        ASSERT_EQ(recording.GetNumChildren(), 3);
        for (int i : {0, 2}) {
            const LcOpElementRecordList &records =
                static_cast<const LcOpView *>(recording.GetChild(i))->GetRecords();
            int overrides = 0, materials = 0;
            for (int r = 0; r < records.Size(); ++r) {
                overrides += records[r]->GetElementIndex() == LcOpShadOverridesElement::GetClassIndex();
                materials += records[r]->GetElementIndex() == LcOpShadFragMaterialElement::GetClassIndex();
            }
            // With hide 1 and material 0, each frame must hold exactly one override record and no
            // material record; a duplicate fails too.
            EXPECT_EQ(overrides, c.hide) << i;
            EXPECT_EQ(materials, c.material) << i;
        }
        m_recorder->OnAnimStop();
    }
}
