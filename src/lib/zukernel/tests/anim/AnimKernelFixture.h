// A tool kernel with a real off-screen viewer and a box model, for the
// player and sequence tests, with helpers that set the current animation
// and move the current view as navigation does.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "../TestElements.h"
#include "../tool/ToolTestKernel.h"
#include "AnimTestSupport.h"
#include "anim/LcOpAnimation.h"
#include "light/LcOaLight.h"
#include "options/LcOpGlobalProps.h"
#include "record/LcOpElementRecord.h"
#include "shadow/LcOpShadowElements.h"
#include "standard/LcOpCurrentAnimationElement.h"
#include "standard/LcOpCurrentViewElement.h"
#include "standard/LcOpRedlineElement.h"
#include "standard/LcOpSavedViewsElement.h"
#include "standard/LcOpStandardElements.h"
#include "state/LcOpAutoLock.h"
#include "toolviewer/LcOpOffscreenKernelToolViewer.h"

namespace animtest
{

// The tool kernel with the host's global options, which the recorder reads.
class AnimKernel : public tooltest::ToolKernel
{
public:
    using tooltest::ToolKernel::ToolKernel;
    const LcOpGlobalProps *GetGlobalProps() const override { return &m_props; }
    LcOpGlobalProps m_props;
};

class AnimKernelTest : public ::testing::Test
{
protected:
    static constexpr int kSize = 32;

    void SetUp() override
    {
        LcOpKernelTool::Initialise();
        LcOpStandardElements::Initialise();
        LcOpShadowElements::Initialise();
        LcOaViewer::Initialise();
        LcOaLight::Initialise();
        LcOpElementRecord::Initialise();
        LcOpAnimation::Initialise();
        m_viewer = std::make_unique<LcOpOffscreenKernelToolViewer>();
        ASSERT_EQ(m_viewer->Create(kSize, kSize), 1) << m_viewer->GetErrorText();
        m_kernel = std::make_unique<AnimKernel>(m_viewer.get());
        m_viewer->Attach(m_kernel.get());
        m_kernel->Show({modeltest::MakeBoxModel(u"box", LcLPos3f(-1, -1, -1), LcLPos3f(1, 1, 1),
                                                LcLVec3f(0.9, 0.1, 0.1))});
    }
    void TearDown() override
    {
        m_kernel.reset();
        m_viewer.reset();
        LcOpAnimation::Terminate();
        LcOpElementRecord::Terminate();
        LcOaLight::Terminate();
        LcOaViewer::Terminate();
        LcOpShadowElements::Terminate();
        LcOpStandardElements::Terminate();
        LcOpKernelTool::Terminate();
    }

    // The animation (taken over) becomes the current one.
    void SetCurrentAnimation(LcOpAnimView *anim)
    {
        std::unique_ptr<LcOpAnimView> owned(anim);
        LcOpAutoLock lock(m_kernel.get(), LcOpPluginEnum::ePART_CURRENT_ANIMATION);
        ASSERT_TRUE(lock.IsLocked());
        auto *element = LcOpCurrentAnimationElement::Edit(m_kernel.get(), lock);
        ASSERT_NE(element, nullptr);
        element->Set(*anim);
    }
    // The current view moves to x along the x axis, turned by angle about
    // z, as a navigator writes it: within interactive motion or as a jump.
    void MoveTo(double x, int interactive, double angle = 0.0)
    {
        if (interactive)
            m_viewer->StartInteractive();
        {
            m_kernel->GetCurrentView();
            LcOpAutoLock lock(m_kernel.get(), LcOpPluginEnum::ePART_CURRENT_VIEW);
            ASSERT_TRUE(lock.IsLocked());
            auto *element = LcOpCurrentViewElement::Edit(m_kernel.get(), lock);
            ASSERT_NE(element, nullptr);
            LcNvCamera *camera = element->Edit()->EditViewPoint()->EditCamera();
            camera->SetPosition(LcLPos3f(x, 0, 0));
            camera->SetRotation(LcLRotation3f(LcLUnitVec3f(0, 0, 1), angle));
        }
        if (interactive)
            m_viewer->EndInteractive();
    }
    double CurrentX() const { return m_kernel->GetCurrentView()->GetPosition()[0]; }
    const LcOpRedlineElement *Redlines() const { return LcOpRedlineElement::Get(m_kernel->GetElementList()); }
    void SetSerial(unsigned char value)
    {
        LcOpAutoLock lock(TestSerialElement::GetClass(), m_kernel.get(), 0);
        ASSERT_TRUE(lock.IsLocked());
        auto *element = TestSerialElement::Edit(m_kernel.get(), lock);
        ASSERT_NE(element, nullptr);
        element->m_bytes = {value};
    }
    int Serial() const
    {
        const TestSerialElement *e = TestSerialElement::Get(m_kernel->GetElementList());
        return e && e->m_bytes.size() == 1 ? e->m_bytes[0] : -1;
    }
    // A view at x travelling at 5 units per second, carrying a record of
    // the test element as it is now.
    LcOpView *RecordedView(const char *name, double x, unsigned char serial)
    {
        SetSerial(serial);
        LcOpView *view = View(name, x, 0, 0);
        view->EditViewPoint()->SetLinearSpeed(5.0);
        LcOpElementRecord *record = m_kernel->CaptureElement(TestSerialElement::GetClassIndex());
        EXPECT_NE(record, nullptr);
        if (record)
            view->EditRecords()->PushBack(record);
        return view;
    }

    std::unique_ptr<LcOpOffscreenKernelToolViewer> m_viewer;
    std::unique_ptr<AnimKernel> m_kernel;
};

} // namespace animtest
