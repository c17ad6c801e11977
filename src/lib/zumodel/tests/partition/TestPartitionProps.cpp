// Paged properties: a partition saved as a paged document keeps its nodes'
// property attributes in sub-streams that are read only when asked for,
// one sub-stream per lookup, in time linear in the nodes when they are read
// in order. A damaged sub-stream gives "Load Failed" placeholders and marks
// the page file corrupt, and such a partition is never written over its
// document. Graph edits that leave the stored counts running past the
// nodes are reported, not crashed on.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "PartitionTestSupport.h"
#include "TkTestFuzzSeeds.h"
#include "archive/LcOaArchive.h"
#include "attribute/LcOaExTextAttribute.h"
#include "chunk/LcUChunkStream.h"
#include "error/LcUError.h"
#include "platform/LcUSysFilePosix.h"
#include "paging/LcUPage.h"
#include "paging/LcUPageOutProgress.h"
#include "partition/LcOaPartitionPropsPageOut.h"
#include "partition/LcOaPartitionDocument.h"
#include "partition/LcOaPartitionPropsReadChunk.h"
#include "scene/LcOaExGroup.h"

using namespace parttest;

namespace
{

const int kPropsPerNode = 3;

std::u16string Wide(const std::string &text)
{
    return std::u16string(text.begin(), text.end());
}

const unsigned short *Chars(const std::u16string &text)
{
    return reinterpret_cast<const unsigned short *>(text.c_str());
}

std::string Narrow(const unsigned short *text)
{
    std::string out;
    for (; text && *text; ++text)
        out += (char)*text;
    return out;
}

// The text of property k of node i: long enough that a few thousand nodes
// fill several sub-streams.
std::string PropText(int node, int k)
{
    char head[32];
    std::snprintf(head, sizeof(head), "value-%05d-%d-", node, k);
    return head + std::string(60, (char)('a' + (node + k) % 26));
}

std::string PropName(int k)
{
    return "prop" + std::to_string(k);
}

void PutFileBytes(const std::string &path, const std::vector<unsigned char> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
}

std::vector<std::string> FolderNames(const std::string &folder)
{
    std::vector<std::string> names;
    if (DIR *dir = opendir(folder.c_str())) {
        while (dirent *entry = readdir(dir))
            if (std::strcmp(entry->d_name, ".") && std::strcmp(entry->d_name, ".."))
                names.push_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

std::vector<std::string> s_posts;

int RecordPost(int, const LcUComponent *, int, const void *, const char *text)
{
    s_posts.push_back(text ? text : "");
    return 1;
}

int CountPosts(const std::string &what)
{
    int n = 0;
    for (const std::string &post : s_posts)
        n += post.find(what) != std::string::npos;
    return n;
}

class PartitionPropsTest : public PartitionTest
{
protected:
    void SetUp() override
    {
        PartitionTest::SetUp();
        LcUChunkStream::Initialise();
        LcUPage::Initialise();
        LcUPage::ClearPageFileCorrupt();
        std::string pattern = LcUSysFilePosix::SystemTempDir() + "/zumodel-props-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        m_path = m_folder + "/model.tkd";
        s_posts.clear();
        LcUError::SetHandler(RecordPost, -1, nullptr);
    }

    void TearDown() override
    {
        LcUError::RemoveHandler(-1, nullptr);
        m_document.Close();
        LcUPage::ClearPageFileCorrupt();
        LcUPage::Terminate();
        LcUChunkStream::Terminate();
        if (!m_folder.empty())
            LcUSysFilePosix::RemoveTree(m_folder);
        PartitionTest::TearDown();
    }

    // Saves a partition of count groups, each with kPropsPerNode text
    // properties, and opens it again; the partition read, or null.
    LcOaPartition *SaveAndOpen(int count, int version = LcOaBase::eCURRENT_VERSION,
                               std::uint32_t segmentSize = 0)
    {
        AddPropGroups(count);
        if (!m_partition->BuildRunPaths())
            return nullptr;
        return SaveAtAndOpen(m_path, version, segmentSize);
    }

    void AddPropGroups(int count)
    {
        for (int i = 0; i < count; ++i)
            m_partition->AddChild(NewPropGroup(i));
    }

    // A group with the kPropsPerNode text properties of node id.
    static LcOaExGroup *NewPropGroup(int id)
    {
        LcOaExGroup *group = new LcOaExGroup;
        for (int k = 0; k < kPropsPerNode; ++k)
            group->AddAttribute(
                new LcOaExTextAttribute(Chars(Wide(PropName(k))), Chars(Wide(PropText(id, k)))));
        return group;
    }

    // Saves m_partition to path at version, with the property chunk in
    // segments of segmentSize bytes (0: plain), and opens it again.
    LcOaPartition *SaveAtAndOpen(const std::string &path, int version, std::uint32_t segmentSize)
    {
        LcOaPartitionDocument writer;
        writer.SetWriteVersion(version);
        writer.SetPropsSegmentSize(segmentSize);
        EXPECT_EQ(writer.Save(path.c_str(), m_partition), 1) << writer.GetError();
        return m_document.Open(path.c_str());
    }

    static LcOaNode *Node(LcOaPartition *partition, int i) { return partition->GetChildren()[(size_t)i]; }

    static int NumLoaded(const LcOaPartition *partition)
    {
        const LcOaPartitionPropsReadChunk *reader = partition->IsPropsLoader();
        int n = 0;
        for (int i = 0; reader && i < reader->GetNumCounts(); ++i)
            n += reader->IsStreamLoaded(i);
        return n;
    }

    // Property entries of node i that are loaded: 0 to kPropsPerNode.
    static int LoadedEntries(LcOaPartition *partition, int i)
    {
        LcOaNode *node = Node(partition, i);
        int n = 0;
        for (int k = 0; k < node->GetNumAttributes(); ++k)
            n += !node->IsUnloadedAttributeInternal(k);
        return n;
    }

    static std::string Text(LcOaPartition *partition, int i, int k)
    {
        const LcOaExTextAttribute *text =
            dynamic_cast<LcOaExTextAttribute *>(Node(partition, i)->GetAttribute(k));
        return text ? Narrow(text->GetTextString()) : std::string("<none>");
    }

    std::string m_folder;
    std::string m_path;
    LcOaPartitionDocument m_document;
};

TEST_F(PartitionPropsTest, EachLookupLoadsTheOneSubStreamThatHoldsTheNode)
{
    const int count = 3000;
    LcOaPartition *read = SaveAndOpen(count);
    ASSERT_NE(read, nullptr) << m_document.GetError();
    ASSERT_EQ((int)read->GetChildren().size(), count);
    const LcOaPartitionPropsReadChunk *reader = read->IsPropsLoader();
    ASSERT_NE(reader, nullptr);
    const int streams = reader->GetNumCounts();
    ASSERT_GT(streams, 4) << "the model must span several sub-streams";
    std::uint32_t total = 0;
    for (int i = 0; i < streams; ++i)
        total += reader->GetCount(i);
    EXPECT_EQ(total, (std::uint32_t)(count * kPropsPerNode));

    // Nothing is loaded after the read.
    EXPECT_EQ(read->IsAllPropsLoaded(), 0);
    EXPECT_EQ(NumLoaded(read), 0);
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(LoadedEntries(read, i), 0) << i;

    // One attribute loads one sub-stream; a node is never split.
    EXPECT_EQ(Text(read, count / 2, 1), PropText(count / 2, 1));
    EXPECT_EQ(NumLoaded(read), 1);
    int loadedNodes = 0;
    for (int i = 0; i < count; ++i) {
        const int entries = LoadedEntries(read, i);
        ASSERT_TRUE(entries == 0 || entries == kPropsPerNode) << i;
        loadedNodes += entries != 0;
    }
    EXPECT_GT(loadedNodes, 0);
    EXPECT_LT(loadedNodes, count / 2);

    // A second node of the same sub-stream reads nothing more; the first
    // node of the model one more sub-stream.
    EXPECT_EQ(Text(read, 0, 2), PropText(0, 2));
    EXPECT_EQ(NumLoaded(read), 2);

    read->LoadAllProps();
    EXPECT_EQ(read->IsAllPropsLoaded(), 1);
    for (int i = 0; i < count; ++i) {
        for (int k = 0; k < kPropsPerNode; ++k)
            ASSERT_EQ(Text(read, i, k), PropText(i, k)) << i << " " << k;
    }

    // Paged out, the entries are null again and come back on demand.
    EXPECT_EQ(read->PageOutAllProps(), 1);
    EXPECT_EQ(read->IsAllPropsLoaded(), 0);
    EXPECT_EQ(NumLoaded(read), 0);
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(LoadedEntries(read, i), 0) << i;
    EXPECT_EQ(Text(read, count - 1, 0), PropText(count - 1, 0));
    EXPECT_EQ(NumLoaded(read), 1);
    EXPECT_EQ(Narrow(LcUPage::GetPageFileCorrupt()), "");
}

TEST_F(PartitionPropsTest, ReadingEveryNodeInOrderIsLinear)
{
    const int count = 6000;
    LcOaPartition *read = SaveAndOpen(count);
    ASSERT_NE(read, nullptr) << m_document.GetError();
    const int streams = read->IsPropsLoader()->GetNumCounts();
    ASSERT_GT(streams, 10);
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(Text(read, i, 0), PropText(i, 0)) << i;
    // A walk from the first node on every lookup visits about
    // count * streams / 2 nodes; walking on from the last sub-stream visits
    // each node about once.
    EXPECT_LE(read->GetPropsWalkSteps(), (std::uint64_t)(2 * count));
    EXPECT_EQ(NumLoaded(read), streams);

    // Backwards, the lookups go round from the last sub-stream and still
    // find every node.
    EXPECT_EQ(read->PageOutAllProps(), 1);
    for (int i = count - 1; i >= 0; --i)
        ASSERT_EQ(Text(read, i, 2), PropText(i, 2)) << i;
}

TEST_F(PartitionPropsTest, ReadingThePropertyChunkWholeLoadsEveryProperty)
{
    // A reader that reads every chunk of the document reads the property
    // chunk too: that loads all sub-streams into the nodes.
    const int count = 3000;
    LcOaPartition *read = SaveAndOpen(count);
    ASSERT_NE(read, nullptr) << m_document.GetError();
    LcOaPartitionPropsReadChunk *reader = read->IsPropsLoader();
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(reader->IsLoaded(), 0);
    EXPECT_EQ(reader->EnsureLoaded(), 1);
    EXPECT_EQ(read->IsAllPropsLoaded(), 1);
    EXPECT_EQ(Narrow(LcUPage::GetPageFileCorrupt()), "");
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(LoadedEntries(read, i), kPropsPerNode) << i;
        ASSERT_EQ(Text(read, i, 1), PropText(i, 1)) << i;
    }
    // Paged out, they load again one sub-stream at a time.
    EXPECT_EQ(read->PageOutAllProps(), 1);
    EXPECT_EQ(Text(read, count / 3, 0), PropText(count / 3, 0));
    EXPECT_EQ(NumLoaded(read), 1);
}

TEST_F(PartitionPropsTest, SavingOverTheOpenDocumentKeepsEveryProperty)
{
    // Saving reads the properties not yet loaded from the open document
    // while the new one is written beside it; the partition then reads from
    // the new document.
    const int count = 3000;
    LcOaPartition *read = SaveAndOpen(count);
    ASSERT_NE(read, nullptr) << m_document.GetError();
    EXPECT_EQ(Text(read, 7, 1), PropText(7, 1));
    ASSERT_EQ(m_document.Save(m_path.c_str()), 1) << m_document.GetError();
    ASSERT_EQ(m_document.GetPartition(), read);
    ASSERT_NE(read->IsPropsLoader(), nullptr);
    EXPECT_EQ(read->IsAllPropsLoaded(), 1);
    EXPECT_EQ(FolderNames(m_folder), std::vector<std::string>{"model.tkd"});

    EXPECT_EQ(read->PageOutAllProps(), 1);
    EXPECT_EQ(NumLoaded(read), 0);
    for (int i = count - 1; i >= 0; i -= 7)
        ASSERT_EQ(Text(read, i, 2), PropText(i, 2)) << i;

    LcOaPartitionDocument again;
    LcOaPartition *reread = again.Open(m_path.c_str());
    ASSERT_NE(reread, nullptr) << again.GetError();
    ASSERT_EQ((int)reread->GetChildren().size(), count);
    reread->LoadAllProps();
    for (int i = 0; i < count; ++i) {
        for (int k = 0; k < kPropsPerNode; ++k)
            ASSERT_EQ(Text(reread, i, k), PropText(i, k)) << i << " " << k;
    }
    EXPECT_EQ(Narrow(LcUPage::GetPageFileCorrupt()), "");
}

// Only a regular file is opened: a FIFO would block the open until a writer
// came, a folder or device is no document.
TEST_F(PartitionPropsTest, OnlyRegularFilesAreOpened)
{
    const std::string fifo = m_folder + "/fifo.tkd";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string &path : {fifo, m_folder, std::string("/dev/null"), m_folder + "/missing.tkd"}) {
        SCOPED_TRACE(path);
        LcOaPartitionDocument document;
        EXPECT_EQ(document.Open(path.c_str()), nullptr);
        EXPECT_EQ(document.GetError(), (int)LcUChunkStream::eNO_FILE);
    }
}

TEST_F(PartitionPropsTest, DamagedSubStreamGivesPlaceholdersAndIsNeverSavedOver)
{
    const int count = 3000;
    ASSERT_NE(SaveAndOpen(count), nullptr) << m_document.GetError();
    m_document.Close();

    // One byte of the first node's first property: the class tag of its
    // record, just before its name.
    std::vector<unsigned char> bytes = TkTestFileBytes(m_path);
    const std::string first = PropText(0, 0);
    auto at = std::search(bytes.begin(), bytes.end(), first.begin(), first.end());
    ASSERT_NE(at, bytes.end());
    const std::string name = PropName(0);
    auto record = std::find_end(bytes.begin(), at, name.begin(), name.end());
    ASSERT_NE(record, at);
    std::vector<unsigned char> damaged = bytes;

    bool placeholders = false;
    // The first of the bytes before the name that the reader refuses.
    for (size_t back = 1; back <= 24 && !placeholders; ++back) {
        damaged = bytes;
        damaged[(size_t)(record - bytes.begin()) - back] ^= 0xA5;
        PutFileBytes(m_path, damaged);
        LcUPage::ClearPageFileCorrupt();
        LcOaPartition *read = m_document.Open(m_path.c_str());
        ASSERT_NE(read, nullptr) << "only the property chunk is damaged";
        placeholders = Text(read, 0, 0) == "Load Failed";
        if (!placeholders)
            m_document.Close();
    }

    ASSERT_TRUE(placeholders) << "no byte before the record made it unreadable";
    LcOaPartition *read = m_document.GetPartition();

    // Every entry of the sub-stream after the damage is a placeholder named
    // and reading "Load Failed"; the page file is marked corrupt.
    const LcOaSceneBase *placeholder = Node(read, 0)->GetAttribute(0);
    EXPECT_EQ(Narrow(placeholder->GetUserNameEx()), "Load Failed");
    EXPECT_EQ(Text(read, 0, 1), "Load Failed");
    EXPECT_EQ(Text(read, 1, 0), "Load Failed");
    EXPECT_EQ(Narrow(LcUPage::GetPageFileCorrupt()), "LcOaPartitionPropsReadChunk:End");
    EXPECT_EQ(read->HasLoadFailedProps(), 1);
    // Other sub-streams still read.
    EXPECT_EQ(Text(read, count - 1, 2), PropText(count - 1, 2));

    // Neither the paged writer nor the archive writes it over the document,
    // and no temporary file is left behind.
    EXPECT_EQ(m_document.Save(m_path.c_str()), 0);
    EXPECT_EQ(TkTestFileBytes(m_path), damaged);
    {
        LcOaArchive archive(nullptr);
        EXPECT_EQ(archive.WriteFile(m_path.c_str(), read), 0);
    }
    EXPECT_EQ(TkTestFileBytes(m_path), damaged);
    EXPECT_EQ(FolderNames(m_folder), std::vector<std::string>{"model.tkd"});
    EXPECT_GE(CountPosts("would be lost"), 1);

    // A placeholder that was paged out is no longer held: the properties
    // would load again (and fail again) when written, so the write is still
    // refused.
    EXPECT_EQ(read->PageOutAllProps(), 1);
    EXPECT_EQ(m_document.Save(m_path.c_str()), 0);
    EXPECT_EQ(TkTestFileBytes(m_path), damaged);
}

TEST_F(PartitionPropsTest, DamagedStoredCountsAreRefusedOrReported)
{
    const int count = 3000;
    LcOaPartition *read = SaveAndOpen(count);
    ASSERT_NE(read, nullptr) << m_document.GetError();
    std::vector<std::int32_t> stored;
    const LcOaPartitionPropsReadChunk *reader = read->IsPropsLoader();
    stored.push_back(reader->GetNumCounts());
    for (int i = 0; i < reader->GetNumCounts(); ++i)
        stored.push_back((std::int32_t)reader->GetCount(i));
    m_document.Close();

    // The number of sub-streams and their counts, as the logical hierarchy
    // stores them: little-endian 32-bit words in a row.
    const std::vector<unsigned char> bytes = TkTestFileBytes(m_path);
    std::vector<unsigned char> words;
    for (std::int32_t v : stored)
        for (int b = 0; b < 4; ++b)
            words.push_back((unsigned char)((std::uint32_t)v >> (8 * b)));
    auto at = std::search(bytes.begin(), bytes.end(), words.begin(), words.end());
    ASSERT_NE(at, bytes.end());
    const size_t base = (size_t)(at - bytes.begin());

    struct Case
    {
        const char *what;
        int word; // 0: the number of sub-streams, k: count k - 1
        std::int32_t value;
        bool opens;
    };
    const int last = (int)stored.size() - 1;
    const Case cases[] = {
        {"negative number of sub-streams", 0, -1, false},
        {"number of sub-streams past the chunk", 0, 0x7fffffff, false},
        {"negative count", 1, -5, false},
        {"count past the nodes", last, 0x7fffffff, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> damaged = bytes;
        for (int b = 0; b < 4; ++b)
            damaged[base + 4 * (size_t)c.word + (size_t)b] =
                (unsigned char)((std::uint32_t)c.value >> (8 * b));
        PutFileBytes(m_path, damaged);
        s_posts.clear();
        LcOaPartition *opened = m_document.Open(m_path.c_str());
        if (!c.opens) {
            EXPECT_EQ(opened, nullptr);
            EXPECT_NE(m_document.GetError(), 0);
            continue;
        }
        ASSERT_NE(opened, nullptr) << m_document.GetError();
        opened->LoadAllProps();
        EXPECT_EQ(CountPosts("More attributes than slots"), 1);
        for (int i = 0; i < count; i += 11)
            ASSERT_EQ(Text(opened, i, 0), PropText(i, 0)) << i;
        m_document.Close();
    }
}

TEST_F(PartitionPropsTest, RemovingTheLastNodesKeepsTheOthersProperties)
{
    const int count = 3000;
    LcOaPartition *read = SaveAndOpen(count);
    ASSERT_NE(read, nullptr) << m_document.GetError();

    struct Case
    {
        const char *what;
        bool lookupFirst; // the start nodes are known before the edit
    };
    const Case cases[] = {{"start nodes found at the edit", false}, {"start nodes known before", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        read = m_document.Open(m_path.c_str());
        ASSERT_NE(read, nullptr);
        if (c.lookupFirst) {
            EXPECT_EQ(Text(read, 0, 0), PropText(0, 0));
        }
        // Two thirds of the nodes go: the sub-streams they were in are read
        // before they go, and the stored counts still fit the nodes.
        const int kept = count / 3;
        s_posts.clear();
        while ((int)read->GetChildren().size() > kept)
            read->RemoveChild((int)read->GetChildren().size() - 1);
        read->LoadAllProps();
        EXPECT_EQ(CountPosts("attributes than slots"), 0);
        EXPECT_EQ(CountPosts("Can't find start node"), 0);
        for (int i = 0; i < kept; ++i) {
            for (int k = 0; k < kPropsPerNode; ++k)
                ASSERT_EQ(Text(read, i, k), PropText(i, k)) << i;
        }
        EXPECT_EQ(read->PageOutAllProps(), 1);
        for (int i = kept - 1; i >= 0; --i)
            ASSERT_EQ(Text(read, i, 1), PropText(i, 1)) << i;
    }
}

// Each property is read into the node it was saved with, whatever was
// removed or added before it was first asked for, after the pager dropped
// what it may, and in the document saved after the edit.
TEST_F(PartitionPropsTest, EditsBeforePropertiesAreReadKeepEveryPropertyWithItsNode)
{
    const int count = 3000;
    // The node ids of the partition's children in order; ids from kNew on
    // are nodes added by the edit.
    const int kNew = 90000;
    using Edit = std::function<void(LcOaPartition *, std::vector<int> *)>;
    auto remove = [](int at) {
        return [at](LcOaPartition *partition, std::vector<int> *ids) {
            const int index = at < 0 ? (int)ids->size() + at : at;
            ASSERT_EQ(partition->RemoveChild(index), 1);
            ids->erase(ids->begin() + index);
        };
    };
    auto insert = [this](int at, int id) {
        return [this, at, id](LcOaPartition *partition, std::vector<int> *ids) {
            const int index = at < 0 ? (int)ids->size() + 1 + at : at;
            ASSERT_EQ(partition->InsertChild(index, NewPropGroup(id)), 1);
            ids->insert(ids->begin() + index, id);
        };
    };
    auto update = [](LcOaPartition *partition, std::vector<int> *) { ASSERT_EQ(partition->Update(), 1); };
    auto lookup = [](int i) {
        return [i](LcOaPartition *partition, std::vector<int> *ids) {
            ASSERT_EQ(Text(partition, i, 0), PropText((*ids)[(size_t)i], 0));
        };
    };
    struct Case
    {
        const char *what;
        std::vector<Edit> edits;
    };
    std::vector<Edit> runOfRemovals;
    for (int n = 0; n < 300; ++n)
        runOfRemovals.push_back(remove(1000));
    const Case cases[] = {
        {"first removed", {remove(0)}},
        {"middle removed", {remove(count / 2)}},
        {"last removed", {remove(-1)}},
        {"a run across sub-streams removed", runOfRemovals},
        {"first removed after a lookup in the middle", {lookup(count / 2), remove(0)}},
        {"removed where a lookup loaded", {lookup(count / 2), remove(count / 2 - 1), remove(count / 2)}},
        {"inserted first", {insert(0, kNew), update}},
        {"inserted in a loaded sub-stream", {lookup(count / 2), insert(count / 2, kNew), update}},
        {"inserted last and the first removed", {insert(-1, kNew), update, remove(0)}},
        {"inserted before the update, removed after", {insert(10, kNew), remove(5), update, remove(20)}},
        {"inserted and saved without an update", {insert(10, kNew), insert(-1, kNew + 1)}},
        {"a node removed and added back at the end",
         {[](LcOaPartition *partition, std::vector<int> *ids) {
              LcOaNode *node = Node(partition, 100);
              node->Ref();
              ASSERT_EQ(partition->RemoveChild(100), 1);
              ASSERT_EQ(partition->AddChild(node), 1);
              node->Unref();
              ids->push_back((*ids)[100]);
              ids->erase(ids->begin() + 100);
          },
          update}},
        {"a shared node loses its first place",
         {[](LcOaPartition *partition, std::vector<int> *ids) {
              ASSERT_EQ(partition->AddChild(Node(partition, 1)), 1);
              ids->push_back((*ids)[1]);
          },
          update, remove(1)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        m_document.Close();
        m_partition->RemoveAllChildren();
        LcOaPartition *read = SaveAndOpen(count);
        ASSERT_NE(read, nullptr) << m_document.GetError();
        std::vector<int> ids(count);
        for (int i = 0; i < count; ++i)
            ids[(size_t)i] = i;
        s_posts.clear();
        for (const Edit &edit : c.edits)
            edit(read, &ids);
        ASSERT_EQ(read->GetChildren().size(), ids.size());
        auto wrongNodes = [&ids](LcOaPartition *partition, std::string *first) {
            int wrong = 0;
            for (size_t i = 0; i < ids.size(); ++i)
                for (int k = 0; k < kPropsPerNode; ++k) {
                    const std::string got = Text(partition, (int)i, k);
                    if (got == PropText(ids[i], k))
                        continue;
                    if (!wrong++)
                        *first = "node " + std::to_string(i) + " prop " + std::to_string(k) + ": " + got;
                    break;
                }
            return wrong;
        };
        std::string first;
        EXPECT_EQ(wrongNodes(read, &first), 0) << first;
        // Dropped by the pager and read again.
        EXPECT_EQ(read->PageOutAllProps(), 1);
        EXPECT_EQ(wrongNodes(read, &first), 0) << "after page-out: " << first;
        EXPECT_EQ(CountPosts("attributes than slots"), 0);
        EXPECT_EQ(CountPosts("Can't find start node"), 0);

        ASSERT_EQ(m_document.Save(m_path.c_str()), 1) << m_document.GetError();
        EXPECT_EQ(wrongNodes(read, &first), 0) << "after saving: " << first;
        LcOaPartitionDocument again;
        LcOaPartition *reread = again.Open(m_path.c_str());
        ASSERT_NE(reread, nullptr) << again.GetError();
        ASSERT_EQ(reread->GetChildren().size(), ids.size());
        EXPECT_EQ(wrongNodes(reread, &first), 0) << "saved: " << first;
        EXPECT_EQ(Narrow(LcUPage::GetPageFileCorrupt()), "");
    }
}

} // namespace

namespace
{

// A page-out's stop test that records what it is told and stops when stop
// says so.
class RecordingProgress : public LcUPageOutProgress
{
public:
    explicit RecordingProgress(std::function<int(int asks)> stop) : m_stop(std::move(stop)) {}
    std::vector<int> m_told;

protected:
    int IShouldStop(int check) override
    {
        m_told.push_back(check);
        return m_stop((int)m_told.size());
    }

private:
    std::function<int(int)> m_stop;
};

} // namespace

TEST_F(PartitionPropsTest, ThePagerDropsLoadedPropertiesWhichLoadAgain)
{
    const int count = 3000;
    LcOaPartition *read = SaveAndOpen(count);
    ASSERT_NE(read, nullptr) << m_document.GetError();
    const int streams = read->IsPropsLoader()->GetNumCounts();
    read->LoadAllProps();
    ASSERT_EQ(NumLoaded(read), streams);

    // A page-out that stops once the partition has nothing loaded: the
    // partition gave everything back, and every property reads again.
    RecordingProgress drained([read](int) { return NumLoaded(read) == 0; });
    EXPECT_EQ(LcUPage::PageOut(0, 1, &drained), LcUPage::ePAGE_OUT_SUCCEEDED);
    EXPECT_FALSE(LcUPage::IsOutOfMemory());
    EXPECT_EQ(NumLoaded(read), 0);
    EXPECT_EQ(read->IsAllPropsLoaded(), 0);
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(LoadedEntries(read, i), 0) << i;
    for (int i = 0; i < count; i += 97)
        ASSERT_EQ(Text(read, i, 1), PropText(i, 1)) << i;

    // The levels at which the properties go: 3 for the page-out a property
    // load asks for (action 5), 1 for any other.
    struct Case
    {
        int action;
        int level;
        int gives;
    };
    const Case cases[] = {{5, 0, 0}, {5, 2, 0}, {5, 3, 1}, {1, 0, 0}, {1, 1, 1}, {0, 4, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "action " << c.action << " level " << c.level);
        read->LoadAllProps();
        LcOaPartitionPropsPageOut pageOut(read);
        EXPECT_EQ(pageOut.PageOut(0, c.action, 0, c.level, nullptr), c.gives);
        EXPECT_EQ(NumLoaded(read), c.gives ? 0 : streams);
    }

    // Closed, the document's partition is no longer asked (ASan would see
    // a freed partition otherwise).
    read->LoadAllProps();
    m_document.Close();
    RecordingProgress first([](int) { return 1; });
    LcUPage::PageOut(0, 1, &first);
    LcUPage::ClearOutOfMemory();
}

TEST_F(PartitionPropsTest, PageOutProgressStopsTheDropBetweenSubStreams)
{
    const int count = 3000;
    LcOaPartition *read = SaveAndOpen(count);
    ASSERT_NE(read, nullptr) << m_document.GetError();
    const int streams = read->IsPropsLoader()->GetNumCounts();
    ASSERT_GT(streams, 4);
    read->LoadAllProps();

    // Asked after each sub-stream, told whether it was loaded.
    RecordingProgress second([](int asks) { return asks >= 2; });
    EXPECT_EQ(read->PageOutProps(&second), 0);
    EXPECT_EQ(second.m_told, (std::vector<int>{1, 1}));
    EXPECT_EQ(NumLoaded(read), streams - 2);
    EXPECT_EQ(LoadedEntries(read, 0), 0);
    EXPECT_EQ(LoadedEntries(read, count - 1), kPropsPerNode);
    // Already stopped: it stops after the first sub-stream, which is out.
    EXPECT_EQ(read->PageOutProps(&second), 0);
    EXPECT_EQ(NumLoaded(read), streams - 2);
    EXPECT_EQ(second.m_told.size(), 2u);

    // With the first and the last loaded only, the walk passes the ones
    // between (not loaded) and ends at the last.
    read->PageOutAllProps();
    EXPECT_EQ(Text(read, 0, 0), PropText(0, 0));
    EXPECT_EQ(Text(read, count - 1, 0), PropText(count - 1, 0));
    RecordingProgress never([](int) { return 0; });
    EXPECT_EQ(read->PageOutProps(&never), 1);
    EXPECT_EQ(NumLoaded(read), 0);
    ASSERT_EQ((int)never.m_told.size(), streams);
    EXPECT_EQ(never.m_told.front(), 1);
    EXPECT_EQ(never.m_told.back(), 1);
    EXPECT_EQ(std::count(never.m_told.begin(), never.m_told.end(), 1), 2);
    // Nothing loaded: nothing to do, nobody asked.
    RecordingProgress idle([](int) { return 0; });
    EXPECT_EQ(read->PageOutProps(&idle), 1);
    EXPECT_TRUE(idle.m_told.empty());
}

TEST_F(PartitionPropsTest, DocumentsOfVersions29To42KeepPropertiesInTheGraph)
{
    const int count = 400;
    AddPropGroups(count);
    ASSERT_EQ(m_partition->BuildRunPaths(), 1);
    for (int version : {29, 30, 31, 32, 42, 43, (int)LcOaBase::eCURRENT_VERSION}) {
        SCOPED_TRACE(version);
        const std::string path = m_folder + "/v" + std::to_string(version) + ".tkd";
        LcOaPartition *read = SaveAtAndOpen(path, version, 0);
        ASSERT_NE(read, nullptr) << m_document.GetError();
        ASSERT_EQ((int)read->GetChildren().size(), count);
        const int paged = version > 42;
        EXPECT_EQ(read->HasPropsReader(), paged);
        EXPECT_EQ(read->IsAllPropsLoaded(), paged ? 0 : 1);
        EXPECT_EQ(LoadedEntries(read, count / 2), paged ? 0 : kPropsPerNode);
        EXPECT_TRUE(read->HasRunPaths());
        for (int i = 0; i < count; i += 13)
            for (int k = 0; k < kPropsPerNode; ++k)
                ASSERT_EQ(Text(read, i, k), PropText(i, k)) << i << " " << k;
        // Nothing paged, nothing to drop.
        EXPECT_EQ(read->PageOutAllProps(), 1);
        EXPECT_EQ(LoadedEntries(read, 0), paged ? 0 : kPropsPerNode);
        m_document.Close();
    }
    // Older layouts are refused, and nothing is left behind.
    LcOaPartitionDocument writer;
    writer.SetWriteVersion(28);
    EXPECT_EQ(writer.Save((m_folder + "/v28.tkd").c_str(), m_partition), 0);
    EXPECT_EQ(access((m_folder + "/v28.tkd").c_str(), F_OK), -1);
}

TEST_F(PartitionPropsTest, ASegmentedPropertyChunkDecodesOnlyTheSegmentsALookupReads)
{
    const int count = 3000;
    LcOaPartition *read = SaveAndOpen(count, LcOaBase::eCURRENT_VERSION, 16384);
    ASSERT_NE(read, nullptr) << m_document.GetError();
    LcOaPartitionPropsReadChunk *reader = read->IsPropsLoader();
    ASSERT_NE(reader, nullptr);
    auto converted = [reader]() {
        int n = 0;
        for (int k = 0; k < reader->GetNumSegments(); ++k)
            n += reader->IsSegmentConverted(k);
        return n;
    };
    EXPECT_EQ(Text(read, count / 2, 1), PropText(count / 2, 1));
    EXPECT_EQ(NumLoaded(read), 1);
    EXPECT_EQ(reader->GetSegmentSize(), 16384u);
    const int segments = reader->GetNumSegments();
    ASSERT_GT(segments, 10);
    EXPECT_GT(converted(), 0);
    EXPECT_LT(converted(), segments / 2);

    read->LoadAllProps();
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < kPropsPerNode; ++k)
            ASSERT_EQ(Text(read, i, k), PropText(i, k)) << i << " " << k;
    // Dropped and read again from the segments already decoded.
    EXPECT_EQ(read->PageOutAllProps(), 1);
    EXPECT_EQ(Text(read, 17, 2), PropText(17, 2));
    EXPECT_EQ(Narrow(LcUPage::GetPageFileCorrupt()), "");
}
