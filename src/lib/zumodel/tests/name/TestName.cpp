// Names: interning, localisation, the stream form by version, the hash,
// the dictionaries and enumeration names.
#include <gtest/gtest.h>

#include <string>

#include "name/LcOaName.h"
#include "name/LcOaNameDict.h"
#include "name/LcOaNameVoidPtrDict.h"
#include "object/LcOaBase.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

std::string Utf8(const unsigned short *text)
{
    // The returned std::string is a copy of the bytes, so it outlives this local buffer.
    LcUStringBuffer out;
    LcUWideString::ExtractUTF8String(text, &out);
    // A buffer without text gives a null pointer, and building a std::string from null is
    // undefined, so null becomes "".
    return out.GetString() ? out.GetString() : "";
}

constexpr LcUWideLiteral kKnoten(u"Knoten");
constexpr LcUWideLiteral kUser(u"Gr\u00fc\u00dfe");

} // namespace

TEST(LcOaName, InterningAndLocalisation)
{
    LcOaNameDict dict;
    LcOaName *plain = dict.Find(nullptr, "TkUnlocalised");
    // Pointer equality is the point: within one dictionary the same key gives the same object.
    EXPECT_EQ(plain, dict.Find(nullptr, "TkUnlocalised"));
    // Without a user name or an override, the user name falls back to the internal name.
    EXPECT_EQ(Utf8(plain->GetUserNameA()), "TkUnlocalised");
    // Same user name, different internal names: different names.
    EXPECT_NE(dict.Find(kUser, "TkA"), dict.Find(kUser, "TkB"));
    // A missing internal name stays null; it is not turned into an empty string.
    LcOaName *noInternal = dict.Find(kUser, nullptr);
    EXPECT_EQ(noInternal->GetInternalName(), nullptr);
    // A localised internal name shows its text, whatever user name is given.
    LcOaName::AddOverride("TkLocalisedNode", kKnoten);
    LcOaName *node = dict.Find(kUser, "TkLocalisedNode");
    EXPECT_EQ(Utf8(node->GetUserNameA()), "Knoten");
    // Both lookups reach one object, because the override text replaces whatever user name was
    // passed in.
    EXPECT_EQ(node, dict.Find(nullptr, "TkLocalisedNode"));
    node->SetUserName(kUser);
    EXPECT_EQ(Utf8(node->GetUserNameA()), "Knoten");
    // The five are TkUnlocalised, TkA, TkB, the name without an internal name, and
    // TkLocalisedNode; repeated lookups add nothing.
    EXPECT_EQ(dict.Size(), 5);
    // Names from another dictionary are other objects, though equal.
    LcOaNameDict other;
    EXPECT_NE(other.Find(nullptr, "TkUnlocalised"), plain);
    EXPECT_TRUE(*other.Find(nullptr, "TkUnlocalised") == *plain);
    // This reference must come before Clear, which drops the dictionary's own; otherwise reading
    // the count afterwards would touch a destroyed object.
    plain->Ref();
    dict.Clear();
    EXPECT_EQ(plain->GetCount(), 1); // kept alive by its holder
    plain->Unref();
    // Override texts in the resources' text form.
    EXPECT_EQ(LcOaName::AddOverride(LcUWideLiteral(u"TkFromText=Vom Text\n"), "test"), 1);
    LcUWideStringBuffer text;
    // The part before the equals sign is the key, and the line end is not part of the stored text.
    EXPECT_EQ(LcOaName::GetOverride("TkFromText", &text), 1);
    EXPECT_EQ(Utf8(text.GetString()), "Vom Text");
}

TEST(LcOaName, StandardNamesAndEnumNames)
{
    EXPECT_STREQ(LcOaName::StandardInternalName(LcOaName::eNODE), "LcOaNode");
    EXPECT_STREQ(LcOaName::StandardInternalName(LcOaName::eNODE_ICON), "LcOaNodeIcon");
    EXPECT_EQ(LcOaName::StandardInternalName((LcOaName::StandardNameEnum)20), nullptr);
    LcOaNameDict dict;
    EXPECT_EQ(LcOaName::StandardName((LcOaName::StandardNameEnum)20, &dict), nullptr);
    // The standard name is interned in the dictionary passed in, without a user name, so a plain
    // Find gives the same pointer.
    EXPECT_EQ(LcOaName::StandardName(LcOaName::eUNIT, &dict), dict.Find(nullptr, "LcOaUnit"));
    LcUStringBuffer made;
    LcOaName::MakeEnumName("Colour", 12, &made);
    EXPECT_STREQ(made.GetString(), "Colour:12");
    // The split is at the last colon: "a:b:7" gives prefix "a:b" and value 7. The prefix may not
    // be empty and the rest must be digits only, so ":12", "Colour:1x2" and "Colour:-5" fail.
    struct Case
    {
        const char *m_name;
        int m_ok;
        int m_value;
        const char *m_prefix;
    } cases[] = {
        {"Colour:12", 1, 12, "Colour"}, {"a:b:7", 1, 7, "a:b"}, {"Colour:", 0, 0, ""},   {":12", 0, 0, ""},
        {"Colour:1x2", 0, 0, ""},       {"1234", 0, 0, ""},     {"Colour:-5", 0, 0, ""}, {"", 0, 0, ""}};
    for (const Case &c : cases) {
        int value = -1;
        LcUStringBuffer prefix;
        EXPECT_EQ(LcOaName::DecodeEnumName(c.m_name, &value, &prefix), c.m_ok) << c.m_name;
        if (c.m_ok) {
            EXPECT_EQ(value, c.m_value);
            EXPECT_STREQ(prefix.GetString(), c.m_prefix);
        }
    }
}

TEST(LcOaName, HashAndDictionary)
{
    // h = 5h + unit over "Ab", then 5h + signed byte over "\xff".
    LcOaName name(LcUWideLiteral(u"Ab"), "\xff");
    // With 'A' = 65 and 'b' = 98 the steps are 65, then 65 * 5 + 98 = 423, then 423 * 5 - 1 =
    // 2114. Adding (unsigned)-1 wraps round to subtracting one; reading the byte as 255 would give
    // 2370.
    unsigned expected = ((0u * 5 + 'A') * 5 + 'b') * 5 + (unsigned)-1;
    EXPECT_EQ(name.Hash(), expected);
    LcOaNameVoidPtrDict dict;
    EXPECT_EQ(dict.GetBucketCount(), 193u);
    // Two objects with equal content, made outside a name dictionary, so a match between them can
    // only come from comparing content.
    LcOaName *a = new LcOaName((const unsigned short *)nullptr, "TkKey");
    LcOaName *b = new LcOaName((const unsigned short *)nullptr, "TkKey");
    int one = 1, two = 2;
    EXPECT_EQ(dict.Enter(a, &one), 1);
    EXPECT_EQ(dict.Enter(b, &two), 0); // equal key: value replaced, b not kept
    void *value = nullptr;
    EXPECT_EQ(dict.Find(b, &value), 1);
    EXPECT_EQ(value, &two);
    EXPECT_EQ(a->GetCount(), 1);
    // The dictionary holds one reference on the key it stored first and none on the key that
    // merely matched it.
    EXPECT_EQ(b->GetCount(), 0);
    int walked = 0;
    for (LcOaNameVoidPtrDictIt it = dict.Begin(); it.IsValid(); it.Next())
        ++walked;
    EXPECT_EQ(walked, 1);
    EXPECT_EQ(dict.Remove(b), 1); // releases a
    // No reference was ever taken on b, so it is deleted directly; a is already gone and must not
    // be used here.
    delete b;
}

TEST(LcOaName, StreamFormByVersion)
{
    LcOaName *name = new LcOaName(kUser, "TkInternal");
    name->Ref();
    // Versions 2 and 3 lie on either side of the change in the stored form; 72 is the current
    // version.
    for (int version : {2, 3, 72}) {
        LcUStreamBuffer buffer;
        {
            LcUWriteStream out(&buffer);
            out.SetFormat(LcOaBase::GetStreamFormat());
            out.SetFormatVersion(version);
            ASSERT_TRUE(out.Begin(0, 0));
            LcOaName::Write(&out, name);
            // The second write of the same name must read back as the same object, and the null as
            // null.
            LcOaName::Write(&out, name);
            LcOaName::Write(&out, nullptr);
            ASSERT_TRUE(out.End());
        }
        LcUReadStream in(&buffer);
        in.SetFormat(LcOaBase::GetStreamFormat());
        ASSERT_TRUE(in.Begin(0, 0));
        // The reader is given the version the writer used, since the stored form of a name depends
        // on it.
        in.SetCurrentReadVersion(version);
        LcOaName *first = LcOaName::Read(&in);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(LcOaName::Read(&in), first);
        EXPECT_EQ(LcOaName::Read(&in), nullptr);
        EXPECT_FALSE(in.IsError());
        EXPECT_EQ(Utf8(first->GetUserNameA()), "Gr\u00fc\u00dfe");
        // Below version 3 the internal name is the user name's UTF-8 form.
        EXPECT_STREQ(first->GetInternalName(), version < 3 ? "Gr\u00fc\u00dfe" : "TkInternal");
        in.End(1);
        // Taking a reference and giving it back brings the count to zero again, which destroys the
        // name that was read.
        first->Ref();
        first->Unref();
    }
    name->Unref();
}
