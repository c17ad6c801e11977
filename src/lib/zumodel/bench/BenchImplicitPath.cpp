// Reading 100,000 stored implicit paths against the model they were written
// from and against an edited copy (a group inserted before all others, a
// sibling inserted at the front of every other group, one leaf in a hundred
// renamed, one in a hundred moved to the end of its group): time per path
// and probes per path, the number of children compared. Single paths read
// alone learn nothing from each other; the tree form of a path link map
// carries the shifts learned on one stored path to its siblings. Stored
// with geometry checksums against an updated model, every path first runs
// the geometric search over the partition's shapes; the same paths stored
// without them (the feature search alone) run beside it, with the ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "attribute/LcOaTransform.h"
#include "fuzz/TkPathFuzzModel.h"
#include "node/LcOcShape.h"
#include "path/LcOaImplicitPathMatcher.h"
#include "path/LcOaPathLinkMap.h"
#include "tests/path/TkPathStreams.h"

namespace
{

constexpr int kGroups = 100;
constexpr int kLeaves = 1000;
constexpr unsigned kFeatures = 0xDF;

struct Model
{
    LcOaPartition *m_p = nullptr;
    std::vector<LcOaGroup *> m_groups;
    std::vector<LcOaTempPath> m_paths;
};

// Leaves with real geometry when geometry is set (the partition then has to
// be updated), else plain boxes.
Model MakeModel(int groups = kGroups, int geometry = 0)
{
    Model model;
    model.m_p = new LcOaPartition;
    model.m_p->Ref();
    for (int g = 0; g < groups; ++g) {
        LcOaGroup *group = new LcOaGroup;
        TkPathFuzzModel::Name(group, "group " + std::to_string(g));
        model.m_p->AddChild(group);
        model.m_groups.push_back(group);
        for (int i = 0; i < kLeaves; ++i) {
            LcOaNode *leaf =
                TkPathFuzzModel::Leaf(LcLBox3f(LcLPos3f(g, i, 0), LcLPos3f(g + 1, i + 1, 1)), geometry);
            TkPathFuzzModel::Name(leaf, "leaf " + std::to_string(i));
            group->AddChild(leaf);
            LcOaTempPath path(3);
            path.Push(model.m_p);
            path.Push(group);
            path.Push(leaf);
            model.m_paths.push_back(path);
        }
    }
    return model;
}

void Edit(Model *model, int geometry = 0)
{
    model->m_p->InsertChild(0, new LcOaGroup);
    for (int g = 0; g < (int)model->m_groups.size(); ++g) {
        LcOaGroup *group = model->m_groups[(size_t)g];
        if (g % 2 == 0)
            group->InsertChild(
                0, TkPathFuzzModel::Leaf(LcLBox3f(LcLPos3f(-2, -2, -2), LcLPos3f(-1, -1, -1)), geometry));
        for (int i = 0; i < kLeaves; i += 100) {
            LcOaNode *leaf = model->m_paths[(size_t)(g * kLeaves + i)].GetTail();
            TkPathFuzzModel::Name(leaf, "renamed");
            LcOaNode *moved = model->m_paths[(size_t)(g * kLeaves + i + 50)].GetTail();
            moved->Ref();
            group->RemoveChild(group->FindChild(moved));
            group->AddChild(moved);
            moved->Unref();
        }
    }
}

void BM_ReadStoredPaths(benchmark::State &state)
{
    LcOcShape::Initialise();
    LcOaTransform::Initialise();
    LcOaPartition::Initialise();
    Model model = MakeModel();
    model.m_p->BuildRunPaths();
    std::vector<unsigned char> bytes = TkWriteDocument(72, [&](LcUWriteStream *stream) {
        for (const LcOaTempPath &path : model.m_paths)
            path.WriteContentsImplicit(stream, kFeatures);
    });
    if (state.range(0))
        Edit(&model);
    model.m_p->BuildRunPaths();
    std::int64_t probes = 0;
    std::int64_t found = 0;
    for (auto _ : state) {
        probes = found = 0;
        TkReadDocument(bytes, [&](LcUReadStream *stream) {
            for (size_t i = 0; i < model.m_paths.size(); ++i) {
                LcOaTempPath path;
                std::int64_t spent = 0;
                int count = stream->ReadInt32();
                LcOaBasePath::ImplicitMatch match =
                    LcOaImplicitPathMatcher::ReadPath(model.m_p, stream, 0, count, &path, &spent);
                probes += spent;
                found += match != LcOaBasePath::ImplicitNone;
            }
        });
    }
    double paths = (double)model.m_paths.size();
    state.counters["probes_per_path"] = (double)probes / paths;
    state.counters["found"] = (double)found;
    state.counters["paths_per_s"] = benchmark::Counter(paths, benchmark::Counter::kIsIterationInvariantRate);
    model.m_p->Unref();
    LcOaPartition::Terminate();
    LcOaTransform::Terminate();
    LcOcShape::Terminate();
}
BENCHMARK(BM_ReadStoredPaths)->Arg(0)->Arg(1)->ArgName("edited")->Unit(benchmark::kMillisecond);

// The same paths as one path link map in the tree form, where the shifts
// learned on one stored path predict its siblings.
void BM_ReadStoredLinkMap(benchmark::State &state)
{
    LcOcShape::Initialise();
    LcOaTransform::Initialise();
    LcOaPartition::Initialise();
    Model model = MakeModel();
    model.m_p->BuildRunPaths();
    LcOaPathLinkMap map;
    for (const LcOaTempPath &path : model.m_paths)
        map.AddPathLink(path.FindLink());
    std::vector<unsigned char> bytes =
        TkWriteDocument(72, [&](LcUWriteStream *stream) { map.WriteContentsImplicit(stream, kFeatures); });
    if (state.range(0))
        Edit(&model);
    model.m_p->BuildRunPaths();
    std::int64_t probes = 0;
    std::int64_t found = 0;
    for (auto _ : state) {
        probes = found = 0;
        TkReadDocument(bytes, [&](LcUReadStream *stream) {
            if (stream->ReadEnum() != 2)
                return;
            LcOaImplicitPathMatcher matcher(model.m_p->GetRootLink(), LcOaBasePath::ImplicitReadPartial, 72,
                                            32);
            matcher.ReadPathHeader(stream);
            matcher.ReadTree(
                stream, [&](int depth, const LcOaTempPath &best, LcOaBasePath::ImplicitMatch match) {
                    found += match != LcOaBasePath::ImplicitNone && best.GetLength() == depth + 1;
                });
            probes = matcher.GetTotalProbes();
        });
    }
    double paths = (double)model.m_paths.size();
    state.counters["probes_per_path"] = (double)probes / paths;
    state.counters["found"] = (double)found;
    state.counters["paths_per_s"] = benchmark::Counter(paths, benchmark::Counter::kIsIterationInvariantRate);
    model.m_p->Unref();
    LcOaPartition::Terminate();
    LcOaTransform::Terminate();
    LcOcShape::Terminate();
}
BENCHMARK(BM_ReadStoredLinkMap)->Arg(0)->Arg(1)->ArgName("edited")->Unit(benchmark::kMillisecond);

// Reads every stored path of bytes against the model; the time taken, and
// the probes and paths found through the pointers.
double ReadAll(const Model &model, const std::vector<unsigned char> &bytes, std::int64_t *probes,
               std::int64_t *found, std::int64_t *byGeometry)
{
    *probes = *found = *byGeometry = 0;
    auto start = std::chrono::steady_clock::now();
    TkReadDocument(bytes, [&](LcUReadStream *stream) {
        for (size_t i = 0; i < model.m_paths.size(); ++i) {
            LcOaTempPath path;
            std::int64_t spent = 0;
            int count = stream->ReadInt32();
            LcOaBasePath::ImplicitMatch match =
                LcOaImplicitPathMatcher::ReadPath(model.m_p, stream, 0, count, &path, &spent);
            *probes += spent;
            *found += match != LcOaBasePath::ImplicitNone;
            *byGeometry += match == LcOaBasePath::ImplicitGeometry;
        }
    });
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// 20,000 stored paths with geometry checksums and path boxes, read against
// the updated model (edited or not): the geometric search runs for each. The
// same paths stored without checksums, read by the feature search alone,
// give the ratio.
void BM_ReadStoredPathsWithGeometry(benchmark::State &state)
{
    LcOcShape::Initialise();
    LcOaTransform::Initialise();
    LcOaPartition::Initialise();
    Model model = MakeModel(20, 1);
    model.m_p->Update(LcOaPartition::eUPDATE_ALL);
    auto write = [&](unsigned flags) {
        return TkWriteDocument(72, [&](LcUWriteStream *stream) {
            for (const LcOaTempPath &path : model.m_paths)
                path.WriteContentsImplicit(stream, flags);
        });
    };
    std::vector<unsigned char> withGeometry = write(kFeatures | LcOaBasePath::ImplicitGeometryChecksums);
    std::vector<unsigned char> featuresOnly = write(kFeatures);
    if (state.range(0))
        Edit(&model, 1);
    model.m_p->Update(LcOaPartition::eUPDATE_ALL);
    std::int64_t probes = 0;
    std::int64_t found = 0;
    std::int64_t byGeometry = 0;
    double seconds = 0.0;
    int rounds = 0;
    for (auto _ : state) {
        seconds += ReadAll(model, withGeometry, &probes, &found, &byGeometry);
        ++rounds;
    }
    std::int64_t peerProbes = 0;
    std::int64_t peerFound = 0;
    std::int64_t peerGeometry = 0;
    double peer = ReadAll(model, featuresOnly, &peerProbes, &peerFound, &peerGeometry);
    double paths = (double)model.m_paths.size();
    state.counters["probes_per_path"] = (double)probes / paths;
    state.counters["found"] = (double)found;
    state.counters["found_by_geometry"] = (double)byGeometry;
    state.counters["features_only_found"] = (double)peerFound;
    state.counters["ratio_to_features_only"] = rounds ? seconds / rounds / peer : 0.0;
    state.counters["paths_per_s"] = benchmark::Counter(paths, benchmark::Counter::kIsIterationInvariantRate);
    model.m_p->Unref();
    LcOaPartition::Terminate();
    LcOaTransform::Terminate();
    LcOcShape::Terminate();
}
BENCHMARK(BM_ReadStoredPathsWithGeometry)->Arg(0)->Arg(1)->ArgName("edited")->Unit(benchmark::kMillisecond);

} // namespace
