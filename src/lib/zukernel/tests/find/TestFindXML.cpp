// The XML form of find specifications and conditions: round trips through
// the real XML writer and reader, names interned in the state's dictionary,
// the warnings and fallbacks of unknown names, the select-all default, and
// damaged documents (truncated, corrupted, with a document type), plus the
// fuzz target's seeds.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../../fuzz/TkFindXmlFuzz.h"
#include "FindTestModel.h"
#include "TkTestFuzzSeeds.h"
#include "TkTestPostCapture.h"
#include "document/LcXLibrary.h"
#include "document/LcXReader.h"
#include "document/LcXWriter.h"
#include "find/LcOpFindSpec.h"
#include "string/LcUWideStringBuffer.h"

using namespace findtest;

namespace
{

class FindXML : public ::testing::Test
{
protected:
    void SetUp() override { LcXLibrary::Initialise(); }
    void TearDown() override { LcXLibrary::Terminate(); }

    static std::string Write(LcOpFindSpec &spec)
    {
        LcXWriter writer;
        spec.SerialiseXML(&writer);
        std::string text;
        EXPECT_TRUE(writer.WriteToBuffer(&text));
        return text;
    }
    // 1 when the document parsed and read without error.
    static int Read(const std::string &text, LcOpState *state, LcOpFindSpec *spec)
    {
        LcXReader reader;
        if (!reader.ReadMemory(text.data(), text.size()))
            return 0;
        reader.SetUserData(LcUXMLStream::eSLOT_STATE, state);
        spec->SerialiseXML(&reader);
        return !reader.IsError();
    }
    static LcOpFindSpec Sample(FindTestModel &m)
    {
        LcOpFindSpec spec;
        spec.SetSearchMode(LcOpFindSpec::eBELOW);
        spec.SetResultDisjoint(0);
        spec.AddCondition(m.Condition("Equipment", "Name", LcOpFindCondition::eWILDCARD, Text("P*"),
                                      LcOpFindCondition::eIGNORE_CASE | LcOpFindCondition::eNEGATE));
        LcOaData count;
        count.SetInt32(3);
        spec.AddCondition(m.Condition(nullptr, "Count", LcOpFindCondition::eGREATER_EQUAL, count,
                                      LcOpFindCondition::eNEW_GROUP));
        spec.AddCondition(m.Condition("Material", nullptr, LcOpFindCondition::eNO_ATTRIB));
        LcOpFindSelectionLocator locator;
        locator.ReadContents(W(u"lcop_selection_set_tree/a?2b?1c;lcop_property_tree/Equipment/Name"));
        spec.EditSelection()->SetLocator(locator);
        return spec;
    }
};

} // namespace

TEST_F(FindXML, SpecificationRoundTrips)
{
    FindTestModel m;
    LcOpFindSpec spec = Sample(m);
    std::string text = Write(spec);
    EXPECT_NE(text.find("mode=\"below\" disjoint=\"0\">"), std::string::npos) << text;
    EXPECT_NE(text.find("test=\"wildcard\""), std::string::npos) << text;
    EXPECT_NE(text.find("<name internal=\"Equipment\">Equipment</name>"), std::string::npos) << text;

    // Read into another state: equal, and the names are that state's.
    FindTestState other;
    LcOpFindSpec back;
    ASSERT_TRUE(Read(text, &other, &back));
    EXPECT_TRUE(back == spec) << Write(back);
    EXPECT_EQ(back.GetCondition(0)->GetAttrib(), other.EditNameDict()->Find(W(u"Equipment"), "Equipment"));
    EXPECT_EQ(back.GetCondition(1)->GetAttrib(), nullptr);
    EXPECT_EQ(back.GetCondition(2)->GetPropA(), nullptr);
    EXPECT_EQ(Write(back), text);
    other.EditNameDict()->Clear();
}

TEST_F(FindXML, DefaultsAndUnknownNames)
{
    FindTestModel m;
    // No locator: everything is searched; no attributes: mode "all",
    // disjoint results.
    LcOpFindSpec spec;
    spec.SetExplicitSelection(m.Select({"Pump 1"}));
    ASSERT_TRUE(Read("<findspec><conditions/></findspec>", &m.state, &spec));
    EXPECT_TRUE(spec.GetSelection().GetLocator().IsSelectAll());
    EXPECT_TRUE(spec.GetExplicitSelection().IsEmptySet());
    EXPECT_EQ(spec.GetSearchMode(), (unsigned)LcOpFindSpec::eALL);
    EXPECT_EQ(spec.IsResultDisjoint(), 1);

    TkTestPostCapture posts("LcOpFind");
    ASSERT_TRUE(
        Read("<findspec mode=\"sideways\" disjoint=\"7\"><conditions>"
             "<condition test=\"resembles\" flags=\"16\"><property><name internal=\"Name\">Name</name>"
             "</property><value><data type=\"wstring\">x</data></value></condition>"
             "<rule/><condition test=\"prop\"/></conditions></findspec>",
             &m.state, &spec));
    EXPECT_EQ(spec.GetSearchMode(), (unsigned)LcOpFindSpec::eALL);
    EXPECT_EQ(spec.IsResultDisjoint(), 1);
    ASSERT_EQ(spec.GetNumConditions(), 2) << "the child that is no condition is skipped";
    EXPECT_EQ(spec.GetCondition(0)->GetCondition(), (unsigned)LcOpFindCondition::eNEVER);
    EXPECT_EQ(spec.GetCondition(0)->GetFlags(), 16u);
    EXPECT_EQ(spec.GetCondition(0)->GetValue(), Text("x"));
    EXPECT_EQ(spec.GetCondition(1)->GetCondition(), (unsigned)LcOpFindCondition::ePROP);
    std::vector<std::string> expected = {"Invalid condition type found", "Unrecognised condition value",
                                         "Unrecognised search mode value"};
    std::vector<std::string> got = posts.Texts();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);

    // Numbers without a name are written without the attribute, with a
    // warning.
    LcOpFindSpec odd;
    odd.SetSearchMode(9);
    odd.AddCondition(LcOpFindCondition(nullptr, nullptr, 0, 42, LcOaData()));
    std::string text = Write(odd);
    EXPECT_EQ(text.find("mode="), std::string::npos);
    EXPECT_EQ(text.find("test="), std::string::npos);
    EXPECT_EQ(posts.Texts().back(), "Unrecognised condition value: 42");
}

TEST_F(FindXML, DamagedDocumentsAreRefused)
{
    FindTestModel m;
    LcOpFindSpec sample = Sample(m);
    std::string text = Write(sample);
    // Every truncation either fails cleanly or reads a well-formed prefix
    // (none is well-formed here: the root element is cut).
    for (size_t n = 0; n < text.size(); n += 7) {
        LcOpFindSpec spec;
        EXPECT_EQ(Read(text.substr(0, n), &m.state, &spec), 0) << n;
    }
    // Corrupted bytes: no crash, no leak; the reader fails or reads
    // something that writes again.
    for (size_t i = 0; i < text.size(); i += 3) {
        std::string bad = text;
        bad[i] = (char)(bad[i] ^ 0x5A);
        LcOpFindSpec spec;
        if (Read(bad, &m.state, &spec))
            Write(spec);
    }
    // A document type declaration (and so any entity) is refused.
    LcOpFindSpec spec;
    EXPECT_EQ(Read("<?xml version=\"1.0\"?><!DOCTYPE findspec [<!ENTITY e \"Pump\">]>"
                   "<findspec><conditions><condition test=\"equals\"><value><data type=\"wstring\">&e;</data>"
                   "</value></condition></conditions></findspec>",
                   &m.state, &spec),
              0);
    EXPECT_EQ(spec.GetNumConditions(), 0);
}

// The seeds of the fuzz target are documents of the writer: rebuilt here
// and compared with the stored files, then read through the target's road
// with every truncation.
TEST_F(FindXML, FuzzSeedsReadBack)
{
    FindTestModel m;
    LcOpFindSpec sample = Sample(m);
    LcOpFindSpec all;
    all.SelectAll();
    all.AddCondition(
        m.Condition(nullptr, "LcOaSceneBaseUserName", LcOpFindCondition::eCONTAINS, Text("Pump")));
    struct Seed
    {
        const char *file;
        std::string text;
    } seeds[] = {{"locators.xml", Write(sample)}, {"selectall.xml", Write(all)}};
    for (const Seed &s : seeds) {
        std::vector<unsigned char> written(s.text.begin(), s.text.end());
        std::vector<unsigned char> stored =
            TkTestSeedBytes(TkTestFuzzCorpus("FuzzFindXmlRead") + s.file, written);
        EXPECT_EQ(stored, written) << s.file;
        EXPECT_EQ(TkFindXmlFuzzRead(stored.data(), stored.size()), 1) << s.file;
        for (size_t n = 0; n < stored.size(); ++n)
            TkFindXmlFuzzRead(stored.data(), n);
    }
}
