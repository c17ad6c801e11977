// KernelFixture: a review kernel created with its main viewer drawing off
// screen, a root partition of two groups (a, b) and a group outside it, and
// the class indices of the test elements.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RecordingNotify.h"
#include "TestElements.h"
#include "element/LcOpElement.h"
#include "kernel/LcOpKernel.h"
#include "partition/LcOaPartition.h"
#include "scene/LcOaGroup.h"
#include "shadow/LcOpShadowElements.h"
#include "standard/LcOpStandardElements.h"
#include "viewer/LcOaOffscreenViewer.h"
#include "viewer/LcOaViewer.h"

// Gives a test a kernel drawing into a 32 by 32 off-screen viewer, and beside it a small scene
// graph that the kernel does not know until a test passes it to SetRootPartition. SetUp starts the
// class registries, then the viewer, then the kernel on top of it; TearDown drops the kernel and
// viewer before it ends the registries. Tests reach elements through the class indices looked up
// in SetUp, and SetView shows the cycle of lock, edit, update and unlock.
class KernelFixture : public ::testing::Test
{
protected:
    using Log = std::vector<std::string>;

    void SetUp() override
    {
        LcOpKernel::Initialise();
        LcOpStandardElements::Initialise();
        LcOpShadowElements::Initialise();
        LcOaViewer::Initialise();
        m_viewer = std::make_unique<LcOaOffscreenViewer>();
        ASSERT_EQ(m_viewer->Create(32, 32), 1) << m_viewer->GetErrorText();
        m_kernel = std::make_unique<LcOpKernel>(m_viewer.get());
        m_root = new LcOaPartition;
        // The fixture's own reference keeps the partition alive when a test makes it the root and
        // then clears the review; TearDown gives it back.
        m_root->Ref();
        m_a = new LcOaGroup;
        m_b = new LcOaGroup;
        ASSERT_EQ(m_root->AddChild(m_a), 1);
        ASSERT_EQ(m_root->AddChild(m_b), 1);
        ASSERT_EQ(m_root->BuildRunPaths(), 1);
        m_outside = new LcOaGroup;
        m_outside->Ref();
        m_view = LcOpElement::FindElement(TestViewElement::kClassName);
        m_counter = LcOpElement::FindElement(TestCounterElement::kClassName);
        m_shadow = LcOpElement::FindElement(TestShadowElement::kClassName);
        m_list = LcOpElement::FindElement(TestListElement::kClassName);
    }

    void TearDown() override
    {
        // The kernel was built on the viewer's raw pointer, so it goes first.
        m_kernel.reset();
        m_viewer.reset();
        m_outside->Unref();
        m_root->Unref();
        LcOaViewer::Terminate();
        LcOpShadowElements::Terminate();
        LcOpStandardElements::Terminate();
        LcOpKernel::Terminate();
    }

    const LcOpElementClass *Class(int index) const { return LcOpElement::GetClass(index); }
    const TestViewElement *View() const
    {
        return static_cast<const TestViewElement *>(m_kernel->GetElement(m_view));
    }

    // Sets the view element's value under a write lock of its own holder on
    // its class, as a tool does.
    void SetView(double value, const char *text = "")
    {
        // The holder is declared before the lock and the lock is released before the holder leaves
        // scope. What it is told goes to m_scratch, so it stays out of a test's own log.
        RecordingNotify writer("setter", &m_scratch);
        LcOpLock *lock = m_kernel->Lock(Class(m_view), LcOpState::eACCESS_WRITE, &writer, 0);
        ASSERT_NE(lock, nullptr);
        TestViewElement *e = static_cast<TestViewElement *>(m_kernel->EditElement(m_view, lock));
        ASSERT_NE(e, nullptr);
        e->m_value = value;
        e->m_text = text;
        m_kernel->Update(lock, TestViewElement::kClassPart);
        m_kernel->Unlock(lock);
    }

    std::unique_ptr<LcOaOffscreenViewer> m_viewer;
    std::unique_ptr<LcOpKernel> m_kernel;
    LcOaPartition *m_root = nullptr;
    LcOaGroup *m_a = nullptr;
    LcOaGroup *m_b = nullptr;
    LcOaGroup *m_outside = nullptr;
    int m_view = -1, m_counter = -1, m_shadow = -1, m_list = -1;
    Log m_scratch;
};
