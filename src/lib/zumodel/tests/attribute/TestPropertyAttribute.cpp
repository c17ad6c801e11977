// Property sets on nodes (packing, conversion to explicit form, the stored
// layouts and the text form of documents before version 4), and the
// properties every attribute family lists.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TkAttributeDocument.h"
#include "attribute/LcOaBinaryAttribute.h"
#include "attribute/LcOaExMaterial.h"
#include "attribute/LcOaExNameAttribute.h"
#include "attribute/LcOaExNat64Attribute.h"
#include "attribute/LcOaExPropertyAttribute.h"
#include "attribute/LcOaExPublishAttribute.h"
#include "attribute/LcOaExTextAttribute.h"
#include "attribute/LcOaExTrans.h"
#include "attribute/LcOaExTransform.h"
#include "name/LcOaName.h"
#include "name/LcOaNameDict.h"
#include "node/LcOcShape.h"
#include "object/LcOaExplicitDict.h"
#include "partition/LcOaPartition.h"
#include "property/LcOaProperty.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"
#include "unit/LcOaGlobalProps.h"
#include "value/LcOaData.h"

namespace
{

// The cast reads the UTF-16 literal in place, one 16-bit unit for another, and copies nothing. The
// result therefore lives as long as its argument, which for the literals passed here is the whole
// run.
const unsigned short *U(const char16_t *text)
{
    return reinterpret_cast<const unsigned short *>(text);
}

// Turns library text into a std::string, so that a failed check prints it readably and it compares
// by content. A buffer that holds no string gives a null pointer, from which a std::string must
// not be built, so null becomes the empty string.
std::string Utf8(const unsigned short *text)
{
    LcUStringBuffer utf8;
    LcUWideString::ExtractUTF8String(text, &utf8);
    return utf8.GetString() ? utf8.GetString() : "";
}

class PropertyAttributeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The archive comes first and the attribute classes last. TearDown undoes these calls in
        // exactly the opposite order, so a class added here needs its Terminate at the mirrored
        // place there.
        LcOaArchive::Initialise();
        LcOaGlobalProps::Initialise();
        LcOcShape::Initialise();
        LcOaTransform::Initialise();
        LcOaMaterial::Initialise();
        LcOaPartition::Initialise();
        LcOaNameAttribute::Initialise();
        LcOaNat64Attribute::Initialise();
        LcOaPropertyAttribute::Initialise();
        LcOaPublishAttribute::Initialise();
        LcOaBinaryAttribute::Initialise();
    }
    void TearDown() override
    {
        LcOaBinaryAttribute::Terminate();
        LcOaPublishAttribute::Terminate();
        LcOaPropertyAttribute::Terminate();
        LcOaNat64Attribute::Terminate();
        LcOaNameAttribute::Terminate();
        LcOaPartition::Terminate();
        LcOaMaterial::Terminate();
        LcOaTransform::Terminate();
        LcOcShape::Terminate();
        LcOaGlobalProps::Terminate();
        LcOaArchive::Terminate();
    }

    // Builds a property from its two names and a float. The setter called on the LcOaData decides
    // the type of the value, and that type later shows up as the digit in the packed names.
    LcOaProperty Float(const char16_t *user, const char *internal, double value)
    {
        LcOaData data;
        data.SetFloat(value);
        return LcOaProperty(m_names.Find(U(user), internal), data);
    }
    LcOaProperty Text(const char16_t *user, const char *internal, const char16_t *value)
    {
        LcOaData data;
        data.SetWideString(U(value));
        return LcOaProperty(m_names.Find(U(user), internal), data);
    }
    // A set in category C with a float, a text holding CR LF, a property
    // without value and a name value.
    LcOaExPropertyAttribute *MakeSet()
    {
        // The set is returned without a reference taken. The caller either calls Ref on it or
        // hands it to TkHolder. The order of the four pushes matters, because the tests address
        // the properties by index 0 to 3.
        LcOaExPropertyAttribute *set = new LcOaExPropertyAttribute(U(u"Pump \u00e9"));
        set->SetClassNameEx(m_names.Find(U(u"Category"), "C"));
        set->PushBack(Float(u"U", "N", 2.5));
        set->PushBack(Text(u"Note", "LcNote", u"one\r\ntwo"));
        // No data is passed here, so the value stays without a type: IsNone holds for it, and it
        // packs as type 0 with nothing after the colon.
        set->PushBack(LcOaProperty(m_names.Find(U(u"Empty"), "LcEmpty")));
        LcOaData name;
        name.SetName(m_names.Find(U(u"Steel"), "LcSteel"));
        set->PushBack(LcOaProperty(m_names.Find(U(u"Grade"), "LcGrade"), name));
        return set;
    }

    // One dictionary serves the whole fixture: the names of built sets, those that Unpack finds
    // again and those that GetProperties lists all go through it.
    LcOaNameDict m_names;
};

// Pack fills two parallel texts with one CR LF ended line per property. The names text opens with
// the category and then gives a type digit and the internal name, such as "1N" for the float. The
// values text gives the user name, a colon and the value. Unpack needs both texts, because the
// type stands in one and the value in the other.
TEST_F(PropertyAttributeTest, PackedTextsListEveryPropertyAndUnpackBack)
{
    LcOaExPropertyAttribute *set = MakeSet();
    set->Ref();
    LcUWideStringBuffer values;
    LcUStringBuffer names;
    set->Pack(&values, &names);
    LcOaData floatValue;
    floatValue.SetFloat(2.5);
    LcUWideStringBuffer floatText;
    floatValue.Write(&floatText);
    EXPECT_STREQ(names.GetString(), "C\r\n1N\r\n4LcNote\r\n0LcEmpty\r\n4LcGrade\r\n");
    // Two details of the values text are fixed here. A number is what LcOaData::Write gives
    // without its first character, hence the + 1. Inside a text the CR becomes a space, so
    // "one\r\ntwo" packs as "one \ntwo" and holds no CR LF that could pass for the end of a line.
    EXPECT_EQ(Utf8(values.GetString()),
              "U:" + Utf8(floatText.GetString() + 1) + "\r\nNote:one \ntwo\r\nEmpty:\r\nGrade:Steel\r\n");
    LcOaExPropertyAttribute *back = new LcOaExPropertyAttribute;
    back->Ref();
    LcUStringBuffer category;
    // The category is not a property. It comes back through the last argument, and the size below
    // stays at four.
    back->Unpack(values.GetString(), names.GetString(), &m_names, &category);
    EXPECT_STREQ(category.GetString(), "C");
    ASSERT_EQ(back->Size(), 4);
    EXPECT_EQ((*back)[0]->GetValue().GetFloat(), 2.5);
    EXPECT_STREQ((*back)[0]->GetInternalName(), "N");
    EXPECT_EQ(Utf8((*back)[0]->GetUserNameA()), "U");
    EXPECT_EQ(Utf8((*back)[1]->GetValue().GetWideString()), "one \ntwo");
    EXPECT_TRUE((*back)[2]->GetValue().IsNone());
    // The trip is not exact for a name value. It was packed with digit 4, the same as the text in
    // LcNote, so it returns as a wide string holding "Steel".
    EXPECT_EQ(Utf8((*back)[3]->GetValue().GetWideString()), "Steel");
    back->Unref();
    set->Unref();
}

// Equality looks at the user name and the properties but not at the class name: giving the copy
// another category leaves the two sets equal. Each later step changes one thing, so a failing line
// shows which part of the comparison broke.
TEST_F(PropertyAttributeTest, SetsCompareByUserNameAndProperties)
{
    LcOaExPropertyAttribute *a = MakeSet();
    LcOaExPropertyAttribute *b = new LcOaExPropertyAttribute(*a);
    a->Ref();
    b->Ref();
    b->SetClassNameEx(m_names.Find(U(u"Other"), "D"));
    EXPECT_TRUE(*a == *b);
    b->PushBack(Float(u"U", "N", 1.0));
    EXPECT_TRUE(*a != *b);
    // The range is half open, so End() - 1 to End() removes just the property pushed above and
    // brings the copy back to the four it started with.
    b->Erase(b->EditProperties().End() - 1, b->EditProperties().End());
    EXPECT_TRUE(*a == *b);
    b->SetUserName(U(u"other"));
    EXPECT_TRUE(*a != *b);
    a->Unref();
    b->Unref();
}

// Conversion replaces the set in the holder by an explicit copy. With shared = 0 the holder has
// the sole reference, so the copy may take the properties away from the original. With shared = 1
// the test holds a second reference, and the original must still have both properties afterwards.
TEST_F(PropertyAttributeTest, ExplicitCopiesTakePropertiesOnlyFromUnsharedSets)
{
    for (int shared : {0, 1}) {
        SCOPED_TRACE(shared);
        LcOaPropertyAttribute *set = new LcOaPropertyAttribute(U(u"set"));
        set->PushBack(Float(u"A", "a", 1.0));
        set->PushBack(Float(u"B", "b", 2.0));
        LcOaExGroup *root = TkHolder({set});
        if (shared)
            set->Ref();
        {
            // The dictionary is gone before the checks begin, so they see what the holder itself
            // keeps after the conversion.
            LcOaExplicitDict dict;
            root->MakeExplicit(&dict);
        }
        ASSERT_EQ(root->GetAttribute(0)->GetType(), LcOaExPropertyAttribute::GetClassType());
        auto *copy = static_cast<LcOaExPropertyAttribute *>(root->GetAttribute(0));
        ASSERT_EQ(copy->Size(), 2);
        EXPECT_STREQ((*copy)[1]->GetInternalName(), "b");
        // The original is looked at only in the shared case, where the test's own reference keeps
        // it alive. In the other case the pointer must not be used after the conversion.
        if (shared) {
            EXPECT_EQ(set->Size(), 2);
            set->Unref();
        }
        root->Unref();
    }
}

TEST_F(PropertyAttributeTest, DocumentsRoundTripSetsIncludingTheTextFormOfVersion3)
{
    // Version 3 lies below the change to a binary layout at version 4 and takes the text form. The
    // others store typed values, and the last entry follows the current version by itself.
    for (int version : {3, 5, 21, 22, (int)LcOaBase::eCURRENT_VERSION}) {
        SCOPED_TRACE(version);
        LcOaExPropertyAttribute *set = MakeSet();
        set->SetStableId(1);
        LcOaExGroup *root = TkHolder({set});
        std::vector<unsigned char> bytes = TkWriteDocument(root, version);
        ASSERT_FALSE(bytes.empty());
        // Both trees stay alive until the end of the pass, because the set that was read is
        // compared with the one that was written. The set itself is held by root.
        LcOaExGroup *read = TkReadDocument(bytes);
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(read->GetAttribute(0)->GetType(), LcOaExPropertyAttribute::GetClassType());
        auto *back = static_cast<LcOaExPropertyAttribute *>(read->GetAttribute(0));
        EXPECT_EQ(Utf8(back->GetUserNameEx()), "Pump \u00e9");
        EXPECT_STREQ(back->GetClassNameA(), "C");
        ASSERT_EQ(back->Size(), 4);
        EXPECT_EQ((*back)[0]->GetValue().GetFloat(), 2.5);
        // The text form cannot give back an equal set: the name value returns as text and the CR
        // in the note as a space. Equality, the stable id and identical bytes on a second write
        // are therefore asked for from version 4 on.
        if (version > 3) {
            EXPECT_TRUE(*back == *set);
            EXPECT_EQ(back->IsStableId(), 1);
            EXPECT_EQ(TkWriteDocument(read, version), bytes);
        }
        read->Unref();
        root->Unref();
    }
}

// In a version 3 document a property set is a text attribute whose internal class name starts with
// a fixed prefix. The second prefix is one underscore shorter and must leave an ordinary text
// attribute, although the rest of its name and its text are the same.
TEST_F(PropertyAttributeTest, OnlyTheFullPrefixMakesATextASet)
{
    for (const char *prefix : {"LcOaPropertyProxy__", "LcOaPropertyProxy_"}) {
        SCOPED_TRACE(prefix);
        LcOaExTextAttribute *text = new LcOaExTextAttribute(U(u"t"), U(u"U:12\r\n"));
        // After the prefix comes the names text that Pack produces: category "C", then type digit
        // 2 with internal name "N". Together with the text "U:12" this makes one property N, shown
        // as U, with the integer value 12.
        std::string internal = std::string(prefix) + "C\r\n2N\r\n";
        text->SetClassNameEx(m_names.Find(nullptr, internal.c_str()));
        LcOaExGroup *root = TkHolder({text});
        std::vector<unsigned char> bytes = TkWriteDocument(root, 3);
        root->Unref();
        LcOaExGroup *read = TkReadDocument(bytes);
        ASSERT_NE(read, nullptr);
        // The full prefix has 19 characters and the other 18, so the length tells the two passes
        // apart.
        int full = std::string(prefix).size() == 19;
        EXPECT_EQ(read->GetAttribute(0)->GetType(),
                  full ? LcOaExPropertyAttribute::GetClassType() : LcOaExTextAttribute::GetClassType());
        if (full) {
            auto *set = static_cast<LcOaExPropertyAttribute *>(read->GetAttribute(0));
            ASSERT_EQ(set->Size(), 1);
            EXPECT_EQ(set->GetPropertyVector().GetSafeInt32(0), 12);
        }
        read->Unref();
    }
}

// The 1000 properties share one user name and one internal name and differ just in value. The size
// shows that equal names are not merged, and 999.0 at index 999 shows that the order held up to
// the end.
TEST_F(PropertyAttributeTest, LargeCountsReadEveryProperty)
{
    LcOaExPropertyAttribute *set = new LcOaExPropertyAttribute;
    for (int i = 0; i < 1000; ++i)
        set->PushBack(Float(u"U", "N", i));
    LcOaExGroup *root = TkHolder({set});
    std::vector<unsigned char> bytes = TkWriteDocument(root, LcOaBase::eCURRENT_VERSION);
    root->Unref();
    LcOaExGroup *read = TkReadDocument(bytes);
    ASSERT_NE(read, nullptr);
    auto *back = static_cast<LcOaExPropertyAttribute *>(read->GetAttribute(0));
    ASSERT_EQ(back->Size(), 1000);
    EXPECT_EQ((*back)[999]->GetValue().GetFloat(), 999.0);
    read->Unref();
}

const LcOaData &Value(const LcOaPropertyVector &properties, int index)
{
    return properties[index]->GetValue();
}

// A property set written by hand with any count and no properties.
class TkRawSet : public LcOaPassiveAttribute
{
public:
    explicit TkRawSet(int count) : m_count(count) {}
    // By answering with the type of the explicit property set, this class has its record stored as
    // one. The document is then read by the set's own code, not by anything defined here.
    int GetType() const override { return LcOaExPropertyAttribute::GetClassType(); }
    // The inherited contents go first and the count follows as a 32-bit integer, where the reader
    // expects it. No property is written after it, so a count above zero promises data that the
    // stream does not hold.
    void WriteContents(LcUWriteStream *stream) const override
    {
        LcOaPassiveAttribute::WriteContents(stream);
        stream->WriteInt32(m_count);
    }
    int m_count;
};

TEST_F(PropertyAttributeTest, CountsWithoutPropertiesBehindThemReadNoneOrStop)
{
    struct Case
    {
        int m_count;
        int m_refused;
    };
    // A negative count reads no property; a count the stream cannot
    // satisfy ends the document.
    const Case cases[] = {{-1, 0}, {0, 0}, {0x7FFFFFFF, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.m_count);
        LcOaExGroup *root = TkHolder({new TkRawSet(c.m_count)});
        std::vector<unsigned char> bytes = TkWriteDocument(root, LcOaBase::eCURRENT_VERSION);
        root->Unref();
        ASSERT_FALSE(bytes.empty());
        LcOaExGroup *read = TkReadDocument(bytes);
        if (c.m_refused) {
            // A refused document gives a null root, so this pass has nothing to release before it
            // goes on.
            EXPECT_EQ(read, nullptr);
            continue;
        }
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(static_cast<LcOaExPropertyAttribute *>(read->GetAttribute(0))->Size(), 0);
        read->Unref();
    }
}

// The internal names of a property list, in order.
std::vector<std::string> Keys(const LcOaPropertyVector &properties)
{
    std::vector<std::string> keys;
    for (int i = 0; i < properties.Size(); ++i)
        keys.push_back(properties[i]->GetInternalNameNotNull());
    return keys;
}

// One list is passed to call after call. A call replaces what the list held: the transforms leave
// 11 entries, the material 14 and the single-value attributes one. A class that lists nothing does
// not touch it, which the last check relies on.
TEST_F(PropertyAttributeTest, EveryFamilyListsItsProperties)
{
    LcOaExTrans *move = new LcOaExTrans(LcLVec3f(1.0, 2.0, 3.0));
    LcOaExMaterial *paint = new LcOaExMaterial;
    paint->SetShininess(2.0);
    LcOaExTextAttribute *text = new LcOaExTextAttribute(nullptr, U(u"hello"));
    LcOaExNat64Attribute *number = new LcOaExNat64Attribute(255);
    const unsigned char bytes[] = {0xAB, 0xCD};
    LcOaBinaryAttribute *binary = new LcOaBinaryAttribute(bytes, 2);
    LcOaExNameAttribute *name = new LcOaExNameAttribute(U(u"n"));
    std::vector<LcOaAttribute *> all{move, paint, text, number, binary, name};
    for (LcOaAttribute *a : all)
        a->Ref();

    LcOaPropertyVector out;
    move->GetProperties(&out, &m_names, LcOaAttribute::ePROPS_DEFAULT);
    EXPECT_EQ(Keys(out),
              (std::vector<std::string>{"LcOaTransformScale0", "LcOaTransformScale1", "LcOaTransformScale2",
                                        "LcOaTransformRotationAngle", "LcOaTransformRotationAxis0",
                                        "LcOaTransformRotationAxis1", "LcOaTransformRotationAxis2",
                                        "LcOaTransformTranslation0", "LcOaTransformTranslation1",
                                        "LcOaTransformTranslation2", "LcOaTransformReverses"}));
    // A plain translation has scale 1, 1, 1 and angle 0. The axis at indexes 4 to 6 is not
    // compared, since a turn by zero has no particular axis. The translation follows at 7 to 9, so
    // index 9 is its z of 3.0, and index 10 is the reversing flag.
    const double expected[] = {1, 1, 1, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(Value(out, i).GetAnyFloat(), expected[i], 1e-12) << i;
    EXPECT_TRUE(Value(out, 3).IsAngularFloat());
    EXPECT_EQ(out.GetSafeLinearFloat(9), 3.0);
    EXPECT_EQ(Value(out, 10).GetBoolean(), 0);

    // A general transform factors into its scale and rotation.
    LcLMatrix3f turnAndStretch(0, 2, 0, -2, 0, 0, 0, 0, 2);
    // The rows (0, 2, 0), (-2, 0, 0) and (0, 0, 2) are a quarter turn about z times 2, so the
    // scale is 2, the angle is pi / 2 and the axis is z. Turning by -pi / 2 about -z is the same
    // rotation, which is why angle and axis are compared without sign.
    LcOaExTransform *general = new LcOaExTransform(LcLAffine3f(turnAndStretch, LcLVec3f(0, 0, 0)), 1);
    general->Ref();
    general->GetProperties(&out, nullptr, LcOaAttribute::ePROPS_DEFAULT);
    EXPECT_NEAR(Value(out, 0).GetFloat(), 2.0, 1e-12);
    EXPECT_NEAR(std::fabs(Value(out, 3).GetAngularFloat()), M_PI / 2, 1e-12);
    EXPECT_NEAR(std::fabs(Value(out, 6).GetFloat()), 1.0, 1e-12);
    EXPECT_EQ(Value(out, 10).GetBoolean(), 1);
    general->Unref();

    paint->GetProperties(&out, &m_names, LcOaAttribute::ePROPS_DEFAULT);
    ASSERT_EQ(out.Size(), 14);
    EXPECT_EQ(Keys(out)[12], "LcOaMaterialShininess");
    // The shininess was set to 2.0 above and is listed as 1.0: the value is limited to 1.
    EXPECT_EQ(Value(out, 12).GetFloat(), 1.0);

    struct OneCase
    {
        LcOaAttribute *m_attribute;
        const char *m_key;
        const char *m_text;
    };
    // All three list one value as text. The number 255 is written in upper case hexadecimal as
    // "FF", and the bytes 0xAB and 0xCD run together as "ABCD". The binary attribute uses the same
    // key as the text attribute, so the key alone does not tell them apart.
    const OneCase ones[] = {{text, "LcOaTextAttributeText", "hello"},
                            {number, "LcOaNat64AttributeValue", "FF"},
                            {binary, "LcOaTextAttributeText", "ABCD"}};
    for (const OneCase &c : ones) {
        SCOPED_TRACE(c.m_key);
        c.m_attribute->GetProperties(&out, &m_names, LcOaAttribute::ePROPS_DEFAULT);
        ASSERT_EQ(out.Size(), 1);
        EXPECT_EQ(Keys(out)[0], c.m_key);
        EXPECT_EQ(Utf8(out.GetSafeWideString(0)), c.m_text);
    }
    // A class without properties leaves the list as it was.
    name->GetProperties(&out, &m_names, LcOaAttribute::ePROPS_DEFAULT);
    // The one entry is still that of the binary attribute, the last to fill the list.
    EXPECT_EQ(out.Size(), 1);
    for (LcOaAttribute *a : all)
        a->Unref();
}

TEST_F(PropertyAttributeTest, PublishDataListsWhatIsSetAndBecomesASetBeforeVersion13)
{
    LcOaExPublishAttribute *publish = new LcOaExPublishAttribute;
    // The test keeps its own reference because the same object goes into a new holder on each pass
    // below, and releasing a holder must not destroy it.
    publish->Ref();
    publish->SetTitle(LcUWideString(U(u"Title")));
    LcOaPropertyVector out;
    publish->GetProperties(&out, &m_names, LcOaAttribute::ePROPS_DEFAULT);
    EXPECT_EQ(Keys(out), (std::vector<std::string>{
                             "LcOaPublishAttributeTitle", "LcOaPublishAttributePublishDate",
                             "LcOaPublishAttributePasswordProtected", "LcOaPublishAttributeCanResave"}));
    publish->AddFlag(LcOaPublishAttribute::eCAN_RESAVE);
    // Zero counts as a date that was set, so the expiry date is listed. It lands at index 2,
    // between the publish date and the password entry, and "Edited" joins at the end: four entries
    // become six.
    publish->SetExpiryDate(0);
    publish->GetProperties(&out, &m_names, LcOaAttribute::ePROPS_DEFAULT);
    EXPECT_EQ(out.Size(), 6);
    EXPECT_EQ(Keys(out)[2], "LcOaPublishAttributeExpiryDate");
    EXPECT_EQ(Keys(out)[5], "LcOaPublishAttributeEdited");

    // Version 12 has no record for publish data and stores a property set in its place; version 13
    // is the first to keep the class.
    for (int version : {12, 13}) {
        SCOPED_TRACE(version);
        LcOaExGroup *root = TkHolder({publish});
        std::vector<unsigned char> bytes = TkWriteDocument(root, version);
        root->Unref();
        ASSERT_FALSE(bytes.empty());
        LcOaExGroup *read = TkReadDocument(bytes);
        ASSERT_NE(read, nullptr);
        const LcOaAttribute *back = read->GetAttribute(0);
        if (version == 12) {
            ASSERT_EQ(back->GetType(), LcOaExPropertyAttribute::GetClassType());
            auto *set = static_cast<const LcOaExPropertyAttribute *>(back);
            // The list still holds the six properties from the last GetProperties call, so the
            // stored set must have the same keys in the same order.
            EXPECT_EQ(Keys(set->GetPropertyVector()), Keys(out));
            EXPECT_EQ(Utf8(set->GetPropertyVector().GetSafeWideString(0)), "Title");
        } else {
            EXPECT_EQ(back->GetType(), LcOaExPublishAttribute::GetClassType());
        }
        read->Unref();
    }
    publish->Unref();
}

} // namespace
