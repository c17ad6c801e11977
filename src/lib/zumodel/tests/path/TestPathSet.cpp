// Path sets and path maps: the tree of shared prefixes under adds, removes
// and minimizing, iteration order, the explicit and implicit tree forms, and
// references by number read back against an edited model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/LcOaArchive.h"
#include "fuzz/TkPathFuzzModel.h"
#include "path/TkPathStreams.h"
#include "pathset/LcOaPathMap.h"
#include "pathset/LcOaPathSet.h"
#include "scene/TkGraphNodes.h"
#include "stream/LcUStream.h"

namespace
{

using Match = LcOaBasePath::ImplicitMatch;

// Path sets and maps are built over a small fuzz model, changed, and compared as whole lists of
// paths, so the order of iteration is checked along with the content. P spells a path from its
// root down, and Paths walks a set's iterator to list what it holds. The fixture keeps one
// reference to the model and borrows the groups below it. Stream tests write records in one
// callback and must read them in the same order in the next, because nothing in between marks
// where a record starts.
LcOaTempPath P(std::initializer_list<LcOaNode *> nodes)
{
    LcOaTempPath path;
    for (LcOaNode *node : nodes)
        path.Push(node);
    return path;
}

std::vector<LcOaTempPath> Paths(const LcOaPathSet &set)
{
    std::vector<LcOaTempPath> out;
    for (LcOaPathSetIt it = set.Begin(); it.IsValid(); ++it)
        out.push_back(*it);
    return out;
}

// The fuzz model: P holds groups 0, 1, 2 and 2 again (four leaves each,
// groups 0 and 2 then the shared group holding one leaf).
class PathSetTest : public TkGraphTest
{
protected:
    void SetUp() override
    {
        TkGraphTest::SetUp();
        LcOaArchive::Initialise();
        m_p = TkPathFuzzModel::Make(nullptr);
        for (int i = 0; i < 3; ++i)
            m_g[i] = static_cast<LcOaGroup *>(m_p->GetChild(i));
        m_shared = static_cast<LcOaGroup *>(m_g[0]->GetChild(4));
    }
    // The model goes while the archive classes are still up, the reverse of SetUp. The group
    // pointers hold no reference of their own and dangle from here on.
    void TearDown() override
    {
        m_p->Unref();
        LcOaArchive::Terminate();
        TkGraphTest::TearDown();
    }
    // The index is looked up at the time of the call. After an insert at the front of group 0, the
    // node that was Leaf(0, 2) answers to Leaf(0, 3).
    LcOaNode *Leaf(int g, int i) const { return m_g[g]->GetChild(i); }

    LcOaPartition *m_p = nullptr;
    LcOaGroup *m_g[3] = {};
    LcOaGroup *m_shared = nullptr;
};

TEST_F(PathSetTest, PrefixesShareStepsAndLongerPathsReplaceShorter)
{
    LcOaPathSet set;
    const LcOaPathSetNode *ab = set.Add(P({m_p, m_g[0], Leaf(0, 1)}), 0);
    ASSERT_NE(ab, nullptr);
    // A prefix of a path in the set changes nothing and answers its step.
    const LcOaPathSetNode *a = set.Add(P({m_p, m_g[0]}), 0);
    EXPECT_EQ(a, ab->GetParent());
    EXPECT_EQ(Paths(set), (std::vector<LcOaTempPath>{P({m_p, m_g[0], Leaf(0, 1)})}));
    // A longer path through a leaf takes its place.
    set.Add(P({m_p, m_g[0], m_shared, m_shared->GetChild(0)}), 0);
    set.Add(P({m_p, m_g[2]}), 0);
    EXPECT_EQ(set.Add(P({m_g[1]}), 0), nullptr);
    // Group 0 now branches into its leaf 1 and the shared group, and group 2 follows. The refused
    // path, which starts at group 1 instead of the partition, left no trace.
    EXPECT_EQ(Paths(set), (std::vector<LcOaTempPath>{P({m_p, m_g[0], Leaf(0, 1)}),
                                                     P({m_p, m_g[0], m_shared, m_shared->GetChild(0)}),
                                                     P({m_p, m_g[2]})}));
    // PathSubPath means that the path asked for is the beginning of a stored one, PathCovered that
    // a stored one is the beginning of it. Group 0 alone is unrelated although it is a step in the
    // tree, because matching starts at the root.
    struct Case
    {
        LcOaTempPath path;
        LcOaPathSet::MatchType type;
    } cases[] = {
        {P({m_p, m_g[0], Leaf(0, 1)}), LcOaPathSet::PathInSet},
        {P({m_p, m_g[0]}), LcOaPathSet::PathSubPath},
        {P({m_p, m_g[2], Leaf(2, 0)}), LcOaPathSet::PathCovered},
        {P({m_p, m_g[1]}), LcOaPathSet::PathUnrelated},
        {P({m_g[0]}), LcOaPathSet::PathUnrelated},
        {LcOaTempPath(), LcOaPathSet::PathUnrelated},
    };
    for (const Case &c : cases)
        EXPECT_EQ(set.Match(c.path, nullptr), c.type) << c.path.GetLength();
    EXPECT_TRUE(set.IsContainedByPathInSet(Leaf(2, 3)));
    EXPECT_FALSE(set.IsContainedByPathInSet(Leaf(1, 3)));
    // The node need not end a stored path: the shared group stands only as an inner step, with its
    // leaf below it.
    EXPECT_TRUE(set.IsTailOfPathInSet(m_shared));

    // A copy is deep.
    LcOaPathSet copy(set);
    // The source is emptied before the copy is counted, so steps shared between the two would show
    // up as missing paths.
    set.Clear();
    EXPECT_EQ(Paths(copy).size(), 3u);
}

TEST_F(PathSetTest, RemovalsCollapseChainsAndMoveTheLastChild)
{
    LcOaPathSet set;
    for (int i = 0; i < 4; ++i)
        set.Add(P({m_p, m_g[1], Leaf(1, i)}), 0);
    // The children 0, 1, 2, 3 become 0, 3, 2. A position among the children therefore does not
    // survive a removal.
    set.Remove(P({m_p, m_g[1], Leaf(1, 1)}), 0);
    // The last child took the hole.
    EXPECT_EQ(Paths(set),
              (std::vector<LcOaTempPath>{P({m_p, m_g[1], Leaf(1, 0)}), P({m_p, m_g[1], Leaf(1, 3)}),
                                         P({m_p, m_g[1], Leaf(1, 2)})}));
    // This form takes a node instead of a path and finds the stored path that ends there.
    set.Remove(Leaf(1, 3), 1);
    set.Remove(Leaf(1, 2), 1);
    EXPECT_EQ(Paths(set).size(), 1u);
    // The only leaf of a chain takes the chain with it.
    set.Remove(Leaf(1, 0), 1);
    // If the steps above the last leaf stayed behind, the set would hold the bare partition, which
    // stands for the whole model instead of nothing.
    EXPECT_TRUE(set.IsEmpty());
}

TEST_F(PathSetTest, MinimizeCollapsesCompleteGroups)
{
    LcOaPathSet set;
    for (int i = 0; i < 4; ++i)
        set.Add(P({m_p, m_g[1], Leaf(1, i)}), 0);
    set.Add(P({m_p, m_g[0], Leaf(0, 0)}), 0);
    set.Minimize();
    // The root has more tree children than... no: P has four children and
    // the tree two, so nothing below the root is tried.
    EXPECT_EQ(Paths(set).size(), 5u);
    LcOaPathSet group;
    for (int i = 0; i < 4; ++i)
        group.Add(P({m_p, m_g[1], Leaf(1, i)}), 0);
    // Match hands out the tree step it stopped at. Minimizing from that step compares group 1 with
    // its own four leaves and leaves the partition's children out of it.
    const LcOaPathSetNode *step = nullptr;
    ASSERT_EQ(group.Match(P({m_p, m_g[1]}), &step), LcOaPathSet::PathSubPath);
    const_cast<LcOaPathSetNode *>(step)->Minimize(1);
    EXPECT_EQ(Paths(group), (std::vector<LcOaTempPath>{P({m_p, m_g[1]})}));
    // Group 2 stands twice under P: both instances share one step, so the
    // partition never collapses through it.
    LcOaPathSet twice;
    // These three paths cover all the groups of the model, yet the tree has three steps against
    // the partition's four children.
    for (int g = 0; g < 3; ++g)
        twice.Add(P({m_p, m_g[g]}), 0);
    twice.Minimize();
    EXPECT_EQ(Paths(twice).size(), 3u);
}

TEST_F(PathSetTest, TreeFormsReadBackAgainstAnEditedModel)
{
    LcOaPathMap map;
    map.AddPath(P({m_p, m_g[0], Leaf(0, 2)}));
    map.AddPath(P({m_p, m_g[2], Leaf(2, 1)}));
    map.AddPath(P({m_p, m_g[0], m_shared, m_shared->GetChild(0)}));
    // Group 1 stands once under the partition, so this adds a single path, the map's fourth, and
    // reading it back can answer ImplicitUnique.
    map.AddPathsBetween(Leaf(1, 3));
    // The selection lists its paths in the opposite order to the map, which shows below that a set
    // read back keeps its own order.
    LcOaPathSet selection;
    selection.Add(P({m_p, m_g[2], Leaf(2, 1)}), 0);
    selection.Add(P({m_p, m_g[0], Leaf(0, 2)}), 0);
    // The map's contents go first, since the records after them refer to its paths. The last
    // record is the map's set alone, readable without a map.
    std::vector<unsigned char> bytes = TkWriteDocument(72, [&](LcUWriteStream *stream) {
        map.WriteContentsImplicit(stream, 0xDF);
        map.WritePath(stream, nullptr);
        map.WritePathContents(stream, P({m_p, m_g[2], Leaf(2, 1)}));
        map.WritePathsBetween(stream, Leaf(1, 3));
        map.WritePathSet(stream, selection);
        map.GetSet().WriteContentsImplicit(stream, 0xDF);
    });
    // Siblings inserted before the stored items.
    m_p->InsertChild(0, new LcOaGroup);
    // Every group moves up one place under the partition, and the stored leaves move from 2 to 3
    // in group 0 and from 1 to 2 in group 2. Group 1 keeps its leaves in place. Reading by bare
    // position would give the wrong nodes.
    m_g[0]->InsertChild(0, new TkPathFuzzLeaf(TkBox(7, 7, 7, 8, 8, 8)));
    m_g[2]->InsertChild(1, new TkPathFuzzLeaf(TkBox(7, 7, 7, 8, 8, 8)));
    // The run paths are rebuilt after the last insert, so the reads below meet the model in its
    // edited state.
    ASSERT_EQ(m_p->BuildRunPaths(), 1);

    ASSERT_TRUE(TkReadDocument(bytes, [&](LcUReadStream *stream) {
        LcOaPathMap read;
        read.ReadContentsImplicit(m_p, stream, 0);
        LcOaTempPath path;
        EXPECT_EQ(read.ReadPathTK3(stream, &path), LcOaBasePath::ImplicitNull);
        EXPECT_EQ(read.ReadPathContents(stream, &path), LcOaBasePath::ImplicitExact);
        // Leaf(2, 2) is the very node that was written as Leaf(2, 1).
        EXPECT_EQ(path, P({m_p, m_g[2], Leaf(2, 2)}));
        LcOaNode *node = nullptr;
        EXPECT_EQ(read.ReadPathsBetween(stream, &node), LcOaBasePath::ImplicitUnique);
        EXPECT_EQ(node, Leaf(1, 3));
        LcOaPathSet readSelection;
        EXPECT_EQ(read.ReadPathSetContents(stream, &readSelection), LcOaBasePath::ImplicitUnique);
        EXPECT_EQ(Paths(readSelection),
                  (std::vector<LcOaTempPath>{P({m_p, m_g[2], Leaf(2, 2)}), P({m_p, m_g[0], Leaf(0, 3)})}));
        LcOaPathSet set;
        EXPECT_EQ(set.ReadContentsImplicit(m_p, stream, 0), LcOaBasePath::ImplicitExact);
        EXPECT_EQ(Paths(set), Paths(read.GetSet()));
        // Three paths were added one by one and one through AddPathsBetween.
        EXPECT_EQ(Paths(set).size(), 4u);
        EXPECT_FALSE(stream->IsError());
    }));
}

TEST_F(PathSetTest, WholePartitionAndEmptySetsKeepTheirForms)
{
    LcOaPathSet whole;
    whole.Add(P({m_p}), 0);
    LcOaPathSet empty;
    std::vector<unsigned char> bytes = TkWriteDocument(72, [&](LcUWriteStream *stream) {
        whole.WriteContentsImplicit(stream, 0xDF);
        empty.WriteContentsImplicit(stream, 0xDF);
        // Two raw values follow the sets: -1 is read as a path set of a map, 9 as the start of a
        // tree.
        stream->WriteInt32(-1);
        stream->WriteEnum(9);
    });
    ASSERT_TRUE(TkReadDocument(bytes, [&](LcUReadStream *stream) {
        LcOaPathSet set;
        EXPECT_EQ(set.ReadContentsImplicit(m_p, stream, 0), LcOaBasePath::ImplicitExact);
        EXPECT_EQ(Paths(set), (std::vector<LcOaTempPath>{P({m_p})}));
        // The set still holds the whole partition from the first read, so an empty form has to
        // replace the content, not add to it.
        EXPECT_EQ(set.ReadContentsImplicit(m_p, stream, 0), LcOaBasePath::ImplicitExact);
        EXPECT_TRUE(set.IsEmpty());
        LcOaPathMap map;
        LcOaPathSet kept;
        // A path put in beforehand shows that a read answering ImplicitNone leaves the caller's
        // set filled.
        kept.Add(P({m_p, m_g[1]}), 0);
        EXPECT_EQ(map.ReadPathSetContents(stream, &kept), LcOaBasePath::ImplicitNone);
        EXPECT_EQ(Paths(kept).size(), 1u);
        EXPECT_EQ(set.ReadContentsImplicit(m_p, stream, 0), LcOaBasePath::ImplicitNone);
        // The error does not make TkReadDocument fail: it answers 1 once the document has opened,
        // so the stream itself must be asked.
        EXPECT_EQ(stream->GetError(), LcUStream::ePARSE_ERROR);
    }));
}

TEST_F(PathSetTest, ExplicitFormRoundTripsThroughAnArchive)
{
    // Groups only, so that the archive writes the whole graph.
    LcOaGroup *p = new LcOaGroup;
    p->Ref();
    LcOaGroup *a = new LcOaGroup;
    LcOaGroup *b = new LcOaGroup;
    LcOaGroup *c = new LcOaGroup;
    a->AddChild(b);
    p->AddChild(a);
    p->AddChild(c);
    LcOaPathSet set;
    set.Add(P({p, a, b}), 0);
    set.Add(P({p, c}), 0);
    std::vector<unsigned char> bytes = TkWriteDocument(72, [&](LcUWriteStream *stream) {
        // ReadContents is given no model, so the nodes of its paths have to come from the stream.
        // That is why the graph is written ahead of the set.
        LcOaBase::Write(stream, p);
        set.WriteContents(stream);
    });
    p->Unref();
    ASSERT_TRUE(TkReadDocument(bytes, [&](LcUReadStream *stream) {
        LcOaBase *root = LcOaBase::Read(stream);
        // A failed ASSERT leaves just this callback, not the test.
        ASSERT_NE(root, nullptr);
        root->Ref();
        LcOaPathSet read;
        read.ReadContents(stream);
        EXPECT_FALSE(stream->IsError());
        std::vector<LcOaTempPath> paths = Paths(read);
        ASSERT_EQ(paths.size(), 2u);
        LcOaGroup *readA = static_cast<LcOaGroup *>(static_cast<LcOaGroup *>(root)->GetChild(0));
        // The list takes LcOaNode pointers, and root is held as its base class, hence the casts.
        EXPECT_EQ(paths[0], P({static_cast<LcOaNode *>(root), readA, readA->GetChild(0)}));
        EXPECT_EQ(paths[1], P({static_cast<LcOaNode *>(root), static_cast<LcOaGroup *>(root)->GetChild(1)}));
        // The paths are dropped before the reference that keeps their nodes alive.
        read.Clear();
        root->Unref();
    }));
}

} // namespace
