// Name, text, 64-bit number and binary attributes: their values, the text
// users see, conversion to explicit form, and the stored layouts of every
// version with the proxies of old documents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TkAttributeDocument.h"
#include "attribute/LcOaBinaryAttribute.h"
#include "attribute/LcOaExAnonNat64Attribute.h"
#include "attribute/LcOaExNameAttribute.h"
#include "attribute/LcOaExNat64Attribute.h"
#include "attribute/LcOaExTextAttribute.h"
#include "attribute/LcOaTransform.h"
#include "name/LcOaName.h"
#include "node/LcOcShape.h"
#include "object/LcOaExplicitDict.h"
#include "partition/LcOaPartition.h"
#include "scene/LcOaGroup.h"
#include "stream/LcUStream.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// The é is outside ASCII, so a name or text that loses its upper byte range on the way through
// narrow or old layouts no longer compares equal. The narrow literals in the checks must be
// encoded as UTF-8, because Utf8 produces that encoding.
constexpr LcUWideLiteral kLabel(u"Pump P-101 \u00e9");
constexpr LcUWideLiteral kNote(u"line one\nline two");
constexpr LcUWideLiteral kCategoryUser(u"Element \u00e9");
constexpr LcUWideLiteral kOddDigits(u"0a");

// Both a null and an empty result come back as "", so a check against "" does not tell the two
// apart. The null test is needed because std::string must not be built from a null pointer.
std::string Utf8(const unsigned short *text)
{
    LcUStringBuffer utf8;
    LcUWideString::ExtractUTF8String(text, &utf8);
    // The bytes belong to the local buffer; the std::string copies them before the buffer goes.
    return utf8.GetString() ? utf8.GetString() : "";
}

std::string UserName(const LcOaSceneBase *object)
{
    LcUWideStringBuffer name;
    object->GetUserNameA(&name);
    return Utf8(name.GetString());
}

std::string Category(const LcOaSceneBase *object)
{
    const LcOaName *name = object->GetClassNameEx();
    return name && name->GetInternalName() ? name->GetInternalName() : "<none>";
}

// A category: its user name and internal name (null: none).
LcOaName *NewCategory(const char *internal, const char *user = nullptr)
{
    // Without a user name the internal name serves as both. The new name carries no reference yet;
    // the callers pass it straight to SetClassNameEx, and the attribute becomes its holder.
    LcUWideStringBuffer wide;
    wide.SetFromMultiString(user ? user : internal);
    return new LcOaName(wide.GetString(), internal);
}

class DataAttributeTest : public ::testing::Test
{
protected:
    // Runs before each test. TearDown ends the classes in exactly the reverse order, so a class
    // added here needs its Terminate at the mirrored place there.
    void SetUp() override
    {
        LcOaArchive::Initialise();
        LcOcShape::Initialise();
        LcOaTransform::Initialise();
        LcOaPartition::Initialise();
        LcOaNameAttribute::Initialise();
        LcOaNat64Attribute::Initialise();
        LcOaBinaryAttribute::Initialise();
    }
    void TearDown() override
    {
        LcOaBinaryAttribute::Terminate();
        LcOaNat64Attribute::Terminate();
        LcOaNameAttribute::Terminate();
        LcOaPartition::Terminate();
        LcOaTransform::Terminate();
        LcOcShape::Terminate();
        LcOaArchive::Terminate();
    }
};

TEST_F(DataAttributeTest, NumbersShowInTheirCategorysBase)
{
    // The category alone picks the form: 255 is "255" as an element id and "FF" as an entity
    // handle category. All 64 bits set read as signed decimal give -1, while hexadecimal gives
    // sixteen F digits. The row without a category shows that hexadecimal is the fallback, since
    // 0x10 in decimal would be "16".
    struct Case
    {
        std::uint64_t m_value;
        const char *m_category; // null: none
        const char *m_shown;
    };
    const Case cases[] = {
        {255, "LcDgnElementId", "255"},
        {255, "LcOpDwgEntityAttrib", "FF"},
        {~std::uint64_t(0), "LcAcRevitElementId", "-1"},
        {~std::uint64_t(0), "LcOpDwgEntityAttrib", "FFFFFFFFFFFFFFFF"},
        {0x10, nullptr, "10"},
        {0, "LcDgnElementId", "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.m_shown);
        LcOaExNat64Attribute *number = new LcOaExNat64Attribute(c.m_value);
        // New objects start with no references, so this is the test's own hold and the Unref at
        // the end of the loop releases the number together with its category.
        number->Ref();
        if (c.m_category)
            number->SetClassNameEx(NewCategory(c.m_category));
        LcUWideStringBuffer shown;
        number->GetFormatedValue(&shown);
        EXPECT_EQ(Utf8(shown.GetString()), c.m_shown);
        number->Unref();
    }
}

TEST_F(DataAttributeTest, BinaryBlocksShowAsLinesOfSixteenDigits)
{
    // A line holds eight bytes, two digits each. The lengths sit around that limit: 8 bytes fill
    // one line without a line break after it, 9 put "08" on a second line, and 16 fill two lines,
    // again with no break at the end.
    struct Case
    {
        int m_length;
        const char *m_text;
    };
    const Case cases[] = {
        {0, ""},
        {1, "00"},
        {8, "0001020304050607"},
        {9, "0001020304050607\n08"},
        {16, "0001020304050607\n08090A0B0C0D0E0F"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.m_length);
        std::vector<unsigned char> bytes;
        for (int i = 0; i < c.m_length; ++i)
            bytes.push_back((unsigned char)i);
        // For length 0 the vector may hand over a null pointer, so the constructor must cope with
        // null when the length is zero.
        LcOaBinaryAttribute *binary = new LcOaBinaryAttribute(bytes.data(), c.m_length);
        binary->Ref();
        LcUWideStringBuffer text;
        binary->GetHexText(&text);
        EXPECT_EQ(Utf8(text.GetString()), c.m_text);
        std::vector<unsigned char> back;
        // Decoding has to pass over the line breaks that GetHexText puts in: the 9 and 16 byte
        // texts contain one and must still give the same bytes.
        EXPECT_EQ(LcOaBinaryAttribute::DecodeHexText(text.GetString(), &back), 1);
        EXPECT_EQ(back, bytes);
        binary->Unref();
    }
    // Lower-case letters are not digits: "0a" holds one digit.
    const unsigned short oddText[] = {'0', 'a', 0};
    std::vector<unsigned char> back;
    // A byte needs two digits, so a single one left over makes the decoder answer 0.
    EXPECT_EQ(LcOaBinaryAttribute::DecodeHexText(oddText, &back), 0);
}

TEST_F(DataAttributeTest, ImplicitValuesMoveToExplicitCopies)
{
    LcOaNameAttribute *name = new LcOaNameAttribute(kLabel);
    // The mark is set with a value other than 0 or 1, yet the explicit copy must answer exactly 1
    // when asked below.
    name->SetStableId(0x101);
    name->SetClassNameEx(NewCategory("LcOpDwgComponentAttrib"));
    LcOaTextAttribute *lone = new LcOaTextAttribute(kLabel, kNote);
    LcOaTextAttribute *shared = new LcOaTextAttribute(kLabel, kNote);
    LcOaNat64Attribute *number = new LcOaNat64Attribute(42);
    number->SetStableId(1);
    // This class has no separate explicit form: the same object must still be in the list after
    // conversion, which the pointer comparison below checks.
    LcOaBinaryAttribute *binary = new LcOaBinaryAttribute;
    LcOaGroup *group = new LcOaGroup;
    group->AddAttribute(name);
    group->AddAttribute(lone);
    group->AddAttribute(shared);
    group->AddAttribute(number);
    group->AddAttribute(binary);
    // Someone else holds the shared text too.
    shared->Ref();
    // The group hangs under the root twice, so the conversion meets it twice and must use the
    // dictionary to arrive at one converted node for both places.
    LcOaExGroup *root = TkHolder({});
    root->AddChild(group);
    root->AddChild(group);
    {
        // The test takes no reference on lone, so it is read inside this block, while the
        // dictionary is still alive. The shared text can be read after the block because the test
        // holds its own reference.
        LcOaExplicitDict dict;
        root->MakeExplicit(&dict);
        // The text that only the converted node held moved into its copy.
        EXPECT_EQ(Utf8(lone->GetTextString()), "");
    }
    // A text still shared keeps its text for its other holders.
    EXPECT_EQ(Utf8(shared->GetTextString()), "line one\nline two");
    // The copies' texts are checked after this release, so the converted text cannot depend on the
    // reference the test held.
    shared->Unref();
    LcOaNode *node = root->GetChild(0);
    EXPECT_EQ(root->GetChild(1), node);
    ASSERT_EQ(node->GetNumAttributes(), 5);
    // The order follows the AddAttribute calls, as conversion replaces each attribute in its
    // place. Only the last entry is the same class as before.
    const int types[] = {LcOaExNameAttribute::GetClassType(), LcOaExTextAttribute::GetClassType(),
                         LcOaExTextAttribute::GetClassType(), LcOaExNat64Attribute::GetClassType(),
                         LcOaBinaryAttribute::GetClassType()};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(node->GetAttribute(i)->GetType(), types[i]) << i;
        // The name and the two texts were built with kLabel and keep it; the number and the binary
        // block were given no user name and must answer an empty one.
        EXPECT_EQ(UserName(node->GetAttribute(i)), i < 3 ? "Pump P-101 \u00e9" : "") << i;
    }
    EXPECT_EQ(node->GetAttribute(4), binary);
    auto *exName = static_cast<LcOaExNameAttribute *>(node->GetAttribute(0));
    EXPECT_EQ(exName->IsStableId(), 1);
    EXPECT_EQ(Category(exName), "LcOpDwgComponentAttrib");
    for (int i : {1, 2})
        EXPECT_EQ(Utf8(static_cast<LcOaTextAttribute *>(node->GetAttribute(i))->GetTextString()),
                  "line one\nline two");
    auto *exNumber = static_cast<LcOaExNat64Attribute *>(node->GetAttribute(3));
    EXPECT_EQ(exNumber->GetValue(), 42u);
    EXPECT_EQ(exNumber->IsStableId(), 1);
    root->Unref();
}

// One of each stored class, with names, categories and marks.
LcOaExGroup *MakeHolder()
{
    LcOaExNameAttribute *name = new LcOaExNameAttribute(kLabel);
    name->SetStableId(1);
    name->SetClassNameEx(NewCategory("LcOpDwgXrefAttrib"));
    LcOaExTextAttribute *text = new LcOaExTextAttribute(kLabel, kNote);
    text->SetClassNameEx(NewCategory("LcNoteAttrib", "Note"));
    // All eight bytes of the value differ, so swapped halves, a wrong byte order or a cut to 32
    // bits cannot go unnoticed.
    LcOaExNat64Attribute *number = new LcOaExNat64Attribute(0x123456789ABCDEF0ull);
    number->SetStableId(1);
    number->SetClassNameEx(NewCategory("LcDgnElementId"));
    // Nine bytes need two lines in text form, so the old layouts also have to carry a line break.
    // The values 0xFE and 0xFF would change if bytes were treated as signed on the way.
    const unsigned char bytes[] = {0, 1, 0xFE, 0xFF, 0x7F, 9, 10, 11, 12};
    LcOaBinaryAttribute *binary = new LcOaBinaryAttribute(bytes, (int)sizeof(bytes));
    LcUWideStringBuffer user;
    user.SetString(kCategoryUser);
    // The user name differs from the internal name and is not ASCII, so the round trip has to keep
    // both parts of the category separately.
    binary->SetClassNameEx(new LcOaName(user.GetString(), "LcBlob"));
    // An empty block without a category is the smallest case: in the old layouts it must still be
    // recognised as a binary block and not come back as an empty text.
    LcOaBinaryAttribute *bare = new LcOaBinaryAttribute;
    return TkHolder({name, text, number, binary, bare});
}

TEST_F(DataAttributeTest, DocumentsRoundTripAtEveryLayout)
{
    // Version 3 takes the route where binary blocks are stored as texts, and 5 is the first that
    // stores them directly. The neighbours 21 and 22, and 40 and 41, run the same checks on
    // versions next to each other.
    for (int version : {3, 5, 21, 22, 40, 41, (int)LcOaBase::eCURRENT_VERSION}) {
        SCOPED_TRACE(version);
        LcOaExGroup *root = MakeHolder();
        std::vector<unsigned char> bytes = TkWriteDocument(root, version);
        root->Unref();
        ASSERT_FALSE(bytes.empty());
        LcOaExGroup *read = TkReadDocument(bytes);
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(read->GetNumAttributes(), 5);
        // These pointers are borrowed from the document that was read and are valid only until
        // read is released at the end of the loop.
        const LcOaAttribute *a[5];
        for (int i = 0; i < 5; ++i)
            a[i] = read->GetAttribute(i);
        EXPECT_EQ(a[0]->GetType(), LcOaExNameAttribute::GetClassType());
        EXPECT_EQ(UserName(a[0]), "Pump P-101 \u00e9");
        EXPECT_EQ(static_cast<const LcOaExNameAttribute *>(a[0])->IsStableId(), 1);
        EXPECT_EQ(Category(a[0]), "LcOpDwgXrefAttrib");
        EXPECT_EQ(a[1]->GetType(), LcOaExTextAttribute::GetClassType());
        EXPECT_EQ(Utf8(static_cast<const LcOaExTextAttribute *>(a[1])->GetTextString()),
                  "line one\nline two");
        EXPECT_EQ(UserName(a[1]), "Pump P-101 \u00e9");
        EXPECT_EQ(Category(a[1]), "LcNoteAttrib");
        EXPECT_EQ(a[2]->GetType(), LcOaExNat64Attribute::GetClassType());
        EXPECT_EQ(static_cast<const LcOaExNat64Attribute *>(a[2])->GetValue(), 0x123456789ABCDEF0ull);
        EXPECT_EQ(Category(a[2]), "LcDgnElementId");
        // Before version 5 binary blocks travel as text and come back whole,
        // without a user name.
        for (int i : {3, 4}) {
            ASSERT_EQ(a[i]->GetType(), LcOaBinaryAttribute::GetClassType()) << i;
            EXPECT_EQ(UserName(a[i]), "");
        }
        auto *binary = static_cast<const LcOaBinaryAttribute *>(a[3]);
        // This has to stop the test on a wrong length, since the next line reads the third byte.
        ASSERT_EQ(binary->GetLength(), 9);
        EXPECT_EQ(binary->GetData()[2], 0xFE);
        EXPECT_EQ(Category(binary), "LcBlob");
        EXPECT_EQ(Utf8(binary->GetClassNameEx()->GetUserNameA()), "Element \u00e9");
        EXPECT_EQ(static_cast<const LcOaBinaryAttribute *>(a[4])->GetLength(), 0);
        // Writing what was read must give the same bytes. This catches whatever the single checks
        // above do not look at, and it needs a writer whose output depends only on the content and
        // the version.
        EXPECT_EQ(TkWriteDocument(read, version), bytes);
        read->Unref();
    }
}

// An attribute written by hand under a stored class's identifier, so that a
// test can make a document no writer makes.
class TkRawAttribute : public LcOaPassiveAttribute
{
public:
    // Keeps the function and not its result, so the class type is asked for at each call. The same
    // pointer also tells WriteContents which layout to write.
    explicit TkRawAttribute(int (*type)()) : m_type(type) {}
    int GetType() const override { return m_type(); }
    void WriteContents(LcUWriteStream *stream) const override
    {
        LcOaPassiveAttribute::WriteContents(stream);
        // Comparing function pointers selects the layout: the binary class gets a length and its
        // bytes, and any other function gets the 64-bit layout below.
        if (m_type == &LcOaBinaryAttribute::GetClassType) {
            // The length is written as given and is independent of m_bytes, which lets a test
            // announce a length that the data does not match.
            stream->WriteInt32(m_length);
            if (!m_bytes.empty())
                stream->WriteNat8Array(m_bytes.data(), (long)m_bytes.size());
            return;
        }
        // The anonymous 64-bit number of old documents.
        stream->WriteNat64(m_value);
        // The names come after the value here, and the order of these writes is the stored layout
        // that the reader expects.
        WriteAnonExplicitNamesIfOldVersion(stream);
    }
    int (*m_type)();
    int m_length = 0;
    std::vector<unsigned char> m_bytes;
    std::uint64_t m_value = 0;
};

TEST_F(DataAttributeTest, BinaryLengthsBeyondTenMebibytesAreRefused)
{
    // The announced length and the number of bytes really written are separate columns. The
    // refused rows write no data at all, so the large one costs no memory, while kMaxLength itself
    // is still accepted and must come with all its bytes.
    struct Case
    {
        int m_length;
        int m_bytes_written;
        int m_refused;
    };
    const Case cases[] = {{-1, 0, 1},
                          {0, 0, 0},
                          {LcOaBinaryAttribute::kMaxLength, LcOaBinaryAttribute::kMaxLength, 0},
                          {LcOaBinaryAttribute::kMaxLength + 1, 0, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.m_length);
        TkRawAttribute *raw = new TkRawAttribute(&LcOaBinaryAttribute::GetClassType);
        raw->m_length = c.m_length;
        raw->m_bytes.assign((size_t)c.m_bytes_written, 0xAB);
        LcOaExGroup *root = TkHolder({raw});
        std::vector<unsigned char> bytes = TkWriteDocument(root, LcOaBase::eCURRENT_VERSION);
        root->Unref();
        ASSERT_FALSE(bytes.empty());
        int error = 0;
        LcOaExGroup *read = TkReadDocument(bytes, &error);
        // A refused document gives no object, so there is nothing to release and the loop goes on
        // with the next case.
        if (c.m_refused) {
            EXPECT_EQ(read, nullptr);
            EXPECT_EQ(error, LcUStream::ePARSE_ERROR);
            continue;
        }
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(static_cast<LcOaBinaryAttribute *>(read->GetAttribute(0))->GetLength(), c.m_length);
        read->Unref();
    }
}

TEST_F(DataAttributeTest, OldProxyTextsWithAnOddDigitCountAreRefused)
{
    // Only "0" counts as a digit in this text, so it cannot be decoded into whole bytes.
    LcOaExTextAttribute *text = new LcOaExTextAttribute(nullptr, kOddDigits);
    // A text whose category starts with this prefix stands for a binary block in old documents,
    // and what follows the prefix, here LcBlob, is the block's real category.
    text->SetClassNameEx(NewCategory("LcOaBinaryAttributeProxy__LcBlob"));
    LcOaExTextAttribute *stranger = new LcOaExTextAttribute(nullptr, kOddDigits);
    stranger->SetClassNameEx(NewCategory("LcOaBinaryAttributeProxy_"));
    // The same attributes are put into more than one holder. Without the test's own references the
    // first root->Unref would destroy stranger before the second pass uses it.
    text->Ref();
    stranger->Ref();
    for (int odd : {1, 0}) {
        SCOPED_TRACE(odd);
        // The first document holds both texts and must fail because of the proxy. The second holds
        // only the stranger with the same digits, which shows that the category name causes the
        // refusal and not the text itself.
        LcOaExGroup *root = odd ? TkHolder({text, stranger}) : TkHolder({stranger});
        std::vector<unsigned char> bytes = TkWriteDocument(root, 3);
        root->Unref();
        ASSERT_FALSE(bytes.empty());
        int error = 0;
        LcOaExGroup *read = TkReadDocument(bytes, &error);
        if (odd) {
            EXPECT_EQ(read, nullptr);
            EXPECT_EQ(error, LcUStream::ePARSE_ERROR);
            continue;
        }
        // A name one character short of the prefix stays a text.
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetAttribute(0)->GetType(), LcOaExTextAttribute::GetClassType());
        read->Unref();
    }
    text->Unref();
    stranger->Unref();
}

TEST_F(DataAttributeTest, AnonymousNumbersOfOldDocumentsBecomeStoredNumbers)
{
    for (int version : {3, 21}) {
        SCOPED_TRACE(version);
        TkRawAttribute *anonymous = new TkRawAttribute(&LcOaExAnonNat64Attribute::GetClassType);
        // The top bit is set, so a reader that went through a signed or narrower type would give a
        // different number.
        anonymous->m_value = 0xFEDCBA9876543210ull;
        anonymous->SetClassNameEx(NewCategory("LcOpDwgEntityAttrib"));
        // The object is listed twice, so the file holds one object and a second mention of it.
        // Both places must lead to the same converted attribute.
        LcOaExGroup *root = TkHolder({anonymous, anonymous});
        std::vector<unsigned char> bytes = TkWriteDocument(root, version);
        root->Unref();
        ASSERT_FALSE(bytes.empty());
        LcOaExGroup *read = TkReadDocument(bytes);
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(read->GetNumAttributes(), 2);
        const LcOaAttribute *converted = read->GetAttribute(0);
        // One replacement for the one stored object.
        EXPECT_EQ(read->GetAttribute(1), converted);
        ASSERT_EQ(converted->GetType(), LcOaExNat64Attribute::GetClassType());
        EXPECT_EQ(static_cast<const LcOaExNat64Attribute *>(converted)->GetValue(), 0xFEDCBA9876543210ull);
        EXPECT_EQ(Category(converted), "LcOpDwgEntityAttrib");
        // The old layout writes names after the number, but none was set here, so the converted
        // attribute must not invent one, for example from its category.
        EXPECT_EQ(UserName(converted), "");
        read->Unref();
    }
}

} // namespace
