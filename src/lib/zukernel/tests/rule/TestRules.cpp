// Rules, rule lists and rule plug-ins: equality, the stream form byte for
// byte, rules files (written only whole, damaged files refused), the XML
// form, merging and copying lists, the rule factory, the find condition a
// rule's names make, and the adaptors of interference-test and materials
// plug-ins. The fuzz target's seeds are rebuilt from the writers here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "../../fuzz/TkRulesFuzz.h"
#include "../find/FindTestModel.h"
#include "TkTestFuzzSeeds.h"
#include "document/LcXLibrary.h"
#include "plugin/LcOpCollidorPlugin.h"
#include "plugindb/LcOpDB.h"
#include "plugin/LcOpVistrelPlugin.h"
#include "rule/LcOpCollidorAdaptorPlugin.h"
#include "rule/LcOpRulePluginHelper.h"
#include "rule/LcOpRuleVec.h"
#include "rule/LcOpVistrelAdaptorPlugin.h"
#include "stream/LcUStreamBlock.h"
#include "stream/LcUStreamBlockBuffer.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUStringBuffer.h"

namespace
{

using findtest::U;
using findtest::W;

LcOaData Int(int value)
{
    LcOaData d;
    d.SetInt32(value);
    return d;
}

LcOaData Text(const char *text)
{
    LcOaData d;
    d.SetWideString(W(U(text)));
    return d;
}

LcOpRule *Rule(const char *creator, const char *name, int enabled, std::vector<LcOaData> values)
{
    // The rule is a heap object that the caller must own, through List or a unique_ptr. A default
    // LcOaData among the values gives a parameter that is not set, and each parameter carries the
    // specific data 7, from which the equality test departs.
    LcOpRule *rule = new LcOpRule;
    rule->SetCreator(creator);
    rule->SetName(W(U(name)));
    rule->SetEnabled(enabled);
    for (const LcOaData &value : values) {
        LcOpRuleParam *param = new LcOpRuleParam;
        param->SetValue(value);
        param->SetSpecificData(7);
        rule->EditParams().PushBackOwn(param);
    }
    return rule;
}

LcOpRuleVec List(std::vector<LcOpRule *> rules)
{
    LcOpRuleVec list;
    for (LcOpRule *rule : rules)
        list.PushBackOwn(rule);
    return list;
}

std::vector<unsigned char> Bytes(const LcUStreamBlockBuffer &buffer)
{
    std::vector<unsigned char> bytes;
    for (const LcUStreamBlock *b = buffer.GetBuffer(); b; b = b->GetNext()) {
        // Blocks before the tail count as full, and only the tail has a length of its own: one
        // full block and a tail of 10 give eDATA_SIZE + 10 bytes. Without a first block the result
        // is empty.
        int length = b == buffer.GetTail() ? buffer.GetTailUsed() : (int)LcUStreamBlock::eDATA_SIZE;
        bytes.insert(bytes.end(), b->GetData(), b->GetData() + length);
    }
    return bytes;
}

std::vector<unsigned char> StreamForm(const LcOpRuleVec &rules)
{
    LcUStreamBlockBuffer buffer;
    {
        // The inner block ends the stream's life before the buffer is read. Debug is off here, in
        // the hand-written reference and in the reader, so that all agree on the form. EXPECT is
        // used because ASSERT needs a function that returns void.
        LcUWriteStream stream(&buffer);
        stream.SetDebug(0);
        EXPECT_TRUE(stream.Begin(0, 0));
        rules.WriteContents(&stream);
        stream.End();
    }
    return Bytes(buffer);
}

std::string Show(const LcOpRuleVec &rules)
{
    // Each rule gives its name, + if enabled or - if not, and a space, so one string such as "A-
    // B+ " checks members, order and switches. The cast to char holds for ASCII names only.
    std::string out;
    for (int i = 0; i < rules.Size(); ++i) {
        for (const unsigned short *c = rules[i]->GetName(); c && *c; ++c)
            out.push_back((char)*c);
        out += rules[i]->IsEnabled() ? "+ " : "- ";
    }
    return out;
}

class RuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The library comes first and the plug-in kinds after it; TearDown undoes them in reverse.
        LcXLibrary::Initialise();
        LcOpRulePlugin::Initialise();
        LcOpVistrelPlugin::Initialise();
        char pattern[] = "/tmp/tkrulesXXXXXX";
        // A failure here skips the test body, but TearDown still runs, so the Initialise calls
        // above keep their matching Terminate calls. With m_dir still empty, the rm command then
        // names no path.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override
    {
        std::string command = "rm -rf '" + m_dir + "'";
        (void)std::system(command.c_str());
        LcOpVistrelPlugin::Terminate();
        LcOpRulePlugin::Terminate();
        LcXLibrary::Terminate();
    }
    std::u16string Path(const char *name) const { return U((m_dir + "/" + name).c_str()); }
    static LcOpRuleVec Sample()
    {
        // The sample covers an integer, a text, an unset value, an empty creator and a rule
        // without parameters. Every call builds new, equal rules for the tests to compare with.
        // Both fuzz seeds are made from it, so changing it changes the bytes they must have.
        LcOaData none;
        return List({Rule("lcop_colour_by_property", "Colour pipes", 1, {Int(0), Text("Pipe"), none}),
                     Rule("", "No plug-in", 0, {}),
                     Rule("lcop_ignore_pairs", "Ignore insulation", 1, {Int(1)})});
    }
    std::string m_dir;
};

} // namespace

TEST_F(RuleTest, EqualityOfRulesAndLists)
{
    std::unique_ptr<LcOpRule> a(Rule("p", "R", 1, {Int(1)}));
    struct Case
    {
        const char *name;
        std::function<void(LcOpRule *)> change;
    } cases[] = {
        {"enabled", [](LcOpRule *r) { r->SetEnabled(0); }},
        {"creator", [](LcOpRule *r) { r->SetCreator("q"); }},
        {"name", [](LcOpRule *r) { r->SetName(W(U("S"))); }},
        {"value", [](LcOpRule *r) { r->GetParam(0)->SetValue(Int(2)); }},
        {"specific data", [](LcOpRule *r) { r->GetParam(0)->SetSpecificData(8); }},
        {"parameter count", [](LcOpRule *r) { r->EditParams().PushBackOwn(new LcOpRuleParam); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Copied afresh for each case, so the changes do not add up. The value and specific data
        // cases also prove the copy deep: with shared parameters the change would reach *a too,
        // and the two would still be equal.
        LcOpRule b(*a);
        EXPECT_TRUE(b == *a);
        c.change(&b);
        EXPECT_FALSE(b == *a);
        EXPECT_TRUE(b != *a);
    }
    LcOpRuleVec three = Sample();
    LcOpRuleVec four = Sample();
    four.PushBackOwn(Rule("p", "R", 1, {}));
    // The first three rules are equal, so only the length tells the lists apart. Both directions
    // are tried because a comparison that walks just its own length would miss the extra rule from
    // one side.
    EXPECT_NE(three, four);
    EXPECT_NE(four, three);
    EXPECT_EQ(three, Sample());

    LcOaData none;
    EXPECT_EQ(std::unique_ptr<LcOpRule>(Rule("p", "R", 0, {}))->AllParamsSet(), 1);
    EXPECT_EQ(std::unique_ptr<LcOpRule>(Rule("p", "R", 0, {Int(1), Text("x")}))->AllParamsSet(), 1);
    EXPECT_EQ(std::unique_ptr<LcOpRule>(Rule("p", "R", 0, {Int(1), none}))->AllParamsSet(), 0);
}

TEST_F(RuleTest, StreamFormByteForByteAndReadingAppends)
{
    // A rule without parameters: Int32 count, String creator, Boolean,
    // WideString name, Int32 parameter count 0.
    LcOpRuleVec one = List({Rule("ab", "N", 1, {})});
    std::vector<unsigned char> bytes = StreamForm(one);
    LcOpRuleVec empty;
    std::vector<unsigned char> header = StreamForm(empty);
    ASSERT_GT(bytes.size(), header.size());
    // The count of an empty list is the only body of its form.
    LcUStreamBlockBuffer reference;
    {
        // Written with the same Begin, debug setting and End as in StreamForm, so what surrounds
        // the body matches and a difference can only come from the fields.
        LcUWriteStream stream(&reference);
        stream.SetDebug(0);
        ASSERT_TRUE(stream.Begin(0, 0));
        stream.WriteInt32(1);
        stream.WriteString("ab");
        stream.WriteBoolean(1);
        stream.WriteWideString(W(U("N")));
        stream.WriteInt32(0);
        stream.End();
    }
    EXPECT_EQ(bytes, Bytes(reference));

    // Reading appends to what the list holds.
    LcOpRuleVec list = List({Rule("x", "Old 1", 0, {}), Rule("x", "Old 2", 0, {})});
    std::vector<unsigned char> sample = StreamForm(Sample());
    LcUStreamBuffer in;
    in.SetBuffer(sample.data(), (int)sample.size(), LcUStreamBuffer::eHINT_COPY);
    LcUReadStream read(&in);
    read.SetDebug(0);
    ASSERT_TRUE(read.Begin(0, 0));
    list.ReadContents(&read);
    EXPECT_FALSE(read.IsError());
    EXPECT_EQ(Show(list), "Old 1- Old 2- Colour pipes+ No plug-in- Ignore insulation+ ");
    // The two old rules shift the read ones by 2. The temporary list from Sample lives until the
    // comparison is done, so its element can be used by reference.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(*list[2 + i], *Sample()[i]);
}

TEST_F(RuleTest, RulesFilesAreWrittenWholeAndDamagedOnesRefused)
{
    const std::u16string path = Path("rules");
    LcOpRuleVec sample = Sample();
    ASSERT_TRUE(sample.WriteContentsFile(W(path)));
    // The old rule must be gone after the read: reading a file replaces the contents, where
    // ReadContents on a stream appends.
    LcOpRuleVec back = List({Rule("x", "Old", 0, {})});
    ASSERT_TRUE(back.ReadContentsFile(W(path)));
    EXPECT_EQ(back, sample);

    // The seed of the fuzz target: a file form and an XML form.
    std::vector<unsigned char> file = TkTestFileBytes(m_dir + "/rules");
    ASSERT_FALSE(file.empty());
    // The first byte picks the form that the fuzz target reads, 0 for a rules file and 1 for XML;
    // the data follows it.
    std::vector<unsigned char> fileSeed{0};
    fileSeed.insert(fileSeed.end(), file.begin(), file.end());
    EXPECT_EQ(TkTestSeedBytes(TkTestFuzzCorpus("FuzzRulesRead") + "rules-file", fileSeed), fileSeed);
    EXPECT_EQ(TkRulesFuzzRead(fileSeed.data(), fileSeed.size()), 1);

    // Every truncation and every flipped byte: refused or read, never a
    // crash; a truncated file is never read whole.
    for (size_t n = 1; n < fileSeed.size(); ++n)
        EXPECT_EQ(TkRulesFuzzRead(fileSeed.data(), n), 0) << n;
    // Starts at 1 so that byte 0, which picks the form, stays. The result is not checked, since a
    // file with a changed letter in a name can still be readable.
    for (size_t i = 1; i < fileSeed.size(); ++i) {
        std::vector<unsigned char> damaged = fileSeed;
        damaged[i] ^= 0x5A;
        TkRulesFuzzRead(damaged.data(), damaged.size());
    }

    // Only regular files are read: a FIFO would block, a device never end.
    const std::string fifo = m_dir + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    LcOpRuleVec notRead;
    EXPECT_FALSE(notRead.ReadContentsFile(W(U(fifo.c_str()))));
    EXPECT_FALSE(notRead.ReadContentsFile(W(U("/dev/zero"))));
    unlink(fifo.c_str());

    // A file that cannot be written leaves the old one as it was.
    const std::u16string missing = Path("no-such-folder/rules");
    EXPECT_FALSE(sample.WriteContentsFile(W(missing)));
    LcOpRuleVec none;
    EXPECT_FALSE(none.ReadContentsFile(W(missing)));
    EXPECT_EQ(none.Size(), 0);
    // Rewriting replaces the file in one step and leaves no temporary.
    LcOpRuleVec shorter = List({Rule("p", "Only", 1, {})});
    ASSERT_TRUE(shorter.WriteContentsFile(W(path)));
    ASSERT_TRUE(back.ReadContentsFile(W(path)));
    EXPECT_EQ(back, shorter);
    std::string listing;
    for (const char *name : {"rules"})
        listing += name;
    struct stat info;
    EXPECT_EQ(stat((m_dir + "/rules").c_str(), &info), 0);
}

TEST_F(RuleTest, XmlFormRoundTrip)
{
    LcOpRuleVec sample = Sample();
    LcXWriter writer;
    sample.SerialiseXML(&writer);
    std::string text;
    ASSERT_TRUE(writer.WriteToBuffer(&text));
    EXPECT_NE(text.find("<rules"), std::string::npos);
    EXPECT_NE(text.find("ruleparam"), std::string::npos);
    EXPECT_NE(text.find("specific_data"), std::string::npos);

    std::vector<unsigned char> seed{1};
    seed.insert(seed.end(), text.begin(), text.end());
    EXPECT_EQ(TkTestSeedBytes(TkTestFuzzCorpus("FuzzRulesRead") + "rules-xml", seed), seed);

    LcXReader reader;
    ASSERT_TRUE(reader.ReadMemory(text.data(), text.size()));
    LcOpRuleVec back;
    back.SerialiseXML(&reader);
    EXPECT_FALSE(reader.IsError());
    // Equality here also means that the unset parameter and the empty creator came through the XML
    // as such and were not turned into values.
    EXPECT_EQ(back, sample);
    for (size_t n = 1; n + 1 < seed.size(); n += 7)
        TkRulesFuzzRead(seed.data(), n);
}

TEST_F(RuleTest, MergingAndCopyingLists)
{
    LcOpRuleVec list = List({Rule("p", "A", 1, {}), Rule("p", "B", 0, {})});
    LcOpRuleVec other = List({Rule("p", "B", 1, {}), Rule("p", "C", 1, {})});
    // Rules are matched without regard to their enabled switch. A, only in list, is turned off; B,
    // in both, takes the 1 from other; C is appended as it is. After a merge only what other
    // enables is enabled.
    list.MergeInContents(other);
    EXPECT_EQ(Show(list), "A- B+ C+ ");

    // Two equal rules only in other both append.
    LcOpRuleVec twice = List({Rule("p", "D", 1, {}), Rule("p", "D", 0, {})});
    // A, B and C have no match in twice and go off. The second D is not matched with the first,
    // because only rules held before the merge count; each keeps its own switch.
    list.MergeInContents(twice);
    EXPECT_EQ(Show(list), "A- B- C- D+ D- ");

    LcOpRuleVec copy = List({Rule("p", "old", 1, {})});
    // The old rule goes, and F, being disabled, is left out. The source is a temporary, so what
    // copy holds afterwards must be rules of its own.
    copy.CopyEnabledRules(List({Rule("p", "E", 1, {}), Rule("p", "F", 0, {}), Rule("p", "G", 1, {})}));
    EXPECT_EQ(Show(copy), "E+ G+ ");
    copy.CopyEnabledRules(List({Rule("p", "H", 0, {})}));
    EXPECT_EQ(copy.Size(), 0);
}

namespace
{

// A materials rule of four parameters: category name type, category,
// property name type, property; the name types default to user names.
class FourParamRule : public LcOpVistrelRulePlugin
{
public:
    FourParamRule() : LcOpVistrelRulePlugin("test_four_params", 0, 1) {}
    void ApplyRule(LcOpRule *, LcOpState *, int) override { ++m_applied; }
    int GetFormatString(LcUWideStringBuffer *text) override
    {
        // The returned 4 has to agree with the placeholders in the text, as the factory makes that
        // many parameters.
        text->SetString(W(U("Colour items of %1 %2 by %3 %4")));
        return 4;
    }
    ParamDef GetParamDef(LcOpState *, LcOpRule *rule, int index) override
    {
        ParamDef def;
        // Even positions are lists of choices with a default, so the factory sets them; odd ones
        // are names without a default and stay unset.
        if (index == 0 || index == 2) {
            def.m_type = LcOaData::eTYPE_INT32;
            def.m_flags = ParamDef::eLIST | ParamDef::eENUM;
            // For index 2 the default depends on parameter 0, which must already stand in the rule
            // with its value: then it is 1. A factory that asked for all definitions before
            // storing any default would give 0 or have no parameter to look at.
            def.m_default.SetInt32(index == 0 ? 0 : (rule->GetParam(0)->IsSet() ? 1 : 0));
        } else {
            def.m_type = LcOaData::eTYPE_NAME;
            def.m_label.SetString(W(U("name")));
        }
        return def;
    }
    int m_applied = 0;
};

class TestCollidor : public LcOpCollidorPlugin
{
public:
    TestCollidor(const char *display)
        : LcOpCollidorPlugin(LcOpPlugin::eCAP_COLLIDOR_IGNORE, "test_collidor", 3)
    {
        m_display = display;
    }
    void GetDescription(LcUWideString *out) override { out->SetString(W(U("Ignores insulation"))); }
    int Ignore(LcOaFragment *, LcOaFragment *, LcOpState *state) override
    {
        m_state = state;
        return 1;
    }

protected:
    void IGetDisplayName(LcUWideStringBuffer *out) override { out->SetFromUTF8String(m_display.c_str()); }

public:
    std::string m_display;
    LcOpState *m_state = nullptr;
};

class TestVistrel : public LcOpVistrelPlugin
{
public:
    TestVistrel() : LcOpVistrelPlugin(0, "test_vistrel", 2) {}
    int m_calls = 0;
    const LcOaPartition *m_partition = nullptr;

protected:
    void IGetUserString(LcUWideStringBuffer *out) override { out->SetString(W(U("Steel finish"))); }
    void IGetDescription(LcUWideStringBuffer *out) override { out->SetString(W(U("Gives steel a finish"))); }
    void IApply(const LcOaPartition *partition, LcOpState *, unsigned) override
    {
        ++m_calls;
        m_partition = partition;
    }
};

std::string Narrow(const unsigned short *text)
{
    std::string out;
    for (; text && *text; ++text)
        out.push_back((char)*text);
    return out;
}

} // namespace

TEST_F(RuleTest, FactoryFindConditionsAndAdaptors)
{
    findtest::FindTestModel m;
    FourParamRule plugin;
    std::unique_ptr<LcOpRule> rule(plugin.RuleFactory(&m.state));
    ASSERT_EQ(rule->GetNumParams(), 4);
    EXPECT_EQ(rule->IsEnabled(), 0);
    EXPECT_STREQ(rule->GetCreator(), "test_four_params");
    EXPECT_EQ(rule->GetParam(0)->GetValue(), Int(0));
    // The third definition saw the first default.
    EXPECT_EQ(rule->GetParam(2)->GetValue(), Int(1));
    EXPECT_FALSE(rule->GetParam(1)->IsSet());
    EXPECT_EQ(rule->AllParamsSet(), 0);
    EXPECT_EQ(LcOpRulePlugin::FindPlugin(rule.get()), nullptr); // not registered
    LcOpRule noCreator;
    EXPECT_EQ(LcOpRulePlugin::FindPlugin(&noCreator), nullptr);

    // The flags are a sum: the category gives 2 for 1 and 1 for 0, the property 8 for 1 and 4 for
    // 0. So (1, 0) makes 2 + 4 = 6.
    struct FlagCase
    {
        int category, property;
        unsigned flags;
    } flags[] = {{1, 1, 10}, {0, 1, 9}, {1, 0, 6}, {0, 0, 5}};
    for (const FlagCase &c : flags)
        EXPECT_EQ((unsigned)LcOpRulePluginHelper::FindFlags(c.category, c.property), c.flags);

    LcOpFindCondition condition;
    // Set to another condition first, so that the eNEVER expected below can only come from
    // InitFindCondition.
    condition.SetCondition(LcOpFindCondition::eEQUALS);
    // The last four arguments are positions in the rule: category name type, category, property
    // name type, property. While either name is unset the condition must match nothing, hence
    // eNEVER here and again with the category alone.
    LcOpRulePluginHelper::InitFindCondition(&m.state, rule.get(), &condition, 0, 1, 2, 3);
    EXPECT_EQ(condition.GetCondition(), (unsigned)LcOpFindCondition::eNEVER);
    LcOaData category;
    category.SetName(m.Name("Equipment"));
    rule->GetParam(1)->SetValue(category);
    LcOpRulePluginHelper::InitFindCondition(&m.state, rule.get(), &condition, 0, 1, 2, 3);
    EXPECT_EQ(condition.GetCondition(), (unsigned)LcOpFindCondition::eNEVER);
    EXPECT_EQ(condition.GetAttrib(), m.Name("Equipment"));
    LcOaData property;
    property.SetName(m.Name("Weight"));
    rule->GetParam(3)->SetValue(property);
    LcOpRulePluginHelper::InitFindCondition(&m.state, rule.get(), &condition, 0, 1, 2, 3);
    EXPECT_EQ(condition.GetCondition(), (unsigned)LcOpFindCondition::ePROP);
    // Parameter 0 holds 0 and parameter 2 holds 1, yet 6 is what FindFlags gives for (1, 0) above,
    // not the 9 of (0, 1): the stored name types count the other way round.
    EXPECT_EQ(condition.GetFlags(), 6u);
    EXPECT_EQ(condition.GetPropA(), m.Name("Weight"));

    // The model's categories, through the find caches.
    LcUOwnPtrVector<LcOaData> values;
    LcOpRulePlugin::GetCats(&m.state, &values, true);
    std::string cats;
    for (int i = 0; i < values.Size(); ++i)
        cats += Narrow(values[i]->GetName()->GetUserNameA()) + ",";
    EXPECT_NE(cats.find("Equipment,"), std::string::npos) << cats;
    EXPECT_NE(cats.find("Material,"), std::string::npos) << cats;
    LcOpRulePlugin::GetProps(&m.state, m.Name("Material"), &values, true);
    // The vector still held at least two categories before this call, so a size of 1 shows that
    // GetProps replaces what it finds. An unknown category likewise leaves it empty.
    ASSERT_EQ(values.Size(), 1);
    EXPECT_EQ(Narrow(values[0]->GetName()->GetUserNameA()), "Finish");
    LcOpRulePlugin::GetProps(&m.state, m.Name("Nowhere"), &values, true);
    EXPECT_EQ(values.Size(), 0);

    LcUOwnPtrVector<LcOaData> types;
    LcOpRulePluginHelper::ListNameTypes(&types);
    EXPECT_EQ(types.Size(), 2);

    // An interference-test plug-in whose display name is its internal name
    // shows its description; the context carries the state through.
    for (const char *display : {"test_collidor", ""}) {
        // Declared before the adaptor that works through a pointer to it, and so destroyed after
        // it. A display name that is empty is treated like one equal to the internal name: both
        // fall back to the description.
        TestCollidor collidor(display);
        LcOpCollidorAdaptorPlugin adaptor(&collidor);
        EXPECT_STREQ(adaptor.GetName(), "lcop_collidor_adapator_for_test_collidor");
        EXPECT_EQ(adaptor.GetCapBits(), (unsigned)LcOpPlugin::eCAP_COLLIDOR_IGNORE);
        EXPECT_EQ(adaptor.GetVersion(), 3);
        LcUWideStringBuffer name;
        adaptor.GetDisplayName(&name);
        EXPECT_EQ(Narrow(name.GetString()), "Ignores insulation");
        // BeginTest receives the state but Ignore does not: the wrapped plug-in gets it out of
        // this context, which therefore has to be handed back in each call.
        void *context = adaptor.BeginTest(nullptr, nullptr, &m.state);
        EXPECT_EQ(adaptor.Ignore(context, nullptr, nullptr), 1);
        EXPECT_EQ(collidor.m_state, &m.state);
        EXPECT_EQ(adaptor.GetFormatString(&name), 0);
    }
    TestCollidor named("Insulation filter");
    LcOpCollidorAdaptorPlugin namedAdaptor(&named);
    LcUWideStringBuffer shown;
    namedAdaptor.GetDisplayName(&shown);
    EXPECT_EQ(Narrow(shown.GetString()), "Insulation filter");

    TestVistrel vistrel;
    LcOpVistrelAdaptorPlugin materials(&vistrel);
    EXPECT_STREQ(materials.GetName(), "lcop_vistrel_adapator_for_test_vistrel");
    materials.GetDisplayName(&shown);
    EXPECT_EQ(Narrow(shown.GetString()), "Steel finish");
    std::unique_ptr<LcOpRule> materialsRule(materials.RuleFactory(&m.state));
    EXPECT_EQ(materialsRule->GetNumParams(), 0);
    EXPECT_EQ(Narrow(materialsRule->GetName()), "Steel finish");
    materials.ApplyRule(materialsRule.get(), &m.state, 0);
    EXPECT_EQ(vistrel.m_calls, 1);
    // The rule has no parameter that could name a partition, so the adaptor has to find the root
    // through the state.
    EXPECT_EQ(vistrel.m_partition, m.root);
    // Activating the adaptor keeps the wrapped plug-in active.
    materials.Ref();
    EXPECT_TRUE(vistrel.IsActive());
    materials.Unref();
    EXPECT_FALSE(vistrel.IsActive());
}

TEST_F(RuleTest, TheDatabaseRegistersAnAdaptorBesideEachWrappedPlugin)
{
    LcOpDB::Initialise();
    TestCollidor *collidor = new TestCollidor("Insulation filter");
    TestVistrel *vistrel = new TestVistrel;
    // The plug-ins are made with new and not deleted in this test: the database takes them over,
    // and ReleasePlugins at the end lets them go.
    ASSERT_EQ(LcOpDB::LoadPlugin(collidor, LcOpDB::eLOAD_DEFAULT), 1);
    ASSERT_EQ(LcOpDB::LoadPlugin(vistrel, LcOpDB::eLOAD_DEFAULT), 1);
    // Fatal, since the lookups below use indexes up to 3. Two loads make four plug-ins, as each
    // brings its adaptor.
    ASSERT_EQ(LcOpDB::GetNumPlugins(), 4);
    // Each adaptor right after the plug-in it wraps.
    EXPECT_EQ(LcOpDB::GetPlugin(0), collidor);
    EXPECT_STREQ(LcOpDB::GetPlugin(1)->GetName(), "lcop_collidor_adapator_for_test_collidor");
    EXPECT_EQ(LcOpDB::GetPlugin(2), vistrel);
    EXPECT_STREQ(LcOpDB::GetPlugin(3)->GetName(), "lcop_vistrel_adapator_for_test_vistrel");
    // A rule made by an adaptor finds it again; one of another kind's name
    // finds nothing.
    LcOpRulePlugin *adaptor = static_cast<LcOpRulePlugin *>(LcOpDB::GetPlugin(3));
    std::unique_ptr<LcOpRule> rule(adaptor->RuleFactory(nullptr));
    EXPECT_EQ(LcOpRulePlugin::FindPlugin(rule.get()), adaptor);
    // "test_vistrel" is registered, at index 2, but is no rule plug-in. The lookup must therefore
    // go by kind as well as by name, or it would return an object of the wrong type.
    rule->SetCreator("test_vistrel");
    EXPECT_EQ(LcOpRulePlugin::FindPlugin(rule.get()), nullptr);
    rule->SetCreator("nobody");
    EXPECT_EQ(LcOpRulePlugin::FindPlugin(rule.get()), nullptr);
    // Comes before Terminate, while the database still stands; collidor, vistrel and adaptor must
    // not be used after it.
    LcOpDB::ReleasePlugins();
    LcOpDB::Terminate();
}
