// Global options in the settings store: every group goes there and comes
// back; the restore rules clamp what settings written by hand or by older
// releases hold; the kept oddities (equalities that ignore fields, the
// truncated snap tolerance, the default viewer's swapped keys) behave as
// stored settings expect; and category names taken from data stay inside
// their own sub-section.
#include <dirent.h>

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "TkTestSettingsFolder.h"
#include "find/LcOpFindConditionVector.h"
#include "name/LcOaName.h"
#include "name/LcOaNameDict.h"
#include "name/LcOaNameVoidPtrDictIt.h"
#include "options/LcOpGlobalProps.h"
#include "options/LcOpHyperlinkCategoryProp.h"
#include "options/LcOpUnitProps.h"
#include "registry/LcUSysRegistry.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// The literal is viewed in place, not copied: char16_t and unsigned short are both 16 bits wide
// here, and a literal lives for the whole program, so the pointer stays good.
const unsigned short *U(const char16_t *s)
{
    return reinterpret_cast<const unsigned short *>(s);
}

// The options key outlives a test, so it is removed on both sides: before, so that no test reads
// what another stored, and after, so that nothing is left for tests outside this fixture.
class GlobalPropsTest : public ::testing::Test
{
protected:
    void SetUp() override { Zap(); }
    void TearDown() override { Zap(); }
    static void Zap()
    {
        // The zap takes the full key with the user root in front, while the typed getters and
        // setters below are given paths that start at Options.
        std::string key = std::string(LcUSysRegistry::GetUserRoot()) + "\\Options";
        LcUSysRegistry::RegZapKey(9, key.c_str());
    }
};

// Values go out through one object and come back through a second one, so what matches can only
// have come from the store or from the defaults of a new object.
TEST_F(GlobalPropsTest, EveryGroupGoesToTheStoreAndBack)
{
    LcOpGlobalProps props;
    props.m_unit_props.m_linear_unit = LcOaUnit::eFEET;
    props.m_unit_props.m_angular_unit = LcOaUnit::eRADIANS;
    props.m_unit_props.m_linear_display_format = LcOaUnit::eFEET_INCHES_FRACTIONS;
    props.m_unit_props.m_fractional_precision = 64;
    props.m_unit_props.m_decimal_places = 4;
    props.m_select.m_highlight = 1;
    props.m_select.m_behaviour = 3;
    props.m_select.m_red = 0.25;
    props.m_select.m_radius = 4;
    props.m_element_record.m_override_material = 1;
    props.m_measure.m_line_thickness = 5;
    props.m_measure.m_snap_style = 6;
    props.m_measure.m_snap_tolerance = 12.0;
    props.m_measure.m_green = 0.5;
    props.m_hyperlinks.m_3d_mode = 1;
    props.m_hyperlinks.m_max_icons = 80;
    props.m_hyperlinks.m_leader_x = -120;
    props.m_hyperlinks.m_cull_radius = 2.5;
    props.m_profile.m_type = 14;
    props.m_smart_tags.m_hide_category = 1;
    props.m_default_viewer.SetRadius(0.4);
    props.m_default_viewer.SetAvatar("office_female");
    props.m_default_viewer.SetCameraMode(LcNvViewer::eTHIRD_PERSON);
    props.m_default_viewer.SetFirstToThirdAngle(0.3);
    props.m_default_viewer.SetFirstToThirdDistance(4.5);
    props.m_default_viewer.SetAutoCrouch(1);
    props.RegisterValues();

    LcOpGlobalProps read;
    read.RestoreValues();
    EXPECT_TRUE(read.m_unit_props == props.m_unit_props);
    EXPECT_TRUE(read.m_select == props.m_select);
    EXPECT_TRUE(read.m_element_record == props.m_element_record);
    EXPECT_TRUE(read.m_measure == props.m_measure);
    EXPECT_TRUE(read.m_hyperlinks == props.m_hyperlinks);
    EXPECT_TRUE(read.m_profile == props.m_profile);
    EXPECT_TRUE(read.m_smart_tags == props.m_smart_tags);
    // Checked by itself because the equality of the smart tags leaves this flag out, so the
    // comparison above would pass even if it were lost.
    EXPECT_EQ(read.m_smart_tags.m_hide_category, 1);
    EXPECT_TRUE(read.m_default_viewer == props.m_default_viewer);
    // The links flag is not stored.
    EXPECT_EQ(read.m_hyperlinks.m_links, 1);
    // The default viewer's angle and distance live under each other's names.
    EXPECT_EQ(LcUSysRegistry::GetFloat("Options\\Default Viewer", "1st_to_3rd_distance", -1, 9), 0.3);
    // The raw keys are read because the round trip above would also pass if writer and reader both
    // changed keys, and settings already stored would then load swapped. The angle 0.3 sits under
    // the distance key and the distance 4.5 under the param key; a missing value would show as -1.
    EXPECT_EQ(LcUSysRegistry::GetFloat("Options\\Default Viewer", "1st_to_3rd_param", -1, 9), 4.5);
}

// Each case writes at most one raw value into an empty store, bypassing RegisterValues, so the
// restore meets values that the options themselves might not write.
TEST_F(GlobalPropsTest, RestoreClampsStoredValues)
{
    struct Case
    {
        // The lambdas capture nothing, which is what lets them convert to these plain function
        // pointers.
        const char *what;
        void (*store)();
        bool (*check)(const LcOpGlobalProps &);
    };
    // Thickness is held between 1 and 9, so 12 gives 9 and -3 gives 1. The snap tolerance loses
    // its fraction and keeps the low eight bits: 300.7 becomes 300, then 300 - 256 = 44. 1e19 is
    // beyond a signed 64-bit integer and must give 0. Profile type 10 turns into 12 while 8 is
    // kept, and an unknown linear unit falls back to metres.
    const Case cases[] = {
        {"thickness 12", [] { LcUSysRegistry::SetInt32("Options\\Measure", "line_thickness", 12, 9); },
         [](const LcOpGlobalProps &p) { return p.m_measure.m_line_thickness == 9; }},
        {"thickness -3", [] { LcUSysRegistry::SetInt32("Options\\Measure", "line_thickness", -3, 9); },
         [](const LcOpGlobalProps &p) { return p.m_measure.m_line_thickness == 1; }},
        {"snap 300.7", [] { LcUSysRegistry::SetFloat("Options\\Measure", "snap_tolerance", 300.7, 9); },
         [](const LcOpGlobalProps &p) { return p.m_measure.m_snap_tolerance == 44.0; }},
        {"snap 1e19", [] { LcUSysRegistry::SetFloat("Options\\Measure", "snap_tolerance", 1e19, 9); },
         [](const LcOpGlobalProps &p) { return p.m_measure.m_snap_tolerance == 0.0; }},
        {"profile 10", [] { LcUSysRegistry::SetInt32("Options\\Profile", "type", 10, 9); },
         [](const LcOpGlobalProps &p) { return p.m_profile.m_type == 12; }},
        {"profile 8", [] { LcUSysRegistry::SetInt32("Options\\Profile", "type", 8, 9); },
         [](const LcOpGlobalProps &p) { return p.m_profile.m_type == 8; }},
        {"unit 999", [] { LcUSysRegistry::SetInt32("Options\\Units", "LinearUnit", 999, 9); },
         [](const LcOpGlobalProps &p) { return p.m_unit_props.m_linear_unit == LcOaUnit::eMETRES; }},
        {"units absent", [] {},
         [](const LcOpGlobalProps &p) {
             return p.m_unit_props.m_decimal_places == 3 && p.m_unit_props.m_fractional_precision == 256 &&
                    p.m_unit_props.m_linear_unit == LcOaUnit::eMETRES;
         }},
    };
    for (const Case &c : cases) {
        // Without this a value stored by an earlier case, such as the thickness, would still be
        // there for the next one.
        Zap();
        c.store();
        LcOpGlobalProps props;
        // Units are read with fixed defaults, whatever the record held.
        props.m_unit_props.m_decimal_places = 7;
        // Neither 7 nor miles is an expected result, so a restore that left absent units alone
        // would fail the last case.
        props.m_unit_props.m_linear_unit = LcOaUnit::eMILES;
        props.RestoreValues();
        EXPECT_TRUE(c.check(props)) << c.what;
    }
}

TEST_F(GlobalPropsTest, SmartTagLinesRestoreByTheirCount)
{
    const char *base = "Options\\Smart Tags";
    LcUSysRegistry::SetInt32(base, "last_valid_entry", 2, 9);
    struct Line
    {
        const char *sub;
        const char *category;
        const char *property;
    };
    const Line lines[] = {
        {"1", "LcOaNode", "LcOaSceneBaseUserName"},
        {"2", "LcOaNode", ""},
        {"3", "LcOaNode", "Beyond"},
        {"x", "Material", "Colour"},
        {"4", "", "NoCategory"},
    };
    for (const Line &l : lines) {
        std::string sub = std::string(base) + "\\" + l.sub;
        LcUSysRegistry::SetString(sub.c_str(), "category_internal_name", l.category, 11);
        LcUSysRegistry::SetString(sub.c_str(), "property_internal_name", l.property, 11);
        LcUSysRegistry::SetInt32(sub.c_str(), "flags", 5, 11);
    }
    LcOpSmartTagsProps tags;
    tags.RestoreValues();
    // Collected in a set so that the test does not depend on the order in which the sub-keys are
    // read.
    std::set<std::string> seen;
    for (int i = 0; i < tags.GetNumLines(); ++i) {
        std::string entry = tags.GetCategory(i)->GetInternalName();
        entry += "/";
        // The property of a line may be null, so it must be tested before its name is asked for.
        entry += tags.GetProperty(i) ? tags.GetProperty(i)->GetInternalName() : "(none)";
        seen.insert(entry);
        EXPECT_EQ(tags.GetFlags(i), 5u);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"LcOaNode/LcOaSceneBaseUserName", "LcOaNode/(none)",
                                           "Material/Colour"}));

    // Nothing counted: the two default lines.
    LcUSysRegistry::SetInt32(base, "last_valid_entry", 0, 9);
    // The same object is restored again while all five sub-keys are still stored. Two lines
    // afterwards show that the old three were replaced, and that a count of zero keeps even x from
    // loading.
    tags.RestoreValues();
    ASSERT_EQ(tags.GetNumLines(), 2);
    EXPECT_STREQ(tags.GetCategory(0)->GetInternalName(), "LcOaNode");
}

TEST_F(GlobalPropsTest, EqualitiesIgnoreWhatTheKernelDoesNotCompare)
{
    LcOpHyperlinkProps a, b;
    // A new hyperlink record already has categories, and the dictionary hands its values out as
    // void pointers, hence the cast. Hiding one category must not make the records differ, while
    // another icon limit must.
    LcOaNameVoidPtrDictIt it = b.m_categories.Begin();
    ASSERT_TRUE(it.IsValid());
    static_cast<LcOpHyperlinkCategoryProp *>(it.GetValue())->m_visible = 0;
    EXPECT_TRUE(a == b);
    b.m_max_icons = 26;
    EXPECT_TRUE(a != b);

    LcOpSmartTagsProps s, t;
    s.SetDefaults();
    t.SetDefaults();
    t.m_hide_category = 1;
    EXPECT_TRUE(s == t);
    // The lines do take part in the comparison: dropping them makes the two differ, where the hide
    // flag alone did not.
    t.Empty();
    EXPECT_TRUE(s != t);
}

// Every file below folder, relative to it.
void ListFiles(const std::string &folder, const std::string &prefix, std::set<std::string> *out)
{
    // A folder that cannot be opened adds nothing to the set and is not reported.
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return;
    while (dirent *e = readdir(dir)) {
        std::string name = e->d_name;
        // Following these two entries would make the recursion loop back on itself.
        if (name == "." || name == "..")
            continue;
        // Folders are entered as well as files, so even an empty folder made by a bad path shows
        // up in the comparison. A file b in folder a is listed as a/b.
        out->insert(prefix + name);
        if (e->d_type == DT_DIR)
            ListFiles(folder + "/" + name, prefix + name + "/", out);
    }
    closedir(dir);
}

TEST_F(GlobalPropsTest, CategoryNamesFromDataStayInTheirSubSection)
{
    LcOpGlobalProps props;
    props.m_select.m_radius = 3;
    // All groups are written before the first listing, so the store's files exist by then and the
    // later write has no reason to add one.
    props.RegisterValues();
    std::set<std::string> before;
    ListFiles(TkTestSettingsFolder::Path(), "", &before);

    // These cover steps upwards with either separator, a name that looks like a full key, a bare
    // parent step and a mix of both separators.
    const char *hostile[] = {"..\\..\\Selection", "../../../../etc/x", "\\Options\\Measure", "..", "a/b\\c"};
    for (const char *internal : hostile) {
        LcOaName *name = LcOaNameDict::Find(U(u"evil"), internal, nullptr);
        // The name is held by a reference of the test's own while it is handed on, and that
        // reference is dropped once the entry is made.
        name->Ref();
        props.m_hyperlinks.m_categories.EnterProp(name, new LcOpHyperlinkCategoryProp(0, 0, 0));
        name->Unref();
    }
    props.m_hyperlinks.RegisterValues();

    // Nothing outside the store was written, and the other groups are intact.
    std::set<std::string> after;
    ListFiles(TkTestSettingsFolder::Path(), "", &after);
    EXPECT_EQ(after, before);
    LcOpSelectProps select;
    select.RestoreValues();
    EXPECT_EQ(select.m_radius, 3);
    // Had the first name been followed as a path, its visible value would have landed in this key.
    // The default of -1 shows that nothing did; the Measure check does the same for the third
    // name.
    EXPECT_EQ(LcUSysRegistry::GetInt32("Options\\Selection", "visible", -1, 9), -1);
    EXPECT_EQ(LcUSysRegistry::GetInt32("Options\\Measure", "icon_type", -1, 9), -1);

    // The categories come back under their own names.
    LcOpHyperlinkProps read;
    read.RestoreValues();
    // The five names above come on top of two other categories. If two of them were stored under
    // the same sub-key, the count would fall short.
    EXPECT_EQ(read.m_categories.Size(), 2 + 5);
    for (const char *internal : hostile) {
        LcOaName *name = LcOaNameDict::Find(U(u"evil"), internal, nullptr);
        name->Ref();
        LcOpHyperlinkCategoryProp *prop = read.m_categories.FindProp(name);
        ASSERT_NE(prop, nullptr) << internal;
        EXPECT_EQ(prop->m_visible, 0) << internal;
        name->Unref();
    }
}

} // namespace

namespace
{

// A null attribute or property leaves that side of the condition unset, which is how the error
// cases are built. The local reference to each name is released again, so the condition's own is
// what remains. The caller gets a new object and passes it on to a vector.
LcOpFindCondition *Condition(const char *attribute, const char *property, unsigned flags)
{
    LcOpFindCondition *c = new LcOpFindCondition;
    if (attribute) {
        LcOaName *name = LcOaNameDict::Find(nullptr, attribute, nullptr);
        name->Ref();
        c->SetAttrib(name);
        name->Unref();
    }
    if (property) {
        LcOaName *name = LcOaNameDict::Find(nullptr, property, nullptr);
        name->Ref();
        c->SetPropA(name);
        name->Unref();
    }
    c->SetFlags(flags);
    return c;
}

// Keeps the low byte of each character, which is enough for the plain ASCII messages compared
// here.
std::string Narrow(const LcUWideStringBuffer &text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i)
        out.push_back((char)text[i]);
    return out;
}

TEST(SmartTags, LinesFromFindConditions)
{
    LcOpFindConditionVector good;
    good.PushBackOwn(Condition("LcOaNode", "LcOaSceneBaseUserName", 3));
    good.PushBackOwn(Condition("Material", "Colour", 0));
    LcOpSmartTagsProps tags;
    LcUWideStringBuffer error;
    EXPECT_EQ(tags.SetFromFindConditions(good, &error), 1);
    ASSERT_EQ(tags.GetNumLines(), 2);
    EXPECT_STREQ(tags.GetCategory(1)->GetInternalName(), "Material");
    EXPECT_EQ(tags.GetFlags(0), 3u);
    EXPECT_EQ(good[0]->GetAttrib()->GetCount(), 2); // the condition's and the line's

    struct Case
    {
        const char *attribute;
        const char *property;
        const char *text;
    };
    // The index in the message counts from zero: the faulty condition is the second of three, so
    // it is reported as 1.
    const Case cases[] = {
        {"Material", nullptr, "Tarnwick Error (collection index:1): 'Property' required !"},
        {nullptr, "Colour", "Tarnwick Error (collection index:1): 'Attribute' required"},
    };
    for (const Case &c : cases) {
        LcOpFindConditionVector bad;
        bad.PushBackOwn(Condition("LcOaNode", "LcOaSceneBaseUserName", 0));
        bad.PushBackOwn(Condition(c.attribute, c.property, 0));
        // A valid condition after the faulty one shows that the conversion stops there. Skipping
        // the faulty one and going on would leave two lines instead of one.
        bad.PushBackOwn(Condition("Layer", "Name", 0));
        EXPECT_EQ(tags.SetFromFindConditions(bad, &error), 0);
        EXPECT_EQ(Narrow(error), c.text);
        // The line before the failing condition stays.
        EXPECT_EQ(tags.GetNumLines(), 1);
        // The error buffer is optional, and without it the failure is still returned.
        EXPECT_EQ(tags.SetFromFindConditions(bad, nullptr), 0);
    }
}

} // namespace
