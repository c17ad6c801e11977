// Properties and property vectors: names, comparison, checked access,
// stream form, sorting, the text listing and the settings store.
#include <gtest/gtest.h>

#include <string>

#include "name/LcOaName.h"
#include "name/LcOaNameDict.h"
#include "property/LcOaProperty.h"
#include "property/LcOaPropertyVector.h"
#include "registry/LcUSysRegistry.h"
#include "unit/LcOaGlobalProps.h"
#include "value/TkValueTestSupport.h"

using TkValueTest::U;
using TkValueTest::Utf8;

namespace
{

// Properties, each a name with a value, are checked alone and in vectors: copied, compared,
// streamed, read by index, sorted, listed as text and kept in the settings store. Names come from
// the fixture's dictionary, which is new for each test, so counts and pointers do not carry over
// between tests. The global classes are brought up once for the suite and taken down in reverse
// order. Vectors are filled in a fixed order, because the checks address their properties by
// index.
class LcOaPropertyTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        LcOaGlobalProps::Initialise();
        LcOaProperty::Initialise();
        LcUSysRegistry::Initialise();
    }
    static void TearDownTestSuite()
    {
        LcUSysRegistry::Terminate();
        LcOaProperty::Terminate();
        LcOaGlobalProps::Terminate();
    }

    // The dictionary starts empty, so Find also makes the names it does not have yet.
    LcOaName *Name(const char16_t *user, const char *internal) { return m_dict.Find(U(user), internal); }

    LcOaNameDict m_dict;
};

TEST_F(LcOaPropertyTest, NamesAreCountedAndCompared)
{
    LcOaName *weight = Name(u"Weight", "TkWeight");
    // The dictionary may hold the name as well, so all counts below are measured against this
    // start.
    int base = weight->GetCount();
    {
        LcOaProperty property(weight);
        EXPECT_EQ(weight->GetCount(), base + 1);
        property.SetName(weight); // the name already held stays
        EXPECT_EQ(weight->GetCount(), base + 1);
        LcOaProperty copy(property);
        EXPECT_EQ(weight->GetCount(), base + 2);
        EXPECT_TRUE(copy == property);
        // Changing the copy must not reach the source: if they shared one value, the two would
        // still be equal.
        copy.EditValue().SetInt32(3);
        EXPECT_TRUE(copy != property);
        copy.Clear();
        EXPECT_EQ(weight->GetCount(), base + 1);
        EXPECT_TRUE(copy.GetValue().IsNone());
        // Without a name the plain getters answer null, while the NotNull ones answer an empty
        // string that can be passed on unchecked.
        EXPECT_EQ(copy.GetUserNameA(), nullptr);
        EXPECT_EQ(copy.GetInternalName(), nullptr);
        EXPECT_EQ(Utf8(copy.GetUserNameNotNull()), "");
        EXPECT_STREQ(copy.GetInternalNameNotNull(), "");
        EXPECT_EQ(Utf8(property.GetUserNameA()), "Weight");
        EXPECT_STREQ(property.GetInternalName(), "TkWeight");
        // Equal names need not be one object.
        LcOaName *twin = LcOaNameDict::Find(U(u"Weight"), "TkWeight", nullptr);
        LcOaProperty other(twin);
        EXPECT_TRUE(other == property);
        // The user name is the same and the internal name differs, which is enough to make the
        // properties unequal.
        other.SetName(Name(u"Weight", "TkOther"));
        EXPECT_TRUE(other != property);
        EXPECT_TRUE(LcOaProperty() == LcOaProperty());
    }
    // The block has ended, so each property in it has given its hold on the name back.
    EXPECT_EQ(weight->GetCount(), base);
}

TEST_F(LcOaPropertyTest, StreamFormSharesNames)
{
    LcOaPropertyVector vector;
    // Two properties share this name, which lets the pointer check below tell one stored name from
    // two.
    LcOaName *size = Name(u"Size", "TkSize");
    vector.AddLinearFloat(size, 2.5);
    vector.AddInt32(size, 7);
    vector.AddData(nullptr, LcOaData());
    vector.AddName(Name(u"Layer", "TkLayer"), Name(u"Walls", "TkWalls"));
    for (int version : {4, 72}) {
        SCOPED_TRACE(version);
        LcOaProperty read[4];
        ASSERT_TRUE(TkValueTest::StreamRoundTrip(
            version,
            [&](LcUWriteStream *out) {
                // The properties are written one after another with no count, so the reader has to
                // know that there are four.
                for (int i = 0; i < vector.Size(); ++i)
                    vector[i]->WriteContents(out);
            },
            [&](LcUReadStream *in) {
                for (LcOaProperty &property : read)
                    property.ReadContents(in);
            }));
        EXPECT_TRUE(read[0] == *vector[0]);
        EXPECT_TRUE(read[1] == *vector[1]);
        EXPECT_EQ(read[0].GetName(), read[1].GetName()) << "a name is stored once per stream";
        EXPECT_EQ(read[2].GetName(), nullptr);
        EXPECT_TRUE(read[2].GetValue().IsNone());
        // Below version 5 a value that is a name comes back as its user text, without the internal
        // name TkWalls, so the whole property cannot be compared.
        if (version < 5) {
            EXPECT_EQ(Utf8(read[3].GetValue().GetSafeWideString()), "Walls");
        } else {
            EXPECT_TRUE(read[3] == *vector[3]);
        }
    }
}

TEST_F(LcOaPropertyTest, CheckedAccessByIndex)
{
    LcOaPropertyVector vector;
    // All seven properties have the same name, so nothing but the index tells them apart.
    LcOaName *name = Name(u"P", "TkP");
    vector.AddFloat(name, 1.5);
    vector.AddAngularFloat(name, -2.0);
    vector.AddBoolean(name, 1);
    vector.AddWideString(name, U(u"text"));
    vector.AddTime(name, 1134178130);
    vector.AddName(name, name);
    vector.AddInt32(name, -9);
    // Plain and angular floats both pass as linear floats. A value of another kind, such as the
    // boolean at 2, gives 0.0.
    EXPECT_EQ(vector.GetSafeLinearFloat(0), 1.5);
    EXPECT_EQ(vector.GetSafeLinearFloat(1), -2.0);
    EXPECT_EQ(vector.GetSafeLinearFloat(2), 0.0);
    EXPECT_EQ(vector.GetSafeInt32(2), 0) << "a yes/no value is no integer";
    EXPECT_EQ(vector.GetSafeInt32(6), -9);
    EXPECT_EQ(vector.GetSafeBoolean(2), 1);
    EXPECT_EQ(vector.GetSafeBoolean(6), 0);
    EXPECT_EQ(Utf8(vector.GetSafeWideString(3)), "text");
    EXPECT_EQ(vector.GetSafeWideString(0), nullptr);
    EXPECT_EQ(vector.GetSafeTime(4), 1134178130);
    EXPECT_EQ(vector.GetSafeTime(3), 0);
    EXPECT_EQ(vector.GetSafeName(5), name);
    EXPECT_EQ(vector.GetSafeName(4), nullptr);
    // The vector has indexes 0 to 6: one index lies just below, one just past the end and one far
    // out. The answer is zero or null, the same as for a value of the wrong kind, so a caller
    // cannot tell a stored zero from a missing one.
    for (int index : {-1, 7, 1 << 30}) {
        EXPECT_EQ(vector.GetSafeLinearFloat(index), 0.0);
        EXPECT_EQ(vector.GetSafeInt32(index), 0);
        EXPECT_EQ(vector.GetSafeBoolean(index), 0);
        EXPECT_EQ(vector.GetSafeWideString(index), nullptr);
        EXPECT_EQ(vector.GetSafeTime(index), 0);
        EXPECT_EQ(vector.GetSafeName(index), nullptr);
    }
}

TEST_F(LcOaPropertyTest, OrderMattersUntilSorted)
{
    // The second vector is the first one reversed. Each value is the place its property takes
    // after sorting: no name 0, Alpha 1, beta 2, gamma 3.
    LcOaPropertyVector a, b;
    a.AddInt32(Name(u"beta", "TkB"), 2);
    a.AddInt32(Name(u"Alpha", "TkA"), 1);
    a.AddInt32(nullptr, 0);
    a.AddInt32(Name(u"gamma", "TkG"), 3);
    b.AddInt32(Name(u"gamma", "TkG"), 3);
    b.AddInt32(nullptr, 0);
    b.AddInt32(Name(u"Alpha", "TkA"), 1);
    b.AddInt32(Name(u"beta", "TkB"), 2);
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(LcOaPropertyVector::Equal(a, b));
    a.Sort();
    b.Sort();
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a[0]->GetName(), nullptr) << "a property without name comes first";
    EXPECT_EQ(a.GetSafeInt32(1), 1);
    EXPECT_EQ(a.GetSafeInt32(2), 2);
    EXPECT_EQ(a.GetSafeInt32(3), 3);
    LcOaPropertyVector copy(a);
    EXPECT_TRUE(copy == a);
    // The pointers differ although the properties are equal. A copy that shared them would have
    // two owners for each property.
    EXPECT_NE(copy[1], a[1]) << "copies own their properties";
    copy.AddInt32(nullptr, 4);
    EXPECT_TRUE(copy != a);
}

TEST_F(LcOaPropertyTest, FormatListsOneLinePerProperty)
{
    LcOaPropertyVector vector;
    LcUWideStringBuffer out;
    vector.Format(&out);
    EXPECT_EQ(Utf8(out), "");
    vector.AddFloat(Name(u"Ratio", "TkRatio"), 0.125);
    vector.AddInt32(Name(u"Count", "TkCount"), 42);
    vector.AddBoolean(Name(u"On", "TkOn"), 1);
    vector.AddLinearFloat(Name(u"Length", "TkLength"), 2.0);
    // The listing turns each carriage return into a space and keeps the line feed, so this note
    // still spreads over two lines.
    vector.AddWideString(Name(u"Note", "TkNote"), U(u"one\r\ntwo\rthree"));
    // With no name, nothing stands before the colon. The 6 is the length of TkWall, which marks
    // where the internal name ends and the user name Wall begins.
    vector.AddName(nullptr, Name(u"Wall", "TkWall"));
    vector.Format(&out);
    // The padding and number of digits depend on the kind of value: the plain float is short, the
    // linear float has a long row of zeros, and the integer is padded on the left.
    EXPECT_EQ(Utf8(out), "Ratio: 0.125\r\n"
                         "Count:          42\r\n"
                         "On:  1\r\n"
                         "Length: 2.0000000000000000000\r\n"
                         "Note: one \ntwo three\r\n"
                         ": 6:TkWallWall\r\n");
}

TEST_F(LcOaPropertyTest, SettingsStoreKeepsValuesByInternalName)
{
    const char *section = "TkPropertyTest";
    LcOaPropertyVector stored;
    // 0.1 has no exact binary form, so the equality check below fails if the store loses digits.
    // The label does the same for letters outside ASCII.
    stored.AddLinearFloat(Name(u"Width", "TkWidth"), 0.1);
    stored.AddWideString(Name(u"Label", "TkLabel"), U(u"Gr\u00fc\u00dfe"));
    stored.AddTime(Name(u"When", "TkWhen"), 1134178130);
    stored.WriteRegistry(section, 1);

    // The properties stand in another order than they were stored and hold integers. Reading must
    // find each by its internal name and take over the kind of the stored value too.
    LcOaPropertyVector read;
    read.AddInt32(Name(u"Missing", "TkMissing"), 5);
    read.AddInt32(Name(u"Label", "TkLabel"), 0);
    read.AddInt32(Name(u"Width", "TkWidth"), 0);
    read.AddInt32(Name(u"When", "TkWhen"), 0);
    read.ReadRegistry(section, 1);
    EXPECT_EQ(read.GetSafeInt32(0), 5) << "a property the store lacks keeps its value";
    EXPECT_TRUE(read[1]->GetValue() == stored[1]->GetValue());
    EXPECT_TRUE(read[2]->GetValue() == stored[0]->GetValue());
    EXPECT_TRUE(read[3]->GetValue() == stored[2]->GetValue());

    // Reading from a section with nothing in it leaves all values as they were.
    LcOaPropertyVector untouched(stored);
    untouched.ReadRegistry("TkPropertyEmptySection", 1);
    EXPECT_TRUE(untouched == stored);

    // Unlike a property in a vector, a single one read without a fallback loses its value when the
    // store lacks it: the 1 set here becomes none.
    LcOaProperty single(Name(u"Missing", "TkMissing"));
    single.EditValue().SetInt32(1);
    single.ReadRegistry(section, 1);
    EXPECT_TRUE(single.GetValue().IsNone());
    LcOaData fallback;
    fallback.SetBoolean(1);
    // With a fallback, the missing entry gives that value, whatever the property held before.
    single.ReadRegistry(section, fallback, 1);
    EXPECT_TRUE(single.GetValue() == fallback);
    EXPECT_EQ(LcOaProperty().WriteRegistry(section, 1), 0) << "a property without name has no key";
}

} // namespace
