// Find conditions on the items of a model built in code: each test and
// flag, pseudo-properties, units, groups of a condition vector, and the
// values the tests found.

#include <gtest/gtest.h>

#include "FindTestModel.h"
#include "find/LcOpFindConditionVector.h"
#include "find/LcOpFindContext.h"

using namespace findtest;

namespace
{

LcOaData Float(double v)
{
    LcOaData d;
    d.SetFloat(v);
    return d;
}
LcOaData Linear(double v)
{
    LcOaData d;
    d.SetLinearFloat(v);
    return d;
}
LcOaData Int(int v)
{
    LcOaData d;
    d.SetInt32(v);
    return d;
}
LcOaData Time(long v)
{
    LcOaData d;
    d.SetTime(v);
    return d;
}
LcOaData Bool(int v)
{
    LcOaData d;
    d.SetBoolean(v);
    return d;
}

} // namespace

TEST(FindConditions, TestsOnOneItem)
{
    FindTestModel m;
    LcOpFindContext context(&m.state);
    using C = LcOpFindCondition;
    struct Case
    {
        const char *item;
        const char *category, *property;
        unsigned test;
        LcOaData value;
        unsigned flags;
        int match;
    } cases[] = {
        {"Pump 1", "Equipment", nullptr, C::eATTRIB, {}, 0, 1},
        {"Wall A", "Equipment", nullptr, C::eATTRIB, {}, 0, 0},
        {"Wall A", "Equipment", nullptr, C::eNO_ATTRIB, {}, 0, 1},
        {"Pump 1", "Equipment", "Name", C::ePROP, {}, 0, 1},
        {"Pump 1", "Equipment", "Colour", C::ePROP, {}, 0, 0},
        {"Pump 1", "Equipment", "Colour", C::eNO_PROP, {}, 0, 1},
        // No category: "no_prop" is false, a negated "prop" true.
        {"Wall A", "Equipment", "Name", C::eNO_PROP, {}, 0, 0},
        {"Wall A", "Equipment", "Name", C::ePROP, {}, C::eNEGATE, 1},
        {"Pump 1", "Equipment", "Name", C::eSAME_TYPE, Text("x"), 0, 1},
        {"Pump 1", "Equipment", "Name", C::eSAME_TYPE, Int(1), 0, 0},
        {"Pump 1", "Equipment", "Name", C::eEQUALS, Text("Pump"), 0, 1},
        {"Pump 1", "Equipment", "Name", C::eEQUALS, Text("PUMP"), 0, 0},
        {"Pump 1", "Equipment", "Name", C::eEQUALS, Text("PUMP"), C::eIGNORE_CASE, 1},
        {"Pump 1", "Equipment", "Name", C::eNOT_EQUALS, Text("Valve"), 0, 1},
        {"Pump 1", "Equipment", "Name", C::eNOT_EQUALS, Int(3), 0, 0},
        // An integer 12 never equals a float; a plain float equals a
        // linear value of the same number.
        {"Pump 1", "Equipment", "Count", C::eEQUALS, Float(3.0), 0, 0},
        {"Pump 1", "Equipment", "Count", C::eEQUALS, Int(3), 0, 1},
        {"Pump 1", "Equipment", "Length", C::eEQUALS, Float(2.0), 0, 1},
        {"Pump 1", "Equipment", "Weight", C::eGREATER_THAN, Float(12.0), 0, 1},
        {"Pump 1", "Equipment", "Weight", C::eLESS_EQUAL, Float(12.5), 0, 1},
        {"Pump 1", "Equipment", "Weight", C::eLESS_THAN, Float(12.5), 0, 0},
        {"Pump 1", "Equipment", "Count", C::eGREATER_EQUAL, Int(3), 0, 1},
        {"Pump 1", "Equipment", "Count", C::eLESS_THAN, Int(-1), 0, 0},
        {"Pump 1", "Equipment", "Name", C::eLESS_THAN, Text("Z"), 0, 0},
        // Day and week windows: (T - period, T].
        {"Pump 1", "Equipment", "Installed", C::eWITHIN_DAY, Time(kInstalled), 0, 1},
        {"Pump 1", "Equipment", "Installed", C::eWITHIN_DAY, Time(kInstalled + 86399), 0, 1},
        {"Pump 1", "Equipment", "Installed", C::eWITHIN_DAY, Time(kInstalled + 86400), 0, 0},
        {"Pump 1", "Equipment", "Installed", C::eWITHIN_DAY, Time(kInstalled - 1), 0, 0},
        {"Pump 1", "Equipment", "Installed", C::eWITHIN_WEEK, Time(kInstalled + 604799), 0, 1},
        {"Pump 1", "Equipment", "Installed", C::eWITHIN_WEEK, Time(kInstalled + 604800), 0, 0},
        {"Pump 1", "Equipment", "Installed", C::eGREATER_THAN, Time(kInstalled - 1), 0, 1},
        {"Wall A", "Material", "Finish", C::eCONTAINS, Text("WALL"), 0, 0},
        {"Wall A", "Material", "Finish", C::eCONTAINS, Text("WALL"), C::eIGNORE_CASE, 1},
        {"Wall A", "Material", "Finish", C::eWILDCARD, Text("C*w?ll"), 0, 1},
        {"Wall A", "Material", "Finish", C::eWILDCARD, Text("c*W?LL"), C::eIGNORE_CASE, 1},
        {"Wall A", "Material", "Finish", C::eWILDCARD, Text("Curtain"), 0, 0},
        {"Wall A", "Material", "Finish", C::eWILDCARD, Text("Curtain"), C::eNEGATE, 1},
        // Pseudo-properties of the item category.
        {"Pump 1", nullptr, "LcOaSceneBaseUserName", C::eEQUALS, Text("Pump 1"), 0, 1},
        {"Pump 1", "LcOaNode", "LcOaSceneBaseUserName", C::eWILDCARD, Text("P*"), 0, 1},
        {"?", nullptr, "LcOaSceneBaseUserName", C::ePROP, {}, 0, 0},
        {"Pump 1", nullptr, "LcOaSceneBaseClassName", C::eEQUALS, Text("LcOaGroup"), 0, 1},
        {"Pump 1", nullptr, "LcOaNodeHidden", C::eEQUALS, Bool(0), 0, 1},
        {"Pump 1", nullptr, "LcOaNodeHidden", C::eLESS_THAN, Bool(1), 0, 0},
        // A linear value of a millimetre model under a metre root is
        // compared in metres.
        {"Beam", "Equipment", "Length", C::eEQUALS, Linear(2.0), 0, 1},
        {"Beam", "Equipment", "Length", C::eGREATER_THAN, Linear(1999.0), 0, 0},
        // "never", and its negation.
        {"Pump 1", "Equipment", "Name", C::eNEVER, {}, 0, 0},
        {"Pump 1", "Equipment", "Name", C::eNEVER, {}, C::eNEGATE, 1},
    };
    int row = 0;
    for (const Case &c : cases) {
        LcOpFindCondition condition = m.Condition(c.category, c.property, c.test, c.value, c.flags);
        EXPECT_EQ(condition.IsMatch(m.Link(c.item), &context, nullptr), c.match)
            << "row " << row << ": " << c.item << " " << (c.category ? c.category : "-") << "/"
            << (c.property ? c.property : "-") << " test " << c.test;
        ++row;
    }
}

TEST(FindConditions, CategoriesAndPropertiesByOneNameOnly)
{
    FindTestModel m;
    LcOpFindContext context(&m.state);
    // A category named with another user name: found by its internal name
    // only with flag 0x01, never by name object or user name.
    LcOaName *internalOnly = m.state.EditNameDict()->Find(W(u"Ausrüstung"), "Equipment");
    LcOaName *userOnly = m.state.EditNameDict()->Find(W(u"Equipment"), "Other");
    struct Case
    {
        LcOaName *category;
        unsigned flags;
        int match;
    } cases[] = {
        {internalOnly, 0, 0},
        {internalOnly, LcOpFindCondition::eATTRIB_INTERNAL, 1},
        {internalOnly, LcOpFindCondition::eATTRIB_USER, 0},
        {userOnly, 0, 0},
        {userOnly, LcOpFindCondition::eATTRIB_USER, 1},
        {userOnly, LcOpFindCondition::eATTRIB_INTERNAL, 0},
    };
    for (const Case &c : cases) {
        LcOpFindCondition condition(c.category, nullptr, c.flags, LcOpFindCondition::eATTRIB, LcOaData());
        EXPECT_EQ(condition.IsMatch(m.Link("Pump 1"), &context, nullptr), c.match) << c.flags;
    }
    // Properties: without flags both names must agree.
    LcOaName *nameOther = m.state.EditNameDict()->Find(W(u"Bezeichnung"), "Name");
    LcOpFindCondition p(m.Name("Equipment"), nameOther, 0, LcOpFindCondition::ePROP, LcOaData());
    EXPECT_EQ(p.IsMatch(m.Link("Pump 1"), &context, nullptr), 0);
    p.SetFlags(LcOpFindCondition::ePROP_INTERNAL);
    EXPECT_EQ(p.IsMatch(m.Link("Pump 1"), &context, nullptr), 1);
    p.SetFlags(LcOpFindCondition::ePROP_USER);
    EXPECT_EQ(p.IsMatch(m.Link("Pump 1"), &context, nullptr), 0);
}

TEST(FindConditions, VectorGroupsAndFoundValues)
{
    FindTestModel m;
    LcOpFindContext context(&m.state);
    // [A, B (new group), C]: A = Name equals "Impeller", B = Count > 2,
    // C = Weight exists.
    LcOpFindConditionVector v;
    v.PushBackCopy(m.Condition("Equipment", "Name", LcOpFindCondition::eEQUALS, Text("Impeller")));
    LcOpFindCondition b = m.Condition("Equipment", "Count", LcOpFindCondition::eGREATER_THAN, [] {
        LcOaData d;
        d.SetInt32(2);
        return d;
    }());
    b.SetFlags(LcOpFindCondition::eNEW_GROUP);
    v.PushBackCopy(b);
    v.PushBackCopy(m.Condition("Equipment", "Weight", LcOpFindCondition::ePROP));

    struct Case
    {
        const char *item;
        int match;
    } cases[] = {{"Impeller", 1}, {"Pump 1", 1}, {"Beam", 0}, {"Wall A", 0}, {"?", 0}};
    for (const Case &c : cases)
        EXPECT_EQ(v.IsMatch(m.Link(c.item), &context, nullptr), c.match) << c.item;

    // Found values: A fails on the pump and has found its name; B and C
    // hold and report theirs.
    LcOaData values[3];
    values[0].SetInt32(99);
    ASSERT_EQ(v.IsMatch(m.Link("Pump 1"), &context, values), 1);
    EXPECT_EQ(values[0], Text("Pump"));
    EXPECT_EQ(values[1].GetSafeInt32(), 3);
    EXPECT_EQ(values[2].GetSafeFloat(), 12.5);
    // On the impeller the first group holds at once: the second group is
    // never tested.
    ASSERT_EQ(v.IsMatch(m.Link("Impeller"), &context, values), 1);
    EXPECT_EQ(values[0], Text("Impeller"));
    EXPECT_TRUE(values[1].IsNone());
    EXPECT_TRUE(values[2].IsNone());

    // The pseudo-property's value comes out as a text.
    LcOaData name;
    LcOpFindCondition userName = m.Condition(nullptr, "LcOaSceneBaseUserName", LcOpFindCondition::ePROP);
    EXPECT_EQ(userName.IsMatch(m.Link("Wall A"), &context, &name), 1);
    EXPECT_EQ(name, Text("Wall A"));
    // A linear value found on the millimetre model is in metres.
    LcOaData length;
    m.Condition("Equipment", "Length", LcOpFindCondition::ePROP).IsMatch(m.Link("Beam"), &context, &length);
    EXPECT_TRUE(length.IsLinearFloat());
    EXPECT_DOUBLE_EQ(length.GetLinearFloat(), 2.0);

    // An empty vector holds for every item.
    EXPECT_EQ(LcOpFindConditionVector().IsMatch(m.Link("?"), &context, nullptr), 1);
}
