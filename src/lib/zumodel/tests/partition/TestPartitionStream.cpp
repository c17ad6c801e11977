// Partition documents: a model of 10,000 instanced fragments written, read
// and written again gives the same bytes, boxes and counts; documents of
// older versions read with their defaults; the runtime hierarchy stream
// refuses bad input (unknown kinds, leaves holding groups, a fragment used
// twice or out of range, negative counts, nesting too deep) with a stream
// error and nothing left behind.

#include <cfloat>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "PartitionTestSupport.h"
#include "TkTestFuzzSeeds.h"
#include "archive/LcOaArchive.h"
#include "geometry/LcOaGeometryImpl.h"
#include "geomnode/LcOaExGeometry.h"
#include "hierarchy/LcOaCoreStream.h"
#include "hierarchy/LcOcStaticLeaf.h"
#include "paged/ZuglGeomRef.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUWriteStream.h"
#include "strip/ZuglTriStripSet.h"

using namespace parttest;

namespace
{

const int kNodes = 100;
const int kGroups = 100;

// A geometry node holding one box result made by the geometry store.
LcOaExGeometry *StoredBox(const LcLBox3f &box)
{
    LcOaGeometryImpl store;
    store.Begin();
    store.BeginMesh(0, 8);
    const LcLPos3f a = box.GetMin(), b = box.GetMax();
    auto corner = [&](int i) {
        return LcLPos3f((i & 1) ? b[0] : a[0], (i & 2) ? b[1] : a[1], (i & 4) ? b[2] : a[2]);
    };
    static const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                    {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto &q : quads)
        for (int k : {0, 1, 2, 0, 2, 3})
            store.TriangleVertex(corner(q[k]));
    store.End();
    LcOaExGeometry *node = new LcOaExGeometry;
    node->AddGeometry(&store);
    return node;
}

// The unit box at x.
LcOaExGeometry *StoredBox(double x)
{
    return StoredBox(Box(x, 0, 0, x + 1, 1, 1));
}

std::vector<unsigned char> WriteDocument(const LcOaBase *root, int version, int *ok = nullptr)
{
    LcUStreamBuffer buffer;
    {
        LcOaArchive archive(&buffer);
        EXPECT_EQ(archive.SetWriteVersion(version), 1);
        EXPECT_EQ(archive.BeginWrite(0), 1);
        const int written = LcOaBase::Write(&archive, root);
        const int ended = archive.EndWrite();
        if (ok)
            *ok = written && ended;
        else
            EXPECT_TRUE(written && ended) << version;
    }
    const unsigned char *data = buffer.GetAlignedBuffer();
    return std::vector<unsigned char>(data, data + buffer.GetAlignedUsed());
}

// The partition read back (one reference, the caller's), or null.
LcOaPartition *ReadDocument(const std::vector<unsigned char> &bytes, int *error)
{
    LcUStreamBuffer buffer;
    buffer.SetBuffer(const_cast<unsigned char *>(bytes.data()), (int)bytes.size(),
                     LcUStreamBuffer::eHINT_COPY);
    LcOaArchive archive(&buffer);
    if (!archive.BeginRead(0))
        return nullptr;
    LcOaBase *root = LcOaBase::ReadChecked(archive.GetReadStream(), LcOaPartition::GetClassType());
    if (root)
        root->Ref();
    *error = archive.GetReadStream()->GetError();
    if (!archive.EndRead(1) && root) {
        root->Unref();
        return nullptr;
    }
    return static_cast<LcOaPartition *>(root);
}

void ExpectSameBox(const LcLBox3f &a, const LcLBox3f &b)
{
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(a.GetMin()[k], b.GetMin()[k]);
        EXPECT_EQ(a.GetMax()[k], b.GetMax()[k]);
    }
}

} // namespace

TEST_F(PartitionTest, TenThousandInstancedFragmentsRoundTripByteForByte)
{
    std::vector<LcOaExGeometry *> nodes;
    for (int n = 0; n < kNodes; ++n)
        nodes.push_back(StoredBox(2.0 * n));
    for (int g = 0; g < kGroups; ++g) {
        LcOaExGroup *group = new LcOaExGroup;
        group->AddAttribute(Translation(0.0, 2.0 * (g % 10), 2.0 * (g / 10)));
        for (LcOaExGeometry *node : nodes)
            group->AddChild(node);
        m_partition->AddChild(group);
    }
    m_partition->SetCreator("generator");
    m_partition->SetUpVector(LcLVec3f(0, 0, 1));
    m_partition->SetFilename(u"plant.tkd");
    ASSERT_EQ(m_partition->Update(), 1);
    ASSERT_EQ(Fragments(m_partition).size(), size_t(kNodes * kGroups));

    const std::vector<unsigned char> first = WriteDocument(m_partition, 72);
    int error = -1;
    LcOaPartition *back = ReadDocument(first, &error);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_FALSE(back->IsUpdateNeeded());
    EXPECT_EQ(Fragments(back).size(), size_t(kNodes * kGroups));
    EXPECT_EQ(back->GetNumTris(), m_partition->GetNumTris());
    ExpectSameBox(back->GetBoundingBox(), m_partition->GetBoundingBox());
    EXPECT_EQ(back->GetCreator(), "generator");
    EXPECT_EQ(back->GetSourceFilename(), u"plant.tkd");
    EXPECT_EQ(back->GetUpVector()[2], 1.0);
    // Every fragment came back into the hierarchy at its own instance.
    for (LcOaFragment *fragment : Fragments(back))
        EXPECT_TRUE(fragment->HasParent());

    const std::vector<unsigned char> second = WriteDocument(back, 72);
    EXPECT_EQ(second, first);
    // An update of the read model finds nothing to do.
    EXPECT_EQ(back->Update(), 1);
    EXPECT_EQ(back->GetNumTris(), m_partition->GetNumTris());
    // A child added to the read model is drawn beside the fragments read,
    // whose geometry lives nowhere else.
    back->AddChild(StoredBox(-5.0));
    ASSERT_EQ(back->Update(), 1);
    EXPECT_EQ(Fragments(back).size(), size_t(kNodes * kGroups + 1));
    EXPECT_EQ(back->GetNumTris(), m_partition->GetNumTris() + 12);
    back->Unref();
}

TEST_F(PartitionTest, OlderDocumentsReadWithTheirDefaults)
{
    m_partition->AddChild(StoredBox(0.0));
    m_partition->SetMergedDuplicateGeometry(1);
    m_partition->SetUpVector(LcLVec3f(0, 1, 0));
    m_partition->SetNorthVector(LcLVec3f(1, 0, 0));
    m_partition->SetFilename(u"source.obj");
    ASSERT_EQ(m_partition->Update(), 1);
    struct Case
    {
        int version;
        int merged;
        int axes;
        int sourceName;
        int precise;
    };
    const Case cases[] = {
        {44, 0, 0, 0, 0}, {45, 1, 0, 0, 0}, {52, 1, 0, 0, 0}, {53, 1, 1, 0, 0},
        {56, 1, 1, 0, 0}, {57, 1, 1, 1, 0}, {68, 1, 1, 1, 0}, {69, 1, 1, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        int error = -1;
        LcOaPartition *back = ReadDocument(WriteDocument(m_partition, c.version), &error);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(back->HasMergedDuplicateGeometry(), c.merged);
        EXPECT_EQ(back->GetUpVector()[1], c.axes ? 1.0 : 0.0);
        EXPECT_EQ(back->GetNorthVector()[0], c.axes ? 1.0 : 0.0);
        EXPECT_EQ(back->GetSourceFilename().empty(), !c.sourceName);
        EXPECT_EQ(back->HasPreciseFragmentTransformOverrideFlags(), c.precise);
        EXPECT_EQ(back->GetAngularUnits(), 1);
        EXPECT_EQ(back->GetNumTris(), 12u);
        back->Unref();
    }
}

TEST_F(PartitionTest, EarlierLayoutsAreWrittenAndReadBackTheSame)
{
    // A box away from the origin (stored about its centre, so its shapes
    // are placed by the geometry's offset) drawn twice, once moved, and one
    // centred on the origin.
    LcOaExGeometry *far = StoredBox(20.0);
    LcOaExGroup *moved = new LcOaExGroup;
    moved->AddAttribute(Translation(0.0, 4.0, 0.0));
    moved->AddChild(far);
    m_partition->AddChild(moved);
    m_partition->AddChild(far);
    m_partition->AddChild(StoredBox(Box(-0.5, -0.5, -0.5, 0.5, 0.5, 0.5)));
    m_partition->SetCreator("generator");
    m_partition->SetLinearUnits(2);
    ASSERT_EQ(m_partition->Update(), 1);
    const std::vector<LcOaFragment *> written = Fragments(m_partition);
    ASSERT_EQ(written.size(), 3u);
    int offsetShapes = 0;
    for (const LcOaFragment *fragment : written)
        offsetShapes += fragment->IsOffsetTranslation();
    ASSERT_GT(offsetShapes, 0);
    // Versions where the record, the hierarchy or the core shape changed:
    // run paths numbered (28), stored with the shapes (27), offsets stored
    // as translations (26), geometry in the old node layout (22), strip
    // sets without indices (19), no primitive kinds (9), no units (3).
    for (int version : {28, 27, 26, 22, 19, 9, 5, 3}) {
        SCOPED_TRACE(version);
        const std::vector<unsigned char> first = WriteDocument(m_partition, version);
        int error = -1;
        LcOaPartition *back = ReadDocument(first, &error);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(back->GetNumTris(), m_partition->GetNumTris());
        ExpectSameBox(back->GetBoundingBox(), m_partition->GetBoundingBox());
        EXPECT_EQ(back->GetCreator(), "generator");
        EXPECT_EQ(back->GetLinearUnits(), version >= 5 ? 2 : 0);
        const std::vector<LcOaFragment *> read = Fragments(back);
        ASSERT_EQ(read.size(), written.size());
        for (size_t i = 0; i < read.size(); ++i) {
            LcLTransform3f a, b;
            written[i]->GetLocalToWorldMatrix(&a);
            read[i]->GetLocalToWorldMatrix(&b);
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(a.GetTranslation()[k], b.GetTranslation()[k]) << i;
            ExpectSameBox(read[i]->CalcShapeBox(), written[i]->CalcShapeBox());
            EXPECT_EQ(read[i]->GetTris(), written[i]->GetTris());
            // Before version 27 a shape placed by its geometry's offset
            // keeps that offset as a translation of its own.
            if (version < 27) {
                EXPECT_FALSE(read[i]->IsOffsetTranslation()) << i;
            } else {
                EXPECT_EQ(read[i]->IsOffsetTranslation(), written[i]->IsOffsetTranslation()) << i;
            }
            EXPECT_TRUE(read[i]->HasParent()) << i;
        }
        // Read and written again, the document is the same.
        EXPECT_EQ(WriteDocument(back, version), first);
        // Nothing is pending after reading.
        EXPECT_EQ(back->Update(), 1);
        EXPECT_EQ(Fragments(back).size(), written.size());
        back->Unref();
    }
}

TEST_F(PartitionTest, StoredFlagWordsMarkTheShapesWhoseGeometryHasAnOffset)
{
    // A box away from the origin is stored about its centre with an offset;
    // one centred on the origin is not. Both are drawn twice, once moved.
    LcOaExGeometry *far = StoredBox(20.0);
    LcOaExGeometry *centred = StoredBox(Box(-0.5, -0.5, -0.5, 0.5, 0.5, 0.5));
    LcOaExGroup *moved = new LcOaExGroup;
    moved->AddAttribute(Translation(0.0, 5.0, 0.0));
    moved->AddChild(far);
    moved->AddChild(centred);
    m_partition->AddChild(far);
    m_partition->AddChild(centred);
    m_partition->AddChild(moved);
    ASSERT_EQ(m_partition->Update(), 1);
    int error = -1;
    LcOaPartition *back = ReadDocument(WriteDocument(m_partition, 72), &error);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(error, 0);
    const std::vector<LcOaFragment *> fragments = Fragments(back);
    ASSERT_EQ(fragments.size(), 4u);
    for (LcOaFragment *fragment : fragments) {
        const LcLVec3f &offset = fragment->GetGeomRef()->GetUserOffset();
        const bool hasOffset = offset[0] != 0.0 || offset[1] != 0.0 || offset[2] != 0.0;
        const LcLBox3f box = fragment->CalcShapeBox();
        SCOPED_TRACE(testing::Message() << "fragment at x " << box.GetMin()[0] << " y " << box.GetMin()[1]);
        EXPECT_EQ(hasOffset, box.GetMin()[0] > 1.0);
        // Bit 8: the geometry has an offset; bits 9-13: nothing else.
        EXPECT_EQ(fragment->GetShapeFlags() & 0x3F00u, hasOffset ? 0x100u : 0u);
    }
    back->Unref();
}

namespace
{

// Raw hierarchy streams read against a table of two fragments.
class HierarchyStreamTest : public PartitionTest
{
protected:
    void SetUp() override
    {
        PartitionTest::SetUp();
        for (int i = 0; i < 2; ++i) {
            ZuglGeomRef *ref = new ZuglGeomRef;
            ref->SetGeometry(new ZuglTriStripSet);
            ZuglBox3f box;
            box.SetValue(Box(i, 0, 0, i + 1, 1, 1));
            ref->SetUserBox(box);
            LcOaCoreShape *shape = new LcOaCoreShape;
            shape->SetGeometryRef(ref);
            shape->SetTris(10 + i);
            shape->SetHideRender(i == 0);
            m_fragments.push_back(shape);
        }
    }
    void TearDown() override
    {
        for (LcOaFragment *fragment : m_fragments)
            if (!fragment->HasParent())
                delete fragment;
        PartitionTest::TearDown();
    }

    // Reads a root from values written by write; null with the error.
    LcOcTraversable *Read(const std::function<void(LcUWriteStream *)> &write, int *error)
    {
        LcUStreamBuffer buffer;
        {
            LcOaArchive archive(&buffer);
            archive.SetWriteVersion(72);
            archive.BeginWrite(0);
            write(&archive);
            archive.EndWrite();
        }
        LcOaArchive archive(&buffer);
        archive.BeginRead(0);
        LcOcTraversable *root = LcOaCoreStream::ReadRoot(archive.GetReadStream(), m_fragments);
        *error = archive.GetReadStream()->GetError();
        return root;
    }

    std::vector<LcOaFragment *> m_fragments;
};

} // namespace

TEST_F(HierarchyStreamTest, GroupsWrapShapesInLeavesAndSumTheirChildren)
{
    int error = -1;
    LcOcTraversable *root = Read(
        [](LcUWriteStream *s) {
            s->WriteEnum(LcOaCoreStream::eGROUP);
            s->WriteInt32(2);
            s->WriteEnum(LcOaCoreStream::eSHAPE);
            s->WriteNat32(1);
            s->WriteEnum(LcOaCoreStream::eLEAF);
            s->WriteInt32(1);
            s->WriteEnum(LcOaCoreStream::eSHAPE);
            s->WriteNat32(0);
        },
        &error);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(error, 0);
    LcOcStaticBase *group = static_cast<LcOcStaticBase *>(root);
    ASSERT_EQ(group->GetNumChildren(), 2);
    ASSERT_TRUE(group->GetChild(0)->IsLeaf());
    EXPECT_EQ(static_cast<LcOcStaticLeaf *>(group->GetChild(0))->GetChild(0), m_fragments[1]);
    EXPECT_EQ(root->GetTris(), 21u);
    // One visible child makes the group visible.
    EXPECT_FALSE(root->IsHideRender());
    EXPECT_EQ(root->GetBoundingBox().GetMax()[0], 2.0);
    // The hierarchy owns both fragments now.
    delete root;
    m_fragments.clear();
}

TEST_F(HierarchyStreamTest, BadInputIsRefusedWithNothingLeftBehind)
{
    struct Case
    {
        const char *name;
        std::function<void(LcUWriteStream *)> write;
    };
    const Case cases[] = {
        {"unknown kind", [](LcUWriteStream *s) { s->WriteEnum(4); }},
        {"shape at the root",
         [](LcUWriteStream *s) {
             s->WriteEnum(LcOaCoreStream::eSHAPE);
             s->WriteNat32(0);
         }},
        {"index out of range",
         [](LcUWriteStream *s) {
             s->WriteEnum(LcOaCoreStream::eLEAF);
             s->WriteInt32(1);
             s->WriteEnum(LcOaCoreStream::eSHAPE);
             s->WriteNat32(2);
         }},
        {"fragment in two leaves",
         [](LcUWriteStream *s) {
             s->WriteEnum(LcOaCoreStream::eGROUP);
             s->WriteInt32(2);
             for (int i = 0; i < 2; ++i) {
                 s->WriteEnum(LcOaCoreStream::eLEAF);
                 s->WriteInt32(1);
                 s->WriteEnum(LcOaCoreStream::eSHAPE);
                 s->WriteNat32(0);
             }
         }},
        {"leaf holding a group",
         [](LcUWriteStream *s) {
             s->WriteEnum(LcOaCoreStream::eLEAF);
             s->WriteInt32(2);
             s->WriteEnum(LcOaCoreStream::eSHAPE);
             s->WriteNat32(0);
             s->WriteEnum(LcOaCoreStream::eGROUP);
             s->WriteInt32(0);
         }},
        {"negative count",
         [](LcUWriteStream *s) {
             s->WriteEnum(LcOaCoreStream::eGROUP);
             s->WriteInt32(-1);
         }},
        {"count beyond the stream",
         [](LcUWriteStream *s) {
             s->WriteEnum(LcOaCoreStream::eGROUP);
             s->WriteInt32(0x7fffffff);
             s->WriteEnum(LcOaCoreStream::eLEAF);
             s->WriteInt32(1);
             s->WriteEnum(LcOaCoreStream::eSHAPE);
             s->WriteNat32(0);
         }},
        {"nesting too deep",
         [](LcUWriteStream *s) {
             for (int i = 0; i <= LcOaCoreStream::kMaxDepth + 1; ++i) {
                 s->WriteEnum(LcOaCoreStream::eGROUP);
                 s->WriteInt32(1);
             }
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int error = 0;
        EXPECT_EQ(Read(c.write, &error), nullptr);
        EXPECT_EQ(error, (int)LcUStream::ePARSE_ERROR);
        for (LcOaFragment *fragment : m_fragments) {
            EXPECT_FALSE(fragment->HasParent());
            EXPECT_FALSE(fragment->IsUserOwned());
        }
    }
}

// The partition reader's fuzz target starts from small partition documents
// (two instances of one stored box, one moved) at versions 3 to 72. This
// keeps the seeds equal to what the writers write today and checks that
// they read back; with TK_WRITE_FUZZ_SEEDS set it writes them again.
TEST_F(PartitionTest, FuzzSeedsAreWhatTheWritersWriteToday)
{
    LcOaExGeometry *box = StoredBox(0.0);
    LcOaExGroup *moved = new LcOaExGroup;
    moved->AddAttribute(Translation(3.0, 0.0, 0.0));
    moved->AddChild(box);
    m_partition->AddChild(moved);
    m_partition->AddChild(box);
    ASSERT_EQ(m_partition->Update(), 1);
    const std::string folder = TkTestFuzzCorpus("FuzzPartitionRead");
    for (int version : {3, 19, 28, 29, 31, 45, 72}) {
        SCOPED_TRACE(version);
        const std::vector<unsigned char> written = WriteDocument(m_partition, version);
        const std::string path = folder + "partition-v" + std::to_string(version);
        const std::vector<unsigned char> bytes = TkTestSeedBytes(path, written);
        EXPECT_EQ(bytes, written);
        int error = -1;
        LcOaPartition *back = ReadDocument(bytes, &error);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(back->GetNumTris(), 24u);
        back->Unref();
    }
}

// Damaged first-layout documents the fuzz target found, refused cleanly:
// - a group whose trailing modification record is another group, itself
//   damaged half-way: the stray group is freed, not leaked (LeakSanitizer);
// - a shape whose run path names, by reference, the shape still being read:
//   the path reader refuses the reference but must not free the shape under
//   its own reader (UndefinedBehaviorSanitizer).
TEST_F(PartitionTest, DamagedFirstLayoutInputsFoundByFuzzingAreRefused)
{
    for (const char *name : {"found-legacy-record-leak", "found-reference-to-shape-being-read"}) {
        SCOPED_TRACE(name);
        const std::vector<unsigned char> bytes =
            TkTestFileBytes(TkTestFuzzCorpus("FuzzPartitionRead") + name);
        ASSERT_FALSE(bytes.empty());
        int error = -1;
        LcOaPartition *back = ReadDocument(bytes, &error);
        EXPECT_EQ(back, nullptr);
        EXPECT_NE(error, 0);
        if (back)
            back->Unref();
    }
}

// A child added after the last update is saved with the graph but has no
// fragments yet: the document's fragments keep naming their own instances,
// and the child is built by the first update after reading.
TEST_F(PartitionTest, AChildAddedSinceTheLastUpdateIsBuiltAfterReading)
{
    LcOaExGroup *group = new LcOaExGroup;
    group->AddAttribute(Translation(0.0, 5.0, 0.0));
    group->AddChild(StoredBox(0.0));
    group->AddChild(StoredBox(4.0));
    m_partition->AddChild(group);
    m_partition->AddChild(StoredBox(10.0));
    ASSERT_EQ(m_partition->Update(), 1);
    const std::vector<LcOaFragment *> built = Fragments(m_partition);
    ASSERT_EQ(built.size(), 3u);
    std::vector<LcLBox3f> boxes;
    for (LcOaFragment *f : built)
        boxes.push_back(f->CalcShapeBox());

    // Added first in the group, before the instances that have fragments.
    LcOaExGeometry *late = StoredBox(20.0);
    ASSERT_EQ(group->InsertChild(0, late), 1);
    const std::vector<unsigned char> bytes = WriteDocument(m_partition, 72);
    int error = -1;
    LcOaPartition *back = ReadDocument(bytes, &error);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(error, 0);
    // Each fragment read stands at the instance of the node it was made for.
    std::vector<LcOaFragment *> read = Fragments(back);
    ASSERT_EQ(read.size(), 3u);
    ASSERT_EQ(back->GetChildren().size(), 2u);
    const LcOaGroup *groupBack = static_cast<const LcOaGroup *>(back->GetChildren()[0]);
    ASSERT_EQ(groupBack->GetChildren().size(), 3u);
    const LcOaNode *owners[3] = {groupBack->GetChildren()[1], groupBack->GetChildren()[2],
                                 back->GetChildren()[1]};
    for (size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectSameBox(read[i]->CalcShapeBox(), boxes[i]);
        ASSERT_NE(read[i]->GetFragPath(), nullptr);
        EXPECT_EQ(read[i]->GetFragPath()->GetNode(), owners[i]);
    }
    EXPECT_EQ(groupBack->GetChildren()[0]->GetFirstInstance(), nullptr);
    EXPECT_TRUE(back->IsUpdateNeeded());
    ASSERT_EQ(back->Update(), 1);
    read = Fragments(back);
    ASSERT_EQ(read.size(), 4u);
    EXPECT_NEAR(read[0]->CalcShapeBox().GetMin()[0], 20.0, 1e-6);
    EXPECT_NEAR(read[0]->CalcShapeBox().GetMin()[1], 5.0, 1e-6);
    EXPECT_EQ(back->GetNumTris(), 48u);
    back->Unref();
}
