// Path link sets (membership, disjoint upkeep, families folded into their
// parents) and path link maps: whole link trees numbered in each version's
// order, sparse maps stored in the implicit tree form and found again in an
// edited model, and references to links and nodes written as numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/LcOaArchive.h"
#include "container/LcUVoidPtrDict.h"
#include "fuzz/TkPathFuzzModel.h"
#include "object/LcOaBaseStreamContext.h"
#include "path/LcOaPathLinkMap.h"
#include "path/LcOaPathLinkSet.h"
#include "path/TkPathStreams.h"
#include "scene/TkGraphNodes.h"
#include "stream/LcUStream.h"
#include "stream/LcUStreamBuffer.h"

namespace
{

using Links = LcUConstPtrVector<LcOaPathLink>;
using Match = LcOaBasePath::ImplicitMatch;

std::vector<const LcOaPathLink *> Vec(const Links &links)
{
    return std::vector<const LcOaPathLink *>(links.Begin(), links.End());
}

Links Make(std::initializer_list<const LcOaPathLink *> links)
{
    Links out;
    for (const LcOaPathLink *link : links)
        out.PushBack(link);
    return out;
}

// The fuzz model: P holds groups 0, 1, 2 and 2 again; groups 0 and 2 end
// with the shared group.
class PathLinkMapTest : public TkGraphTest
{
protected:
    void SetUp() override
    {
        TkGraphTest::SetUp();
        LcOaArchive::Initialise();
        m_p = TkPathFuzzModel::Make(nullptr);
        m_root = m_p->GetRootLink();
    }
    void TearDown() override
    {
        m_p->Unref();
        LcOaArchive::Terminate();
        TkGraphTest::TearDown();
    }
    // Child i of a link, in sibling order.
    static const LcOaPathLink *Child(const LcOaPathLink *link, int i)
    {
        const LcOaPathLink *child = link->GetFirstChild();
        while (child && i-- > 0)
            child = child->GetNextSibling();
        return child;
    }

    LcOaPartition *m_p = nullptr;
    const LcOaPathLink *m_root = nullptr;
};

TEST_F(PathLinkMapTest, SetsKeepMembersUniqueOrDisjoint)
{
    const LcOaPathLink *g0 = Child(m_root, 0);
    const LcOaPathLink *g1 = Child(m_root, 1);
    const LcOaPathLink *a = Child(g0, 1);
    const LcOaPathLink *b = Child(g0, 2);

    LcOaPathLinkSet plain;
    plain.Add(Make({a, g1, a, g0}));
    EXPECT_EQ(Vec(plain.GetLinks()), (std::vector<const LcOaPathLink *>{a, g1, g0}));
    EXPECT_TRUE(plain.IsMember(a));
    EXPECT_TRUE(plain.Contains(Child(g1, 0)));

    LcOaPathLinkSet disjoint(1);
    disjoint.Add(Make({g1, a, b}));
    disjoint.Add(Child(g1, 2));
    EXPECT_EQ(Vec(disjoint.GetLinks()), (std::vector<const LcOaPathLink *>{g1, a, b}));
    // g0 replaces a and b at a's place.
    disjoint.Add(g0);
    EXPECT_EQ(Vec(disjoint.GetLinks()), (std::vector<const LcOaPathLink *>{g1, g0}));
    EXPECT_FALSE(disjoint.IsMember(a));

    plain.SetDisjoint(1);
    EXPECT_EQ(Vec(plain.GetLinks()), (std::vector<const LcOaPathLink *>{g1, g0}));

    Links v = Make({g0, a, g1, g0});
    LcOaPathLinkSet::MakeDisjoint(&v);
    EXPECT_EQ(Vec(v), (std::vector<const LcOaPathLink *>{g0, g1}));
}

TEST_F(PathLinkMapTest, MinimizeFoldsCompleteFamilies)
{
    const LcOaPathLink *g1 = Child(m_root, 1);
    const LcOaPathLink *g0 = Child(m_root, 0);
    // All four children of group 1, an unrelated link first.
    Links v = Make({Child(g0, 0), Child(g1, 3), Child(g1, 1), Child(g1, 0), Child(g1, 2)});
    LcOaPathLinkSet::Minimize(&v);
    // The group takes the slot of its last child in sibling order.
    EXPECT_EQ(Vec(v), (std::vector<const LcOaPathLink *>{Child(g0, 0), g1}));

    // Every child of every group of P: the partition's root link alone.
    Links all;
    for (const LcOaPathLink *group = m_root->GetFirstChild(); group; group = group->GetNextSibling())
        for (const LcOaPathLink *child = group->GetFirstChild(); child; child = child->GetNextSibling())
            all.PushBack(child);
    LcOaPathLinkSet set;
    set.Add(all);
    set.Minimize();
    EXPECT_EQ(Vec(set.GetLinks()), (std::vector<const LcOaPathLink *>{m_root}));
    EXPECT_TRUE(set.IsDisjoint());
}

TEST_F(PathLinkMapTest, MinimizeDistinctGivesWhatMinimizeGives)
{
    const LcOaPathLink *g0 = Child(m_root, 0);
    const LcOaPathLink *g1 = Child(m_root, 1);
    // Group 0's fifth child is the shared group, with one leaf.
    const LcOaPathLink *shared = Child(g0, 4);
    ASSERT_NE(shared, nullptr);
    ASSERT_NE(shared->GetFirstChild(), nullptr);
    ASSERT_EQ(shared->GetFirstChild()->GetNextSibling(), nullptr);
    using V = std::vector<const LcOaPathLink *>;
    const struct
    {
        const char *name;
        V given;
        V expected;
    } cases[] = {
        {"nothing", {}, {}},
        {"leaves of two groups, none complete",
         {Child(g1, 3), Child(g1, 1), Child(g0, 0)},
         {Child(g1, 3), Child(g1, 1), Child(g0, 0)}},
        {"a complete family",
         {Child(g0, 0), Child(g1, 3), Child(g1, 1), Child(g1, 0), Child(g1, 2)},
         {Child(g0, 0), g1}},
        // Group 1's children come in three runs; only all of them together
        // complete it.
        {"a family completed across runs",
         {Child(g1, 0), Child(g0, 0), Child(g1, 1), Child(g1, 2), Child(g0, 1), Child(g1, 3)},
         {Child(g0, 0), Child(g0, 1), g1}},
        {"a group's only child", {Child(g1, 2), shared->GetFirstChild()}, {Child(g1, 2), shared}},
        // Group 0's child is below group 0, whose family stays incomplete.
        {"a link with a child of its own", {g0, Child(g1, 0), Child(g0, 1)}, {g0, Child(g1, 0)}},
        {"a null link", {nullptr, Child(g1, 0), Child(g0, 2)}, {Child(g1, 0), Child(g0, 2)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Links given;
        for (const LcOaPathLink *link : c.given)
            given.PushBack(link);
        Links distinct = given;
        LcOaPathLinkSet::MinimizeDistinct(&distinct);
        Links plain = given;
        LcOaPathLinkSet::Minimize(&plain);
        EXPECT_EQ(Vec(distinct), c.expected);
        EXPECT_EQ(Vec(distinct), Vec(plain));
    }
}

TEST_F(PathLinkMapTest, ExactMapsNumberEachVersionsOrder)
{
    // Every link of the model, in the partition's own walk.
    std::vector<const LcOaPathLink *> all;
    for (LcOaPathLink::PathLinkIt it = m_p->GetRootLink()->GetPathLinkBegin(); it.IsValid(); ++it)
        all.push_back(it.Current());
    ASSERT_GT(all.size(), 10u);
    struct Case
    {
        int version;
        // Number 1: the first group read in each version's order.
        const LcOaPathLink *first;
    } cases[] = {
        {34, Child(m_root, 3)},
        {36, Child(m_root, 3)},
        {37, Child(m_root, 0)},
        {(int)LcOaBase::eCURRENT_VERSION, Child(m_root, 0)},
    };
    for (const Case &c : cases) {
        // A document at the version that names every link by number, read
        // back through a map of the same model.
        LcOaPathLinkMap writeMap(m_root);
        std::vector<unsigned char> bytes = TkWriteDocument(c.version, [&](LcUWriteStream *stream) {
            writeMap.GenerateWriteMap(stream);
            for (const LcOaPathLink *link : all)
                writeMap.WritePathLink(stream, link);
            EXPECT_FALSE(stream->IsError()) << c.version;
        });
        ASSERT_TRUE(TkReadDocument(bytes, [&](LcUReadStream *stream) {
            ASSERT_EQ(stream->GetCurrentReadVersion(), c.version);
            LcOaPathLinkMap readMap(m_root);
            readMap.GenerateReadMap(stream);
            EXPECT_EQ(readMap.GetNumReadLinks(), (int)all.size());
            EXPECT_EQ(readMap.GetReadLink(1, nullptr), c.first) << c.version;
            std::vector<const LcOaPathLink *> back;
            for (size_t i = 0; i < all.size(); ++i) {
                Match m = LcOaBasePath::ImplicitNone;
                back.push_back(readMap.ReadPathLink(stream, &m));
                EXPECT_EQ(m, LcOaBasePath::ImplicitExact);
            }
            EXPECT_EQ(back, all) << c.version;
            EXPECT_FALSE(stream->IsError());

            Match m = LcOaBasePath::ImplicitNone;
            EXPECT_EQ(readMap.GetReadLink(0, &m), m_root) << c.version;
            EXPECT_EQ(m, LcOaBasePath::ImplicitExact);
            EXPECT_EQ(readMap.GetReadLink(LcOaPathLinkMap::kNullId, &m), nullptr);
            EXPECT_EQ(m, LcOaBasePath::ImplicitNull);
            EXPECT_EQ(readMap.GetReadLink(100000, &m), nullptr);
            EXPECT_EQ(m, LcOaBasePath::ImplicitNone);
        }));
    }
    // Without a stream the map numbers in today's order.
    LcOaPathLinkMap plain(m_root);
    plain.GenerateWriteMap(nullptr);
    EXPECT_EQ(plain.GetWriteId(Child(m_root, 0)), 1u);
}

TEST_F(PathLinkMapTest, SparseMapsFindTheirLinksInAnEditedModel)
{
    const LcOaPathLink *g2 = Child(m_root, 2);
    const LcOaPathLink *leaf = Child(g2, 1);
    const LcOaPathLink *sharedLeaf = Child(Child(Child(m_root, 0), 4), 0);
    LcOaNode *shared = Child(Child(m_root, 0), 4)->GetNode();
    LcOaPathLinkMap map;
    map.AddPathLink(leaf);
    map.AddPathLink(sharedLeaf);
    map.AddNode(shared);
    EXPECT_EQ(map.GetRoot(), m_root);
    std::vector<unsigned char> bytes = TkWriteDocument(72, [&](LcUWriteStream *stream) {
        map.WriteContentsImplicit(stream, 0xDF);
        map.WritePathLink(stream, leaf);
        map.WritePathLinks(stream, Make({sharedLeaf, nullptr, leaf}));
        map.WriteNode(stream, shared);
        EXPECT_FALSE(stream->IsError());
    });
    // Links the map does not hold are refused, not numbered.
    TkWriteDocument(72, [&](LcUWriteStream *stream) {
        map.WritePathLink(stream, Child(m_root, 1));
        EXPECT_EQ(stream->GetError(), LcUStream::ePARSE_ERROR);
    });

    // A group and a leaf inserted before everything the map holds.
    m_p->InsertChild(0, new LcOaGroup);
    static_cast<LcOaGroup *>(g2->GetNode())->InsertChild(0, new TkPathFuzzLeaf(TkBox(9, 9, 9, 10, 10, 10)));
    ASSERT_EQ(m_p->BuildRunPaths(), 1);
    const LcOaPathLink *root = m_p->GetRootLink();
    const LcOaPathLink *newLeaf = Child(Child(root, 3), 2);
    const LcOaPathLink *newShared = Child(Child(Child(root, 1), 4), 0);

    ASSERT_TRUE(TkReadDocument(bytes, [&](LcUReadStream *stream) {
        LcOaPathLinkMap read(root);
        read.ReadContentsImplicit(stream, 0);
        Match m = LcOaBasePath::ImplicitNone;
        EXPECT_EQ(read.ReadPathLink(stream, &m), newLeaf);
        EXPECT_EQ(m, LcOaBasePath::ImplicitExact);
        Links links;
        EXPECT_EQ(read.ReadPathLinks(stream, &links, 0), LcOaBasePath::ImplicitExact);
        EXPECT_EQ(Vec(links), (std::vector<const LcOaPathLink *>{newShared, nullptr, newLeaf}));
        EXPECT_EQ(read.ReadNode(stream, &m), shared);
        EXPECT_EQ(m, LcOaBasePath::ImplicitUnique);
        EXPECT_FALSE(stream->IsError());
    }));
}

TEST_F(PathLinkMapTest, ResetStartsTheMapAfreshAtTheRootAsClearAndSetRootDo)
{
    // A map that numbered links for one record, reset for the next: it
    // writes what a new map holding only the next record's link writes.
    const LcOaPathLink *g0 = Child(m_root, 0);
    const LcOaPathLink *leaf = Child(Child(m_root, 2), 1);
    auto write = [](LcOaPathLinkMap *map, const LcOaPathLink *link) {
        return TkWriteDocument(72, [&](LcUWriteStream *stream) {
            map->WriteContentsImplicit(stream, 0xDF);
            map->WritePathLink(stream, link);
            EXPECT_FALSE(stream->IsError());
        });
    };
    LcOaPathLinkMap fresh(m_root);
    fresh.AddPathLink(leaf);
    const std::vector<unsigned char> expected = write(&fresh, leaf);
    for (int reset = 0; reset < 2; ++reset) {
        SCOPED_TRACE(reset ? "Reset" : "Clear and SetRoot");
        LcOaPathLinkMap map(m_root);
        map.AddPathLink(Child(g0, 1));
        map.AddPathLink(Child(g0, 2));
        write(&map, Child(g0, 1));
        if (reset) {
            map.Reset(m_root);
        } else {
            map.Clear();
            map.SetRoot(m_root);
        }
        EXPECT_EQ(map.GetRoot(), m_root);
        map.AddPathLink(leaf);
        EXPECT_EQ(write(&map, leaf), expected);
    }
    LcOaPathLinkMap map(m_root);
    map.AddPathLink(leaf);
    map.Reset(nullptr);
    EXPECT_EQ(map.GetRoot(), nullptr);
}

TEST_F(PathLinkMapTest, UnresolvedReferencesComeBackEmpty)
{
    LcOaPathLinkMap map(m_root);
    map.GenerateWriteMap(nullptr);
    const unsigned unknown = 5000;
    struct Case
    {
        std::vector<unsigned> ids;
        Match match;
        size_t kept;
    } cases[] = {
        {{1, unknown, 2}, LcOaBasePath::ImplicitAmbiguous, 2},
        {{unknown, unknown, unknown}, LcOaBasePath::ImplicitNone, 0},
        {{1, LcOaPathLinkMap::kNullId}, LcOaBasePath::ImplicitExact, 2},
    };
    for (const Case &c : cases) {
        std::vector<unsigned char> bytes = TkWriteDocument(72, [&](LcUWriteStream *stream) {
            stream->WriteInt32((int)c.ids.size());
            for (unsigned id : c.ids)
                stream->WriteNat32(id);
        });
        ASSERT_TRUE(TkReadDocument(bytes, [&](LcUReadStream *stream) {
            LcOaPathLinkMap read(m_root);
            read.GenerateReadMap(stream);
            Links links;
            EXPECT_EQ(read.ReadPathLinks(stream, &links, 0), c.match);
            EXPECT_EQ((size_t)links.Size(), c.kept);
        }));
    }
}

TEST_F(PathLinkMapTest, DamagedTreeFormsAreRefused)
{
    struct Case
    {
        const char *name;
        std::function<void(LcUWriteStream *)> write;
    } cases[] = {
        {"unknown kind", [](LcUWriteStream *s) { s->WriteEnum(3); }},
        {"depth beyond the records",
         [](LcUWriteStream *s) {
             s->WriteEnum(2);
             s->WriteBitfield(0x40);
             s->WriteInt32(-3);
         }},
        {"most negative depth",
         [](LcUWriteStream *s) {
             s->WriteEnum(2);
             s->WriteBitfield(0x40);
             s->WriteInt32(INT32_MIN);
         }},
    };
    for (const Case &c : cases) {
        std::vector<unsigned char> bytes = TkWriteDocument(72, c.write);
        ASSERT_TRUE(TkReadDocument(bytes, [&](LcUReadStream *stream) {
            LcOaPathLinkMap read(m_root);
            read.ReadContentsImplicit(stream, 0);
            EXPECT_EQ(stream->GetError(), LcUStream::ePARSE_ERROR) << c.name;
        }));
    }
}

TEST_F(PathLinkMapTest, StreamContextHandsOutAMapRootedAtItsPartition)
{
    LcOaBaseStreamContext context;
    LcOaPathLinkMap *map = context.GetPathLinkMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(context.GetPathLinkMap(), map);
    context.SetRootPartition(m_p);
    EXPECT_EQ(map->GetRoot(), m_root);
    context.Clear();
    EXPECT_EQ(map->GetRoot(), nullptr);
}

} // namespace

// The keys of a dictionary enter the map: link keys as themselves, node keys
// with every instance link of the node; nothing else is numbered.
TEST_F(PathLinkMapTest, DictionaryKeysEnterTheMap)
{
    const LcOaPathLink *leaf = Child(Child(m_root, 2), 1);
    LcOaNode *shared = Child(Child(m_root, 0), 4)->GetNode();
    LcUVoidPtrDict links, nodes;
    links.Enter(leaf, nullptr);
    nodes.Enter(shared, nullptr);
    LcOaPathLinkMap map;
    map.AddPathLinks(links);
    map.AddNodes(nodes);
    int instances = 0;
    TkWriteDocument(72, [&](LcUWriteStream *stream) {
        map.WriteContentsImplicit(stream, 0xDF);
        map.WritePathLink(stream, leaf);
        for (const LcOaPathLink *link = shared->GetFirstInstance(); link; link = link->GetNextInstance()) {
            map.WritePathLink(stream, link);
            ++instances;
        }
        EXPECT_FALSE(stream->IsError());
    });
    EXPECT_GT(instances, 1) << "the model shares the node";
    TkWriteDocument(72, [&](LcUWriteStream *stream) {
        map.WritePathLink(stream, Child(m_root, 1));
        EXPECT_EQ(stream->GetError(), LcUStream::ePARSE_ERROR);
    });
}

namespace
{

// A wide group of 40 leaves, the 21st a group of two leaves, under a
// partition; a few of its links entered in no particular order. The stored
// tree form lists the entered children in sibling order, each with the child
// index searched from the position after the previous one's, whatever the
// group's children and links are like.
TEST_F(PathLinkMapTest, WideGroupsStoreTheirFewEnteredChildrenInSiblingOrder)
{
    constexpr int kWide = 40;
    constexpr int kTwice = 30;
    struct Record
    {
        int depth;
        int index;
    };
    struct Case
    {
        const char *name;
        // Position kTwice holds the same leaf as position 5.
        int twice;
        // Where a leaf is inserted after the links were made (-1: none): the
        // links no longer follow the children one for one.
        int insertAfterLinks;
        // Sibling positions of the entered children of the wide group; -1
        // is the first leaf of the nested group.
        std::vector<int> entered;
        std::vector<Record> records;
        // The number of each entered link: the records' in walk order, the
        // wide group's 1.
        std::vector<unsigned> ids;
    } cases[] = {
        {"distinct children",
         0,
         -1,
         {39, 3, -1, 17},
         {{1, 0}, {-2, 3}, {-2, 17}, {2, 20}, {-3, 0}, {-2, 39}},
         {6, 2, 5, 3}},
        // The second instance alone takes the first's position: the search
        // starts after the previous entered sibling.
        {"a child held twice", 1, -1, {30, 2}, {{1, 0}, {-2, 2}, {-2, 5}}, {3, 2}},
        {"a child held twice, both entered",
         1,
         -1,
         {30, 5, 2},
         {{1, 0}, {-2, 2}, {-2, 5}, {-2, 30}},
         {4, 3, 2}},
        // The second naming of a link enters nothing: it keeps the first's number.
        {"a link entered twice", 0, -1, {3, 39, 3}, {{1, 0}, {-2, 3}, {-2, 39}}, {2, 3, 2}},
        {"links made before a child was added", 0, 0, {39, 3}, {{1, 0}, {-2, 4}, {-2, 40}}, {3, 2}},
        // Past the added leaf the links stand one place before their nodes:
        // the nested group's link is not the link at its node's place.
        {"links made before a child was added between entered ones",
         0,
         10,
         {30, 3, -1},
         {{1, 0}, {-2, 3}, {2, 21}, {-3, 0}, {-2, 31}},
         {5, 2, 4}},
        // The nested group's link stands where a leaf now is.
        {"links made before a child was added, below a group", 0, 0, {-1}, {{1, 0}, {2, 21}, {-3, 0}}, {3}},
    };
    for (const Case &c : cases) {
        LcOaPartition *p = new LcOaPartition;
        p->Ref();
        LcOaGroup *wide = new LcOaGroup;
        std::vector<LcOaNode *> leaves;
        for (int i = 0; i < kWide; ++i) {
            LcOaNode *child = nullptr;
            if (i == 20) {
                LcOaGroup *nested = new LcOaGroup;
                nested->AddChild(new TkPathFuzzLeaf(TkBox(i, 0, 0, i + 1, 1, 1)));
                nested->AddChild(new TkPathFuzzLeaf(TkBox(i, 1, 0, i + 1, 2, 1)));
                child = nested;
            } else if (c.twice && i == kTwice) {
                child = leaves[5];
            } else {
                child = new TkPathFuzzLeaf(TkBox(i, 0, 0, i + 1, 1, 1));
            }
            leaves.push_back(child);
            wide->AddChild(child);
        }
        p->AddChild(wide);
        ASSERT_EQ(p->BuildRunPaths(), 1) << c.name;
        if (c.insertAfterLinks >= 0)
            wide->InsertChild(c.insertAfterLinks, new TkPathFuzzLeaf(TkBox(-1, 0, 0, 0, 1, 1)));
        const LcOaPathLink *root = p->GetRootLink();
        const LcOaPathLink *wideLink = Child(root, 0);
        Links entered;
        for (int position : c.entered)
            entered.PushBack(position < 0 ? Child(Child(wideLink, 20), 0) : Child(wideLink, position));
        LcOaPathLinkMap map;
        map.AddPathLinks(entered);
        std::vector<unsigned char> bytes = TkWriteDocument(72, [&](LcUWriteStream *stream) {
            map.WriteContentsImplicit(stream, LcOaBasePath::ImplicitChildIndex);
            map.WritePathLinks(stream, entered);
            EXPECT_FALSE(stream->IsError()) << c.name;
        });
        // The records in walk order, numbered 1, 2, ... as visited.
        std::vector<unsigned char> expected = TkWriteDocument(72, [&](LcUWriteStream *stream) {
            stream->WriteEnum(2);
            stream->WriteBitfield(LcOaBasePath::ImplicitChildIndex);
            for (const Record &record : c.records) {
                stream->WriteInt32(record.depth);
                stream->WriteInt32(record.index);
            }
            stream->WriteInt32(0);
            stream->WriteInt32((int)c.ids.size());
            for (unsigned id : c.ids)
                stream->WriteNat32(id);
        });
        EXPECT_EQ(bytes, expected) << c.name;

        if (!c.twice && c.insertAfterLinks < 0) {
            ASSERT_TRUE(TkReadDocument(bytes, [&](LcUReadStream *stream) {
                LcOaPathLinkMap read(root);
                read.ReadContentsImplicit(stream, 0);
                Links back;
                EXPECT_EQ(read.ReadPathLinks(stream, &back, 0), LcOaBasePath::ImplicitExact);
                EXPECT_EQ(Vec(back), Vec(entered)) << c.name;
            }));
        }
        p->Unref();
    }
}

} // namespace
