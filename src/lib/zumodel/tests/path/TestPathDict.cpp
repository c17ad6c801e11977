// Path dictionaries: values per occurrence and per node, handed to the
// owner's protocol whenever the dictionary lets go of them, written as
// numbers of the stream's path link map (or of a path map in the old form)
// and read back against an edited model, dropping what is gone.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "archive/LcOaArchive.h"
#include "fuzz/TkPathFuzzModel.h"
#include "object/LcOaBase.h"
#include "object/LcOaBaseStreamContext.h"
#include "path/LcOaPathLinkMap.h"
#include "path/LcOaPathValidator.h"
#include "path/TkPathStreams.h"
#include "pathset/LcOaObjectProtocol.h"
#include "pathset/LcOaPathMap.h"
#include "pathset/LcOaPathVoidPtrDict.h"
#include "pathset/LcOaPathVoidPtrDictIt.h"
#include "scene/TkGraphNodes.h"
#include "stream/LcUStream.h"

namespace
{

// Values are ints; every free is counted by value.
class IntProtocol : public LcOaObjectProtocol
{
public:
    // The count is keyed by the pointed-to int, so it has to be taken before the delete. The
    // method is const in the protocol, which is why m_freed is mutable. A null value must not
    // reach this method, since it is dereferenced at once.
    void FreeObject(void *value) const override
    {
        ++m_freed[*static_cast<int *>(value)];
        delete static_cast<int *>(value);
    }
    void SaveObject(LcUWriteStream *stream, const void *value) const override
    {
        stream->WriteInt32(*static_cast<const int *>(value));
    }
    // Each load makes a new heap int, which whoever receives it must give back through FreeObject.
    // SaveObject writes the same single int32, so the two have to change together.
    void *LoadObject(LcUReadStream *stream) const override { return new int(stream->ReadInt32()); }
    int IsPartialWrite() const override { return m_partial; }
    // The comparison is strict: with a threshold of 100, the values 1 and 2 are refused and 101
    // would be accepted.
    int ShouldWriteObject(const LcUWriteStream *, const void *value) const override
    {
        return *static_cast<const int *>(value) > m_threshold;
    }

    int m_partial = 0;
    int m_threshold = 0;
    mutable std::map<int, int> m_freed;
};

// Refuses every link, so validating with it has to empty a dictionary.
class RefuseAll : public LcOaPathValidator
{
public:
    int IsValid(const LcOaPathLink *) override { return 0; }
};

class PathDictTest : public TkGraphTest
{
protected:
    void SetUp() override
    {
        // The base fixture and the archive come up before the model is built, and TearDown undoes
        // the three steps in reverse, so the model is released while both are still there.
        TkGraphTest::SetUp();
        LcOaArchive::Initialise();
        m_p = TkPathFuzzModel::Make(nullptr);
    }
    void TearDown() override
    {
        m_p->Unref();
        LcOaArchive::Terminate();
        TkGraphTest::TearDown();
    }
    // Builds the route partition, child g, child i of that group and returns its link. The indices
    // are looked up at the time of the call, so after an edit the same numbers can name another
    // leaf. Child g must be a group, because the cast is unchecked.
    const LcOaPathLink *Link(int g, int i) const
    {
        LcOaTempPath path;
        path.Push(m_p);
        path.Push(m_p->GetChild(g));
        path.Push(static_cast<LcOaGroup *>(m_p->GetChild(g))->GetChild(i));
        return path.FindLink();
    }

    LcOaPartition *m_p = nullptr;
    IntProtocol m_protocol;
};

TEST_F(PathDictTest, ValuesGoToTheProtocolWhenLetGo)
{
    {
        LcOaPathVoidPtrDict dict(&m_protocol);
        // Enter returns 1 for a new key and 0 when it replaces a value, which is then freed. A key
        // held with a null value counts as new again: both calls for Link(0, 1) return 1, yet it
        // is one entry, so the size is 4 and not 5.
        EXPECT_EQ(dict.Enter(Link(0, 0), new int(1)), 1);
        EXPECT_EQ(dict.Enter(Link(0, 0), new int(2)), 0);
        EXPECT_EQ(m_protocol.m_freed[1], 1);
        EXPECT_EQ(dict.Enter(Link(0, 1), nullptr), 1);
        EXPECT_EQ(dict.Enter(Link(0, 1), new int(3)), 1);
        EXPECT_EQ(dict.Enter(m_p->GetChild(1), new int(4)), 1);
        EXPECT_EQ(dict.Enter(m_p->GetChild(0), nullptr), 1);
        EXPECT_EQ(dict.Size(), 4);
        EXPECT_EQ(dict.GetNumNodes(), 2);
        // Remove returns 0 here although the entry does go, as the node count falling from 2 to 1
        // shows. The entry held null, so the return value cannot be used to tell whether the key
        // was present.
        EXPECT_EQ(dict.Remove(m_p->GetChild(0)), 0);
        EXPECT_EQ(dict.GetNumNodes(), 1);
        // FindAndRemove passes ownership of the value to the caller without freeing it. The test
        // therefore frees it itself, which gives the one count for 3 in the map compared below.
        void *taken = dict.FindAndRemove(Link(0, 1));
        EXPECT_EQ(*static_cast<int *>(taken), 3);
        m_protocol.FreeObject(taken);
    }
    // The destructor freed 2 and 4, each once.
    EXPECT_EQ(m_protocol.m_freed, (std::map<int, int>{{1, 1}, {2, 1}, {3, 1}, {4, 1}}));

    // One entry of each sort: a path with a value, a path with null and a node with a value.
    // Validation must drop them all and free just 5 and 6, though RefuseAll overrides only the
    // question about links.
    LcOaPathVoidPtrDict dict(&m_protocol);
    dict.Enter(Link(1, 0), new int(5));
    dict.Enter(Link(1, 1), nullptr);
    dict.Enter(m_p->GetChild(2), new int(6));
    RefuseAll refuse;
    dict.Validate(&refuse);
    EXPECT_TRUE(dict.IsEmpty());
    EXPECT_EQ(m_protocol.m_freed[5], 1);
    EXPECT_EQ(m_protocol.m_freed[6], 1);

    // IntProtocol does not override CopyObject, so the inherited one is tested. Null copies to
    // null, and the copy of a stack int must be a heap int of its own, because FreeObject deletes
    // it.
    EXPECT_EQ(m_protocol.CopyObject(nullptr), nullptr);
    int seven = 7;
    int *copy = static_cast<int *>(m_protocol.CopyObject(&seven));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(*copy, 7);
    m_protocol.FreeObject(copy);
}

TEST_F(PathDictTest, IteratorsWalkPathEntriesBeforeNodeEntries)
{
    LcOaPathVoidPtrDict dict(&m_protocol);
    // An empty dictionary's walks end at once.
    EXPECT_FALSE(dict.Begin().IsValid());
    EXPECT_FALSE(dict.BeginPaths().IsValid());
    EXPECT_FALSE(dict.BeginNodes().IsValid());
    EXPECT_FALSE(LcOaPathVoidPtrDictIt().IsValid());

    // Links and nodes share one map keyed by plain address, so the comparison with what the walk
    // saw does not depend on the order inside each group of entries.
    std::map<const void *, int> entered;
    for (int i = 0; i < 3; ++i) {
        dict.Enter(Link(0, i), new int(i));
        entered[Link(0, i)] = i;
    }
    for (int g = 0; g < 2; ++g) {
        dict.Enter(m_p->GetChild(g), new int(10 + g));
        entered[m_p->GetChild(g)] = 10 + g;
    }

    // Every entry once, the three path entries first; values edited in
    // place stay the dictionary's.
    std::map<const void *, int> seen;
    int index = 0;
    for (LcOaPathVoidPtrDictIt it = dict.Begin(); it.IsValid(); it.Next(), ++index) {
        if (index < 3) {
            ASSERT_TRUE(it.IsPathValid()) << index;
            EXPECT_FALSE(it.IsNodeValid());
            // The old value is recorded before the edit adds 100, so seen can still be compared
            // with entered.
            seen[it.GetPathKey()] = *static_cast<int *>(it.GetPathValue());
            *static_cast<int *>(it.EditPathValue()) += 100;
        } else {
            ASSERT_TRUE(it.IsNodeValid()) << index;
            EXPECT_FALSE(it.IsPathValid());
            seen[it.GetNodeKey()] = *static_cast<int *>(it.GetNodeValue());
            // EditNodeValue gives a reference to the dictionary's own slot. Assigning to it frees
            // nothing, so the old int is freed first; the new one then belongs to the dictionary.
            void *&value = it.EditNodeValue();
            m_protocol.FreeObject(value);
            value = new int(200);
        }
    }
    // The count catches an entry visited twice, which the map comparison alone would miss because
    // a repeated key just overwrites itself.
    EXPECT_EQ(index, dict.Size());
    EXPECT_EQ(seen, entered);

    // The separate iterators must see the edits made through the combined one: path value 2 is now
    // 102, and both node values are 200.
    int paths = 0;
    for (LcOaPathVoidPtrDictPathIt it = dict.BeginPaths(); it.IsValid(); it.Next(), ++paths)
        EXPECT_EQ(*static_cast<int *>(it.GetValue()), entered[it.GetKey()] + 100);
    int nodes = 0;
    for (LcOaPathVoidPtrDictNodeIt it = dict.BeginNodes(); it.IsValid(); it.Next(), ++nodes)
        EXPECT_EQ(*static_cast<int *>(it.GetValue()), 200);
    EXPECT_EQ(paths, 3);
    EXPECT_EQ(nodes, 2);

    // Swapped iterators trade places; a copy walks on its own.
    LcOaPathVoidPtrDictIt start = dict.Begin();
    LcOaPathVoidPtrDictIt end;
    start.Swap(end);
    EXPECT_FALSE(start.IsValid());
    ASSERT_TRUE(end.IsPathValid());
    // Three path entries exist, so the step after the first lands on another path entry with a
    // different key, while the iterator copied from stays put.
    LcOaPathVoidPtrDictIt copy = end;
    copy.Next();
    EXPECT_NE(copy.GetPathKey(), end.GetPathKey());
}

TEST_F(PathDictTest, EntriesSurviveAnEditedModelThroughTheStreamsMap)
{
    LcOaPathVoidPtrDict dict(&m_protocol);
    dict.Enter(Link(2, 1), new int(10));
    dict.Enter(Link(1, 3), new int(11));
    dict.Enter(Link(0, 2), new int(12));
    dict.Enter(static_cast<LcOaGroup *>(m_p->GetChild(0))->GetChild(4), new int(13));
    std::vector<unsigned char> bytes = TkWriteDocument(72, [&](LcUWriteStream *stream) {
        // The order matters: Prewrite puts the dictionary's links in the map, the map is written,
        // and only then the dictionary, whose entries refer to the map by number.
        LcOaPathLinkMap *map = LcOaBase::GetBaseStreamContext(stream)->GetPathLinkMap();
        dict.Prewrite(stream, map);
        map->WriteContentsImplicit(stream, 0xDF);
        dict.WriteContents(stream);
        EXPECT_FALSE(stream->IsError());
    });
    // Group 1 goes; group 0 gets a leaf in front.
    m_p->RemoveChild(1);
    // Removing group 1 turns old group 2 into group 1, so the entry at Link(2, 1) is looked for at
    // Link(1, 1). The new front leaf shifts group 0 by one: leaf 2 becomes 3 and leaf 4 becomes 5.
    static_cast<LcOaGroup *>(m_p->GetChild(0))->InsertChild(0, new TkPathFuzzLeaf(TkBox(8, 8, 8, 9, 9, 9)));
    ASSERT_EQ(m_p->BuildRunPaths(), 1);

    ASSERT_TRUE(TkReadDocument(bytes, [&](LcUReadStream *stream) {
        LcOaPathLinkMap *map = LcOaBase::GetBaseStreamContext(stream)->GetPathLinkMap();
        // The root must be set before the map is read, so that stored routes are matched against
        // the edited model, and the map must be read before the dictionary that uses its numbers.
        map->SetRoot(m_p->GetRootLink());
        map->ReadContentsImplicit(stream, 0);
        LcOaPathVoidPtrDict read(&m_protocol);
        read.ReadContents(stream, 0);
        EXPECT_FALSE(stream->IsError());
        void *value = nullptr;
        ASSERT_TRUE(read.Find(Link(1, 1), &value));
        EXPECT_EQ(*static_cast<int *>(value), 10);
        ASSERT_TRUE(read.Find(Link(0, 3), &value));
        EXPECT_EQ(*static_cast<int *>(value), 12);
        ASSERT_TRUE(read.Find(static_cast<LcOaGroup *>(m_p->GetChild(0))->GetChild(5), &value));
        EXPECT_EQ(*static_cast<int *>(value), 13);
        // The entry of the removed group's leaf was dropped, its value freed.
        EXPECT_EQ(read.Size(), 3);
        // The written dictionary is still alive and owns its own 11, so this single free is that
        // of the int loaded from the stream.
        EXPECT_EQ(m_protocol.m_freed[11], 1);
    }));
}

TEST_F(PathDictTest, PartialWriterThatRefusesEverythingWritesTwoZeros)
{
    m_protocol.m_partial = 1;
    m_protocol.m_threshold = 100;
    LcOaPathVoidPtrDict dict(&m_protocol);
    dict.Enter(Link(0, 0), new int(1));
    dict.Enter(m_p->GetChild(1), new int(2));
    std::vector<unsigned char> bytes = TkWriteDocument(72, [&](LcUWriteStream *stream) {
        LcOaPathLinkMap *map = LcOaBase::GetBaseStreamContext(stream)->GetPathLinkMap();
        dict.Prewrite(stream, map);
        // With both values refused, Prewrite gives the map nothing, not even a root, so the map is
        // not written at all before the dictionary.
        EXPECT_EQ(map->GetRoot(), nullptr);
        dict.WriteContents(stream);
        // A marker straight after the dictionary: reading 0, 0, 77 proves that it wrote two int32
        // zeros and nothing else.
        stream->WriteInt32(77);
    });
    ASSERT_TRUE(TkReadDocument(bytes, [&](LcUReadStream *stream) {
        EXPECT_EQ(stream->ReadInt32(), 0);
        EXPECT_EQ(stream->ReadInt32(), 0);
        EXPECT_EQ(stream->ReadInt32(), 77);
    }));
}

TEST_F(PathDictTest, OldFormThroughAPathMap)
{
    LcOaPathVoidPtrDict dict(&m_protocol);
    dict.Enter(Link(2, 2), new int(20));
    dict.Enter(static_cast<LcOaGroup *>(m_p->GetChild(1))->GetChild(0), new int(21));
    LcOaPathMap map;
    // The paths must be added before the map is written, because the dictionary's old form is
    // written and read with the help of that same map.
    dict.AddWritePathTK3(&map);
    std::vector<unsigned char> bytes = TkWriteDocument(72, [&](LcUWriteStream *stream) {
        map.WriteContentsImplicit(stream, 0xDF);
        dict.WriteContentsTK3(stream, &map);
        // A damaged entry kind.
        stream->WriteInt32(1);
        stream->WriteInt32(7);
    });
    ASSERT_TRUE(TkReadDocument(bytes, [&](LcUReadStream *stream) {
        LcOaPathMap read;
        read.ReadContentsImplicit(m_p, stream, 0);
        LcOaPathVoidPtrDict dictRead(&m_protocol);
        dictRead.ReadContentsTK3(stream, &read, 0);
        void *value = nullptr;
        ASSERT_TRUE(dictRead.Find(Link(2, 2), &value));
        EXPECT_EQ(*static_cast<int *>(value), 20);
        ASSERT_TRUE(dictRead.Find(static_cast<LcOaGroup *>(m_p->GetChild(1))->GetChild(0), &value));
        EXPECT_EQ(*static_cast<int *>(value), 21);
        EXPECT_FALSE(stream->IsError());
        // The second read starts at the damaged numbers, into a dictionary that still holds two
        // entries. It must set the parse error and leave the dictionary empty, without the earlier
        // entries. The error check just before shows that the first read did not cause it.
        dictRead.ReadContentsTK3(stream, &read, 0);
        EXPECT_EQ(stream->GetError(), LcUStream::ePARSE_ERROR);
        EXPECT_TRUE(dictRead.IsEmpty());
    }));
}

} // namespace
