// Geometry checksums: the values are stored in documents and compared by
// paths, so every kind of geometry keeps the exact checksum it always had
// (the Adler-32 of the geometry written as one plain, uncompressed object
// stream without a configuration line).
#include <gtest/gtest.h>

#include <zlib.h>

#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "archive/LcOaArchive.h"
#include "geometry/LcOaGeometryImpl.h"
#include "geometry/LcOaGeometryResult.h"
#include "paged/ZuglGeomRef.h"
#include "stream/LcUStreamBuffer.h"
#include "strip/ZuglLineStripSet.h"
#include "strip/ZuglPointSet.h"
#include "strip/ZuglTriStripSet.h"
#include "vertex/ZuglColorSet4f.h"
#include "vertex/ZuglColorSet4ub.h"
#include "vertex/ZuglCoordSet3f.h"
#include "vertex/ZuglNormalSet3f.h"
#include "vertex/ZuglTexCoordSet2f.h"

namespace
{

// Holds geometry checksums to fixed values and to an independent calculation. The factories each
// build one kind of geometry, Cases pairs them with the stored values, ChecksumOf runs
// MakeGeometryChecksum through a temporary reference, and ArchiveAdler works out the same number
// from the archived bytes. The tests cover the factories, the results a store makes or merges, and
// checksums taken on several threads or while an archive is being written. Changing what a factory
// builds changes its bytes, so the value beside it in Cases would no longer apply.
class GeometryChecksum : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { LcOaGeometryImpl::Initialise(); }
    static void TearDownTestSuite() { LcOaGeometryImpl::Terminate(); }
};

ZuglCoordSet3f *Coords(int n)
{
    // The points form a pattern 7 wide: point 8 is (0.5, 1, 0.5). The values are exact in a float,
    // so the bytes that enter the checksum do not depend on rounding.
    ZuglCoordSet3f *coords = new ZuglCoordSet3f;
    coords->Coord().SetNum(n);
    for (int i = 0; i < n; ++i)
        coords->Coord().Set(i, ZuglVec3f((float)(i % 7) * 0.5f, (float)(i / 7), 0.25f * (float)(i % 3)));
    return coords;
}

void SetInts(ZuglArrayi *array, const std::vector<int> &values)
{
    // Sized first, as Set writes into slots that have to exist already.
    array->SetNum((int)values.size());
    for (int i = 0; i < (int)values.size(); ++i)
        array->Set(i, values[(size_t)i]);
}

ZuglTriStripSet *Strips(int n, const std::vector<int> &lengths)
{
    // Without an index table the strips take the points in order, so the lengths have to add up to
    // n. Callers that add indices match the lengths to the number of indices instead.
    ZuglTriStripSet *set = new ZuglTriStripSet;
    set->SetCoordSet(Coords(n));
    SetInts(&set->StripLength(), lengths);
    return set;
}

ZuglNormalSet3f *Normals(int n)
{
    // Each vector (0, sin 0.3i, cos 0.3i) has unit length, and its direction changes from one
    // index to the next.
    ZuglNormalSet3f *normals = new ZuglNormalSet3f;
    normals->Normal().SetNum(n);
    for (int i = 0; i < n; ++i)
        normals->Normal().Set(i, ZuglVec3f(0.0f, (float)std::sin(0.3 * i), (float)std::cos(0.3 * i)));
    return normals;
}

ZuglGeometry *PlainStrips()
{
    return Strips(6, {3, 3});
}

ZuglGeometry *IndexedStrips()
{
    // One strip of six indices over four points: 0 and 1 come twice, so the index table is longer
    // than the coordinate array.
    ZuglTriStripSet *set = Strips(4, {6});
    SetInts(&set->StripIndices(), {0, 1, 2, 3, 0, 1});
    return set;
}

ZuglGeometry *StripsWithNormals()
{
    ZuglTriStripSet *set = Strips(5, {5});
    set->SetNormalSet(Normals(5));
    return set;
}

ZuglGeometry *StripsWithByteColours()
{
    ZuglTriStripSet *set = Strips(4, {4});
    // The first byte runs through 0, 60, 120 and 180, which still fits an unsigned char, so the
    // four colours differ in that byte alone.
    ZuglColorSet4ub *colours = new ZuglColorSet4ub;
    colours->Color().SetNum(4);
    for (int i = 0; i < 4; ++i)
        colours->Color().Set(i, ZuglColor4ub{{(unsigned char)(60 * i), 200, 17, 255}});
    set->SetColorSet(colours);
    return set;
}

// Every attribute set at once, with an index table.
ZuglGeometry *StripsWithEverything()
{
    // The lengths 4 + 3 match the seven indices, while normals, colours and texture coordinates
    // are sized to the four points those indices name.
    ZuglTriStripSet *set = Strips(4, {4, 3});
    SetInts(&set->StripIndices(), {0, 1, 2, 3, 3, 2, 1});
    set->SetNormalSet(Normals(4));
    ZuglColorSet4f *colours = new ZuglColorSet4f;
    colours->Color().SetNum(4);
    for (int i = 0; i < 4; ++i)
        colours->Color().Set(i, ZuglVec4f(0.25f * (float)i, 0.5f, 1.0f, 0.75f));
    set->SetColorSet(colours);
    ZuglTexCoordSet2f *tex = new ZuglTexCoordSet2f;
    tex->Coord().SetNum(4);
    for (int i = 0; i < 4; ++i)
        tex->Coord().Set(i, ZuglVec2f((float)(i & 1), (float)(i >> 1)));
    set->SetTexCoordSet(tex);
    return set;
}

ZuglGeometry *Lines()
{
    ZuglLineStripSet *set = new ZuglLineStripSet;
    set->SetCoordSet(Coords(5));
    SetInts(&set->StripLength(), {2, 3});
    return set;
}

ZuglGeometry *Points()
{
    ZuglPointSet *set = new ZuglPointSet;
    set->SetCoordSet(Coords(3));
    return set;
}

ZuglGeometry *SnapPoints()
{
    ZuglPointSet *set = new ZuglPointSet;
    set->SetCoordSet(Coords(2));
    set->SetSnap(1);
    return set;
}

ZuglGeometry *Empty()
{
    // No coordinate set and no strips: the checksum has to cope with the missing parts and still
    // give a fixed value that is not zero.
    return new ZuglTriStripSet;
}

// Larger than several of the checksum's 4096-byte blocks, so that values
// and arrays run across block ends.
ZuglGeometry *LargeIndexedStrips()
{
    // 1500 points of three 4-byte floats are 18000 bytes, so the coordinate array alone crosses
    // several block ends. The 50 strips of 60 use exactly the 3000 indices.
    const int n = 1500;
    std::vector<int> lengths(50, 60);
    ZuglTriStripSet *set = Strips(n, lengths);
    // 37 shares no factor with 1500, so the indices jump through the points in scattered order and
    // name each one exactly twice. The largest product, 2999 · 37 = 110963, is far from
    // overflowing an int.
    std::vector<int> indices(3000);
    for (int i = 0; i < (int)indices.size(); ++i)
        indices[(size_t)i] = (i * 37) % n;
    SetInts(&set->StripIndices(), indices);
    set->SetNormalSet(Normals(n));
    return set;
}

// One kind of geometry with its expected checksum. m_make builds a new geometry at each call, so
// callers and threads do not share objects.
struct Case
{
    const char *m_name;
    std::function<ZuglGeometry *()> m_make;
    unsigned m_checksum;
};

const std::vector<Case> &Cases()
{
    // Built once, on the first call; C++ guarantees a single initialisation of a static local even
    // when several threads arrive together. After that the list is only read.
    static const std::vector<Case> cases = {
        {"PlainStrips", PlainStrips, 0xB5A60609u},
        {"IndexedStrips", IndexedStrips, 0x76610476u},
        {"StripsWithNormals", StripsWithNormals, 0x49001335u},
        {"StripsWithByteColours", StripsWithByteColours, 0x3FAA0DEBu},
        {"StripsWithEverything", StripsWithEverything, 0x811B1A46u},
        {"Lines", Lines, 0x4A470569u},
        {"Points", Points, 0x94570364u},
        {"SnapPoints", SnapPoints, 0x69A90266u},
        {"Empty", Empty, 0x16E800C3u},
        {"LargeIndexedStrips", LargeIndexedStrips, 0xEB3BD3BAu},
    };
    return cases;
}

// A counted reference to g with the checksum computed.
ZuglGeomRef *Checksummed(ZuglGeometry *g)
{
    // Returned with one count that belongs to the caller, who has to give it back with Unref.
    ZuglGeomRef *ref = new ZuglGeomRef;
    ref->Ref();
    ref->SetGeometry(g);
    // A stale value: had MakeGeometryChecksum left the field alone, 12345 would come back.
    ref->SetUserChecksum(12345);
    LcOaGeometryResult::MakeGeometryChecksum(ref);
    return ref;
}

unsigned ChecksumOf(ZuglGeometry *g)
{
    // Releasing the reference can take g with it when nobody else holds it, so a caller that still
    // needs g afterwards takes a count of its own first.
    ZuglGeomRef *ref = Checksummed(g);
    const unsigned sum = ref->GetUserChecksum();
    ref->Unref();
    return sum;
}

// The oracle: the geometry written through an archive set up as a document
// writer would never be (no configuration line, no extension table, no
// compression), then zlib's Adler-32 over the bytes.
unsigned ArchiveAdler(const ZuglGeometry *g)
{
    // Declared outside the inner block, so that the archive is finished and destroyed before the
    // bytes are read.
    LcUStreamBuffer buffer;
    {
        LcOaArchive archive(&buffer);
        // The switches are set before BeginWrite, so that they hold from the first byte on. Each
        // of them would alter the bytes, and with them the sum.
        archive.SetAscii(0);
        archive.SetDebug(0);
        archive.SetCompressed(0);
        archive.SetAutoConfig(0);
        archive.SetWriteExtensions(0);
        // A failed write returns 0, which matches none of the stored values, so the comparison
        // fails.
        if (!archive.BeginWrite(0))
            return 0;
        ZuglNode::Write(&archive, g);
        if (!archive.EndWrite())
            return 0;
    }
    // Given no buffer, zlib returns the start value of the Adler-32, which is 1, and the next call
    // carries on from it. The sum has 32 significant bits, so the cast from uLong loses nothing.
    uLong sum = adler32(0L, Z_NULL, 0);
    return (unsigned)adler32(sum, buffer.GetAlignedBuffer(), (uInt)buffer.GetAlignedUsed());
}

} // namespace

TEST_F(GeometryChecksum, EveryKindOfGeometryKeepsItsStoredValue)
{
    for (const Case &c : Cases()) {
        SCOPED_TRACE(c.m_name);
        ZuglGeometry *g = c.m_make();
        // This count keeps g alive for ArchiveAdler after ChecksumOf has released its reference.
        g->Ref();
        const unsigned sum = ChecksumOf(g);
        EXPECT_EQ(sum, c.m_checksum);
        // The two checks complement each other. The constant catches a change in the written
        // format, which could alter both calculated sums alike, and the archive sum shows that the
        // constant describes the bytes written.
        EXPECT_EQ(sum, ArchiveAdler(g));
        g->Unref();
    }
}

TEST_F(GeometryChecksum, StoreResultsAndMergedResultsMatchTheirWrittenBytes)
{
    // Results as the store makes them (re-centred, cleaned, stripped and
    // coloured), then one merged into another, which forgets its checksum.
    LcOaGeometryImpl store;
    store.Begin();
    store.BeginMesh(LcOaGeometryImpl::eCOLORS, 0);
    for (int part = 0; part < 2; ++part) {
        store.Color(0.2 + 0.5 * part, 0.4, 0.9, 1.0);
        // Each part is a zigzag of 80 vertices whose z follows sine and cosine. There is no SeqEnd
        // between the parts, so the strip runs on from x = 39 to x = 100.
        for (int i = 0; i < 40; ++i) {
            store.TriStripVertex(LcLPos3f(i + 100 * part, 0, 0.1 * std::sin(i)));
            store.TriStripVertex(LcLPos3f(i + 100 * part, 1, 0.1 * std::cos(i)));
        }
    }
    store.End();
    ASSERT_GE(store.GetResult().Size(), 1);
    for (LcOaGeometryResult *const *r = store.GetResult().Begin(); r != store.GetResult().End(); ++r) {
        // Computes the sum if the result has none yet and returns the reference that holds it.
        ZuglGeomRef *ref = (*r)->ChecksumGeomRef();
        ASSERT_NE(ref, nullptr);
        EXPECT_TRUE((*r)->IsChecksummed());
        EXPECT_EQ(ref->GetUserChecksum(), ArchiveAdler(ref->LoadedGeometry()));
    }

    const LcLBox3f box(LcLPos3f(0, 0, 0), LcLPos3f(6, 1, 1));
    LcOaGeometryResult a(PlainStrips(), LcLVec3f(0, 0, 0), 2, box, 1.0, 0);
    LcOaGeometryResult b(PlainStrips(), LcLVec3f(5, 0, 0), 2, box, 1.0, 0);
    // The result needs a checksum before the merge: without this line the IsChecksummed check
    // below would pass even if MergeFrom kept an outdated sum.
    a.ChecksumGeomRef();
    ASSERT_EQ(a.MergeFrom(b), 1);
    EXPECT_FALSE(a.IsChecksummed());
    ZuglGeomRef *merged = a.ChecksumGeomRef();
    // 0xB5A60609 is the value of PlainStrips, the sum this result had before the merge; the added
    // triangles must change it.
    EXPECT_NE(merged->GetUserChecksum(), 0xB5A60609u);
    EXPECT_EQ(merged->GetUserChecksum(), ArchiveAdler(merged->LoadedGeometry()));
}

TEST_F(GeometryChecksum, SameValuesOnEveryThreadAndInsideAnOpenStream)
{
    // Checksums taken while this thread has a document stream of its own
    // open, and on several threads at once, leave that stream's bytes alone
    // and give the stored values.
    LcUStreamBuffer buffer;
    LcOaArchive archive(&buffer);
    ASSERT_EQ(archive.BeginWrite(0), 1);
    // Two marker words stand on either side of the checksum loop. Reading them back one after the
    // other shows that the loop added no byte between them.
    archive.WriteNat32(0xA1B2C3D4u);
    for (const Case &c : Cases()) {
        SCOPED_TRACE(c.m_name);
        EXPECT_EQ(ChecksumOf(c.m_make()), c.m_checksum);
    }
    archive.WriteNat32(0x01020304u);
    ASSERT_EQ(archive.EndWrite(), 1);
    {
        LcUStreamBuffer in;
        std::vector<unsigned char> bytes(buffer.GetAlignedBuffer(),
                                         buffer.GetAlignedBuffer() + buffer.GetAlignedUsed());
        in.SetBuffer(bytes.data(), (int)bytes.size(), LcUStreamBuffer::eHINT_COPY);
        LcOaArchive reader(&in);
        ASSERT_EQ(reader.BeginRead(0), 1);
        EXPECT_EQ(reader.GetReadStream()->ReadNat32(), 0xA1B2C3D4u);
        EXPECT_EQ(reader.GetReadStream()->ReadNat32(), 0x01020304u);
        EXPECT_FALSE(reader.GetReadStream()->IsError());
        EXPECT_EQ(reader.EndRead(1), 1);
    }

    const int kThreads = 4;
    const int kRounds = 20;
    // One slot per thread, sized before the first thread starts, so that each thread writes an int
    // of its own and the array does not move. Mismatches are counted in the threads and reported
    // by the main thread after the joins.
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it while the threads run;
        // kRounds is a constant and needs no capture. In all, 4 · 20 · 10 = 800 checksums are
        // taken.
        threads.emplace_back([t, &wrong] {
            for (int round = 0; round < kRounds; ++round)
                for (const Case &c : Cases())
                    if (ChecksumOf(c.m_make()) != c.m_checksum)
                        ++wrong[(size_t)t];
        });
    }
    for (std::thread &t : threads)
        t.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(wrong[(size_t)t], 0) << "thread " << t;
}
