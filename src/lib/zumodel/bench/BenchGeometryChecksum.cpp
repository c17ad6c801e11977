// Geometry checksums per second over 60,000 small strip sets, the size of a
// plant item's result (42 vertices with normals, three indexed strips, 36
// triangles), as a partition update takes them.
//
// The peer is zlib's Adler-32 over the very bytes the checksum covers (each
// geometry's written stream, captured once beforehand): the least any
// checksum of these geometries can cost. "ratio" is our time over zlib's.
// The same iteration also times the checksum taken through a whole object
// archive built per geometry, the way it used to be computed
// ("archive_ratio", that time over ours).
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "archive/LcOaArchive.h"
#include "checksum/LcUChecksumSink.h"
#include "error/LcUError.h"
#include "geometry/LcOaGeometryImpl.h"
#include "geometry/LcOaGeometryResult.h"
#include "paged/ZuglGeomRef.h"
#include "stream/LcUStreamBuffer.h"
#include "strip/ZuglTriStripSet.h"
#include "vertex/ZuglCoordSet3f.h"
#include "vertex/ZuglNormalSet3f.h"

namespace
{

using Clock = std::chrono::steady_clock;

const int kGeometries = 60000;
const int kVertices = 42;
const int kStrips = 3;
const int kStripLength = 14;

int AcceptEveryPost(int, const LcUComponent *, int, const void *, const char *)
{
    return 1;
}

double Seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// Geometry k: a small curved band, different for every k.
ZuglTriStripSet *Item(int k)
{
    ZuglTriStripSet *set = new ZuglTriStripSet;
    ZuglCoordSet3f *coords = new ZuglCoordSet3f;
    ZuglNormalSet3f *normals = new ZuglNormalSet3f;
    coords->Coord().SetNum(kVertices);
    normals->Normal().SetNum(kVertices);
    for (int v = 0; v < kVertices; ++v) {
        const double a = 0.15 * v + 0.001 * k;
        coords->Coord().Set(
            v, ZuglVec3f((float)std::cos(a), (float)std::sin(a), (float)(v % 2) + 0.01f * (k % 97)));
        normals->Normal().Set(v, ZuglVec3f((float)std::cos(a), (float)std::sin(a), 0.0f));
    }
    set->SetCoordSet(coords);
    set->SetNormalSet(normals);
    set->StripLength().SetNum(kStrips);
    set->StripIndices().SetNum(kStrips * kStripLength);
    for (int s = 0; s < kStrips; ++s) {
        set->StripLength().Set(s, kStripLength);
        for (int i = 0; i < kStripLength; ++i)
            set->StripIndices().Set(s * kStripLength + i, (s * 12 + i) % kVertices);
    }
    return set;
}

// The bytes the checksum covers: the geometry written alone, uncompressed,
// without a configuration line.
std::vector<unsigned char> WrittenBytes(const ZuglGeometry *g)
{
    LcUStreamBuffer buffer;
    LcOaArchive archive(&buffer);
    archive.SetCompressed(0);
    archive.SetAutoConfig(0);
    archive.SetWriteExtensions(0);
    if (archive.BeginWrite(0)) {
        ZuglNode::Write(&archive, g);
        archive.EndWrite();
    }
    return std::vector<unsigned char>(buffer.GetAlignedBuffer(),
                                      buffer.GetAlignedBuffer() + buffer.GetAlignedUsed());
}

// The checksum through an object archive built for the one geometry.
unsigned ArchiveChecksum(const ZuglGeometry *g)
{
    LcUChecksumSink sink;
    LcOaArchive archive(&sink);
    archive.SetCompressed(0);
    archive.SetAutoConfig(0);
    archive.SetWriteExtensions(0);
    if (archive.BeginWrite(0)) {
        ZuglNode::Write(&archive, g);
        archive.EndWrite();
    }
    return sink.GetChecksum();
}

struct Items
{
    std::vector<ZuglGeomRef *> m_refs;
    std::vector<std::vector<unsigned char>> m_bytes;
    long long m_total_bytes = 0;

    Items()
    {
        LcOaGeometryImpl::Initialise();
        LcUError::SetHandler(AcceptEveryPost, -1, nullptr, -1);
        m_refs.reserve(kGeometries);
        m_bytes.reserve(kGeometries);
        for (int k = 0; k < kGeometries; ++k) {
            ZuglGeomRef *ref = new ZuglGeomRef;
            ref->Ref();
            ref->SetGeometry(Item(k));
            m_refs.push_back(ref);
            m_bytes.push_back(WrittenBytes(ref->GetGeometry(0)));
            m_total_bytes += (long long)m_bytes.back().size();
        }
    }
    ~Items()
    {
        for (ZuglGeomRef *ref : m_refs)
            ref->Unref();
        LcOaGeometryImpl::Terminate();
    }
};

const Items &TheItems()
{
    static Items items;
    return items;
}

void BM_GeometryChecksum(benchmark::State &state)
{
    const Items &items = TheItems();
    double ours = 0.0, zlib = 0.0, archive = 0.0;
    unsigned long mismatches = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        for (ZuglGeomRef *ref : items.m_refs)
            LcOaGeometryResult::MakeGeometryChecksum(ref);
        const Clock::time_point t1 = Clock::now();
        std::vector<unsigned> peer(items.m_bytes.size());
        for (size_t k = 0; k < items.m_bytes.size(); ++k)
            peer[k] = (unsigned)adler32(adler32(0L, Z_NULL, 0), items.m_bytes[k].data(),
                                        (uInt)items.m_bytes[k].size());
        const Clock::time_point t2 = Clock::now();
        std::vector<unsigned> old(items.m_refs.size());
        for (size_t k = 0; k < items.m_refs.size(); ++k)
            old[k] = ArchiveChecksum(items.m_refs[k]->GetGeometry(0));
        const Clock::time_point t3 = Clock::now();
        for (size_t k = 0; k < items.m_refs.size(); ++k)
            mismatches += items.m_refs[k]->GetUserChecksum() != peer[k] || old[k] != peer[k];
        ours += Seconds(t0, t1);
        zlib += Seconds(t1, t2);
        archive += Seconds(t2, t3);
        state.SetIterationTime(Seconds(t0, t1));
    }
    const double n = (double)state.iterations() * kGeometries;
    state.SetItemsProcessed(state.iterations() * kGeometries);
    state.SetBytesProcessed(state.iterations() * items.m_total_bytes);
    state.counters["ours_geom/s"] = ours > 0 ? n / ours : 0.0;
    state.counters["zlib_geom/s"] = zlib > 0 ? n / zlib : 0.0;
    state.counters["archive_geom/s"] = archive > 0 ? n / archive : 0.0;
    state.counters["ratio"] = zlib > 0 ? ours / zlib : 0.0;
    state.counters["archive_ratio"] = ours > 0 ? archive / ours : 0.0;
    state.counters["bytes/geom"] = (double)items.m_total_bytes / kGeometries;
    // Every checksum must be zlib's Adler-32 of the written bytes.
    state.counters["mismatches"] = (double)mismatches;
    if (mismatches)
        state.SkipWithError("checksums differ from zlib's Adler-32 of the written bytes");
}
BENCHMARK(BM_GeometryChecksum)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
