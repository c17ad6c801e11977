// Implicit paths and the geometry of their items: a stored geometry node
// carries the checksums of its fragments' geometry; when the item moved to
// another group but kept its geometry and place, the geometric search finds
// it by that geometry; an item that stayed is confirmed by the feature search
// along the geometry's route; a geometry given to one stored path is not
// given to the next. A path stored through a group that wrapped a partition
// is found in a merged partition that stands directly under the root.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "object/LcOaBase.h"
#include "paged/ZuglGeomRef.h"
#include "partition/PartitionTestSupport.h"
#include "path/LcOaImplicitPathMatcher.h"
#include "path/LcOaPathLinkMap.h"
#include "path/LcOaTempPath.h"
#include "path/TkPathStreams.h"
#include "pathset/LcOaPathSet.h"
#include "pathset/LcOaPathSetIt.h"
#include "scene/LcOaExGroup.h"
#include "stream/LcUStream.h"
#include "string/LcUWideStringBuffer.h"

using namespace parttest;

namespace
{

using Match = LcOaBasePath::ImplicitMatch;
constexpr int kVersion = 72;
// Class, names, stable identifiers, path box, child index and geometry
// checksums: what documents of this version store.
constexpr unsigned kFeatures = 0x1DF;

void SetName(LcOaNode *node, const std::string &name)
{
    LcUWideStringBuffer wide;
    wide.SetFromUTF8String(name.c_str());
    node->SetUserName(wide.GetString());
}

LcOaTempPath Route(std::initializer_list<LcOaNode *> nodes)
{
    LcOaTempPath path;
    for (LcOaNode *node : nodes)
        path.Push(node);
    return path;
}

// The partition holds group a with two boxes and group b with one; the
// second box of a has a twin of the same geometry beside it in group a.
class ImplicitGeometryTest : public PartitionTest
{
protected:
    void SetUp() override
    {
        PartitionTest::SetUp();
        m_a = new LcOaGroup;
        m_b = new LcOaGroup;
        SetName(m_a, "group a");
        SetName(m_b, "group b");
        m_one = Add(m_a, "box one", Box(0, 0, 0, 1, 1, 1));
        m_two = Add(m_a, "box two", Box(2, 0, 0, 3, 1, 1));
        m_three = Add(m_b, "box three", Box(5, 0, 0, 6, 2, 1));
        m_partition->AddChild(m_a);
        m_partition->AddChild(m_b);
        ASSERT_EQ(m_partition->Update(LcOaPartition::eUPDATE_ALL), 1);
    }

    static BoxGeometry *Add(LcOaGroup *group, const std::string &name, const LcLBox3f &box)
    {
        BoxGeometry *node = new BoxGeometry(box);
        SetName(node, name);
        group->AddChild(node);
        return node;
    }

    // Moves node from one group to the end of another, keeping its place.
    void Move(LcOaNode *node, LcOaGroup *from, LcOaGroup *to)
    {
        node->Ref();
        from->RemoveChild(from->FindChild(node));
        to->AddChild(node);
        node->Unref();
        ASSERT_EQ(m_partition->Update(LcOaPartition::eUPDATE_ALL), 1);
    }

    static std::vector<unsigned char> Write(const std::vector<LcOaTempPath> &paths, unsigned flags)
    {
        return TkWriteDocument(kVersion, [&](LcUWriteStream *stream) {
            for (const LcOaTempPath &path : paths)
                path.WriteContentsImplicit(stream, flags);
        });
    }

    // Reads the stored paths one by one below root (the partition when
    // null), with the read flags.
    void Read(const std::vector<unsigned char> &bytes, size_t count, std::vector<LcOaTempPath> *paths,
              std::vector<Match> *matches, LcOaNode *root = nullptr, unsigned readFlags = 0)
    {
        ASSERT_TRUE(TkReadDocument(bytes, [&](LcUReadStream *stream) {
            for (size_t i = 0; i < count; ++i) {
                LcOaTempPath path;
                matches->push_back(path.ReadContentsImplicit(root ? root : m_partition, stream, readFlags));
                paths->push_back(path);
            }
            EXPECT_FALSE(stream->IsError());
        }));
    }

    LcOaGroup *m_a = nullptr;
    LcOaGroup *m_b = nullptr;
    BoxGeometry *m_one = nullptr;
    BoxGeometry *m_two = nullptr;
    BoxGeometry *m_three = nullptr;
};

TEST_F(ImplicitGeometryTest, GeometryNodesStoreTheirFragmentsChecksums)
{
    std::vector<unsigned> checksums;
    LcOaBasePath::GeometryChecksums(m_three->GetFirstInstance(), &checksums);
    ASSERT_EQ(checksums.size(), 1u);
    const ZuglGeomRef *ref = Fragments(m_partition)[2]->GetGeomRef();
    ASSERT_NE(ref, nullptr);
    EXPECT_NE(ref->GetUserChecksum(), 0u);
    EXPECT_EQ(checksums[0], ref->GetUserChecksum());
    // Boxes of other sizes are other geometry.
    std::vector<unsigned> other;
    LcOaBasePath::GeometryChecksums(m_one->GetFirstInstance(), &other);
    EXPECT_NE(other, checksums);

    // Written with the node record, read back by the matcher; a group has
    // none.
    std::vector<unsigned char> bytes = Write({Route({m_partition, m_b, m_three})}, kFeatures);
    ASSERT_TRUE(TkReadDocument(bytes, [&](LcUReadStream *stream) {
        EXPECT_EQ(stream->ReadInt32(), 3);
        LcOaImplicitPathMatcher matcher(m_partition->GetRootLink(), 0, kVersion, 3);
        matcher.ReadPathHeader(stream);
        matcher.ReadPathFeatures(stream);
        matcher.ReadNodeRecord(stream);
        matcher.ReadNodeRecord(stream);
        ASSERT_FALSE(stream->IsError());
        EXPECT_TRUE(matcher.GetRecordChecksums(1).empty());
        EXPECT_EQ(matcher.GetRecordChecksums(2), checksums);
    }));
}

TEST_F(ImplicitGeometryTest, MovedItemIsFoundByItsGeometry)
{
    std::vector<unsigned char> bytes =
        Write({Route({m_partition, m_a, m_one}), Route({m_partition, m_a, m_two}),
               Route({m_partition, m_b, m_three})},
              kFeatures);
    // Box one goes to group b, where it keeps its place in the partition.
    Move(m_one, m_a, m_b);

    std::vector<LcOaTempPath> paths;
    std::vector<Match> matches;
    Read(bytes, 3, &paths, &matches);
    EXPECT_EQ(matches[0], LcOaBasePath::ImplicitGeometry);
    EXPECT_EQ(paths[0], Route({m_partition, m_b, m_one}));
    // Box two moved up one place: its geometry and its features agree.
    EXPECT_EQ(matches[1], LcOaBasePath::ImplicitExact);
    EXPECT_EQ(paths[1], Route({m_partition, m_a, m_two}));
    EXPECT_EQ(matches[2], LcOaBasePath::ImplicitExact);
    EXPECT_EQ(paths[2], Route({m_partition, m_b, m_three}));
}

TEST_F(ImplicitGeometryTest, DocumentsThatStoredZeroChecksumsStayReadable)
{
    // Documents written before fragments had geometry stored 0 for each.
    std::vector<unsigned char> bytes = Write({Route({m_partition, m_a, m_two})}, kFeatures);
    std::vector<unsigned> checksums;
    LcOaBasePath::GeometryChecksums(m_two->GetFirstInstance(), &checksums);
    ASSERT_EQ(checksums.size(), 1u);
    unsigned char stored[4];
    std::memcpy(stored, &checksums[0], 4);
    auto at = std::search(bytes.begin(), bytes.end(), stored, stored + 4);
    ASSERT_NE(at, bytes.end());
    ASSERT_EQ(std::search(at + 1, bytes.end(), stored, stored + 4), bytes.end());
    std::fill(at, at + 4, 0);

    // The geometry does not confirm the route; the features still find it.
    std::vector<LcOaTempPath> paths;
    std::vector<Match> matches;
    Read(bytes, 1, &paths, &matches);
    EXPECT_EQ(matches[0], LcOaBasePath::ImplicitUnique);
    EXPECT_EQ(paths[0], Route({m_partition, m_a, m_two}));
}

TEST_F(ImplicitGeometryTest, WithoutTheGeometricSearchAMovedItemIsLost)
{
    // Checksums stored but no box: the geometric search does not run, and
    // the feature search cannot follow the move.
    std::vector<unsigned char> bytes =
        Write({Route({m_partition, m_a, m_one})}, kFeatures & ~unsigned(LcOaBasePath::ImplicitPathBox));
    Move(m_one, m_a, m_b);
    std::vector<LcOaTempPath> paths;
    std::vector<Match> matches;
    Read(bytes, 1, &paths, &matches);
    EXPECT_EQ(matches[0], LcOaBasePath::ImplicitNone);
    EXPECT_TRUE(paths[0].IsEmpty());

    // An item that moved and changed its place is not taken for another.
    bytes = Write({Route({m_partition, m_a, m_two})}, kFeatures);
    m_two->m_box = Box(2, 5, 0, 3, 6, 1);
    m_two->Notify(LcOaSceneBase::eMODIFY_GEOMETRY);
    Move(m_two, m_a, m_b);
    paths.clear();
    matches.clear();
    Read(bytes, 1, &paths, &matches);
    EXPECT_EQ(matches[0], LcOaBasePath::ImplicitNone);
}

TEST_F(ImplicitGeometryTest, AGeometryFoundForOneStoredPathIsNotGivenToTheNext)
{
    // Twins: the same geometry at the same place, told apart by name only.
    BoxGeometry *twin = Add(m_a, "box one twin", Box(0, 0, 0, 1, 1, 1));
    ASSERT_EQ(m_partition->Update(LcOaPartition::eUPDATE_ALL), 1);
    std::vector<unsigned> one;
    std::vector<unsigned> other;
    LcOaBasePath::GeometryChecksums(m_one->GetFirstInstance(), &one);
    LcOaBasePath::GeometryChecksums(twin->GetFirstInstance(), &other);
    ASSERT_EQ(one, other);

    LcOaPathSet stored;
    stored.Add(Route({m_partition, m_a, m_one}), 0);
    stored.Add(Route({m_partition, m_a, twin}), 0);
    std::vector<unsigned char> bytes = TkWriteDocument(
        kVersion, [&](LcUWriteStream *stream) { stored.WriteContentsImplicit(stream, kFeatures); });
    // Both move to group b and are renamed: only their geometry is left.
    Move(m_one, m_a, m_b);
    Move(twin, m_a, m_b);
    SetName(m_one, "moved one");
    SetName(twin, "moved twin");

    LcOaPathSet read;
    Match match = LcOaBasePath::ImplicitNone;
    ASSERT_TRUE(TkReadDocument(bytes, [&](LcUReadStream *stream) {
        match = read.ReadContentsImplicit(m_partition, stream, 0);
        EXPECT_FALSE(stream->IsError());
    }));
    EXPECT_EQ(match, LcOaBasePath::ImplicitGeometry);
    std::vector<LcOaTempPath> found;
    for (LcOaPathSetIt it = read.Begin(); it.IsValid(); ++it)
        found.push_back(it.Current());
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NE(found[0], found[1]);
    for (const LcOaTempPath &path : found) {
        ASSERT_EQ(path.GetLength(), 3);
        EXPECT_EQ(path.GetNode(1), m_b);
        EXPECT_TRUE(path.GetTail() == m_one || path.GetTail() == twin);
    }
}

TEST_F(ImplicitGeometryTest, LinkMapsPlaceTheParentsOfAnItemFoundByGeometry)
{
    const LcOaPathLink *one = Route({m_partition, m_a, m_one}).FindLink();
    const LcOaPathLink *three = Route({m_partition, m_b, m_three}).FindLink();
    const LcOaPathLink *a = Route({m_partition, m_a}).FindLink();
    LcOaPathLinkMap stored;
    stored.AddPathLink(one);
    stored.AddPathLink(three);
    std::vector<unsigned char> bytes = TkWriteDocument(kVersion, [&](LcUWriteStream *stream) {
        stored.WriteContentsImplicit(stream, kFeatures);
        stored.WritePathLink(stream, one);
        stored.WritePathLink(stream, a);
        stored.WritePathLink(stream, three);
        EXPECT_FALSE(stream->IsError());
    });
    Move(m_one, m_a, m_b);

    // Box one is found by its geometry alone, which places no stored group;
    // no other stored path passes group a, so the features place it, and
    // the reference to the group finds it.
    Match matches[3] = {LcOaBasePath::ImplicitNone, LcOaBasePath::ImplicitNone, LcOaBasePath::ImplicitNone};
    const LcOaPathLink *links[3] = {nullptr, nullptr, nullptr};
    ASSERT_TRUE(TkReadDocument(bytes, [&](LcUReadStream *stream) {
        LcOaPathLinkMap map(m_partition->GetRootLink());
        map.ReadContentsImplicit(stream, 0);
        for (int i = 0; i < 3; ++i)
            links[i] = map.ReadPathLink(stream, &matches[i]);
        EXPECT_FALSE(stream->IsError());
    }));
    EXPECT_EQ(matches[0], LcOaBasePath::ImplicitGeometry);
    EXPECT_TRUE(Route({m_partition, m_b, m_one}) == links[0]);
    EXPECT_NE(matches[1], LcOaBasePath::ImplicitNone);
    EXPECT_TRUE(Route({m_partition, m_a}) == links[1]);
    EXPECT_EQ(matches[2], LcOaBasePath::ImplicitExact);
    EXPECT_TRUE(Route({m_partition, m_b, m_three}) == links[2]);
}

TEST_F(ImplicitGeometryTest, MergedPartitionIsSearchedWhereItsWrappingGroupStood)
{
    // Outer holds a wrapping group around the partition; later the
    // partition stands directly under outer, in the group's place.
    LcOaPartition *outer = new LcOaPartition;
    outer->Ref();
    LcOaGroup *first = new LcOaGroup;
    SetName(first, "first");
    outer->AddChild(first);
    LcOaExGroup *wrapper = new LcOaExGroup;
    SetName(wrapper, "wrapper");
    wrapper->AddChild(m_partition);
    outer->AddChild(wrapper);
    ASSERT_EQ(outer->BuildRunPaths(), 1);
    ASSERT_NE(LcOaBase::GetEntryForType(LcOaExGroup::GetClassType()), 0);

    // Without boxes: the routes alone decide.
    const unsigned features = 0xCF;
    std::vector<unsigned char> bytes = Write({Route({outer, wrapper, m_partition, m_b, m_three})}, features);
    m_partition->Ref();
    outer->RemoveChild(outer->FindChild(wrapper));
    outer->AddChild(m_partition);
    m_partition->Unref();
    ASSERT_EQ(outer->BuildRunPaths(), 1);

    std::vector<LcOaTempPath> paths;
    std::vector<Match> matches;
    Read(bytes, 1, &paths, &matches, outer, LcOaBasePath::ImplicitReadMergedPartition);
    EXPECT_EQ(matches[0], LcOaBasePath::ImplicitExact);
    EXPECT_EQ(paths[0], Route({outer, m_partition, m_b, m_three}));
    // Without the flag the wrapping group is looked for and missed.
    paths.clear();
    matches.clear();
    Read(bytes, 1, &paths, &matches, outer, 0);
    EXPECT_EQ(matches[0], LcOaBasePath::ImplicitNone);
    outer->Unref();
}

} // namespace
