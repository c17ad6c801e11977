// Model comparison over two versions of a small plant loaded side by side
// under one partition: matching, the three result selections per branch,
// the recorded differences and their texts, the limits, cancelling, and the
// summary with string-table formats that do not fit.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../find/FindTestModel.h"
#include "../shadow/ShadowTestModel.h"
#include "compare/LcOpDiff.h"
#include "progress/LcOpSimpleProgress.h"
#include "resource/LcUResource.h"
#include "resource/LcUResourceParser.h"

#include <cstdio>

namespace
{

using findtest::U;
using findtest::W;

// Ends at the first zero unit, and a null pointer gives an empty string, so a text that was not
// set compares like an empty one. Units from 128 up become '?'.
std::string Narrow(const unsigned short *text)
{
    std::string out;
    for (; text && *text; ++text)
        out.push_back(*text < 128 ? (char)*text : '?');
    return out;
}

// How a branch differs from the reference version.
struct Variation
{
    double pumpWeight = 12.5;
    double valveX = 4.0;
    int extraItem = 0;
    int recolourPipe = 0;
};

// Holds the plant of one test and brackets it with the set-up and tear-down of the classes
// involved. Declare it before the LcOpDiff that compares it: locals are destroyed in reverse
// order, so the results then go before the model and before LcOpDiff::Terminate.
class DiffModel
{
public:
    DiffModel()
    {
        LcOpDiff::Initialise();
        LcOaTransform::Initialise();
        LcOaMaterial::Initialise();
    }
    // This body runs while m still exists, since members are destroyed after it. The element list
    // is emptied first, while the material and transform classes are still initialised; the
    // Terminate calls then undo the constructor's in reverse order.
    ~DiffModel()
    {
        m.state.Elements().Clear();
        LcOaMaterial::Terminate();
        LcOaTransform::Terminate();
        LcOpDiff::Terminate();
    }

    // A version: a pump (with an "Equipment" category) holding its casing,
    // a valve and a pipe, each a box; optionally a strainer.
    LcOaGroup *Branch(const char *name, const Variation &v)
    {
        LcOaGroup *branch = m.Group(m.root, name);
        // The pump must stay the first child of its branch: tests reach it through GetFirstChild()
        // and GetChild(0).
        LcOaGroup *pump = m.Group(branch, "Pump");
        LcOaPropertyAttribute *a = m.Category(pump, "Equipment");
        a->EditProperties().AddFloat(m.Name("Weight"), v.pumpWeight);
        a->EditProperties().AddWideString(m.Name("Tag"), W(U("P-101")));
        pump->AddChild(Box("Casing", 0, 0, 0, nullptr));
        branch->AddChild(Box("Valve", v.valveX, 0, 0, nullptr));
        branch->AddChild(Box("Pipe", 6, 0, 0, shadowtest::Model::Material(v.recolourPipe ? 1 : 0, 0, 1)));
        if (v.extraItem)
            branch->AddChild(Box("Strainer", 8, 0, 0, nullptr));
        return branch;
    }
    // The coordinates are the low corner of a box with edges of 1: x = 4 gives the bounds (4 0 0),
    // (5 1 1) that a test below expects. A null material adds no attribute.
    LcOaGeometry *Box(const char *name, double x, double y, double z, LcOaAttribute *material)
    {
        LcOaGeometry *g = new shadowtest::BoxGeometry(x, y, z);
        g->SetUserName(W(U(name)));
        if (material)
            g->AddAttribute(material);
        return g;
    }
    // Builds both versions and their links.
    void Build(const Variation &first, const Variation &second)
    {
        // The order matters: the update comes once both branches are in place, and the link tables
        // are emptied before Label starts from the root link, so that nothing from an earlier
        // state stays in them.
        m_first = Branch("Version A", first);
        m_second = Branch("Version B", second);
        m.root->Update(LcOaPartition::eUPDATE_ALL);
        m.links.clear();
        m.byLink.clear();
        m.Label(m.root->GetRootLink());
    }
    const LcOaPathLink *First() const { return m_first->GetFirstInstance(); }
    const LcOaPathLink *Second() const { return m_second->GetFirstInstance(); }
    // The selection's items by name, "branch/item".
    std::string Show(const LcOpSelection &s) const
    {
        // Takes the name of each link's own node, without its parents, joined by commas in
        // selection order. Expected strings such as "Casing,Valve,Pipe" therefore check the order
        // as well as the content.
        std::string out;
        for (int i = 0; i < s.GetNumPaths(); ++i) {
            const LcOaPathLink *link = s.GetPath(i);
            out += (i ? "," : "") + Narrow(link->GetNode()->GetUserNameEx());
        }
        return out;
    }

    findtest::FindTestModel m;
    LcOaGroup *m_first = nullptr;
    LcOaGroup *m_second = nullptr;
};

// Stops at a given report; records what it was told.
class StoppingProgress : public LcOpSimpleProgress
{
public:
    // stopAt counts the reports from 1. With 0 nothing is stopped, because the count is at least 1
    // by the time Progress compares it.
    explicit StoppingProgress(int stopAt) : m_stop_at(stopAt) {}
    int Progress(double fraction) override
    {
        m_reports.push_back(fraction);
        return (int)m_reports.size() != m_stop_at;
    }
    int UpdateProgress(double, double) override { return 1; }
    int m_stop_at;
    std::vector<double> m_reports;
};

std::string Infos(const LcOpDiffDetail &detail)
{
    std::string out;
    for (const LcOpDiffInfo &info : detail.GetInfos())
        out += std::to_string(info.GetType()) + " " + Narrow(info.GetName().GetString()) + ": " +
               Narrow(info.GetValue().GetString()) + "\n";
    return out;
}

} // namespace

// The two versions still differ in their branch names, "Version A" and "Version B", so the empty
// detail list also shows that the names of the two start items do not count.
TEST(DiffTest, IdenticalVersionsAreUnchangedEverywhere)
{
    DiffModel d;
    d.Build(Variation(), Variation());
    LcOpDiff diff;
    StoppingProgress progress(0);
    ASSERT_EQ(diff.DoDiff(&d.m.state, d.First(), d.Second(), 100, &progress), 1);
    EXPECT_EQ(d.Show(diff.m_first_result.m_unchanged), "Casing,Valve,Pipe");
    EXPECT_EQ(d.Show(diff.m_second_result.m_unchanged), "Casing,Valve,Pipe");
    EXPECT_EQ(diff.m_first_result.m_unmatched.GetNumPaths() + diff.m_second_result.m_unmatched.GetNumPaths() +
                  diff.m_first_result.m_changed.GetNumPaths() + diff.m_second_result.m_changed.GetNumPaths(),
              0);
    EXPECT_TRUE(diff.GetDetails().empty());
    // The reports climb from about 0 to 1.
    ASSERT_FALSE(progress.m_reports.empty());
    EXPECT_LT(progress.m_reports.front(), 0.2);
    EXPECT_DOUBLE_EQ(progress.m_reports.back(), 1.0);
    for (size_t i = 1; i < progress.m_reports.size(); ++i)
        EXPECT_GE(progress.m_reports[i], progress.m_reports[i - 1]);
}

TEST(DiffTest, AChangedPropertyValueIsOneDifferenceOfTheItem)
{
    DiffModel d;
    Variation changed;
    changed.pumpWeight = 13.0;
    d.Build(Variation(), changed);
    LcOpDiff diff;
    ASSERT_EQ(diff.DoDiff(&d.m.state, d.First(), d.Second(), 100, nullptr), 1);
    ASSERT_EQ(diff.GetDetails().size(), 1u);
    const LcOpDiffDetail &detail = *diff.GetDetails()[0];
    EXPECT_EQ(detail.GetFirstPath(), d.First()->GetFirstChild());
    EXPECT_EQ(Infos(detail), "4 Equipment Weight (Weight): 12.50 != 13.00\n");
    // The pump is a group: only geometry enters the selections.
    EXPECT_EQ(d.Show(diff.m_first_result.m_unchanged), "Casing,Valve,Pipe");
    EXPECT_EQ(diff.m_first_result.m_changed.GetNumPaths(), 0);
}

TEST(DiffTest, MovedRecolouredAndAddedItems)
{
    DiffModel d;
    Variation changed;
    changed.valveX = 4.5;
    changed.extraItem = 1;
    changed.recolourPipe = 1;
    d.Build(Variation(), changed);
    LcOpDiff diff;
    // Needed for the pipe: it stands at the same place in both versions, so its material is the
    // one thing that can put it among the changed items.
    diff.m_diff_appearance = 1;
    ASSERT_EQ(diff.DoDiff(&d.m.state, d.First(), d.Second(), 100, nullptr), 1);
    EXPECT_EQ(d.Show(diff.m_first_result.m_unchanged), "Casing");
    EXPECT_EQ(d.Show(diff.m_first_result.m_changed), "Valve,Pipe");
    EXPECT_EQ(d.Show(diff.m_second_result.m_changed), "Valve,Pipe");
    EXPECT_EQ(diff.m_first_result.m_unmatched.GetNumPaths(), 0);
    // Found only by the second pass.
    EXPECT_EQ(d.Show(diff.m_second_result.m_unmatched), "Strainer");

    ASSERT_EQ(diff.GetDetails().size(), 2u); // the branch roots differ only in name, not compared at depth 0
    // The texts are joined first, so the searches below do not depend on which detail holds a
    // difference or on the order of the details.
    std::string all;
    for (const auto &detail : diff.GetDetails())
        all += Infos(*detail);
    EXPECT_NE(all.find("0 LcOpDiffBox: (4 0 0), (5 1 1) != (4.5 0 0), (5.5 1 1)"), std::string::npos) << all;
    // Geometry is stored about its centre: a moved box keeps its checksum.
    EXPECT_NE(all.find("0 LcOpDiffFragmentOffset: (4.5 0.5 0.5) != (5 0.5 0.5)"), std::string::npos) << all;
    EXPECT_NE(all.find("4 LcOaMaterial LcOaMaterialDiffuse0 (LcOaMaterialDiffuse0): 0 != 1.00"),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("2 : \n"), std::string::npos) << all;
}

TEST(DiffTest, LimitsOptionsAndCancelling)
{
    // Two differences on two items, the pump's weight and the valve's position. The pump is a
    // group and stays out of the selections, hence up to 2 details but 1 changed item.
    Variation changed;
    changed.pumpWeight = 13.0;
    changed.valveX = 4.5;
    struct Case
    {
        const char *name;
        std::function<void(LcOpDiff &)> setUp;
        // Limits what is recorded, not what is compared: with 0 allowed the answer is still 1 and
        // the valve still counts as changed.
        int maxDetails;
        int stopAt;
        int answer;
        int changedItems;
        size_t details;
    } cases[] = {
        {"no details allowed", [](LcOpDiff &) {}, 0, 0, 1, 1, 0u},
        {"one detail allowed", [](LcOpDiff &) {}, 1, 0, 1, 1, 1u},
        {"no matching option",
         [](LcOpDiff &diff) {
             // With all five options off DoDiff answers 0 and leaves the results empty. The next
             // case keeps m_match_structure at its default, which is enough to pair the items.
             diff.m_match_geometry = diff.m_match_name = diff.m_match_class = diff.m_match_id = 0;
             diff.m_match_structure = 0;
         },
         100, 0, 0, 0, 0u},
        {"structure alone still matches",
         [](LcOpDiff &diff) {
             diff.m_match_geometry = diff.m_match_name = diff.m_match_class = diff.m_match_id = 0;
         },
         100, 0, 1, 1, 2u},
        {"cancelled at the first report", [](LcOpDiff &) {}, 100, 1, 0, 0, 0u},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DiffModel d;
        d.Build(Variation(), changed);
        LcOpDiff diff;
        c.setUp(diff);
        StoppingProgress progress(c.stopAt);
        EXPECT_EQ(diff.DoDiff(&d.m.state, d.First(), d.Second(), c.maxDetails, &progress), c.answer);
        EXPECT_EQ(diff.m_first_result.m_changed.GetNumPaths(), c.changedItems);
        EXPECT_EQ(diff.m_second_result.m_changed.GetNumPaths(), c.changedItems);
        EXPECT_EQ(diff.GetDetails().size(), c.details);
        // A run that is refused or cancelled must not leave a half-filled result, so the unchanged
        // items are checked as well as the changed ones.
        if (!c.answer) {
            EXPECT_EQ(diff.m_first_result.m_unchanged.GetNumPaths(), 0);
        }
    }

    // One difference per pair at most.
    DiffModel d;
    Variation twice;
    twice.pumpWeight = 13.0;
    d.Build(Variation(), twice);
    // Added after Build and to the second pump alone. Together with the weight this makes at least
    // two differences in one pair, so the limit of 1 below has something to cut off.
    d.m.Category(d.m_second->GetChild(0), "Maintenance");
    LcOpDiff diff;
    diff.m_max_info = 1;
    ASSERT_EQ(diff.DoDiff(&d.m.state, d.First(), d.Second(), 100, nullptr), 1);
    ASSERT_EQ(diff.GetDetails().size(), 1u);
    EXPECT_EQ(diff.GetDetails()[0]->GetNumInfos(), 1);
}

TEST(DiffTest, BoxesAgreeToTheRelativeResolution)
{
    LcLBox3f unit(LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1));
    LcLBox3f empty;
    empty.MakeEmpty();
    // On the unit box 1 + 3e-12 still agrees and 1 + 3e-6 does not, so the tolerance lies between.
    // The point boxes have no extent, yet 1e-13 apart must agree: a tolerance taken from the
    // extent alone would be zero there.
    struct Case
    {
        const char *name;
        LcLBox3f a, b;
        int equal;
    } cases[] = {
        {"same", unit, unit, 1},
        {"off by 1e-12 of the size", unit, LcLBox3f(LcLPos3f(0, 0, 0), LcLPos3f(1 + 3e-12, 1, 1)), 1},
        {"off by 1e-6 of the size", unit, LcLBox3f(LcLPos3f(0, 0, 0), LcLPos3f(1 + 3e-6, 1, 1)), 0},
        {"moved", unit, LcLBox3f(LcLPos3f(0.5, 0, 0), LcLPos3f(1.5, 1, 1)), 0},
        {"empty against a box", empty, unit, 0},
        {"empty against empty", empty, empty, 0},
        {"equal points", LcLBox3f(LcLPos3f(2, 2, 2), LcLPos3f(2, 2, 2)),
         LcLBox3f(LcLPos3f(2, 2, 2 + 1e-13), LcLPos3f(2, 2, 2 + 1e-13)), 1},
        {"distant points", LcLBox3f(LcLPos3f(2, 2, 2), LcLPos3f(2, 2, 2)),
         LcLBox3f(LcLPos3f(2, 2, 2.5), LcLPos3f(2, 2, 2.5)), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LcOpDiff::BoxesEqual(c.a, c.b), c.equal);
    }
}

TEST(DiffTest, DetailLinesAndTheSummary)
{
    // There is no DiffModel here, so the test initialises the class itself. Its checks are
    // EXPECTs, which let it reach Terminate even after a failure.
    LcOpDiff::Initialise();
    LcOpDiffDetail detail;
    detail.AddInfo(50, LcOpDiffInfo::eNAME, W(U("Group")), W(U("a != b")));
    LcUWideStringBuffer text;
    detail.FormatInfo(&text);
    EXPECT_EQ(Narrow(text.GetString()), "LcOpDiffType1 Group:  a != b\n");
    EXPECT_EQ(detail.AddInfo(2, LcOpDiffInfo::eNAME, "LcOpDiffPosInPath", W(U("1 != 2"))), 1);
    EXPECT_EQ(Narrow(detail.GetInfos()[1].GetName().GetString()), "LcOpDiffPosInPath");

    LcOpDiff diff;
    auto changed = std::make_unique<LcOpDiffDetail>();
    // Four infos share one name but have three distinct values, which separates the counts of
    // differences (4), of names (1) and of each value (2, 1, 1).
    for (const char *value : {"1 != 2", "3 != 4", "5 != 6", "1 != 2"})
        changed->AddInfo(50, LcOpDiffInfo::ePROPERTIES, W(U("Equipment Weight")), W(U(value)));
    changed->AddInfo(50, LcOpDiffInfo::eGEOMETRY, W(U("LcOpDiffBox")), nullptr);
    diff.m_details.push_back(std::move(changed));

    LcUWideStringBuffer summary, lines;
    // A last argument of 0 leaves out the value lines. Type 0 is listed before type 4 although its
    // info was added last.
    diff.MakeSummary(&summary, &lines, 0);
    EXPECT_EQ(Narrow(summary.GetString()),
              "LcOpDiffTypeSummary_LcOpDiffType0_1_1\nLcOpDiffTypeSummary_LcOpDiffType4_4_1\n");
    EXPECT_EQ(Narrow(lines.GetString()), "LcOpDiffInfoSummary_LcOpDiffType0_LcOpDiffBox_1\n"
                                         "LcOpDiffInfoSummary_LcOpDiffType4_Equipment Weight_4\n");

    LcUWideStringBuffer summary2, lines2;
    // Two value lines at most: of the three values "5 != 6" is dropped, and "..." marks the cut.
    // The geometry info has a null value and adds no value line.
    diff.MakeSummary(&summary2, &lines2, 2);
    EXPECT_EQ(Narrow(lines2.GetString()), "LcOpDiffInfoSummary_LcOpDiffType0_LcOpDiffBox_1\n"
                                          "LcOpDiffInfoSummary_LcOpDiffType4_Equipment Weight_4\n"
                                          "LcOpDiffDetailSummary_1 != 2_2\n"
                                          "LcOpDiffDetailSummary_3 != 4_1\n"
                                          "...\n");

    // Table texts are used when their conversions fit their key, and
    // refused when they would read arguments that are not there.
    LcUResource::AddString("LcOpDiffType4", W(U("Properties")));
    // The conversions agree with the key's %s, %d, %d in kind and number, so this text is used.
    LcUResource::AddString("LcOpDiffTypeSummary_%s_%d_%d", W(U("%s: %d differences in %d names")));
    // Four %s against a key that supplies two strings and a number. The text is refused, and the
    // expected lines below are still the key with its values filled in.
    LcUResource::AddString("LcOpDiffInfoSummary_%s_%s_%d", W(U("%s %s %s %s")));
    LcUWideStringBuffer summary3, lines3;
    diff.MakeSummary(&summary3, &lines3, 0);
    EXPECT_EQ(Narrow(summary3.GetString()),
              "LcOpDiffType0: 1 differences in 1 names\nProperties: 4 differences in 1 names\n");
    EXPECT_EQ(Narrow(lines3.GetString()), "LcOpDiffInfoSummary_LcOpDiffType0_LcOpDiffBox_1\n"
                                          "LcOpDiffInfoSummary_Properties_Equipment Weight_4\n");
    LcOpDiff::Terminate();
}

// The installed text table names every kind and gives summary formats that
// the summary accepts.
TEST(DiffTest, TheTextTableFitsTheSummary)
{
    LcOpDiff::Initialise();
    const std::string path = std::string(TK_TEST_DATA_DIR) + "/../../resources/lcopdiff.name";
    FILE *file = std::fopen(path.c_str(), "r");
    ASSERT_NE(file, nullptr) << path;
    LcUResourceParser parser;
    EXPECT_EQ(LcUResource::AddStrings(file, nullptr, &parser), 1) << parser.GetLineNumber();
    std::fclose(file);
    // rfind from position 0 can match at the very front only, so npos means that the name does not
    // begin with the key's prefix: the table had a text for this type.
    for (int type = 0; type < LcOpDiffInfo::eNUM_TYPES; ++type) {
        LcUWideStringBuffer name;
        LcOpDiffInfo::TypeName(type, &name);
        EXPECT_EQ(Narrow(name.GetString()).rfind("LcOpDiffType", 0), std::string::npos) << type;
    }
    LcOpDiff diff;
    auto detail = std::make_unique<LcOpDiffDetail>();
    detail->AddInfo(50, LcOpDiffInfo::ePROPERTIES, W(U("Equipment Weight")), W(U("1 != 2")));
    diff.m_details.push_back(std::move(detail));
    LcUWideStringBuffer summary, lines;
    diff.MakeSummary(&summary, &lines, 1);
    EXPECT_EQ(Narrow(summary.GetString()), "Properties: 1 differences of 1 kinds\n");
    EXPECT_EQ(Narrow(lines.GetString()), "Properties, Equipment Weight: 1\n1 != 2 (1 times)\n");

    // The process-wide table goes back to answering each key by itself, as
    // the other tests of this program expect of it.
    std::FILE *again = std::fopen(path.c_str(), "r");
    ASSERT_NE(again, nullptr);
    char line[512];
    while (std::fgets(line, sizeof line, again)) {
        const std::string text = line;
        // The key is what stands before the first '='; lines that enter no text are skipped below.
        const size_t equals = text.find('=');
        if (text.empty() || text[0] == '#' || text[0] == '$' || equals == std::string::npos)
            continue;
        const std::string key = text.substr(0, equals);
        // Sets the text to the key itself: after a line "key=text", looking up "key" gives "key"
        // again.
        LcUResource::AddString(key.c_str(), W(U(key.c_str())));
    }
    std::fclose(again);
    LcOpDiff::Terminate();
}
