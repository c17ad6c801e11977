// The publish attribute through automation: the new attribute's values, the
// password that is set and removed but only ever read back as stars, the
// dates at two-second resolution, the flag word, the lock codes, and the
// values surviving publishing a document and opening it again.
#include "AttributeTestKit.h"
#include "attribute/LcOaExPublishAttribute.h"
#include "attribute/tkOaPublishAttribute.h"
#include "convert/LcOcomValueConvert.h"
#include "scene/SceneTestKit.h"
#include "string/LcUWideStringBuffer.h"

using namespace attrtest;

namespace
{
LcAuVariant DateOf(std::time_t t)
{
    LcAuVariant v;
    EXPECT_TRUE(TimeToVariantDate(&t, &v));
    return v;
}

class PublishTest : public NodeAttributeTest
{
protected:
    // A new standalone publish attribute as the object factory makes it.
    LcAuPtr<IDispatch> NewPublish(LcOaPublishAttribute **kernel = nullptr,
                                  const LcOcomLockRef *lock = nullptr)
    {
        LcOcomAttributeRef *ref = tkOaPublishAttribute::NewStandalone();
        if (kernel)
            *kernel = static_cast<LcOaPublishAttribute *>(ref->Resolve());
        return m_state.Make<tkOaPublishAttribute>(ref, lock ? *lock : m_state.Permanent(), true);
    }
    static std::u16string Get(Via via, IDispatch *o, const char *member)
    {
        CallResult r = Call(via, o, member, DISPATCH_PROPERTYGET);
        EXPECT_EQ(r.hr, S_OK) << member << r.description;
        return U16(r.value);
    }
};

const char *const kTexts[] = {"Title",     "Subject",      "Author",   "Publisher",
                              "Copyright", "PublishedFor", "Comments", "Keywords"};

TEST_F(PublishTest, ANewAttributeIsEmptyAndItsTextsRoundTrip)
{
    LcOaPublishAttribute *k = nullptr;
    LcAuPtr<IDispatch> p = NewPublish(&k);
    for (Via via : {Via::eNAME, Via::eID}) {
        EXPECT_EQ(Call(via, p.Get(), "Flags", DISPATCH_PROPERTYGET).value.lVal, 4);
        if (via == Via::eNAME) {
            for (const char *t : kTexts) {
                EXPECT_EQ(Get(via, p.Get(), t), u"") << t;
            }
        }
        EXPECT_EQ(Get(via, p.Get(), "Password"), u"");
        EXPECT_EQ(Call(via, p.Get(), "ExpiryDate", DISPATCH_PROPERTYGET).code, 511);
        CallResult published = Call(via, p.Get(), "PublishDate", DISPATCH_PROPERTYGET);
        EXPECT_EQ(published.hr, S_OK);
        EXPECT_EQ(published.value.vt, VT_EMPTY);
        for (const char *t : kTexts) {
            const std::u16string text = u"\U0001F600 " + std::u16string(t, t + std::strlen(t));
            ASSERT_EQ(Call(via, p.Get(), t, DISPATCH_PROPERTYPUT, {Bstr(text)}).hr, S_OK) << t;
            EXPECT_EQ(Get(via, p.Get(), t), text) << t;
        }
    }
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(k->GetKeywords().GetString())),
              u"\U0001F600 Keywords");
    EXPECT_EQ(LcAuNarrowBstr(InvokeName(p.Get(), "ObjectName", DISPATCH_PROPERTYGET).value.bstrVal),
              "tkOaPublishAttribute");
    EXPECT_EQ(InvokeName(p.Get(), "UserName", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("x")}).code, 506);
    EXPECT_EQ(
        InvokeName(p.Get(), "Rename", DISPATCH_METHOD, {LcAuVariant::Str("x"), LcAuVariant::Str("y")}).code,
        506);
    EXPECT_EQ(InvokeName(p.Get(), "Copy", DISPATCH_METHOD).code, 506);
}

TEST_F(PublishTest, ThePasswordReadsAsStarsAndKeepsItsFlagInStep)
{
    LcOaPublishAttribute *k = nullptr;
    LcAuPtr<IDispatch> p = NewPublish(&k);
    struct Case
    {
        std::u16string put;
        std::u16string read;
        bool flag;
    };
    const Case cases[] = {
        {u"abcde", u"*****", true},
        {u"p\U0001F511w", u"***", true}, // a pair of surrogates is one character
        {u"", u"", false},
        {u"x", u"*", true},
    };
    for (Via via : {Via::eNAME, Via::eID}) {
        for (const Case &c : cases) {
            ASSERT_EQ(Call(via, p.Get(), "Password", DISPATCH_PROPERTYPUT, {Bstr(c.put)}).hr, S_OK);
            EXPECT_EQ(Get(via, p.Get(), "Password"), c.read);
            EXPECT_EQ((Call(via, p.Get(), "Flags", DISPATCH_PROPERTYGET).value.lVal & 1) != 0, c.flag);
            const unsigned short *stored = k->GetPassword().GetString();
            EXPECT_EQ(std::u16string(stored ? reinterpret_cast<const char16_t *>(stored) : u""), c.put);
        }
    }
    // A null text removes it too.
    LcAuVariant null;
    null.vt = VT_BSTR;
    null.bstrVal = nullptr;
    ASSERT_EQ(InvokeName(p.Get(), "Password", DISPATCH_PROPERTYPUT, {null}).hr, S_OK);
    EXPECT_EQ(k->GetFlags() & 1, 0u);
    // The flag without a password reads as no password.
    ASSERT_EQ(InvokeName(p.Get(), "Flags", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(1)}).hr, S_OK);
    EXPECT_EQ(Get(Via::eNAME, p.Get(), "Password"), u"");
    EXPECT_EQ(k->GetFlags(), 1u);
    RunLua({{"p", p.Get()}}, R"(
        p.Password = "secret"
        assert(p.Password == "******")
        assert(p.Flags & 1 == 1)
    )");
}

TEST_F(PublishTest, DatesKeepTheEvenSecondAndRefuseWhatIsNoDate)
{
    LcOaPublishAttribute *k = nullptr;
    LcAuPtr<IDispatch> p = NewPublish(&k);
    const std::time_t even = 1589710830; // 2020-05-17 10:20:30 UTC
    for (Via via : {Via::eNAME, Via::eID}) {
        LcAuVariant odd = DateOf(even);
        odd.date += 1.0 / 86400;
        ASSERT_EQ(Call(via, p.Get(), "ExpiryDate", DISPATCH_PROPERTYPUT, {odd}).hr, S_OK);
        EXPECT_EQ(k->GetExpiryDate(), even);
        EXPECT_NE(k->GetFlags() & 16, 0u);
        CallResult back = Call(via, p.Get(), "ExpiryDate", DISPATCH_PROPERTYGET);
        ASSERT_EQ(back.value.vt, VT_DATE);
        EXPECT_NEAR(back.value.date, DateOf(even).date, 1e-9);
        ASSERT_EQ(Call(via, p.Get(), "PublishDate", DISPATCH_PROPERTYPUT, {DateOf(even - 86400)}).hr, S_OK);
        EXPECT_EQ(k->GetPublishDate(), even - 86400);
        // What is no date changes nothing.
        for (LcAuVariant bad : {LcAuVariant::Str("2020-05-17"), LcAuVariant::I4(5), DateOf(even - 86400)}) {
            if (bad.vt == VT_DATE)
                bad.date = -40000; // before 1980
            EXPECT_EQ(Call(via, p.Get(), "ExpiryDate", DISPATCH_PROPERTYPUT, {bad}).code, 508);
            EXPECT_EQ(Call(via, p.Get(), "PublishDate", DISPATCH_PROPERTYPUT, {bad}).code, 508);
        }
        EXPECT_EQ(k->GetExpiryDate(), even);
        EXPECT_EQ(k->GetPublishDate(), even - 86400);
        EXPECT_NE(k->GetFlags() & 16, 0u);
        // VT_EMPTY and VT_NULL remove the expiry date.
        ASSERT_EQ(Call(via, p.Get(), "ExpiryDate", DISPATCH_PROPERTYPUT, {LcAuVariant()}).hr, S_OK);
        EXPECT_EQ(k->GetFlags() & 16, 0u);
        EXPECT_EQ(Call(via, p.Get(), "ExpiryDate", DISPATCH_PROPERTYGET).code, 511);
    }
    LcAuVariant null;
    null.vt = VT_NULL;
    ASSERT_EQ(InvokeName(p.Get(), "ExpiryDate", DISPATCH_PROPERTYPUT, {DateOf(even)}).hr, S_OK);
    ASSERT_EQ(InvokeName(p.Get(), "ExpiryDate", DISPATCH_PROPERTYPUT, {null}).hr, S_OK);
    EXPECT_EQ(k->GetFlags() & 16, 0u);
    // A stored date with no date form is an error, not an empty success.
    k->SetExpiryDate(100);
    EXPECT_EQ(InvokeName(p.Get(), "ExpiryDate", DISPATCH_PROPERTYGET).code, 500);
    k->SetPublishDate(100);
    EXPECT_EQ(InvokeName(p.Get(), "PublishDate", DISPATCH_PROPERTYGET).code, 500);
}

TEST_F(PublishTest, WritesAnswerTheLockCodesAndChangeNothing)
{
    LcOaPublishAttribute *k = nullptr;
    LcAuPtr<IDispatch> ro = NewPublish(&k, &m_state.ReadOnly());
    LcOcomLockRef parts(&m_state.state, 0x1);
    LcOaPublishAttribute *lk = nullptr;
    LcAuPtr<IDispatch> locked = NewPublish(&lk, &parts);
    std::vector<std::pair<const char *, LcAuVariant>> writes = {{"Password", LcAuVariant::Str("pw")},
                                                                {"ExpiryDate", DateOf(1589710830)},
                                                                {"PublishDate", DateOf(1589710830)},
                                                                {"Flags", LcAuVariant::I4(0)},
                                                                {"UserName", LcAuVariant::Str("x")}};
    for (const char *t : kTexts)
        writes.push_back({t, LcAuVariant::Str("x")});
    for (const auto &w : writes)
        EXPECT_EQ(InvokeName(ro.Get(), w.first, DISPATCH_PROPERTYPUT, {w.second}).code, 503) << w.first;
    m_state.state.m_refuse_writes = true;
    for (const auto &w : writes)
        EXPECT_EQ(InvokeName(locked.Get(), w.first, DISPATCH_PROPERTYPUT, {w.second}).code, 504) << w.first;
    m_state.state.m_refuse_writes = false;
    for (LcOaPublishAttribute *a : {k, lk}) {
        EXPECT_EQ(a->GetFlags(), 4u);
        EXPECT_EQ(a->GetTitle().GetLength(), 0);
        EXPECT_EQ(a->GetPassword().GetLength(), 0);
    }
    // Reading works under the read-only lock; a new document invalidates it.
    EXPECT_EQ(InvokeName(ro.Get(), "Flags", DISPATCH_PROPERTYGET).value.lVal, 4);
    m_state.state.NewDocument();
    EXPECT_EQ(InvokeName(ro.Get(), "Flags", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(InvokeName(ro.Get(), "Title", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("x")}).code, 513);
}

// Answers the password a published document asks for.
class PasswordProgress : public LcOpDummyProgress
{
public:
    explicit PasswordProgress(const char16_t *password) : m_password(password) {}
    int ProgressPublished(const LcOaPublishAttribute *, LcUWideStringBuffer *password) override
    {
        if (password)
            password->Append(reinterpret_cast<const unsigned short *>(m_password));
        return 1;
    }

private:
    const char16_t *m_password;
};

class PublishRoundTrip : public scenetest::SceneTest
{};

TEST_F(PublishRoundTrip, WhatAScriptSetsSurvivesPublishingAndOpeningAgain)
{
    LoadPlant();
    ValueState values;
    LcOcomAttributeRef *ref = tkOaPublishAttribute::NewStandalone();
    auto *kernel = static_cast<LcOaPublishAttribute *>(ref->Resolve());
    LcAuPtr<IDispatch> p = values.Make<tkOaPublishAttribute>(ref, values.Permanent(), true);
    const std::time_t expiry = 4102444800; // 2100-01-01
    RunLua({{"p", p.Get()}}, R"(
        p.Title = "Plant review"
        p.Author = "Engineering"
        p.Keywords = "pumps, valves"
        p.Password = "open sesame"
    )");
    ASSERT_EQ(InvokeName(p.Get(), "ExpiryDate", DISPATCH_PROPERTYPUT, {DateOf(expiry + 1)}).hr, S_OK);
    ASSERT_EQ(InvokeName(p.Get(), "Flags", DISPATCH_PROPERTYPUT,
                         {LcAuVariant::I4(static_cast<std::int32_t>(kernel->GetFlags() | 2 | 64))})
                  .hr,
              S_OK);
    const std::string path = m_folder + "/published.tkd";
    LcOpDummyProgress quiet;
    ASSERT_EQ(m_kernel->PublishFile(scenetest::W(scenetest::Wide(path)), kernel, &quiet), 1);

    PasswordProgress answer(u"open sesame");
    ASSERT_EQ(m_kernel->LoadFile(scenetest::W(scenetest::Wide(path)), &answer), LcOpFileStatus::eLOADED);
    LcOaPartition *root = m_kernel->EditRootPartition();
    int index = -1;
    for (int i = 0; i < root->GetNumAttributes(); ++i)
        if (root->GetAttribute(i)->IsOfType(LcOaPublishAttribute::GetClassType()))
            index = i;
    ASSERT_GE(index, 0);
    IDispatch *raw = nullptr;
    ASSERT_EQ(CreateAttributeObject(root, index, &raw, Locks().GetReadOnly()), S_OK);
    LcAuPtr<IDispatch> opened = LcAuPtr<IDispatch>::Adopt(raw);
    EXPECT_EQ(LcAuNarrowBstr(InvokeName(opened.Get(), "ObjectName", DISPATCH_PROPERTYGET).value.bstrVal),
              "tkOaPublishAttribute");
    EXPECT_EQ(scenetest::Str(InvokeName(opened.Get(), "Title", DISPATCH_PROPERTYGET)), "Plant review");
    EXPECT_EQ(scenetest::Str(InvokeName(opened.Get(), "Author", DISPATCH_PROPERTYGET)), "Engineering");
    EXPECT_EQ(scenetest::Str(InvokeName(opened.Get(), "Keywords", DISPATCH_PROPERTYGET)), "pumps, valves");
    EXPECT_EQ(scenetest::Str(InvokeName(opened.Get(), "Password", DISPATCH_PROPERTYGET)), "***********");
    const std::int32_t flags = InvokeName(opened.Get(), "Flags", DISPATCH_PROPERTYGET).value.lVal;
    EXPECT_EQ(flags & (1 | 2 | 16 | 64), 1 | 2 | 16 | 64);
    CallResult back = InvokeName(opened.Get(), "ExpiryDate", DISPATCH_PROPERTYGET);
    ASSERT_EQ(back.value.vt, VT_DATE);
    EXPECT_NEAR(back.value.date, DateOf(expiry).date, 1e-9);
    // Read-only as it came from the document.
    EXPECT_EQ(InvokeName(opened.Get(), "Title", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("x")}).code, 503);
}
} // namespace
