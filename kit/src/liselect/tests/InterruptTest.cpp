// The interrupt poll: a module numbered 0x1A offers the poll callback
// 0x1A001A; after each primitive of the list, and each polygon of a mesh,
// the cast polls, and a non-zero answer ends the cast with the hits found
// so far. The next cast clears the interrupt again.
#include "SelectionFixture.h"
#include "ss_entry.h"

namespace
{

int g_polls = 0, g_stopAt = 0;

LtStatus Poll()
{
    return ++g_polls == g_stopAt ? 1 : 0;
}

LtStatus PollCallBacks(int flags, LtNat32 code, LtFunc *value)
{
    if (flags || code != 0x1A001A || !value)
        return 0x20000012;
    *value = reinterpret_cast<LtFunc>(Poll);
    return 0;
}

LtStatus Nothing()
{
    return 0;
}

LtStatus PollEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeInt32, 8},
        .number = {LtTypeNat32, 0x1A},
        .initialise = Nothing,
        .name = "testpoll",
        .terminate = Nothing,
        .start = Nothing,
        .callBacks = PollCallBacks,
    };
    return answer ? RlModuleEntryAnswer(kEntry, query, answer) : 0;
}

class Interrupt : public SelectionTest
{
protected:
    void InstallModules() override { ASSERT_EQ(LiInstallModule(PollEntry), 0u); }
};

TEST_F(Interrupt, APollAnsweringNonZeroEndsTheCastWithTheHitsSoFar)
{
    std::vector<LtPrimitive> squares;
    for (int i = 0; i < 6; ++i)
        squares.push_back(Square(double(i)));
    SetList(squares);
    const double o[3] = {0.5, 0.5, 10}, d[3] = {0, 0, -1};
    struct Row
    {
        int stopAt;
        size_t hits;
    };
    // One poll after each square (each a one-polygon primitive polls once
    // for its polygon and once after it).
    const Row rows[] = {{0, 6}, {2, 1}, {6, 3}, {100, 6}};
    for (const Row &row : rows) {
        g_polls = 0;
        g_stopAt = row.stopAt;
        LtReference *ring = nullptr;
        ASSERT_EQ(LiIntersectionPickRay(o, d, 0, &ring), 0u);
        EXPECT_EQ(Hits(ring).size(), row.hits) << "stop at poll " << row.stopAt;
        LiIntersectionReferenceDestroy(ring, 1);
    }
}

TEST_F(Interrupt, AMeshStopsBetweenPolygons)
{
    // Ten stacked quads of one mesh, the lowest listed first: an interrupt
    // after the third polygon leaves the nearest of the first three.
    std::vector<Point> at;
    std::vector<std::vector<int>> faces;
    for (int i = 0; i < 10; ++i) {
        const double z = i;
        const int v = int(at.size());
        at.insert(at.end(), {{0, 0, z}, {1, 0, z}, {1, 1, z}, {0, 1, z}});
        faces.push_back({v, v + 1, v + 2, v + 3});
    }
    SetList({Mesh(at, faces)});
    const double o[3] = {0.5, 0.5, 20}, d[3] = {0, 0, -1};
    g_polls = 0;
    g_stopAt = 3;
    LtReference *ring = nullptr;
    ASSERT_EQ(LiIntersectionPickRay(o, d, 0, &ring), 0u);
    std::vector<LtIntersection> hits = Hits(ring);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(T(hits[0]), 18.0) << "the quad at z = 2";
    LiIntersectionReferenceDestroy(ring, 1);
}

} // namespace
