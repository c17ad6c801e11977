// The graph reader's record of a geometry node: box and triangle count from
// the node's description while it is modified, from its fragments once it
// has generated, and from the results whenever the reader runs it; and the
// iteration over a node's fragment paths.

#include "graph/LcOaGraphReader.h"
#include "instance/LcOaGraphGeometryData.h"
#include "partition/PartitionTestSupport.h"

using namespace parttest;

namespace
{

// A box node that knows its extent without running and keeps what the
// reader's record said at each visit.
class DescribedBox : public BoxGeometry
{
public:
    explicit DescribedBox(const LcLBox3f &box) : BoxGeometry(box) {}

    void Describe(LcLBox3f *box, unsigned *triangles) const override
    {
        *box = m_box;
        *triangles = 12;
    }

    void ApplyInstanceData(LcOaGraphReader *reader, LcOaGraphNodeData *data,
                           LcOaGraphAccumData *accum) override
    {
        BoxGeometry::ApplyInstanceData(reader, data, accum);
        const LcOaGraphGeometryData *record = dynamic_cast<const LcOaGraphGeometryData *>(data);
        m_seen.push_back(record ? record->m_tris : 0u);
        if (record)
            m_seen_box = record->m_box;
    }

    std::vector<unsigned> m_seen;
    LcLBox3f m_seen_box;
};

} // namespace

TEST_F(PartitionTest, GeometryRecordsCarryTheBoxAndCountOfTheGeometry)
{
    DescribedBox *box = new DescribedBox(Box(0, 0, -5, 1, 1, -4));
    LcOaExGroup *moved = new LcOaExGroup;
    moved->AddAttribute(Translation(3, 0, 0));
    moved->AddChild(box);
    m_partition->AddChild(moved);
    m_partition->AddChild(box);

    // Modified: the description.
    std::unique_ptr<LcOaGraphNodeData> before(box->MakeInstanceData());
    const LcOaGraphGeometryData *described = dynamic_cast<const LcOaGraphGeometryData *>(before.get());
    ASSERT_NE(described, nullptr);
    EXPECT_EQ(described->m_tris, 12u);
    EXPECT_NEAR(described->m_box.GetMin()[2], -5.0, 1e-6);

    // The reader's record of a node it runs holds the results: both
    // instances see it (the node is shared, so is its record).
    ASSERT_EQ(m_partition->Update(), 1);
    ASSERT_EQ(box->m_seen.size(), 2u);
    EXPECT_EQ(box->m_seen[0], 12u);
    EXPECT_EQ(box->m_seen[1], 12u);
    EXPECT_NEAR(box->m_seen_box.GetMax()[0], 1.0, 1e-6);

    // Generated: the fragments of the first instance, in geometry space.
    box->m_box = Box(0, 0, -5, 2, 1, -4);
    std::unique_ptr<LcOaGraphNodeData> after(box->MakeInstanceData());
    const LcOaGraphGeometryData *generated = dynamic_cast<const LcOaGraphGeometryData *>(after.get());
    ASSERT_NE(generated, nullptr);
    EXPECT_EQ(generated->m_tris, 12u);
    EXPECT_NEAR(generated->m_box.GetMax()[0], 1.0, 1e-6);

    // One fragment path per instance, in instance order.
    std::vector<LcOaFragPath *> paths;
    for (LcOaExGeometry::FragPathIt it = box->GetFragPathBegin(); it.IsValid(); ++it)
        paths.push_back(*it);
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0]->GetParent()->GetNode(), moved);
    EXPECT_EQ(paths[1]->GetParent()->GetNode(), m_partition);
    LcOaExGeometry::FragPathIt end;
    EXPECT_TRUE(box->GetFragPathBegin() != end);
    LcOaExGeometry::FragPathIt it = box->GetFragPathBegin();
    it++;
    it.Next();
    EXPECT_TRUE(it == end);
}
