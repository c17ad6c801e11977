// InterferenceTestKit: a real review kernel with a document of boxes loaded
// (box n spans x 0 .. 1 + n, y and z 0 .. 1, instanced in groups moved 3
// apart along y), its lock set, the state object over it, the interference
// element's wrapper, and tests made through the state's factory and listed
// by the element, as a script outside the control gets them.
#pragma once

#include "plugindb/LcOpDB.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/LcOpTkdWriter.h"
#include "document/TkdTestBoxes.h"
#include "interference/tkOcdCollidorTest.h"
#include "interference/tkOpCollidorElement.h"
#include "path/LcOaPathLink.h"
#include "scene/SceneTestKit.h"
#include "find/tkOpSelection.h"
#include "state/tkOpState.h"

namespace interferencetest
{

using scenetest::W;
using scenetest::Wide;


// A new interference test as the state's factory makes it, not yet in an
// element. The factory makes tests only outside the control, and the
// control's own tests put this process in control mode for good; then the
// test is made the way the factory makes it, so these tests run in any
// order in one process.
inline LcAuPtr<IDispatch> NewCollidorTest(IDispatch *state, const LcOcomLockRef &permanent)
{
    if (!LcOpDB::GetActiveXMode())
        return scenetest::ObjectOf(
            InvokeName(state, "ObjectFactory", DISPATCH_METHOD, {LcAuVariant::I4(19)}));
    IUnknown *made = tkOcdCollidorTest::NewStandalone(permanent);
    IDispatch *test = nullptr;
    if (made) {
        made->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(&test));
        made->Release();
    }
    return LcAuPtr<IDispatch>::Adopt(test);
}

class InterferenceTest : public scenetest::SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        LoadBoxes(3, 2);
    }
    void TearDown() override
    {
        m_element = {};
        if (m_state)
            static_cast<IDispatch *>(m_state)->Release();
        m_state = nullptr;
        SceneTest::TearDown();
    }

    // Publishes and loads a document of `boxes` boxes in `groups` groups;
    // the state object and the element's wrapper are made again.
    void LoadBoxes(int boxes, int groups)
    {
        m_element = {};
        if (m_state)
            static_cast<IDispatch *>(m_state)->Release();
        m_state = nullptr;
        const std::string path = m_folder + "/boxes-" + std::to_string(m_documents++) + ".tkd";
        {
            LcOpTkdDocument doc;
            ASSERT_EQ(TkdFillBoxes(&doc, boxes, groups), 1);
            LcOpTkdWriter writer;
            writer.SetReadSettings(0);
            ASSERT_EQ(writer.Save(W(Wide(path)), &doc, nullptr), LcOpTkdWriter::eSAVED);
        }
        Load(path);
        FindItems();
        ASSERT_EQ(tkOpState::CreateInstance(&m_state), S_OK);
        m_state->Attach(m_kernel, Locks().GetPermanent(), false);
        m_element = tkOpCollidorElement::Make(m_kernel);
        ASSERT_TRUE(m_element);
    }

    // The links of the loaded boxes, depth first.
    void FindItems()
    {
        m_items.clear();
        std::vector<LcOaPathLink *> stack{m_kernel->GetPartition()->GetRootLink()};
        while (!stack.empty()) {
            LcOaPathLink *link = stack.back();
            stack.pop_back();
            if (link->IsFragPath())
                m_items.push_back(link);
            std::vector<LcOaPathLink *> children;
            for (LcOaPathLink *c = link->GetFirstChild(); c; c = c->GetNextSibling())
                children.push_back(c);
            stack.insert(stack.end(), children.rbegin(), children.rend());
        }
    }

    IDispatch *State() { return static_cast<IDispatch *>(m_state); }
    IDispatch *Element() { return m_element.Get(); }

    // A new test from the state's factory, not yet in the element.
    LcAuPtr<IDispatch> NewTest() { return NewCollidorTest(State(), Locks().GetPermanent()); }
    // The element's tests as a collection object.
    LcAuPtr<IDispatch> Tests()
    {
        return scenetest::ObjectOf(InvokeName(Element(), "Tests", DISPATCH_METHOD));
    }
    // A new test added to the element; the element's listed wrapper of it.
    LcAuPtr<IDispatch> AddTest()
    {
        LcAuPtr<IDispatch> tests = Tests();
        LcAuPtr<IDispatch> test = NewTest();
        CallResult added = InvokeName(tests.Get(), "Add", DISPATCH_METHOD, {Dispatch(test.Get())});
        EXPECT_EQ(added.hr, S_OK) << added.description;
        return test;
    }
    // A standalone selection of the given items.
    LcAuPtr<IDispatch> Selection(std::initializer_list<int> items)
    {
        auto *selection = new LcOpSelection;
        for (int i : items)
            selection->AddPath(m_items[(size_t)i]);
        IDispatch *made = nullptr;
        EXPECT_TRUE(tkOpSelection::Make(selection, Locks().GetPermanent(), true, &made));
        return LcAuPtr<IDispatch>::Adopt(made);
    }
    // The kernel test behind a test wrapper.
    static LcOcdCollidorTest *KernelOf(IDispatch *test) { return tkOcdCollidorTest::Unwrap(test, false); }

    tkOpState *m_state = nullptr;
    LcAuPtr<IDispatch> m_element;
    std::vector<LcOaPathLink *> m_items;
};

} // namespace interferencetest
