// Paging the geometry of a model built in memory through its scratch page
// file: 1,000 strip sets of 32 x 32 vertices with normals (about 25 KB each,
// 24 MB in all) handed to the page file, paged out by its job at a page-out
// and paged back in, one after the other, as a frame asks for them. Beside
// it the plain way a developer would write: each geometry put through the
// same object archive into memory and appended with pwrite to an unlinked
// temporary file, then read back with pread and decoded, with the ratio.
// Ours goes through the block cache of the file access, which a remote or
// prefetched read needs.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "archive/LcOaArchive.h"
#include "bench/BenchRatioReporter.h"
#include "document/LcOpScratchPageFile.h"
#include "fileurl/LcUFileURL.h"
#include "geometry/ZuglGeometry.h"
#include "paged/ZuglGeomRef.h"
#include "paging/LcUPage.h"
#include "paging/LcUPageOutProgress.h"
#include "stream/LcUStreamBuffer.h"
#include "strip/ZuglTriStripSet.h"
#include "vertex/ZuglCoordSet3f.h"
#include "vertex/ZuglNormalSet3f.h"

namespace
{

constexpr int kGeometries = 1000;
constexpr int kGrid = 32;

// A height field of kGrid x kGrid vertices as kGrid - 1 strips.
ZuglTriStripSet *MakeField(int seed)
{
    auto *coords = new ZuglCoordSet3f;
    auto *normals = new ZuglNormalSet3f;
    const int strips = kGrid - 1, length = 2 * kGrid;
    coords->Coord().SetNum(strips * length);
    normals->Normal().SetNum(strips * length);
    auto *set = new ZuglTriStripSet;
    set->StripLength().SetNum(strips);
    unsigned state = (unsigned)seed * 2654435761u + 1u;
    int v = 0;
    for (int s = 0; s < strips; ++s) {
        for (int i = 0; i < kGrid; ++i)
            for (int row : {s, s + 1}) {
                state = state * 1664525u + 1013904223u;
                float h = (float)(state >> 8) / (float)(1u << 24);
                coords->Coord().Set(v, ZuglVec3f((float)i, (float)row, h));
                normals->Normal().Set(v, ZuglVec3f(0.0f, 0.0f, 1.0f));
                ++v;
            }
        set->StripLength().Set(s, length);
    }
    set->SetCoordSet(coords);
    set->SetNormalSet(normals);
    return set;
}

int Start()
{
    LcUPage::Initialise();
    LcOaArchive::Initialise();
    ZuglTriStripSet::Initialise();
    ZuglGeomRef::Initialise();
    return 1;
}

class NeverStop : public LcUPageOutProgress
{
protected:
    int IShouldStop(int) override { return 0; }
};

// References that hold the only count on their geometry.
std::vector<ZuglGeomRef *> MakeRefs()
{
    std::vector<ZuglGeomRef *> refs;
    for (int i = 0; i < kGeometries; ++i) {
        ZuglGeomRef *ref = new ZuglGeomRef;
        ref->Ref();
        ref->SetGeometry(MakeField(i));
        refs.push_back(ref);
    }
    return refs;
}

void BM_ScratchPageOutIn(benchmark::State &state)
{
    static int started = Start();
    (void)started;
    LcUFileURL access;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<ZuglGeomRef *> refs = MakeRefs();
        state.ResumeTiming();
        auto *pages = new LcOpScratchPageFile(&access);
        pages->Ref();
        for (ZuglGeomRef *ref : refs)
            pages->AddGeometry(ref);
        NeverStop never;
        pages->GetPageOut()->PageOut(0, 0, 0, LcOpScratchPageOut::kPageOutLevel, &never);
        size_t read = 0;
        for (ZuglGeomRef *ref : refs) {
            read += ref->GetGeometry(LcUPage::eACTION_NO_PAGE_OUT) != nullptr;
            ref->PageOut();
        }
        if (read != refs.size())
            state.SkipWithError("a geometry did not page back in");
        pages->RemovePageOut();
        for (ZuglGeomRef *ref : refs)
            ref->Unref();
        pages->Unref();
    }
    state.counters["geometries"] =
        benchmark::Counter((double)kGeometries, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PlainFilePageOutIn(benchmark::State &state)
{
    static int started = Start();
    (void)started;
    const char *dir = std::getenv("TMPDIR");
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<ZuglGeomRef *> refs = MakeRefs();
        state.ResumeTiming();
        std::string path = std::string(dir && *dir ? dir : "/tmp") + "/bench-pages-XXXXXX";
        int fd = mkostemp(path.data(), O_CLOEXEC);
        if (fd < 0) {
            state.SkipWithError("no temporary file");
            break;
        }
        unlink(path.c_str());
        std::vector<std::pair<off_t, size_t>> pages;
        off_t end = 0;
        for (ZuglGeomRef *ref : refs) {
            LcUStreamBuffer buffer;
            LcOaArchive archive(&buffer);
            archive.SetCompressed(0);
            archive.BeginWrite(0);
            ZuglNode::Write(&archive, ref->LoadedGeometry());
            archive.EndWrite();
            const size_t size = (size_t)buffer.GetAlignedUsed();
            if (pwrite(fd, buffer.GetAlignedBuffer(), size, end) != (ssize_t)size)
                state.SkipWithError("write failed");
            pages.push_back({end, size});
            end += (off_t)size;
            ref->SetGeometry(nullptr);
        }
        size_t read = 0;
        std::vector<unsigned char> bytes;
        for (size_t i = 0; i < refs.size(); ++i) {
            bytes.resize(pages[i].second);
            if (pread(fd, bytes.data(), bytes.size(), pages[i].first) != (ssize_t)bytes.size())
                continue;
            LcUStreamBuffer buffer;
            buffer.SetBuffer(bytes.data(), (int)bytes.size(), LcUStreamBuffer::eHINT_COPY);
            LcOaArchive archive(&buffer);
            archive.BeginRead(0);
            ZuglNode *node = ZuglNode::ReadChecked(archive.GetReadStream(), ZuglGeometry::GetClassType());
            archive.EndRead(1);
            if (node) {
                refs[i]->SetGeometry(static_cast<ZuglGeometry *>(node));
                ++read;
            }
            refs[i]->SetGeometry(nullptr);
        }
        close(fd);
        if (read != refs.size())
            state.SkipWithError("a geometry did not read back");
        for (ZuglGeomRef *ref : refs)
            ref->Unref();
    }
    state.counters["geometries"] =
        benchmark::Counter((double)kGeometries, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_ScratchPageOutIn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFilePageOutIn)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return BenchRatioReporter::RunAndPrint(argc, argv, {{"BM_ScratchPageOutIn", "BM_PlainFilePageOutIn"}},
                                           {24, 24, 12, 1, "ms"});
}
