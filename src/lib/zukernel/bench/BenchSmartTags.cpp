// The smart-tag text of the item under the pointer, which the tooltip asks
// for on every hover: two tags over a plant of 10,000 items five levels
// deep, one found on the item itself and one only on its top-level area, so
// that the search runs once per level up the path. Beside it the peer a
// user would write by hand: walking up the path and reading the two
// properties straight from each node's property categories, then printing
// them the same way. Both build the same text.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchRatioReporter.h"
#include "KernelTestState.h"
#include "attribute/LcOaPropertyAttribute.h"
#include "findcache/LcOpFindCache.h"
#include "name/LcOaName.h"
#include "name/LcOaNameDict.h"
#include "options/LcOpGlobalProps.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLink.h"
#include "scene/LcOaGroup.h"
#include "smarttag/LcOpSmartTags.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// Fill multiplies these: below each area it makes 10 + 100 + 1,000 + 10,000 groups, so raising
// kDepth by one makes the plant about ten times larger.
constexpr int kAreas = 10;
constexpr int kPerLevel = 10;
constexpr int kDepth = 4; // below the areas: 10 × 10 × 10 × 10 items

// The pointer is into text's own buffer. A temporary, as in W(U(...)), lives until the end of the
// full expression, so pass the result straight to a call and don't store it.
const unsigned short *W(const std::u16string &text)
{
    return reinterpret_cast<const unsigned short *>(text.c_str());
}

// Widens char by char without decoding UTF-8, so it is right for ASCII only.
std::u16string U(const std::string &text)
{
    return std::u16string(text.begin(), text.end());
}

// Answers with the one partition for whatever path is asked about. m_root is borrowed: Plant holds
// the reference and sets it before use.
class PlantState : public KernelTestState
{
public:
    const LcOaPartition *GetPartition() const override { return m_root; }
    const LcOpGlobalProps *GetGlobalProps() const override { return &m_props; }
    LcOaPartition *PathToUnitPartition(const LcOaPathLink *) const override { return m_root; }
    LcOaPartition *m_root = nullptr;
    LcOpGlobalProps m_props;
};

struct Plant
{
    Plant()
    {
        LcOpSmartTags::Initialise();
        LcOpFindCache::Initialise();
        LcOaPropertyAttribute::Initialise();
        root = new LcOaPartition;
        root->Ref();
        state.m_root = root;
        equipment = Name("Equipment");
        site = Name("Site");
        tag = Name("Tag");
        area = Name("Area");
        for (int a = 0; a < kAreas; ++a) {
            LcOaGroup *group = new LcOaGroup;
            root->AddChild(group);
            Category(group, site)->EditProperties().AddWideString(area, W(U("Area " + std::to_string(a))));
            Fill(group, 1, "A" + std::to_string(a));
        }
        root->BuildRunPaths();
        const LcOaPathLink *link = root->GetRootLink();
        // Taking the first child at each step ends on an item of the last level, four levels below
        // its area.
        while (link->GetFirstChild())
            link = link->GetFirstChild();
        deepest = link;
        state.m_props.m_smart_tags.Empty();
        // The order of these two lines is the order of the text. The tags table in HandTags must
        // keep the same order, since the benchmark compares the whole strings.
        state.m_props.m_smart_tags.AddLine(equipment, tag, 0);
        state.m_props.m_smart_tags.AddLine(site, area, 0);
    }
    // state is a member, so it is destroyed after this body, past the Terminate calls. Its tags,
    // find cache and elements are therefore emptied here first, while the classes are still
    // initialised and root is still held.
    ~Plant()
    {
        state.m_props.m_smart_tags.Empty();
        LcOpFindCache::DeleteFindCache(&state);
        state.Elements().Clear();
        root->Unref();
        LcOaPropertyAttribute::Terminate();
        LcOpFindCache::Terminate();
        LcOpSmartTags::Terminate();
    }
    void Fill(LcOaGroup *parent, int level, const std::string &name)
    {
        if (level > kDepth)
            return;
        for (int i = 0; i < kPerLevel; ++i) {
            LcOaGroup *group = new LcOaGroup;
            parent->AddChild(group);
            std::string own = name + "-" + std::to_string(i);
            // Only the last level carries the equipment tag, so that search ends on the item
            // itself, while the site search climbs five nodes to reach the area.
            if (level == kDepth)
                Category(group, equipment)->EditProperties().AddWideString(tag, W(U(own)));
            Fill(group, level + 1, own);
        }
    }
    // Names come from the state's own dictionary, the same pointers the tag lines hold, which lets
    // HandTags compare names by address.
    LcOaName *Name(const char *internal)
    {
        std::u16string u = U(internal);
        return state.EditNameDict()->Find(W(u), internal);
    }
    // Adds a new category on every call and doesn't look for one already on the node.
    static LcOaPropertyAttribute *Category(LcOaNode *node, LcOaName *name)
    {
        LcOaPropertyAttribute *a = new LcOaPropertyAttribute;
        a->SetClassNameEx(name);
        node->AddAttribute(a);
        return a;
    }

    PlantState state;
    LcOaPartition *root;
    LcOaName *equipment, *site, *tag, *area;
    const LcOaPathLink *deepest = nullptr;
};

const unsigned short kSeparator[] = {'\r', '\n', 0};

// The hand-written peer: the nearest value of each tag up the path.
void HandTags(const Plant &plant, const LcOaPathLink *path, LcUWideStringBuffer *text)
{
    const unsigned short format[] = {'%', 's', ' ', '%', 's', ':', ' ', '%', 's', 0};
    const unsigned short empty[] = {0};
    // The caller reuses text across iterations and the lines below are appended, so it has to
    // start empty.
    text->SetString(empty);
    const LcOaName *tags[2][2] = {{plant.equipment, plant.tag}, {plant.site, plant.area}};
    for (const auto &t : tags) {
        LcUWideStringBuffer printed;
        // printed is both the result and the stop flag: a property that prints as nothing doesn't
        // end the search, which goes on to the next attribute and then the parent.
        for (const LcOaPathLink *level = path; level && printed.IsEmpty(); level = level->GetParent()) {
            const LcOaNode *node = level->GetNode();
            for (int i = 0; node && i < node->GetNumAttributes() && printed.IsEmpty(); ++i) {
                auto *category = dynamic_cast<const LcOaPropertyAttribute *>(node->GetAttribute(i));
                if (!category || category->GetClassNameEx() != t[0])
                    continue;
                for (int p = 0; p < category->Size(); ++p)
                    if ((*category)[p]->GetName() == t[1]) {
                        (*category)[p]->GetValue().PrettyPrint(&printed, plant.state.m_props, 0);
                        break;
                    }
            }
        }
        // A tag without a value leaves neither a line nor a separator.
        if (printed.IsEmpty())
            continue;
        if (!text->IsEmpty())
            text->Append(kSeparator);
        LcUWideStringBuffer line;
        line.Format(format, t[0]->GetUserNameA(), t[1]->GetUserNameA(), printed.GetString());
        text->Append(line.GetString());
    }
}

Plant *s_plant = nullptr;

Plant &GetPlant()
{
    // Built by the first benchmark that asks, before its timed loop, and then shared by both.
    if (!s_plant)
        s_plant = new Plant;
    return *s_plant;
}

void BM_SmartTagsForPath(benchmark::State &state)
{
    Plant &plant = GetPlant();
    LcUWideStringBuffer text, expected;
    // The peer's text serves as the expected result. It is made outside the timing and compared
    // once, with the text of the last iteration.
    HandTags(plant, plant.deepest, &expected);
    for (auto _ : state) {
        LcOpSmartTags::GetSmartTagsForPath(&plant.state, plant.deepest, kSeparator, &text);
        benchmark::DoNotOptimize(text.GetString());
    }
    if (!text.Equal(expected.GetString()))
        state.SkipWithError("the two texts differ");
}
BENCHMARK(BM_SmartTagsForPath)->Unit(benchmark::kMicrosecond);

void BM_HandWrittenTagsForPath(benchmark::State &state)
{
    Plant &plant = GetPlant();
    LcUWideStringBuffer text;
    for (auto _ : state) {
        HandTags(plant, plant.deepest, &text);
        benchmark::DoNotOptimize(text.GetString());
    }
}
BENCHMARK(BM_HandWrittenTagsForPath)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    BenchRatioReporter::Layout layout;
    layout.m_ours_width = 26;
    int result = BenchRatioReporter::RunAndPrint(
        argc, argv, {{"BM_SmartTagsForPath", "BM_HandWrittenTagsForPath"}}, layout);
    // A raw pointer gets no destructor call at exit, so the teardown is run here; it is null if no
    // benchmark built the plant, which delete accepts.
    delete s_plant;
    return result;
}
