// Name, text, 64-bit and binary attributes through automation: the wrapper
// each kind gets, hexadecimal texts against the C library's own formatting
// and scanning, texts and names of characters outside the Basic
// Multilingual Plane, the bytes of a binary attribute, and what a write
// answers under a read-only lock, without the kernel lock and after a new
// document.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "AttributeTestKit.h"
#include "ItkOaNameAttribute.h"
#include "attribute/LcOaBinaryAttribute.h"
#include "attribute/LcOaExMaterial.h"
#include "attribute/LcOaExTrans.h"
#include "attribute/LcOaNameAttribute.h"
#include "attribute/LcOaNat64Attribute.h"
#include "attribute/LcOaPropertyAttribute.h"
#include "attribute/LcOaTextAttribute.h"
#include "convert/LcOcomValueConvert.h"
#include "errorinfo/LcAuErrorInfo.h"
#include "gtest/gtest-death-test.h"
#include "ItkOaAttribute.h"
#include "attribute/tkOaValueAttributes.h"
#include "name/LcOaName.h"

using namespace attrtest;

namespace
{
// Characters of four UTF-8 bytes (two UTF-16 units each).
const std::u16string kWide = u"\U0001F600 gr\U00010348\U0001D11E";

TEST_F(NodeAttributeTest, EachKindGetsItsWrapperInTheKindsOrder)
{
    struct Case
    {
        LcOaAttribute *attribute;
        const char *objectName;
        // Says whether the wrapper should answer the name interface. The property, text and name
        // attributes do, and the other four kinds do not.
        bool answersName;
    };
    const Case cases[] = {
        {new LcOaPropertyAttribute(W(u"set")), "tkOaPropertyAttribute", true},
        {new LcOaExMaterial(), "tkOaMaterial", false},
        {new LcOaExTrans(LcLVec3f(1, 2, 3)), "tkOaTransform", false},
        {new LcOaNat64Attribute(7), "tkOaNat64Attribute", false},
        {new LcOaTextAttribute(W(u"label"), W(u"text")), "tkOaTextAttribute", true},
        {new LcOaNameAttribute(W(u"name")), "tkOaNameAttribute", true},
        {new LcOaBinaryAttribute(reinterpret_cast<const unsigned char *>("ab"), 2), "tkOaBinaryAttribute",
         false},
    };
    for (const Case &c : cases) {
        LcAuPtr<IDispatch> w = Wrap(Hang(c.attribute));
        ASSERT_TRUE(w) << c.objectName;
        EXPECT_EQ(LcAuNarrowBstr(InvokeName(w.Get(), "ObjectName", DISPATCH_PROPERTYGET).value.bstrVal),
                  c.objectName);
        // Declared inside the loop so that it starts as null for each kind. After a refused query
        // it must still be null, since the test below decides by it whether there is a reference
        // to release.
        void *itf = nullptr;
        EXPECT_EQ(w->QueryInterface(IID_ItkOaNameAttribute, &itf) == S_OK, c.answersName) << c.objectName;
        if (itf)
            static_cast<IUnknown *>(itf)->Release();
        // The pointer left from the first query is stale by now and is overwritten here. The
        // assertion ends the test on failure, so Release is never called on that old value.
        ASSERT_EQ(w->QueryInterface(IID_ItkOaAttribute, &itf), S_OK) << c.objectName;
        static_cast<IUnknown *>(itf)->Release();
        // None of these kinds copies.
        CallResult copy = InvokeName(w.Get(), "Copy", DISPATCH_METHOD);
        // Refusing the copy must also leave the result empty, so a caller that overlooks the code
        // does not pick up half an object.
        EXPECT_EQ(copy.code, 506) << c.objectName;
        EXPECT_EQ(copy.value.vt, VT_EMPTY);
    }
}

TEST_F(NodeAttributeTest, Nat64HexFormatsAsTheCLibraryDoes)
{
    auto *a = new LcOaNat64Attribute;
    LcAuPtr<IDispatch> w = Wrap(Hang(a));
    // The values run from zero, which must print as one digit and not as an empty text, up to all
    // 64 bits set. The one with just the top bit set would expose a signed conversion on the way.
    for (std::uint64_t value : {std::uint64_t(0), std::uint64_t(255), std::uint64_t(0x1234ABCDull),
                                std::uint64_t(0x8000000000000000ull), ~std::uint64_t(0)}) {
        // The number is set on the attribute directly, so the getter's formatting is tested apart
        // from the parsing done by the setter.
        a->SetValue(value);
        char expected[32];
        // PRIX64 prints capitals without a prefix or leading zeros, so 255 becomes FF. Sixteen
        // digits and the terminator fit well within the 32 characters.
        std::snprintf(expected, sizeof expected, "%" PRIX64, value);
        for (Via via : {Via::eNAME, Via::eID}) {
            CallResult r = Call(via, w.Get(), "Nat64Hex", DISPATCH_PROPERTYGET);
            ASSERT_EQ(r.hr, S_OK);
            EXPECT_EQ(LcAuNarrowBstr(r.value.bstrVal), expected) << value;
        }
    }
    // This case compares with a literal, so the full width of sixteen digits is pinned down
    // without relying on snprintf for the expected text.
    a->SetValue(~std::uint64_t(0));
    EXPECT_EQ(LcAuNarrowBstr(InvokeName(w.Get(), "Nat64Hex", DISPATCH_PROPERTYGET).value.bstrVal),
              "FFFFFFFFFFFFFFFF");
}

TEST_F(NodeAttributeTest, Nat64HexReadsAsTheCLibraryScansAndKeepsTheValueOnRefusal)
{
    auto *a = new LcOaNat64Attribute(0x42);
    LcAuPtr<IDispatch> w = Wrap(Hang(a));
    // The texts mix white space, signs, prefixes with and without digits after them, and trailing
    // characters that end a number. No expected values are listed, because the C library supplies
    // them at run time.
    const char *texts[] = {
        "0xFF", " ff", "FF zz", "",        "zz", "0x", "0xzz", "+1f", "-1", "\t\n 0XaB", "FFFFFFFFFFFFFFFF",
        "0",    "  ",  "g1",    "12345678"};
    for (Via via : {Via::eNAME, Via::eID}) {
        for (const char *text : texts) {
            // Setting 0x42 before each text keeps a number accepted earlier from being mistaken
            // for the value that a refusal should preserve.
            a->SetValue(0x42);
            unsigned long long scanned = 0;
            // A result of 1 means that a number was converted, even if text remains after it. "FF
            // zz" therefore reads as 255, while "zz" and the empty text convert nothing and must
            // be refused.
            const bool reads = std::sscanf(text, "%llX", &scanned) == 1;
            CallResult r = Call(via, w.Get(), "Nat64Hex", DISPATCH_PROPERTYPUT, {LcAuVariant::Str(text)});
            if (reads) {
                EXPECT_EQ(r.hr, S_OK) << '"' << text << '"';
                EXPECT_EQ(a->GetValue(), scanned) << '"' << text << '"';
            } else {
                EXPECT_EQ(r.code, 508) << '"' << text << '"';
                EXPECT_EQ(a->GetValue(), 0x42u) << '"' << text << '"';
            }
        }
    }
    // A null text reads no number either.
    a->SetValue(0x42);
    // A null BSTR is the usual automation form of an empty string, so it is refused with 508 just
    // as the empty text in the table is.
    LcAuVariant null;
    null.vt = VT_BSTR;
    null.bstrVal = nullptr;
    EXPECT_EQ(InvokeName(w.Get(), "Nat64Hex", DISPATCH_PROPERTYPUT, {null}).code, 508);
    EXPECT_EQ(a->GetValue(), 0x42u);

    // The text with a leading space, a prefix and small letters reads back as plain FF, because
    // the attribute keeps a number and not the spelling. The failed assignment then raises a
    // script error and leaves FF in place.
    RunLua({{"n", w.Get()}}, R"(
        n.Nat64Hex = " 0xff"
        assert(n.Nat64Hex == "FF", n.Nat64Hex)
        assert(code_of(function() n.Nat64Hex = "zz" end) ~= "")
        assert(n.Nat64Hex == "FF")
    )");
}

TEST_F(NodeAttributeTest, TextsAndNamesOfFourByteCharactersRoundTripWhole)
{
    // The raw pointers let the test look at the stored characters directly. A conversion fault
    // that cancels out between the setter and the getter would otherwise go unseen.
    auto *text = new LcOaTextAttribute(W(u"label"), W(u"old"));
    auto *name = new LcOaNameAttribute(W(u"plain"));
    LcAuPtr<IDispatch> t = Wrap(Hang(text));
    LcAuPtr<IDispatch> n = Wrap(Hang(name));
    for (Via via : {Via::eNAME, Via::eID}) {
        ASSERT_EQ(Call(via, t.Get(), "Text", DISPATCH_PROPERTYPUT, {Bstr(kWide)}).hr, S_OK);
        // The kernel text is read as 16-bit units up to its terminating zero. A character cut
        // between its two units would make this comparison fail.
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(text->GetTextString())), kWide);
        EXPECT_EQ(U16(Call(via, t.Get(), "Text", DISPATCH_PROPERTYGET).value), kWide);
        // The label of a text is its user name.
        ASSERT_EQ(Call(via, t.Get(), "UserName", DISPATCH_PROPERTYPUT, {Bstr(u"label " + kWide)}).hr, S_OK);
        EXPECT_EQ(U16(Call(via, t.Get(), "UserName", DISPATCH_PROPERTYGET).value), u"label " + kWide);
        ASSERT_EQ(Call(via, n.Get(), "UserName", DISPATCH_PROPERTYPUT, {Bstr(kWide)}).hr, S_OK);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(name->GetUserNameEx())), kWide);
        // The class's internal name goes through the 8-bit form: a buffer
        // sized from the text's own length would be too small.
        ASSERT_EQ(Call(via, n.Get(), "Rename", DISPATCH_METHOD, {Bstr(kWide + kWide), Bstr(u"user")}).hr,
                  S_OK);
        // kWide has 9 UTF-16 units but takes 15 bytes in UTF-8, so the doubled name is 18 units
        // and 30 bytes. Counting units for the 8-bit buffer would cut it off well before its end.
        EXPECT_EQ(U16(Call(via, n.Get(), "ClassName", DISPATCH_PROPERTYGET).value), kWide + kWide);
    }
    // A null text gives an empty one.
    LcAuVariant null;
    null.vt = VT_BSTR;
    null.bstrVal = nullptr;
    // A null text is a valid value for Text and clears it, whereas Nat64Hex refuses null because
    // there is no number in it.
    ASSERT_EQ(InvokeName(t.Get(), "Text", DISPATCH_PROPERTYPUT, {null}).hr, S_OK);
    EXPECT_EQ(U16(InvokeName(t.Get(), "Text", DISPATCH_PROPERTYGET).value), u"");

    // Lua strings are bytes, so the script spells the characters in UTF-8: C3 A9 is the accented e
    // and F0 9F 98 80 is U+1F600. A hexadecimal escape runs on as long as hex digits follow, so
    // the space after A9 also ends that escape.
    RunLua({{"t", t.Get()}}, "t.Text = 'caf\xC3\xA9 \xF0\x9F\x98\x80'\n"
                             "assert(t.Text == 'caf\xC3\xA9 \xF0\x9F\x98\x80', t.Text)\n");
    // On the C++ side the same text must have become UTF-16, with the last character stored as a
    // pair of units.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(text->GetTextString())),
              u"caf\u00E9 \U0001F600");
}

TEST_F(NodeAttributeTest, BinaryAttributesHandOutTheirBytesAndNoAddress)
{
    // The leading zero byte would end any text that is read up to its terminator, and 0xFF never
    // occurs in UTF-8. Losing or converting bytes on the way out would therefore be noticed.
    const unsigned char bytes[] = {0x00, 0xFF, 0x41};
    LcAuPtr<IDispatch> b = Wrap(Hang(new LcOaBinaryAttribute(bytes, 3)));
    LcAuPtr<IDispatch> empty = Wrap(Hang(new LcOaBinaryAttribute()));
    for (Via via : {Via::eNAME, Via::eID}) {
        EXPECT_EQ(Call(via, b.Get(), "NumBytes", DISPATCH_PROPERTYGET).value.lVal, 3);
        CallResult s = Call(via, b.Get(), "StringByteData", DISPATCH_PROPERTYGET);
        ASSERT_EQ(s.value.vt, VT_BSTR);
        // The BSTR carries raw bytes, so its length must be asked for in bytes. Three bytes are
        // one and a half wide characters, and SysStringLen would round that down to 1.
        ASSERT_EQ(SysStringByteLen(s.value.bstrVal), 3u);
        EXPECT_EQ(std::memcmp(s.value.bstrVal, bytes, 3), 0);
        CallResult a = Call(via, b.Get(), "ArrayData", DISPATCH_PROPERTYGET);
        ASSERT_EQ(a.value.vt, VT_ARRAY | VT_UI1);
        std::int32_t lo = -1, hi = -1;
        ASSERT_EQ(SafeArrayGetLBound(a.value.parray, 1, &lo), S_OK);
        ASSERT_EQ(SafeArrayGetUBound(a.value.parray, 1, &hi), S_OK);
        EXPECT_EQ(lo, 1);
        EXPECT_EQ(hi, 3);
        for (std::int32_t i = 1; i <= 3; ++i) {
            // The receiving variable has to be one byte wide, because SafeArrayGetElement writes a
            // single VT_UI1 element into it.
            unsigned char got = 0;
            ASSERT_EQ(SafeArrayGetElement(a.value.parray, &i, &got), S_OK);
            EXPECT_EQ(got, bytes[i - 1]);
        }
        // RawData is the key tkHandle answers, never an address.
        CallResult raw = Call(via, b.Get(), "RawData", DISPATCH_PROPERTYGET);
        // Zero is what the empty attribute answers further down, so an attribute with bytes has to
        // give something else for a script to tell the two apart.
        EXPECT_NE(raw.value.lVal, 0);
        EXPECT_EQ(raw.value.lVal, InvokeName(b.Get(), "tkHandle", DISPATCH_PROPERTYGET).value.lVal);

        EXPECT_EQ(Call(via, empty.Get(), "NumBytes", DISPATCH_PROPERTYGET).value.lVal, 0);
        CallResult es = Call(via, empty.Get(), "StringByteData", DISPATCH_PROPERTYGET);
        ASSERT_EQ(es.value.vt, VT_BSTR);
        EXPECT_EQ(SysStringByteLen(es.value.bstrVal), 0u);
        // With no bytes the three views differ: StringByteData is an empty BSTR, ArrayData is
        // VT_NULL and not an empty array, and RawData is zero. A caller must check the type before
        // asking for bounds.
        EXPECT_EQ(Call(via, empty.Get(), "ArrayData", DISPATCH_PROPERTYGET).value.vt, VT_NULL);
        EXPECT_EQ(Call(via, empty.Get(), "RawData", DISPATCH_PROPERTYGET).value.lVal, 0);
        // Neither named nor renamed.
        EXPECT_EQ(Call(via, b.Get(), "UserName", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("x")}).code, 506);
        EXPECT_EQ(
            Call(via, b.Get(), "Rename", DISPATCH_METHOD, {LcAuVariant::Str("x"), LcAuVariant::Str("y")})
                .code,
            506);
    }
    // A read-only wrapper answers 503 before 506.
    LcAuPtr<IDispatch> ro = Wrap(0, &m_state.ReadOnly());
    EXPECT_EQ(InvokeName(ro.Get(), "UserName", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("x")}).code, 503);
    // The array follows the process's array base, so in a child.
    auto zeroBased = [&] {
        ApplyArrayBaseCommand(LcAuWiden("Dev_DotNet_ArrayBase0").c_str());
        CallResult a = InvokeName(b.Get(), "ArrayData", DISPATCH_PROPERTYGET);
        std::int32_t lo = -1, hi = -1;
        SafeArrayGetLBound(a.value.parray, 1, &lo);
        SafeArrayGetUBound(a.value.parray, 1, &hi);
        // Three bytes counted from zero end at 2. The exit code is the child's only report, so the
        // type and both bounds are folded into it.
        std::_Exit(a.value.vt == (VT_ARRAY | VT_UI1) && lo == 0 && hi == 2 ? 0 : 1);
    };
    EXPECT_EXIT(zeroBased(), ::testing::ExitedWithCode(0), "");
    RunLua({{"b", b.Get()}, {"e", empty.Get()}}, R"(
        assert(b.NumBytes == 3 and e.NumBytes == 0)
        assert(b.RawData ~= 0 and e.RawData == 0)
    )");
}

TEST_F(NodeAttributeTest, WritesAnswerTheLockCodesAndChangeNothing)
{
    auto *text = new LcOaTextAttribute(W(u"label"), W(u"kept"));
    auto *nat = new LcOaNat64Attribute(5);
    auto *name = new LcOaNameAttribute(W(u"kept"));
    const int ti = Hang(text), ni = Hang(nat), mi = Hang(name);
    struct Write
    {
        int index;
        const char *member;
        // The flags belong to each row because Rename is called as a method while the other
        // members are property puts.
        std::uint16_t flags;
        std::vector<LcAuVariant> args;
    };
    const std::vector<Write> writes = {
        {ti, "Text", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("new")}},
        {ti, "UserName", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("new")}},
        {ni, "Nat64Hex", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("FF")}},
        {mi, "UserName", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("new")}},
        {mi, "Rename", DISPATCH_METHOD, {LcAuVariant::Str("new"), LcAuVariant::Str("new")}},
    };
    // Reads the attributes directly in C++ and through no wrapper, so the same check still works
    // after the new document, when the wrappers answer nothing but 513.
    auto unchanged = [&] {
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(text->GetTextString())), u"kept");
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(text->GetUserNameEx())), u"label");
        EXPECT_EQ(nat->GetValue(), 5u);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(name->GetUserNameEx())), u"kept");
        // The name attribute starts without a class name. A pointer that is not null here would
        // mean that a refused Rename had stored its first argument all the same.
        EXPECT_EQ(name->GetClassNameEx(), nullptr);
    };
    // Read-only lock: 503.
    for (const Write &w : writes)
        EXPECT_EQ(InvokeName(Wrap(w.index, &m_state.ReadOnly()).Get(), w.member, w.flags, w.args).code, 503)
            << w.member;
    unchanged();
    // Under a lock on a part of the review whose write lock the kernel
    // refuses: 504.
    LcOcomLockRef parts(&m_state.state, 0x1);
    m_state.state.m_refuse_writes = true;
    for (const Write &w : writes)
        EXPECT_EQ(InvokeName(Wrap(w.index, &parts).Get(), w.member, w.flags, w.args).code, 504) << w.member;
    // Writes are allowed again before the new document comes, so the 513 answers that follow
    // cannot be due to the refused write lock.
    m_state.state.m_refuse_writes = false;
    unchanged();
    // The wrappers have to be made before NewDocument, because the test is about existing ones
    // going stale. They are stored in the order of the table, and the checks by position below
    // depend on that.
    std::vector<LcAuPtr<IDispatch>> held;
    for (const Write &w : writes)
        held.push_back(Wrap(w.index));
    // A new document invalidates every wrapper: reads and writes answer 513.
    m_state.state.NewDocument();
    for (std::size_t i = 0; i < writes.size(); ++i) {
        EXPECT_EQ(InvokeName(held[i].Get(), writes[i].member, writes[i].flags, writes[i].args).code, 513)
            << writes[i].member;
        // UserName is read on all of them, including the 64-bit attribute, so a stale wrapper
        // reports 513 whatever its kind.
        EXPECT_EQ(InvokeName(held[i].Get(), "UserName", DISPATCH_PROPERTYGET).code, 513);
    }
    // Positions 0 and 2 are the Text and Nat64Hex rows of the table. Reordering the rows would
    // send these reads to the wrong kind of wrapper.
    EXPECT_EQ(InvokeName(held[0].Get(), "Text", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(InvokeName(held[2].Get(), "Nat64Hex", DISPATCH_PROPERTYGET).code, 513);
    unchanged();
}

TEST_F(NodeAttributeTest, AWrapperWithoutItsReferenceAnswers500)
{
    LcAuPtr<IDispatch> t = Wrap(Hang(new LcOaTextAttribute(W(u"l"), W(u"t"))));
    // Only the wrapper is invalidated, while the attribute and the document stay as they are. That
    // is why the answer is 500 here and not the 513 of a replaced document.
    ASSERT_EQ(InvokeName(t.Get(), "tkInvalidate", DISPATCH_METHOD).hr, S_OK);
    // The wrapper can still be called and can report its own state. Only members that need the
    // attribute fail.
    EXPECT_EQ(InvokeName(t.Get(), "tkInvalidated", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    EXPECT_EQ(InvokeName(t.Get(), "Text", DISPATCH_PROPERTYGET).code, 500);
    EXPECT_EQ(InvokeName(t.Get(), "Text", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("x")}).code, 500);
}
} // namespace

namespace
{
// Texts built from the characters that matter to the scanner (white space,
// signs, the prefix letters, digits of both cases, a stop character), all
// lengths up to six, read as the C library reads them.
TEST(Nat64HexText, ReadsEveryShortTextAsTheCLibraryScansIt)
{
    // With 11 characters and lengths from 0 to 6 this gives 1,948,717 texts. One more character or
    // one more length multiplies the work, so extend either with care.
    const std::string alphabet = " \t+-0xXaF9g";
    std::vector<std::string> texts = {""};
    // begin and end mark the texts of the previous length. Length 1 extends the single empty text
    // to 11, and length 2 extends entries 1 to 11 to another 121.
    std::size_t begin = 0;
    for (int length = 1; length <= 6; ++length) {
        // The end is fixed before the loop adds anything, otherwise it would also extend the texts
        // it is just making. Access is by index because push_back may move the storage.
        const std::size_t end = texts.size();
        for (std::size_t i = begin; i < end; ++i)
            for (char c : alphabet)
                texts.push_back(texts[i] + c);
        begin = end;
    }
    // These go beyond the six characters above: sixteen digits just fill 64 bits, seventeen no
    // longer fit, and the last one overflows behind a minus sign. What the C library makes of them
    // is the expected answer.
    texts.push_back("FFFFFFFFFFFFFFFF");
    texts.push_back("10000000000000000");
    texts.push_back("-FFFFFFFFFFFFFFFFF");
    int mismatches = 0;
    for (const std::string &text : texts) {
        std::uint64_t mine = 0;
        // ParseHex is called directly, without an attribute or a wrapper, which keeps a run over
        // so many texts affordable.
        const bool read = tkOaNat64Attribute::ParseHex(text, &mine);
        unsigned long long theirs = 0;
        const bool scanned = std::sscanf(text.c_str(), "%llX", &theirs) == 1;
        // The values are compared only when both sides read a number. After a refusal there is no
        // result to compare, just the agreement that nothing was read.
        if (read != scanned || (read && mine != theirs)) {
            // Just the first nine disagreements are printed, so a broken parser does not flood the
            // log. Counting goes on, and the final check shows the full number.
            if (++mismatches < 10)
                ADD_FAILURE() << '"' << text << "\" read " << read << ' ' << mine << ", scanned " << scanned
                              << ' ' << theirs;
        }
    }
    EXPECT_EQ(mismatches, 0);
}
} // namespace
