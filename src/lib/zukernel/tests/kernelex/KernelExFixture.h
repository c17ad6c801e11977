// KernelExFixture: an extended kernel of type Kernel attached to an
// off-screen extended viewer of size × size pixels. The library tests'
// stand-in element classes are ended for the test, so that the kernel's own
// classes answer for the current view and the node overrides, as in a
// program, and started again afterwards. Frames run on a simulated clock
// that moves only a microsecond a reading, so no frame runs out of time
// however busy the machine.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "../TestElements.h"
#include "KernelExTestKernel.h"
#include "attribute/LcOaMaterial.h"
#include "attribute/LcOaTransform.h"
#include "hyperlink/LcOaURLAttribute.h"
#include "light/LcOaLight.h"
#include "override/LcOpHyperlinksOverrideElement.h"
#include "override/LcOpPropertyOverrideElement.h"
#include "shadow/LcOpShadowElements.h"
#include "standard/LcOpStandardElements.h"
#include "zumodel/tests/viewer/ViewerTestSupport.h"

namespace kexTest
{

template <class Kernel>
class KernelExFixture : public ::testing::Test
{
protected:
    explicit KernelExFixture(int size) : m_size(size) {}

    void SetUp() override
    {
        TestElementClassesTerminate();
        LcOaTransform::Initialise();
        LcOaMaterial::Initialise();
        LcOaURLAttribute::Initialise();
        LcOpKernelEx::Initialise();
        StartTools();
        LcOpStandardElements::Initialise();
        LcOpShadowElements::Initialise();
        // Element classes are registered once, not counted: the fixture
        // gives back only those it registered itself, or a later test whose
        // kernel component is still started would find them gone.
        m_registered_links = LcOpHyperlinksOverrideElement::GetClass() == nullptr;
        m_registered_overrides = LcOpPropertyOverrideElement::GetClass() == nullptr;
        LcOpHyperlinksOverrideElement::Initialise();
        LcOpPropertyOverrideElement::Initialise();
        LcOaViewer::Initialise();
        LcOaLight::Initialise();
        m_viewer = std::make_unique<OffscreenViewerEx>();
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
        if (m_registered_overrides)
            LcOpPropertyOverrideElement::Terminate();
        if (m_registered_links)
            LcOpHyperlinksOverrideElement::Terminate();
        LcOpShadowElements::Terminate();
        LcOpStandardElements::Terminate();
        EndTools();
        LcOpKernelEx::Terminate();
        LcOaURLAttribute::Terminate();
        LcOaMaterial::Terminate();
        LcOaTransform::Terminate();
        TestElementClassesInitialise();
    }

    // The classes of the tools a test uses: started right after the
    // kernel's and ended right before them.
    virtual void StartTools() {}
    virtual void EndTools() {}

    std::unique_ptr<OffscreenViewerEx> m_viewer;
    std::unique_ptr<Kernel> m_kernel;
    bool m_registered_links = false;
    bool m_registered_overrides = false;
    viewertest::SimulatedClock m_unbounded_clock;

private:
    int m_size;
};

} // namespace kexTest
