// Hyperlinks through automation: a node's hyperlink attribute as a
// collection, adoption of new hyperlinks, the category rules, overrides and
// their copies, writes under read-only and refused locks, and what Clear
// and an override's end leave of the wrappers handed out before.
#include "AttributeTestKit.h"
#include "attribute/tkURL.h"
#include "hyperlink/LcOaURLAttribute.h"
#include "name/LcOaName.h"
#include "resource/LcUResource.h"
#include "values/tkLVec3f.h"

using namespace attrtest;

namespace
{
// The tests write through the automation wrappers and check the outcome both through the wrappers
// and in the LcOaURLAttribute or tkURL beneath. Links() hangs a two-link attribute on the node and
// stores its index, so it has to run before URLs(), which wraps that index again on each call.
// NewLink() and NewOverride() make objects that belong to no list yet. The codes checked are 503
// for a read-only lock, 504 for a refused one, 505 for a wrong kind of object, 506 for a member
// not offered, 508 for an empty category, 510 for a link already in a list and 513 for a wrapper
// whose target is gone.
class HyperlinkTest : public NodeAttributeTest
{
protected:
    // A hyperlink attribute with two links, "Manual" and "Drawing".
    LcOaURLAttribute *Links()
    {
        auto *a = new LcOaURLAttribute;
        a->AddURL(W(u"Manual"), W(u"https://example.org/manual"), nullptr);
        a->AddURL(W(u"Drawing"), W(u"file:///plans/d1.pdf"), nullptr);
        // From here the node holds the attribute, so the pointer returned below is borrowed and
        // the tests must not delete it.
        m_index = Hang(a);
        return a;
    }
    // The attribute's wrapper is a temporary that is released when this returns, so the collection
    // has to work without it. With no lock given, Wrap uses the writable one.
    LcAuPtr<IDispatch> URLs(const LcOcomLockRef *lock = nullptr)
    {
        return ObjectOf(InvokeName(Wrap(m_index, lock).Get(), "URLs", DISPATCH_METHOD));
    }
    // Positions count from 1 here, while the kernel's Get counts from 0: Item 3 is Get(2).
    LcAuPtr<IDispatch> Item(IDispatch *coll, int i)
    {
        return ObjectOf(InvokeName(coll, "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(i)}));
    }
    LcAuPtr<IDispatch> NewLink() { return m_state.Make<tkURL>(new LcOaURLDef, m_state.Permanent(), true); }
    // Made under the permanent lock, so a new document does not invalidate it; the last test still
    // uses such an override after NewDocument.
    LcAuPtr<IDispatch> NewOverride()
    {
        return m_state.Make<tkURLOverride>(new LcOaURLDefVector, m_state.Permanent(), true);
    }
    // Passes the object as VT_UNKNOWN, so the member called has to find the interface it needs by
    // itself. AddRef gives the variant a reference of its own, which by COM's rules is given back
    // when the variant is cleared.
    static LcAuVariant Unknown(IDispatch *object)
    {
        LcAuVariant v;
        v.vt = VT_UNKNOWN;
        v.punkVal = object;
        object->AddRef();
        return v;
    }
    static std::string Get(IDispatch *o, const char *member)
    {
        CallResult r = InvokeName(o, member, DISPATCH_PROPERTYGET);
        EXPECT_EQ(r.hr, S_OK) << member << " " << r.description;
        return LcAuNarrowBstr(r.value.bstrVal);
    }
    int Count(IDispatch *coll) { return InvokeName(coll, "Count", DISPATCH_PROPERTYGET).value.lVal; }

    // Stays -1 until Links() has run.
    int m_index = -1;
};

TEST_F(HyperlinkTest, AnAttributeListsItsLinksInOrderAndTakesNewOnes)
{
    LcOaURLAttribute *a = Links();
    LcAuPtr<IDispatch> w = Wrap(m_index);
    EXPECT_EQ(Get(w.Get(), "ObjectName"), "tkOaURLAttribute");
    // By name and by id must reach the same member; the loop only reads, so the second pass finds
    // the same two links.
    for (Via via : {Via::eNAME, Via::eID}) {
        LcAuPtr<IDispatch> coll = ObjectOf(Call(via, w.Get(), "URLs", DISPATCH_METHOD));
        ASSERT_EQ(Count(coll.Get()), 2);
        EXPECT_EQ(Get(Item(coll.Get(), 1).Get(), "name"), "Manual");
        EXPECT_EQ(Get(Item(coll.Get(), 2).Get(), "name"), "Drawing");
        EXPECT_EQ(Get(Item(coll.Get(), 2).Get(), "URL"), "file:///plans/d1.pdf");
    }
    LcAuPtr<IDispatch> coll = URLs();
    LcAuPtr<IDispatch> link = NewLink();
    // A new link answers empty strings, not errors, and has no category until one is set.
    EXPECT_EQ(Get(link.Get(), "name"), "");
    EXPECT_EQ(Get(link.Get(), "URL"), "");
    EXPECT_EQ(Get(link.Get(), "CategoryUserName"), "");
    EXPECT_EQ(Get(link.Get(), "CategoryInternalName"), "");
    ASSERT_EQ(InvokeName(link.Get(), "name", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("Spec")}).hr, S_OK);
    ASSERT_EQ(InvokeName(coll.Get(), "Add", DISPATCH_METHOD, {Unknown(link.Get())}).hr, S_OK);
    // Add has moved the definition into the attribute: the wrapper no longer owns it but still
    // refers to it.
    EXPECT_EQ(InvokeName(link.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
    ASSERT_EQ(a->GetURLs().Size(), 3);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(a->GetURLs().Get(2)->GetName())), u"Spec");
    // A collection made after the Add sees the new link too, so the change went into the attribute
    // and not just into `coll`.
    EXPECT_EQ(Count(URLs().Get()), 3);
    EXPECT_EQ(Get(Item(URLs().Get(), 3).Get(), "name"), "Spec");
    // Once in, it is no longer new; a property is no hyperlink.
    EXPECT_EQ(InvokeName(coll.Get(), "Add", DISPATCH_METHOD, {Unknown(link.Get())}).code, 510);
    EXPECT_EQ(InvokeName(coll.Get(), "Add", DISPATCH_METHOD, {Unknown(w.Get())}).code, 505);
    LcAuPtr<IDispatch> front = NewLink();
    ASSERT_EQ(
        InvokeName(coll.Get(), "Insert", DISPATCH_METHOD, {LcAuVariant::I4(1), Unknown(front.Get())}).hr,
        S_OK);
    EXPECT_EQ(a->GetURLs().Size(), 4);
    // Equal ids show that Item(1) is the very link put in, not a copy. Inserting at 1 moves the
    // others up: Manual is now 2, Drawing 3 and Spec 4.
    EXPECT_EQ(IdNumber(Item(coll.Get(), 1).Get()), IdNumber(front.Get()));
    for (const char *member : {"Remove", "Replace"}) {
        std::vector<LcAuVariant> args = {LcAuVariant::I4(1)};
        // Replace gets the link it needs besides the index, so that 506 speaks of the member and
        // not of a missing argument.
        if (std::string(member) == "Replace")
            args.push_back(Unknown(NewLink().Get()));
        EXPECT_EQ(InvokeName(coll.Get(), member, DISPATCH_METHOD, args).code, 506) << member;
    }
    EXPECT_EQ(InvokeName(coll.Get(), "RemoveLast", DISPATCH_METHOD).code, 506);
    // Still the two first links plus Spec and the inserted one: the refused members took nothing
    // out.
    EXPECT_EQ(a->GetURLs().Size(), 4);
    // The attribute renames; it does not copy.
    ASSERT_EQ(InvokeName(w.Get(), "UserName", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("Links")}).hr, S_OK);
    EXPECT_EQ(Get(w.Get(), "UserName"), "Links");
    EXPECT_EQ(InvokeName(w.Get(), "Copy", DISPATCH_METHOD).code, 506);

    // Item(2) is Manual, since the inserted link holds place 1. The script writes through the
    // collection, and the URL is then read back from the attribute.
    RunLua({{"links", coll.Get()}}, R"(
        assert(links.Count == 4)
        assert(links:Item(2).name == "Manual")
        links:Item(2).URL = "https://example.org/v2"
        links:Item(2):SetCategory("", "LcOaURLCategoryTag")
        assert(links:Item(2).CategoryInternalName == "LcOaURLCategoryTag")
    )");
    // Get(1) is the script's Item(2).
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(a->GetURLs().Get(1)->GetURL())),
              u"https://example.org/v2");
}

TEST_F(HyperlinkTest, SetCategoryFollowsItsRules)
{
    // The tag category's localised text, or its internal name.
    const char16_t *tag = reinterpret_cast<const char16_t *>(LcUResource::FindString(
        "LcOaURLCategoryTag", reinterpret_cast<const unsigned short *>(u"LcOaURLCategoryTag")));
    // LcAuNarrowBstr takes a BSTR, so the text goes through one. It can be freed at once, as the
    // std::string holds its own copy.
    BSTR tagBstr = SysAllocString(tag);
    const std::string tagText = LcAuNarrowBstr(tagBstr);
    SysFreeString(tagBstr);
    struct Case
    {
        const char *user;
        const char *internal;
        int code;
        std::string expectUser;
        const char *expectInternal;
    };
    // A user text alone gets the user-defined internal name. An internal name alone is looked up
    // for its text, and \"my_category\", which has none, serves as its own text. With both given,
    // both are kept. With neither, the call fails with 508 and the link stays without a category.
    const Case cases[] = {
        {"Mine", "", 0, "Mine", "LcOaURLCategoryUserDefined"},
        {"", "LcOaURLCategoryTag", 0, tagText, "LcOaURLCategoryTag"},
        {"", "my_category", 0, "my_category", "my_category"},
        {"Own", "own_category", 0, "Own", "own_category"},
        {"", "", 508, "", ""},
    };
    for (Via via : {Via::eNAME, Via::eID}) {
        for (const Case &c : cases) {
            // A new link for each case, so the failing one is seen to leave empty strings and not
            // the category of the case before.
            LcAuPtr<IDispatch> link = NewLink();
            CallResult r = Call(via, link.Get(), "SetCategory", DISPATCH_METHOD,
                                {LcAuVariant::Str(c.user), LcAuVariant::Str(c.internal)});
            EXPECT_EQ(r.code, c.code) << c.user << "/" << c.internal;
            EXPECT_EQ(Get(link.Get(), "CategoryUserName"), c.expectUser) << c.user << "/" << c.internal;
            EXPECT_EQ(Get(link.Get(), "CategoryInternalName"), c.expectInternal)
                << c.user << "/" << c.internal;
        }
    }
    // The category is the state's interned name.
    LcAuPtr<IDispatch> a = NewLink(), b = NewLink();
    for (IDispatch *l : {a.Get(), b.Get()})
        ASSERT_EQ(InvokeName(l, "SetCategory", DISPATCH_METHOD,
                             {LcAuVariant::Str("Own"), LcAuVariant::Str("own_category")})
                      .hr,
                  S_OK);
    // Compares the pointers, not the texts: two links given the same category must share one name
    // object.
    EXPECT_EQ(tkURL::Unwrap(a.Get(), true)->GetCategory(), tkURL::Unwrap(b.Get(), true)->GetCategory());
}

TEST_F(HyperlinkTest, ReadOnlyAndRefusedLocksStopEveryWrite)
{
    LcOaURLAttribute *a = Links();
    LcAuPtr<IDispatch> ro = URLs(&m_state.ReadOnly());
    LcAuPtr<IDispatch> roLink = Item(ro.Get(), 1);
    // A second lock on the same state, for the writes that are to meet the state's refusal rather
    // than the read-only check.
    LcOcomLockRef parts(&m_state.state, 0x1);
    LcAuPtr<IDispatch> locked = URLs(&parts);
    LcAuPtr<IDispatch> lockedLink = Item(locked.Get(), 1);
    LcAuPtr<IDispatch> fresh = NewLink();
    // Kept as a pointer, so that a SetCategory that got through would show up below as a different
    // name object.
    const LcOaName *category = a->GetURLs().Get(0)->GetCategory();
    // One write to attempt: on a link when onLink is set, otherwise on the collection. The same
    // table serves both locks.
    struct Write
    {
        const char *member;
        std::uint16_t flags;
        std::vector<LcAuVariant> args;
        bool onLink;
    };
    const std::vector<Write> writes = {
        {"name", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("x")}, true},
        {"URL", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("x")}, true},
        {"SetCategory", DISPATCH_METHOD, {LcAuVariant::Str("x"), LcAuVariant::Str("x")}, true},
        {"Add", DISPATCH_METHOD, {Unknown(fresh.Get())}, false},
        {"Clear", DISPATCH_METHOD, {}, false},
    };
    for (const Write &w : writes)
        EXPECT_EQ(InvokeName(w.onLink ? roLink.Get() : ro.Get(), w.member, w.flags, w.args).code, 503)
            << w.member;
    // Raised only for the second loop. The read-only writes above had to fail with 503 without it.
    m_state.state.m_refuse_writes = true;
    for (const Write &w : writes)
        EXPECT_EQ(InvokeName(w.onLink ? lockedLink.Get() : locked.Get(), w.member, w.flags, w.args).code, 504)
            << w.member;
    m_state.state.m_refuse_writes = false;
    // Nothing of the ten attempts may have reached the attribute: the count, the first name and
    // its category are as Links() left them.
    ASSERT_EQ(a->GetURLs().Size(), 2);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(a->GetURLs().Get(0)->GetName())), u"Manual");
    EXPECT_EQ(a->GetURLs().Get(0)->GetCategory(), category);
    // Reads pass under the read-only lock.
    EXPECT_EQ(Get(roLink.Get(), "name"), "Manual");
    // A new document invalidates them.
    LcAuPtr<IDispatch> w = Wrap(m_index);
    m_state.state.NewDocument();
    // The three wrappers cover the three kinds: the attribute, a link and the collection.
    EXPECT_EQ(InvokeName(w.Get(), "URLs", DISPATCH_METHOD).code, 513);
    EXPECT_EQ(InvokeName(roLink.Get(), "name", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(InvokeName(ro.Get(), "Count", DISPATCH_PROPERTYGET).code, 513);
}

TEST_F(HyperlinkTest, ClearLeavesHeldLinksAndPointsInvalidNotDangling)
{
    LcOaURLAttribute *a = Links();
    // The point goes straight into the kernel's definition, before any wrapper exists, so the
    // collection has to read it from there.
    a->EditURLs()->Get(0)->AddAttachmentPoint(LcLPos3f(1, 2, 3));
    LcAuPtr<IDispatch> coll = URLs();
    LcAuPtr<IDispatch> link = Item(coll.Get(), 1);
    LcAuPtr<IDispatch> points = ObjectOf(InvokeName(link.Get(), "AttachmentPoints", DISPATCH_METHOD));
    ASSERT_EQ(Count(points.Get()), 1);
    LcAuPtr<IDispatch> point = Item(points.Get(), 1);
    // Shows that the point wrapper works before Clear: data3 is the third coordinate of (1, 2, 3).
    EXPECT_EQ(InvokeName(point.Get(), "data3", DISPATCH_PROPERTYGET).value.dblVal, 3);
    ASSERT_EQ(InvokeName(coll.Get(), "Clear", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(a->GetURLs().Size(), 0);
    // Clear has destroyed the definition this wrapper refers to. It must notice that and answer
    // 513 instead of reading through the old pointer; the point under the link must do the same.
    EXPECT_EQ(InvokeName(link.Get(), "name", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(InvokeName(link.Get(), "URL", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("x")}).code, 513);
    EXPECT_EQ(InvokeName(point.Get(), "data3", DISPATCH_PROPERTYGET).code, 513);
    // This member reports the loss with a plain E_FAIL, so hr is checked here and not the code.
    EXPECT_EQ(InvokeName(link.Get(), "AttachmentPoints", DISPATCH_METHOD).hr, E_FAIL);
    // The points collection handed out before is empty and refuses changes.
    EXPECT_EQ(Count(points.Get()), 0);
    // A valid point of its own, so 513 can come only from the collection having lost its link.
    LcAuPtr<IDispatch> pos = m_state.Own<tkLPos3f>(LcLPos3f(1, 1, 1));
    EXPECT_EQ(InvokeName(points.Get(), "Add", DISPATCH_METHOD, {Unknown(pos.Get())}).code, 513);
    EXPECT_EQ(InvokeName(points.Get(), "Clear", DISPATCH_METHOD).code, 513);
}

TEST_F(HyperlinkTest, OverridesHoldTheirOwnListsAndCopiesAreIndependent)
{
    LcAuPtr<IDispatch> over = NewOverride();
    EXPECT_EQ(Get(over.Get(), "ObjectName"), "tkURLOverride");
    LcAuPtr<IDispatch> list = ObjectOf(InvokeName(over.Get(), "URLs", DISPATCH_METHOD));
    EXPECT_EQ(Count(list.Get()), 0);
    for (const char *name : {"first", "second"}) {
        LcAuPtr<IDispatch> l = NewLink();
        ASSERT_EQ(InvokeName(l.Get(), "name", DISPATCH_PROPERTYPUT, {LcAuVariant::Str(name)}).hr, S_OK);
        ASSERT_EQ(InvokeName(list.Get(), "Add", DISPATCH_METHOD, {Unknown(l.Get())}).hr, S_OK);
    }
    // Asks for the collection again, which shows that the links went into the override and not
    // into one wrapper of its list.
    EXPECT_EQ(Count(ObjectOf(InvokeName(over.Get(), "URLs", DISPATCH_METHOD)).Get()), 2);
    // A deep copy: clearing its list leaves the first alone.
    LcAuPtr<IDispatch> copy = ObjectOf(InvokeName(over.Get(), "Copy", DISPATCH_METHOD));
    ASSERT_TRUE(copy);
    LcAuPtr<IDispatch> copyList = ObjectOf(InvokeName(copy.Get(), "URLs", DISPATCH_METHOD));
    ASSERT_EQ(Count(copyList.Get()), 2);
    ASSERT_EQ(InvokeName(copyList.Get(), "Clear", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(Count(ObjectOf(InvokeName(over.Get(), "URLs", DISPATCH_METHOD)).Get()), 2);
    // A link of another override's list is not new.
    LcAuPtr<IDispatch> other = NewOverride();
    LcAuPtr<IDispatch> otherList = ObjectOf(InvokeName(other.Get(), "URLs", DISPATCH_METHOD));
    // The link is already in the first override's list. Taking it into a second one would give a
    // definition two owners, hence 510.
    EXPECT_EQ(InvokeName(otherList.Get(), "Add", DISPATCH_METHOD, {Unknown(Item(list.Get(), 1).Get())}).code,
              510);
    // A link's copy with points is independent too.
    LcAuPtr<IDispatch> held = Item(list.Get(), 1);
    tkURL::Unwrap(held.Get(), true)->AddAttachmentPoint(LcLPos3f(0, 0, 1));
    LcAuPtr<IDispatch> linkCopy = ObjectOf(InvokeName(held.Get(), "Copy", DISPATCH_METHOD));
    LcAuPtr<IDispatch> copyPoints = ObjectOf(InvokeName(linkCopy.Get(), "AttachmentPoints", DISPATCH_METHOD));
    ASSERT_EQ(Count(copyPoints.Get()), 1);
    LcAuPtr<IDispatch> pos = m_state.Own<tkLPos3f>(LcLPos3f(5, 5, 5));
    ASSERT_EQ(InvokeName(copyPoints.Get(), "Add", DISPATCH_METHOD, {Unknown(pos.Get())}).hr, S_OK);
    // The copy has gained a point, while the link it was made from keeps its single one.
    EXPECT_EQ(tkURL::Unwrap(held.Get(), true)->GetNumAttachmentPoints(), 1);
    // Dropping the override takes its list with it: held wrappers answer
    // 513 and its collections are empty.
    ASSERT_EQ(InvokeName(over.Get(), "tkInvalidate", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(InvokeName(held.Get(), "name", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(Count(list.Get()), 0);
    // The link offered is new and acceptable, so the refusal is about the list, whose override is
    // gone.
    EXPECT_EQ(InvokeName(list.Get(), "Add", DISPATCH_METHOD, {Unknown(NewLink().Get())}).code, 513);
    // Standalone objects outlive a new document.
    m_state.state.NewDocument();
    // Zero because the copy's list was cleared earlier. What matters is that URLs still succeeds,
    // which ObjectOf checks.
    EXPECT_EQ(Count(ObjectOf(InvokeName(copy.Get(), "URLs", DISPATCH_METHOD)).Get()), 0);
    // The only Add to this override was refused with 510, so its list must still be empty.
    RunLua({{"o", other.Get()}}, R"(
        local list = o:URLs()
        assert(list.Count == 0)
        assert(o.ObjectName == "tkURLOverride")
    )");
}
} // namespace
