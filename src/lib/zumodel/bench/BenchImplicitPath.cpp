// Reading 100,000 stored implicit paths against the model they were written
// from and against an edited copy (a group inserted before all others, a
// sibling inserted at the front of every other group, one leaf in a hundred
// renamed, one in a hundred moved to the end of its group): time per path
// and probes per path (the positions passed) beside the children compared.
// Single paths read together share one list of child names, so a group is
// listed once for all its stored children; single paths read alone share the
// lists kept for the thread, dropped before each round so that a round lists
// every group it searches (the bytes they hold at the end are printed); the
// tree form of a path link map
// also carries the shifts learned on one stored path to its siblings. Each
// is measured at 25, 50 and 100 groups, with the ratio of the edited read to
// the unedited one in the same run and a count of answers that differ from
// the plain search comparing every child (0 when the same items are found). Stored
// with geometry checksums against an updated model, every path first runs
// the geometric search over the partition's shapes; the same paths stored
// without them (the feature search alone) run beside it, with the ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <algorithm>
#include <vector>

#include "attribute/LcOaTransform.h"
#include "fuzz/TkPathFuzzModel.h"
#include "node/LcOcShape.h"
#include "path/LcOaImplicitChildNames.h"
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

using Found = std::vector<std::pair<LcOaBasePath::ImplicitMatch, LcOaTempPath>>;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Reads the stored single paths of bytes one by one, as a document reads
// them, sharing one list of child names when together is set, else alone
// with the thread's kept lists, dropped first; the answers into found, the
// probes and the children compared through the pointers.
double ReadSingles(const Model &model, const std::vector<unsigned char> &bytes, int together, Found *found,
                   std::int64_t *probes, std::int64_t *compared)
{
    found->clear();
    *probes = *compared = 0;
    LcOaImplicitChildNames::GetKept()->Release();
    auto start = std::chrono::steady_clock::now();
    LcOaImplicitChildNames names;
    TkReadDocument(bytes, [&](LcUReadStream *stream) {
        for (size_t i = 0; i < model.m_paths.size(); ++i) {
            LcOaTempPath path;
            std::int64_t spent = 0;
            std::int64_t checked = 0;
            int count = stream->ReadInt32();
            LcOaBasePath::ImplicitMatch match = LcOaImplicitPathMatcher::ReadPath(
                model.m_p, stream, 0, count, &path, &spent, together ? &names : nullptr, &checked);
            *probes += spent;
            *compared += checked;
            found->emplace_back(match, path);
        }
    });
    return Seconds(start);
}

// The same read with every child of an order compared, as the matcher did
// before it stepped over children by name: the answers to compare with.
void ReadSinglesPlain(const Model &model, const std::vector<unsigned char> &bytes, Found *found)
{
    found->clear();
    TkReadDocument(bytes, [&](LcUReadStream *stream) {
        for (size_t i = 0; i < model.m_paths.size(); ++i) {
            int count = stream->ReadInt32();
            LcOaImplicitPathMatcher matcher(model.m_p->GetFirstInstance(), 0, stream->GetCurrentReadVersion(),
                                            count);
            matcher.SetChildNameFilter(0);
            matcher.ReadPathHeader(stream);
            matcher.ReadPathFeatures(stream);
            for (int k = 1; k < count && !stream->IsError(); ++k)
                matcher.ReadNodeRecord(stream);
            LcOaBasePath::ImplicitMatch match = LcOaBasePath::ImplicitNone;
            LcOaTempPath best = matcher.FindBestPath(&match);
            found->emplace_back(match, best);
        }
    });
}

std::int64_t CountFound(const Found &found)
{
    std::int64_t n = 0;
    for (const auto &entry : found)
        n += entry.first != LcOaBasePath::ImplicitNone;
    return n;
}

std::int64_t CountDiffering(const Found &a, const Found &b)
{
    if (a.size() != b.size())
        return (std::int64_t)std::max(a.size(), b.size());
    std::int64_t n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        n += a[i].first != b[i].first || !(a[i].second == b[i].second);
    return n;
}

// Single paths at range(0) groups of a thousand leaves, read one by one
// (range(1): sharing the list of child names, as paths read together do)
// against the edited model; the same read of the unedited model gives the
// ratio, and the edited read comparing every child (the plain search) the
// check that the same items are found.
void BM_ReadStoredPaths(benchmark::State &state)
{
    LcOcShape::Initialise();
    LcOaTransform::Initialise();
    LcOaPartition::Initialise();
    int groups = (int)state.range(0);
    int together = (int)state.range(1);
    Model unedited = MakeModel(groups);
    Model edited = MakeModel(groups);
    unedited.m_p->BuildRunPaths();
    std::vector<unsigned char> bytes = TkWriteDocument(72, [&](LcUWriteStream *stream) {
        for (const LcOaTempPath &path : unedited.m_paths)
            path.WriteContentsImplicit(stream, kFeatures);
    });
    Edit(&edited);
    edited.m_p->BuildRunPaths();
    Found found;
    std::int64_t probes = 0;
    std::int64_t compared = 0;
    double seconds = 0.0;
    int rounds = 0;
    size_t keptBytes = 0;
    for (auto _ : state) {
        seconds += ReadSingles(edited, bytes, together, &found, &probes, &compared);
        keptBytes = LcOaImplicitChildNames::GetKept()->GetBytes();
        ++rounds;
    }
    Found peer;
    std::int64_t peerProbes = 0;
    std::int64_t peerCompared = 0;
    double peerSeconds = ReadSingles(unedited, bytes, together, &peer, &peerProbes, &peerCompared);
    Found plain;
    ReadSinglesPlain(edited, bytes, &plain);
    double paths = (double)edited.m_paths.size();
    state.counters["probes_per_path"] = (double)probes / paths;
    state.counters["compared_per_path"] = (double)compared / paths;
    state.counters["found"] = (double)CountFound(found);
    state.counters["unedited_found"] = (double)CountFound(peer);
    state.counters["differ_from_plain"] = (double)CountDiffering(found, plain);
    state.counters["unedited_ms"] = peerSeconds * 1000.0;
    state.counters["ratio_edited_to_unedited"] = rounds ? seconds / rounds / peerSeconds : 0.0;
    state.counters["paths_per_s"] = benchmark::Counter(paths, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["kept_kib"] = (double)keptBytes / 1024.0;
    LcOaImplicitChildNames::GetKept()->Release();
    edited.m_p->Unref();
    unedited.m_p->Unref();
    LcOaPartition::Terminate();
    LcOaTransform::Terminate();
    LcOcShape::Terminate();
}
BENCHMARK(BM_ReadStoredPaths)
    ->ArgsProduct({{25, 50, 100}, {0, 1}})
    ->ArgNames({"groups", "together"})
    ->Unit(benchmark::kMillisecond);

// Reads the path link map of bytes in the tree form; the answers into found.
double ReadMap(const Model &model, const std::vector<unsigned char> &bytes, int filter, Found *found,
               std::int64_t *probes, std::int64_t *compared)
{
    found->clear();
    auto start = std::chrono::steady_clock::now();
    TkReadDocument(bytes, [&](LcUReadStream *stream) {
        if (stream->ReadEnum() != 2)
            return;
        LcOaImplicitPathMatcher matcher(model.m_p->GetRootLink(), LcOaBasePath::ImplicitReadPartial, 72, 32);
        matcher.SetChildNameFilter(filter);
        matcher.ReadPathHeader(stream);
        matcher.ReadTree(stream, [&](int depth, const LcOaTempPath &best, LcOaBasePath::ImplicitMatch match) {
            found->emplace_back(best.GetLength() == depth + 1 ? match : LcOaBasePath::ImplicitNone, best);
        });
        *probes = matcher.GetTotalProbes();
        *compared = matcher.GetTotalCompared();
    });
    return Seconds(start);
}

// The same paths as one path link map in the tree form, where the shifts
// learned on one stored path predict its siblings; edited against unedited
// as above, and against the plain search.
void BM_ReadStoredLinkMap(benchmark::State &state)
{
    LcOcShape::Initialise();
    LcOaTransform::Initialise();
    LcOaPartition::Initialise();
    int groups = (int)state.range(0);
    Model unedited = MakeModel(groups);
    Model edited = MakeModel(groups);
    unedited.m_p->BuildRunPaths();
    LcOaPathLinkMap map;
    for (const LcOaTempPath &path : unedited.m_paths)
        map.AddPathLink(path.FindLink());
    std::vector<unsigned char> bytes =
        TkWriteDocument(72, [&](LcUWriteStream *stream) { map.WriteContentsImplicit(stream, kFeatures); });
    Edit(&edited);
    edited.m_p->BuildRunPaths();
    Found found;
    std::int64_t probes = 0;
    std::int64_t compared = 0;
    double seconds = 0.0;
    int rounds = 0;
    for (auto _ : state) {
        seconds += ReadMap(edited, bytes, 1, &found, &probes, &compared);
        ++rounds;
    }
    Found peer;
    std::int64_t peerProbes = 0;
    std::int64_t peerCompared = 0;
    double peerSeconds = ReadMap(unedited, bytes, 1, &peer, &peerProbes, &peerCompared);
    Found plain;
    std::int64_t plainProbes = 0;
    std::int64_t plainCompared = 0;
    ReadMap(edited, bytes, 0, &plain, &plainProbes, &plainCompared);
    double paths = (double)edited.m_paths.size();
    state.counters["probes_per_path"] = (double)probes / paths;
    state.counters["compared_per_path"] = (double)compared / paths;
    state.counters["found"] = (double)CountFound(found);
    state.counters["unedited_found"] = (double)CountFound(peer);
    state.counters["differ_from_plain"] = (double)CountDiffering(found, plain);
    state.counters["unedited_ms"] = peerSeconds * 1000.0;
    state.counters["ratio_edited_to_unedited"] = rounds ? seconds / rounds / peerSeconds : 0.0;
    state.counters["paths_per_s"] = benchmark::Counter(paths, benchmark::Counter::kIsIterationInvariantRate);
    edited.m_p->Unref();
    unedited.m_p->Unref();
    LcOaPartition::Terminate();
    LcOaTransform::Terminate();
    LcOcShape::Terminate();
}
BENCHMARK(BM_ReadStoredLinkMap)->Arg(25)->Arg(50)->Arg(100)->ArgName("groups")->Unit(benchmark::kMillisecond);

// Reads every stored path of bytes against the model, alone, with the
// thread's kept lists dropped first; the time taken, and the probes and
// paths found through the pointers.
double ReadAll(const Model &model, const std::vector<unsigned char> &bytes, std::int64_t *probes,
               std::int64_t *found, std::int64_t *byGeometry)
{
    *probes = *found = *byGeometry = 0;
    LcOaImplicitChildNames::GetKept()->Release();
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
