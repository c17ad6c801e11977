// What the prioritized traversal does with the answers of occlusion queries,
// with a context whose answers the test scripts: how many samples hide a
// node, and a query that is not ready in time.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ZucoreTestSupport.h"
#include "hierarchy/LcOcStaticGroup.h"
#include "hierarchy/LcOcStaticLeaf.h"
#include "node/LcOcContext.h"
#include "render/FrameTestScene.h"

namespace
{

// Hands out the address of a record as the query handle; the samples and
// the readiness of the hidden box's query come from the test.
class ScriptedQueryContext : public LcOcContext
{
public:
    struct Record
    {
        LcLBox3f m_box;
        int m_ready;
        unsigned m_samples;
        int m_read = 0;
        int m_aborted = 0;
    };

    LcOcOcclusionQuery *BeginOcclusionQuery(const LcLBox3f &box, unsigned) override
    {
        const bool scripted = box == m_scripted_box;
        m_records.push_back(
            std::make_unique<Record>(Record{box, scripted ? m_ready : 1, scripted ? m_samples : 1000u}));
        return reinterpret_cast<LcOcOcclusionQuery *>(m_records.back().get());
    }
    int CheckOcclusionQueryReady(LcOcOcclusionQuery *query) override { return Get(query)->m_ready; }
    unsigned EndOcclusionQuery(LcOcOcclusionQuery *query) override
    {
        ++Get(query)->m_read;
        return Get(query)->m_samples;
    }
    void AbortOcclusionQuery(LcOcOcclusionQuery *query) override { ++Get(query)->m_aborted; }

    const Record *Find(const LcLBox3f &box) const
    {
        for (const auto &r : m_records)
            if (r->m_box == box)
                return r.get();
        return nullptr;
    }

    LcLBox3f m_scripted_box;
    int m_ready = 1;
    unsigned m_samples = 0;
    std::vector<std::unique_ptr<Record>> m_records;

private:
    static Record *Get(LcOcOcclusionQuery *query) { return reinterpret_cast<Record *>(query); }
};

TEST(OcclusionQueries, SamplesAgainstCullAreaAndQueriesNotReady)
{
    struct Case
    {
        const char *what;
        int ready;
        unsigned samples;
        double cull_area;
        bool hidden;
    } cases[] = {
        {"no sample", 1, 0, 1.0, true},
        {"one sample within a cull area of one", 1, 1, 1.0, true},
        {"two samples: four exceeds one", 1, 2, 1.0, false},
        {"ten samples within a cull area of a hundred", 1, 10, 100.0, true},
        {"eleven samples exceed a hundred", 1, 11, 100.0, false},
        // 65536² wraps to 0 in 32 bits; it must not count as hidden.
        {"samples whose square leaves 32 bits", 1, 65536, 1.0, false},
        {"not ready: abandoned and drawn", 0, 0, 1.0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FrameTestEnvironment env;
        ScriptedQueryContext context;
        LcOcPrioritizedTraversal traversal(&context);
        traversal.SetPrimary(LcOcRenderTraversal::ePRIORITY_AREA);
        traversal.SetOcclusionCulling(1);
        traversal.SetCullArea(c.cull_area);

        // By projected area: the quad, the front box, then the box behind.
        auto *quad = new TestBoxShape(TestBox(-4, -4, -3, 4, 4, -3), 2);
        auto *front = new TestBoxShape(TestBox(-0.8, -0.3, -2.2, -0.2, 0.3, -1.8), 12);
        auto *behind = new TestBoxShape(TestBox(0.5, -0.5, -8, 1.5, 0.5, -7), 12);
        std::vector<LcOcTraversable *> leaves;
        for (LcOcShape *s : {static_cast<LcOcShape *>(quad), static_cast<LcOcShape *>(front),
                             static_cast<LcOcShape *>(behind)}) {
            LcOcShape *one[1] = {s};
            leaves.push_back(new LcOcStaticLeaf(one, 1));
        }
        LcOcStaticGroup root(leaves.data(), int(leaves.size()));
        root.Update();
        context.m_scripted_box = behind->m_box;
        context.m_ready = c.ready;
        context.m_samples = c.samples;

        traversal.Apply(&root);

        EXPECT_EQ(quad->m_renders, 1);
        EXPECT_EQ(front->m_renders, 1);
        EXPECT_EQ(behind->m_renders, c.hidden ? 0 : 1);
        EXPECT_EQ(traversal.GetTrisOcclusionCulled(), c.hidden ? 12u : 0u);
        // The front box's query went out while the quad was drawn, the
        // hidden box's while the front box was; each is released once.
        ASSERT_EQ(context.m_records.size(), 2u);
        const auto *front_query = context.Find(front->m_box);
        ASSERT_NE(front_query, nullptr);
        EXPECT_EQ(front_query->m_read, 1);
        const auto *behind_query = context.Find(behind->m_box);
        ASSERT_NE(behind_query, nullptr);
        EXPECT_EQ(behind_query->m_read, c.ready ? 1 : 0);
        EXPECT_EQ(behind_query->m_aborted, c.ready ? 0 : 1);
        EXPECT_EQ(context.Find(quad->m_box), nullptr);
    }
}

} // namespace
