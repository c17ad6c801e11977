// A real model for the interference tests: boxes of the document tests (box
// n spans x 0 .. 1 + n, y and z 0 .. 1), each instanced in groups moved 3
// apart along y, in an updated root partition; its items are the box
// instances, in link order. Also starts the classes the model and the
// interference element need, and stops them.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "TkdTestBoxes.h"
#include "document/LcOpTkdDocument.h"
#include "element/LcOpCollidorElement.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLink.h"
#include "selection/LcOpSelection.h"
#include "test/LcOcdCollidorTest.h"

class CollidorTestModel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TkdStartBoxClasses();
        LcOpSelection::Initialise();
        LcOpCollidorElement::Initialise();
        LcOcdCollidorTest::SetClock(&FixedNow);
    }
    void TearDown() override
    {
        LcOcdCollidorTest::SetClock(nullptr);
        m_doc.reset();
        LcOpCollidorElement::Terminate();
        LcOpSelection::Terminate();
        TkdEndBoxClasses();
    }

    // Builds the model of boxes boxes in groups groups.
    void Build(int boxes, int groups)
    {
        m_doc = std::make_unique<LcOpTkdDocument>();
        ASSERT_EQ(TkdFillBoxes(m_doc.get(), boxes, groups), 1);
        m_items.clear();
        // Depth first over the link tree; the items are the links that hold
        // fragments.
        std::vector<LcOaPathLink *> stack{Model()->GetRootLink()};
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

    LcOaPartition *Model() const { return m_doc->GetPartition(); }

    LcOpSelection Items(std::initializer_list<int> which) const
    {
        LcOpSelection s;
        for (int i : which)
            s.AddPath(m_items[(size_t)i]);
        return s;
    }

    static std::int64_t FixedNow() { return kNow; }
    static constexpr std::int64_t kNow = 1700000000;

    std::unique_ptr<LcOpTkdDocument> m_doc;
    std::vector<LcOaPathLink *> m_items;
};
