// The path reader's fuzz target starts from documents of stored paths
// written against its model: single implicit paths with every feature set,
// null and non-null paths of the form that may store none, and the tree forms
// of all of them, with and without the geometry checksums that start the
// geometric search. This keeps the seeds equal to what the writers write today
// and checks that every stored path reads back to its route; when a writer
// changes, running with TK_WRITE_FUZZ_SEEDS=1 writes them again.
#include <gtest/gtest.h>

#include "TkTestFuzzSeeds.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/TkPathFuzzModel.h"
#include "path/LcOaImplicitPathMatcher.h"
#include "path/LcOaPathLinkMap.h"
#include "pathset/LcOaPathSet.h"
#include "path/TkPathStreams.h"
#include "scene/TkGraphNodes.h"
#include "stream/LcUWriteStream.h"

namespace
{

// The tree form of every leaf route below the partition: depth codes, node
// records and, after each leaf, its path features.
void WriteTree(LcUWriteStream *stream, LcOaPartition *p, unsigned flags)
{
    // The flags come first because the reader takes them with ReadPathHeader before it calls
    // ReadTree.
    stream->WriteBitfield(flags);
    LcOaPathLink::PathLinkIt it = p->GetRootLink()->GetPathLinkBegin();
    // The first step skips the partition's own link. Its depth would be 0, which is the code that
    // ends the tree.
    for (++it; it.IsValid(); ++it) {
        LcOaTempPath path(it.Current());
        // A group directly under the partition has a path of two nodes and gets code 1; a leaf
        // below it has three nodes and gets -2. The negative sign tells the reader that path
        // features follow the node record.
        int depth = path.GetLength() - 1;
        int leaf = it->GetFirstChild() == nullptr;
        stream->WriteInt32(leaf ? -depth : depth);
        // Node 0 of the path is the partition, so the parent of the tail is at depth - 1. Skipping
        // the root keeps that index at 0 or above.
        const LcOaGroup *parent = static_cast<const LcOaGroup *>(path.GetNode(depth - 1));
        LcOaBasePath::WriteNodeRecord(stream, path.GetTail(), parent->FindChild(path.GetTail()), flags);
        if (leaf)
            path.WritePathFeatures(stream, flags, stream->GetFormatVersion());
    }
    stream->WriteInt32(0);
}

TEST_F(TkGraphTest, PathFuzzSeedsAreWhatTheWritersWriteToday)
{
    std::vector<LcOaTempPath> paths;
    LcOaPartition *p = TkPathFuzzModel::Make(&paths, 1);
    // Guards against a model that yields few or no routes, which would make the loops below pass
    // without testing much; paths[0] is also used directly further down.
    ASSERT_GT(paths.size(), 10u);
    struct Seed
    {
        const char *m_name;
        int m_version;
        int m_ascii;
        // Picks the writer, and is also the number written ahead of each record: 0 a single
        // implicit path, 1 the form that may hold null, 2 the tree, 3 a path set, 4 a link map.
        // The reading half branches on it in the same way.
        int m_kind;
        // 0x0DF | 0x020 gives 0x0FF, and 0x1DF is 0x0DF with 0x100 added. The two geometry seeds
        // differ from the plain path set and link map seeds only in that added bit.
        unsigned m_flags;
    } seeds[] = {
        {"single-v72-plain", 72, 0, 0, 0x1DF},         {"single-v72-ascii", 72, 1, 0, 0xDF},
        {"single-v21-plain", 21, 0, 0, 0x0DF | 0x020}, {"nullable-v72-plain", 72, 0, 1, 0x0DF},
        {"tree-v72-plain", 72, 0, 2, 0x0DF},           {"tree-v41-plain", 41, 0, 2, 0x1DF},
        {"pathset-v72-plain", 72, 0, 3, 0x0DF},        {"linkmap-v72-plain", 72, 0, 4, 0x0DF},
        {"pathset-v72-geometry", 72, 0, 3, 0x1DF},     {"linkmap-v72-geometry", 72, 0, 4, 0x1DF},
    };
    const std::string folder = TkTestFuzzCorpus("FuzzPathRead");
    for (const Seed &seed : seeds) {
        SCOPED_TRACE(seed.m_name);
        std::vector<unsigned char> written = TkWriteDocument(
            seed.m_version,
            [&](LcUWriteStream *stream) {
                if (seed.m_kind == 2) {
                    stream->WriteEnum(2);
                    WriteTree(stream, p, seed.m_flags);
                    return;
                }
                if (seed.m_kind == 3) {
                    // The set drops repeated routes, so it stores fewer than paths holds.
                    LcOaPathSet set;
                    for (const LcOaTempPath &path : paths)
                        set.Add(path, 0);
                    stream->WriteEnum(3);
                    set.WriteContentsImplicit(stream, seed.m_flags);
                    return;
                }
                if (seed.m_kind == 4) {
                    LcOaPathLinkMap map;
                    LcUConstPtrVector<LcOaPathLink> links;
                    // Each link goes into the map before the map is written, because the link list
                    // and the node written after it rely on its contents. Unlike the path set, the
                    // list keeps repeats and order, so it has one entry for each path.
                    for (const LcOaTempPath &path : paths) {
                        map.AddPathLink(path.FindLink());
                        links.PushBack(path.FindLink());
                    }
                    stream->WriteEnum(4);
                    map.WriteContentsImplicit(stream, seed.m_flags);
                    map.WritePathLinks(stream, links);
                    map.WriteNode(stream, paths[0].GetTail());
                    return;
                }
                for (const LcOaTempPath &path : paths) {
                    stream->WriteEnum(seed.m_kind);
                    if (seed.m_kind == 1)
                        LcOaBasePath::WriteImplicitTK3(stream, &path, seed.m_flags);
                    else
                        path.WriteContentsImplicit(stream, seed.m_flags);
                }
                // A null path closes the nullable seed. The reading loop stops after paths.size()
                // records, so this one serves the seed bytes and is not read back here.
                if (seed.m_kind == 1) {
                    stream->WriteEnum(1);
                    LcOaBasePath::WriteImplicitTK3(stream, nullptr, seed.m_flags);
                }
            },
            seed.m_ascii);
        // The name is appended with no separator, so the folder string has to end in one. The
        // reading below uses the bytes returned here, not the ones just written.
        std::vector<unsigned char> bytes = TkTestSeedBytes(folder + seed.m_name, written);
        EXPECT_EQ(bytes, written);

        // Every stored route reads back to itself.
        ASSERT_TRUE(TkReadDocument(bytes, [&](LcUReadStream *stream) {
            // The single, nullable and tree kinds collect their routes here for the ordered
            // comparison at the end. The path set and link map kinds do their own checks and
            // return early.
            std::vector<LcOaTempPath> found;
            if (seed.m_kind == 3) {
                EXPECT_EQ(stream->ReadEnum(), 3u);
                LcOaPathSet set;
                EXPECT_NE(set.ReadContentsImplicit(p, stream, 0), LcOaBasePath::ImplicitNone);
                for (LcOaPathSetIt it = set.Begin(); it.IsValid(); ++it)
                    found.push_back(*it);
                // Nineteen instances, but group 2 stands twice under the
                // partition: its five routes are held once.
                EXPECT_EQ(found.size(), 14u);
                return;
            }
            if (seed.m_kind == 4) {
                EXPECT_EQ(stream->ReadEnum(), 4u);
                // The root is given to the constructor, so the map can match stored routes as soon
                // as its contents are read. Links and node must then be read in the order they
                // were written.
                LcOaPathLinkMap map(p->GetRootLink());
                map.ReadContentsImplicit(stream, 0);
                LcUConstPtrVector<LcOaPathLink> links;
                EXPECT_NE(map.ReadPathLinks(stream, &links, 0), LcOaBasePath::ImplicitNone);
                ASSERT_EQ((size_t)links.Size(), paths.size());
                for (size_t i = 0; i < paths.size(); ++i)
                    EXPECT_TRUE(paths[i] == links[(int)i]) << i;
                EXPECT_EQ(map.ReadNode(stream, nullptr), paths[0].GetTail());
                EXPECT_FALSE(stream->IsError());
                return;
            }
            if (seed.m_kind == 2) {
                EXPECT_EQ(stream->ReadEnum(), 2u);
                LcOaImplicitPathMatcher matcher(p->GetRootLink(), 0, stream->GetCurrentReadVersion(), 32);
                matcher.ReadPathHeader(stream);
                // The callback runs for each stored leaf with the best match. Comparing the
                // results with paths by index relies on the model listing its routes in the same
                // order as the link walk in WriteTree.
                EXPECT_EQ(matcher.ReadTree(stream,
                                           [&](int, const LcOaTempPath &best, LcOaBasePath::ImplicitMatch m) {
                                               EXPECT_NE(m, LcOaBasePath::ImplicitNone);
                                               found.push_back(best);
                                           }),
                          1);
            } else {
                // These kinds store no count, so the loop takes the number of records from paths
                // and checks the number in front of each one.
                for (size_t i = 0; i < paths.size(); ++i) {
                    EXPECT_EQ(stream->ReadEnum(), (unsigned)seed.m_kind);
                    LcOaTempPath path;
                    LcOaBasePath::ImplicitMatch m = seed.m_kind == 1
                                                        ? LcOaBasePath::ReadImplicitTK3(p, stream, &path, 0)
                                                        : path.ReadContentsImplicit(p, stream, 0);
                    EXPECT_NE(m, LcOaBasePath::ImplicitNone);
                    found.push_back(path);
                }
            }
            ASSERT_EQ(found.size(), paths.size());
            for (size_t i = 0; i < paths.size(); ++i)
                EXPECT_EQ(found[i], paths[i]) << i;
            EXPECT_FALSE(stream->IsError());
        }));
    }
    p->Unref();
}

} // namespace
