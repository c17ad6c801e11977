// KernelViewerFixture: a kernel of type Kernel attached to an off-screen
// viewer of type Viewer, size × size pixels, with the standard and shadow
// element classes, viewers and lights started. The kernel's own classes
// (and those of the tools a test uses) are started first and ended last.
// Frames run on a simulated clock that moves only a microsecond a reading,
// so no frame runs out of time however busy the machine.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "kernel/LcOpKernel.h"
#include "light/LcOaLight.h"
#include "shadow/LcOpShadowElements.h"
#include "standard/LcOpStandardElements.h"
#include "viewer/LcOaViewer.h"
#include "zumodel/tests/viewer/ViewerTestSupport.h"

template <class Viewer, class Kernel>
class KernelViewerFixture : public ::testing::Test
{
protected:
    explicit KernelViewerFixture(int size) : m_size(size) {}

    void SetUp() override
    {
        StartKernelClasses();
        LcOpStandardElements::Initialise();
        LcOpShadowElements::Initialise();
        LcOaViewer::Initialise();
        LcOaLight::Initialise();
        m_viewer = std::make_unique<Viewer>();
        ASSERT_EQ(m_viewer->Create(m_size, m_size), 1) << m_viewer->GetErrorText();
        m_kernel = std::make_unique<Kernel>(m_viewer.get());
        m_viewer->Attach(m_kernel.get());
        m_unbounded_clock.Install(m_viewer.get(), 0.0);
    }

    void TearDown() override
    {
        viewertest::SimulatedClock::Remove();
        m_kernel.reset();
        m_viewer.reset();
        LcOaLight::Terminate();
        LcOaViewer::Terminate();
        LcOpShadowElements::Terminate();
        LcOpStandardElements::Terminate();
        EndKernelClasses();
    }

    // The kernel's classes; a tool kernel's test starts the tool kernel and
    // its tools here instead.
    virtual void StartKernelClasses() { LcOpKernel::Initialise(); }
    virtual void EndKernelClasses() { LcOpKernel::Terminate(); }

    std::unique_ptr<Viewer> m_viewer;
    std::unique_ptr<Kernel> m_kernel;
    viewertest::SimulatedClock m_unbounded_clock;

private:
    int m_size;
};
