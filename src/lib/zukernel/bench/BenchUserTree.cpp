// Building the first level of a user-defined tree over a model of about a
// million items (1000 groups of 1000 parts, each part of one of 1000 types
// given by a shared property category): one search over the whole model,
// each match named by its type and grouped, the groups sorted by name.
// Beside it, the grouping a developer would write by hand: a walk over the
// same links reading each part's type and collecting the links in a
// std::map keyed by the text, with the ratio. The tree also tests each item
// through the find conditions, prints each value as users see it and
// collates the names in the locale's order.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "attribute/LcOaExPropertyAttribute.h"
#include "attribute/LcOaPropertyAttribute.h"
#include "bench/BenchKernelParts.h"
#include "bench/BenchRatioReporter.h"
#include "find/LcOpFindCondition.h"
#include "find/LcOpFindSpec.h"
#include "findcache/LcOpFindCache.h"
#include "kernel/LcOpKernel.h"
#include "kernel/LcOpKernelWriteScope.h"
#include "model/LcOpModel.h"
#include "name/LcOaName.h"
#include "name/LcOaNameDict.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLink.h"
#include "property/LcOaProperty.h"
#include "scene/LcOaExGroup.h"
#include "scene/LcOpScene.h"
#include "search/LcOpFind.h"
#include "standard/LcOpStandardElements.h"
#include "string/LcUWideStringBuffer.h"
#include "tree/LcOpUserSelectionTreeInterface.h"
#include "tree/LcOpUserSelectionTreePlugin.h"

namespace
{

constexpr int kGroups = 1000;
constexpr int kPartsPerGroup = 1000;
constexpr int kTypes = 1000;

std::u16string Text(const char *text)
{
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

const unsigned short *W(const std::u16string &text)
{
    return reinterpret_cast<const unsigned short *>(text.c_str());
}

// The review, built once for every benchmark of the run.
class Review
{
public:
    Review()
    {
        LcOpKernel::Initialise();
        LcOpStandardElements::Initialise();
        LcOpUserSelectionTreePlugin::Initialise();
        m_kernel = std::make_unique<BenchKernel>();
        m_category = m_kernel->EditNameDict()->Find(W(Text("Part")), "Part");
        m_type = m_kernel->EditNameDict()->Find(W(Text("Type")), "Type");
        std::vector<LcOaExPropertyAttribute *> types;
        for (int t = 0; t < kTypes; ++t) {
            char digits[16];
            std::snprintf(digits, sizeof(digits), "T-%03d", t);
            auto *a = new LcOaExPropertyAttribute(W(Text("Part")));
            a->SetClassNameEx(m_category);
            a->EditProperties().AddWideString(m_type, W(Text(digits)));
            a->Ref();
            types.push_back(a);
        }
        auto *partition = new LcOaPartition;
        int serial = 0;
        for (int g = 0; g < kGroups; ++g) {
            auto *group = new LcOaExGroup;
            for (int p = 0; p < kPartsPerGroup; ++p, ++serial) {
                auto *part = new LcOaExGroup;
                part->AddAttribute(types[(size_t)((serial * 7919) % kTypes)]);
                group->AddChild(part);
            }
            partition->AddChild(group);
        }
        for (LcOaExPropertyAttribute *a : types)
            a->Unref();
        m_parts = serial;
        auto *model = new LcOpModel;
        auto *scene = new BenchScene;
        scene->SetPartition(partition);
        model->SetScene(scene);
        model->SetPartition(partition);
        m_kernel->Show(model);
        m_partition = partition;

        LcOpUserFindSpec level;
        level.AddCondition(LcOpFindCondition(m_category, m_type, 0, LcOpFindCondition::ePROP, LcOaData()));
        m_spec.AddSpec(level);
    }
    ~Review()
    {
        LcOpFindCache::DeleteFindCache(m_kernel.get());
        m_kernel.reset();
        LcOpUserSelectionTreePlugin::Terminate();
        LcOpStandardElements::Terminate();
        LcOpKernel::Terminate();
    }

    std::unique_ptr<BenchKernel> m_kernel;
    LcOaPartition *m_partition = nullptr;
    LcOaName *m_category = nullptr;
    LcOaName *m_type = nullptr;
    LcOpUserSelectionTreeSpec m_spec;
    int m_parts = 0;
};

Review &TheReview()
{
    static Review review;
    return review;
}

void BM_UserTreeGroupByType(benchmark::State &state)
{
    Review &review = TheReview();
    LcOpUserSelectionTreeInterface tree(review.m_spec, review.m_kernel.get(), 0);
    LcUWideStringBuffer name;
    LcOpSelection paths;
    long found = 0, text = 0;
    int groups = 0;
    for (auto _ : state) {
        // A new specification drops every item: the level is built afresh.
        tree.SetSpec(review.m_spec);
        groups = tree.GetNumRootChildren();
        found = text = 0;
        LcUInt32Vector path;
        for (int i = 0; i < groups; ++i) {
            path.Clear();
            path.PushBack(i);
            void *item = tree.CreateHandle(path);
            tree.GetName(path, item, &name);
            tree.GetSelection(path, item, &paths);
            text += name.GetLength();
            found += paths.GetNumPaths();
        }
        benchmark::DoNotOptimize(found);
    }
    if (groups != kTypes || found != review.m_parts)
        state.SkipWithError("the tree did not group every part by its type");
    state.SetItemsProcessed(state.iterations() * review.m_parts);
}

// The search alone, as the tree runs it: the share of the tree's time that
// is finding rather than grouping.
void BM_SearchByTypeAlone(benchmark::State &state)
{
    Review &review = TheReview();
    LcOpFindSpec spec;
    spec.SetConditions(review.m_spec.GetSpec(0)->GetConditions());
    spec.SetExplicitSelection(LcOpSelection());
    spec.EditExplicitSelection()->AddPath(review.m_kernel->FileToPath(0));
    LcOpSelection found;
    for (auto _ : state) {
        LcOpFind find(review.m_kernel.get(), &spec);
        find.SetDisplayProgress(1);
        find.FindAll(&found);
        benchmark::DoNotOptimize(found.GetNumPaths());
    }
    if (found.GetNumPaths() != review.m_parts)
        state.SkipWithError("the search did not find every part");
    state.SetItemsProcessed(state.iterations() * review.m_parts);
}

// The type of a part, or null.
const unsigned short *TypeOf(const LcOaNode *node, const LcOaName *category, const LcOaName *type)
{
    for (int a = 0; a < node->GetNumAttributes(); ++a) {
        const LcOaAttribute *attribute = node->GetAttribute(a);
        if (!attribute || attribute->GetClassNameEx() != category)
            continue;
        const auto *properties = static_cast<const LcOaPropertyAttribute *>(attribute);
        for (int p = 0; p < properties->Size(); ++p)
            if ((*properties)[p]->GetName() == type)
                return (*properties)[p]->GetValue().GetWideString();
    }
    return nullptr;
}

void BM_StdMapGroupByType(benchmark::State &state)
{
    Review &review = TheReview();
    long found = 0, text = 0;
    size_t groups = 0;
    for (auto _ : state) {
        std::map<std::u16string, std::vector<const LcOaPathLink *>> byType;
        std::vector<const LcOaPathLink *> stack{review.m_partition->GetRootLink()};
        while (!stack.empty()) {
            const LcOaPathLink *link = stack.back();
            stack.pop_back();
            if (const unsigned short *value = TypeOf(link->GetNode(), review.m_category, review.m_type)) {
                byType[std::u16string(reinterpret_cast<const char16_t *>(value))].push_back(link);
                continue;
            }
            for (const LcOaPathLink *child = link->GetFirstChild(); child; child = child->GetNextSibling())
                stack.push_back(child);
        }
        found = text = 0;
        for (const auto &entry : byType) {
            text += (long)entry.first.size();
            found += (long)entry.second.size();
        }
        groups = byType.size();
        benchmark::DoNotOptimize(found);
    }
    if (groups != (size_t)kTypes || found != review.m_parts)
        state.SkipWithError("the walk did not group every part by its type");
    state.SetItemsProcessed(state.iterations() * review.m_parts);
}

} // namespace

BENCHMARK(BM_UserTreeGroupByType)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdMapGroupByType)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchByTypeAlone)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    BenchRatioReporter::Layout layout;
    layout.m_unit = "ms";
    return BenchRatioReporter::RunAndPrint(argc, argv,
                                           {{"BM_UserTreeGroupByType", "BM_StdMapGroupByType"},
                                            {"BM_UserTreeGroupByType", "BM_SearchByTypeAlone"}},
                                           layout);
}
