// The calling sequence and clip planes of the traversal base.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "node/LcOcContext.h"
#include "node/LcOcTraversable.h"
#include "traversal/LcOcDeferredTraversal.h"

namespace
{

// The tests run a small traversal subclass whose hooks append to this shared log, so the order of
// update, start and end can be compared as one list of strings. The log is global, so it is
// cleared before each Apply. The tests of clip planes and copying leave the log alone and read the
// state back through the getters.
std::vector<std::string> g_log;

class LoggingNode : public LcOcTraversable
{
public:
    void Update() override
    {
        g_log.push_back("update");
        // Clears the mark that AsyncApply tests; while it stayed set, each further Apply would
        // call Update again.
        SetModified(0);
    }
};

class LoggingTraversal : public LcOcDeferredTraversal
{
public:
    explicit LoggingTraversal(LcOcContext *context) : LcOcDeferredTraversal(context) {}

protected:
    void StartTraversal(LcOcTraversable *) override
    {
        // The count is logged before this run adds to it, so a missing reset would show as "start
        // 5" on the second Apply.
        g_log.push_back("start " + std::to_string(GetNumFrustumCullTests()));
        IncFrustumCullTests(5);
        IncAreaCullTests(2);
    }
    void EndTraversal() override { g_log.push_back("end"); }
};

LcLPlane3f PlaneX(double d)
{
    return LcLPlane3f(LcLUnitVec3f(1.0, 0.0, 0.0), d);
}

} // namespace

TEST(LcOcTraversal, ApplyUpdatesOnlyAModifiedRootBeforeStarting)
{
    LcOcContext context;
    LoggingTraversal traversal(&context);
    LoggingNode root;
    g_log.clear();
    traversal.Apply(&root);
    EXPECT_EQ(g_log, (std::vector<std::string>{"start 0", "end"}));

    root.SetScale(2.0);
    g_log.clear();
    traversal.Apply(&root);
    // The counters were reset before the start.
    EXPECT_EQ(g_log, (std::vector<std::string>{"update", "start 0", "end"}));
    EXPECT_EQ(traversal.GetNumFrustumCullTests(), 5u);
    EXPECT_EQ(traversal.GetNumAreaCullTests(), 2u);
}

TEST(LcOcTraversal, ClipPlaneCountsOutsideTheArrayNeverOverrunIt)
{
    LcOcContext context;
    LoggingTraversal traversal(&context);
    LcLPlane3f many[8];
    // Plane i lies at distance i, so the distances read back show which planes were kept and in
    // what order.
    for (int i = 0; i < 8; ++i)
        many[i] = PlaneX(i);

    struct Case
    {
        const LcLPlane3f *planes;
        int count;
        int kept;
    } cases[] = {
        {many, 3, 3},       {many, 0, 0},  {many, 6, 6},    {many, 8, 6},
        {many, 1000000, 6}, {many, -4, 0}, {nullptr, 3, 0},
    };
    for (const Case &c : cases) {
        traversal.SetClipPlanes(c.planes, c.count);
        ASSERT_EQ(traversal.GetNumClipPlanes(), c.kept) << c.count;
        for (int i = 0; i < c.kept; ++i)
            EXPECT_EQ(traversal.GetClipPlanes()[i].GetDistance(), double(i));
    }
}

TEST(LcOcTraversal, CopyConfigAndCopiesTakeContextAndPlanes)
{
    LcOcContext a, b;
    LoggingTraversal first(&a), second(&b);
    LcLPlane3f planes[2] = {PlaneX(1), PlaneX(2)};
    first.SetClipPlanes(planes, 2);
    second.CopyConfig(&first);
    EXPECT_EQ(second.GetContext(), &a);
    EXPECT_EQ(second.GetNumClipPlanes(), 2);
    EXPECT_EQ(second.GetClipPlanes()[1].GetDistance(), 2.0);

    LoggingTraversal copy(first);
    EXPECT_EQ(copy.GetContext(), &a);
    EXPECT_EQ(copy.GetNumClipPlanes(), 2);
    // Clearing the source must leave the copy at two planes, since each traversal holds its planes
    // in an array of its own.
    first.SetClipPlanes(nullptr, 0);
    EXPECT_EQ(first.GetNumClipPlanes(), 0);
    EXPECT_EQ(copy.GetNumClipPlanes(), 2);
}
