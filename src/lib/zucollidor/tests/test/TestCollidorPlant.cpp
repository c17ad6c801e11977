// A plant subset tested against itself finds exactly the item pairs that a
// brute-force scan of every triangle pair of the subset finds with CGAL's
// exact predicate.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <utility>
#include <vector>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/intersections.h>

#include "../CollidorTestModel.h"
#include "TkPlantBuilder.h"
#include "fragment/LcOaFragment.h"
#include "geometry/ZuglGeometry.h"
#include "geometry/ZuglSimplePrimitives.h"
#include "path/LcOaFragPath.h"
#include "state/LcOpState.h"
#include "transform/LcLTransform3f.h"

namespace
{

using K = CGAL::Exact_predicates_inexact_constructions_kernel;

// The plant's triangles per item, in world coordinates, gathered here
// rather than by the code under test.
class Triangles : public ZuglSimplePrimitives
{
public:
    // The sink borrows the vector and copies the matrix. The vector must outlive the sink, and
    // triangles are appended to it, so one vector can gather the output of several fragments.
    Triangles(std::vector<K::Triangle_3> *out, const LcLTransform3f &toWorld)
        : m_out(out), m_to_world(toWorld)
    {}
    // Called back by GenerateSimplePrimitives for each triangle of a fragment, with the corners
    // still in the fragment's own coordinates.
    void Triangle(const ZuglSimpleVertex &a, const ZuglSimpleVertex &b, const ZuglSimpleVertex &c) override
    {
        m_out->emplace_back(World(a), World(b), World(c));
    }

private:
    K::Point_3 World(const ZuglSimpleVertex &v) const
    {
        // The point stands left of the matrix, as a row vector. Without this step two copies of
        // one shape at different places would seem to coincide.
        const LcLPos3f p = LcLPos3f(v.m_coord.x, v.m_coord.y, v.m_coord.z) * m_to_world;
        return K::Point_3(p[0], p[1], p[2]);
    }
    std::vector<K::Triangle_3> *m_out;
    LcLTransform3f m_to_world;
};

// Gives one flat list for an item, over all its fragment paths and all the fragments of each. The
// scan needs no finer grouping because a clash is recorded per item.
std::vector<K::Triangle_3> ItemTriangles(const LcOaPathLink *link)
{
    std::vector<K::Triangle_3> out;
    for (LcOaPathLink::ImplicitFragPathIt it = link->GetImplicitFragPathBegin(); it.IsValid(); ++it)
        for (int i = 0; i < it->GetNumFragments(); ++i) {
            auto *fragment = static_cast<LcOaFragment *>(it->GetFragment(i));
            LcLTransform3f toWorld;
            fragment->GetLocalToWorldMatrix(&toWorld);
            Triangles sink(&out, toWorld);
            fragment->Geometry()->GenerateSimplePrimitives(&sink);
        }
    return out;
}

class CollidorPlant : public CollidorTestModel
{};

} // namespace

TEST_F(CollidorPlant, TheSubsetFindsWhatABruteForceScanFinds)
{
    // A plant small enough for the scan of every triangle pair.
    TkPlantBuilder builder;
    LcOaPartition *root = builder.Build(6000);
    ASSERT_EQ(root->Update(), 1);
    // From here on the fixture's list holds the plant's items. A position in it is the item's
    // number in both the expected and the found pairs, so the list must not be reordered before
    // the final comparison.
    m_items.clear();
    std::vector<LcOaPathLink *> stack{root->GetRootLink()};
    // Walks the tree with a stack of its own. The order of visits does not matter, since both
    // sides number the items from the same list.
    while (!stack.empty()) {
        LcOaPathLink *link = stack.back();
        stack.pop_back();
        if (link->IsFragPath())
            m_items.push_back(link);
        for (LcOaPathLink *c = link->GetFirstChild(); c; c = c->GetNextSibling())
            stack.push_back(c);
    }
    ASSERT_GT(m_items.size(), 20u);

    // The scan: every pair of triangles of two different items.
    std::vector<std::vector<K::Triangle_3>> triangles;
    // Runs parallel to the triangles: boxes[a][i] encloses triangles[a][i].
    std::vector<std::vector<CGAL::Bbox_3>> boxes;
    size_t total = 0;
    for (const LcOaPathLink *link : m_items) {
        triangles.push_back(ItemTriangles(link));
        boxes.emplace_back();
        for (const auto &t : triangles.back())
            boxes.back().push_back(t.bbox());
        total += triangles.back().size();
    }
    // Checks that the plant really is as large as was asked of the builder, so that the scan
    // covers a useful number of triangles.
    ASSERT_GE(total, 6000u);
    std::set<std::pair<int, int>> expected;
    // With b starting at a + 1, each pair is scanned once, smaller number first, and triangles
    // within one item are never compared.
    for (size_t a = 0; a < m_items.size(); ++a)
        for (size_t b = a + 1; b < m_items.size(); ++b) {
            // One meeting pair of triangles settles the two items, and the flag ends both inner
            // loops at once.
            bool meet = false;
            for (size_t i = 0; i < triangles[a].size() && !meet; ++i)
                for (size_t j = 0; j < triangles[b].size() && !meet; ++j)
                    // Triangles whose boxes are apart cannot meet; the
                    // exact predicate decides the rest.
                    meet = CGAL::do_overlap(boxes[a][i], boxes[b][j]) &&
                           CGAL::do_intersect(triangles[a][i], triangles[b][j]);
            if (meet)
                expected.emplace((int)a, (int)b);
        }
    ASSERT_FALSE(expected.empty()) << "the plant has clashes to find";

    LcOcdCollidorTest test;
    LcOpSelection all;
    for (LcOaPathLink *link : m_items)
        all.AddPath(link);
    test.m_selection1.SetExplicitSelection(all);
    // The second selection stays empty, so the pairs can come only from testing the first
    // selection against itself.
    test.m_self_intersect1 = 1;
    LcOpState state;
    ASSERT_EQ(test.Run(&state), 1);
    std::set<std::pair<int, int>> found;
    for (int i = 0; i < test.m_results.Size(); ++i) {
        // A path that is not in the list gives the list's size as its number. No expected pair
        // holds that number, so such a result makes the comparison fail.
        const auto a =
            std::find(m_items.begin(), m_items.end(), test.m_results[i]->m_path1) - m_items.begin();
        const auto b =
            std::find(m_items.begin(), m_items.end(), test.m_results[i]->m_path2) - m_items.begin();
        // Puts the smaller number first, as the scan does, so the order of the two paths in a
        // result does not count. The set also merges repeated results for one pair.
        found.emplace((int)std::min(a, b), (int)std::max(a, b));
    }
    EXPECT_EQ(found, expected);
    root->Unref();
}
