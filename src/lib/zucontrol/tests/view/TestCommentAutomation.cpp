// Comments by automation: body and user, dates against the OLE dates that
// Python's datetime gives, and the comments collection of an owner —
// adopting new comments, indexes, comments taken out living on in their
// wrappers, cleared ones answering 513, and the lock cases — from C++ and
// from Lua.
#include <cmath>
#include <limits>

#include "ViewTestKit.h"
#include "view/tkCommentsColl.h"
#include "view/tkOpComment.h"
#include "values/tkLVec3f.h"

using namespace viewtest;

namespace
{
// Dispatch ids for the calls made through InvokeId; the tests also reach the same members by name.
// One id serves both the get and the put of a property, and the DISPATCH_ flag tells them apart.
// kItem is 0, which is DISPID_VALUE in Automation, so Item is the default member.
constexpr DISPID kBody = 0x60030000, kUser = 0x60030002, kDate = 0x60030004;
constexpr DISPID kCount = 0x60020001, kItem = 0, kRemove = 0x60020006, kAdd = 0x6002000A;

// The type tag matters as much as the number: the Date put takes VT_DATE and refuses the same
// double as VT_R8 with 508. The value counts days from 1899-12-30 with the time of day as the
// fraction, so 36525.5 is noon on 1999-12-31.
LcAuVariant Date(double value)
{
    LcAuVariant v;
    v.vt = VT_DATE;
    v.date = value;
    return v;
}

// A failed call, or one that gives another type, yields a marker instead of an empty string.
// Otherwise a comparison with "" would also pass when the get had failed.
std::string Text(const CallResult &r)
{
    return r.value.vt == VT_BSTR ? LcAuNarrowBstr(r.value.bstrVal) : "<not a text>";
}

// GoogleTest builds a new fixture for each test, so no lock state carries over. Wrappers held as
// locals of a test body are released before s, whose state they were made with.
struct CommentTest : ::testing::Test
{
    ValueState s;

    // A new comment as the state's factory makes it.
    LcAuPtr<IDispatch> NewComment(const char *body = nullptr, tkOpComment **raw = nullptr)
    {
        tkOpComment *c = nullptr;
        // EXPECT stands here and not ASSERT, because a failing ASSERT returns without a value and
        // so does not compile in a function that returns one.
        EXPECT_EQ(tkOpComment::CreateStandalone(&s.state, s.Permanent(), &c), S_OK);
        // raw is a plain pointer without a reference of its own. It leads a test to the kernel
        // comment through GetKernel and holds good while the returned pointer keeps the wrapper
        // alive.
        if (raw)
            *raw = c;
        LcAuPtr<IDispatch> d = LcAuPtr<IDispatch>::Adopt(static_cast<ItkOpComment *>(c));
        // A null body leaves the comment as the factory made it, whereas "" would still run the
        // put.
        if (body) {
            EXPECT_EQ(InvokeName(d.Get(), "Body", DISPATCH_PROPERTYPUT, {LcAuVariant::Str(body)}).hr, S_OK);
        }
        return d;
    }
    // The comments of `list` under `lock`.
    LcAuPtr<IDispatch> Comments(LcOpCommentList *list, const LcOcomLockRef &lock)
    {
        // The collection works on the caller's list itself, so what it adds or removes shows up
        // there. Several collections may stand over one list, each with its own lock and its own
        // count.
        tkCommentsColl *c = nullptr;
        EXPECT_EQ(tkCommentsColl::CreateInstance(&c), S_OK);
        EXPECT_EQ(c->Attach(list, lock), S_OK);
        return LcAuPtr<IDispatch>::Adopt(static_cast<ItkCommentsColl *>(c));
    }
    // Fills the list from below, with no wrapper and no lock check. The list takes the new comment
    // over, so nothing is deleted here. Tests call it before they make a collection, whose count
    // can lag behind changes made elsewhere.
    static void Append(LcOpCommentList *list, const char16_t *body)
    {
        auto *c = new LcOpComment(7);
        c->SetBody(reinterpret_cast<const unsigned short *>(body));
        list->PushBackOwn(c);
    }
    // Puts a ";" after each body in list order, so one comparison covers count, order and content:
    // "a" and "b" give "a;b;", an empty list gives "". It reads the kernel list directly, so a
    // stale collection cannot colour the result.
    static std::string Bodies(const LcOpCommentList &list)
    {
        std::string out;
        for (int i = 0; i < list.Size(); ++i) {
            std::u16string b(reinterpret_cast<const char16_t *>(list[i]->GetBody()));
            // The code units are narrowed one by one, so this suits ASCII bodies; other texts are
            // compared through Text.
            out += std::string(b.begin(), b.end()) + ";";
        }
        return out;
    }
    static std::string BodyOf(IDispatch *comment)
    {
        return Text(InvokeName(comment, "Body", DISPATCH_PROPERTYGET));
    }
};
} // namespace

TEST_F(CommentTest, BodyAndUserAreIndependentTexts)
{
    // One round goes by dispatch id and one by name, and both must behave alike. Each round makes
    // its own comment, so nothing written in the first helps the second.
    for (bool byName : {false, true}) {
        tkOpComment *raw = nullptr;
        LcAuPtr<IDispatch> c = NewComment(nullptr, &raw);
        auto put = [&](const char *name, DISPID id, LcAuVariant v) {
            return byName ? InvokeName(c.Get(), name, DISPATCH_PROPERTYPUT, {v})
                          : InvokeId(c.Get(), id, DISPATCH_PROPERTYPUT, {v});
        };
        auto get = [&](const char *name, DISPID id) {
            return byName ? InvokeName(c.Get(), name, DISPATCH_PROPERTYGET)
                          : InvokeId(c.Get(), id, DISPATCH_PROPERTYGET);
        };
        // Nothing is assumed about the user of a new comment; whatever it is, a put of the body
        // must leave it alone.
        const std::string user = Text(get("User", kUser));
        ASSERT_EQ(put("Body", kBody, LcAuVariant::Str("Größe prüfen ✓")).hr, S_OK);
        EXPECT_EQ(Text(get("Body", kBody)), "Größe prüfen ✓");
        EXPECT_EQ(Text(get("User", kUser)), user);
        ASSERT_EQ(put("User", kUser, LcAuVariant::Str("reviewer")).hr, S_OK);
        EXPECT_EQ(Text(get("User", kUser)), "reviewer");
        EXPECT_EQ(Text(get("Body", kBody)), "Größe prüfen ✓");
        // A null text is the empty text.
        LcAuVariant null;
        null.vt = VT_BSTR;
        null.bstrVal = nullptr;
        ASSERT_EQ(put("Body", kBody, null).hr, S_OK);
        EXPECT_EQ(Text(get("Body", kBody)), "");
        // The kernel may hold the empty text as a null pointer or as a lone terminator, and both
        // count. A longer text stood there before, so this shows that the null put really cleared
        // it.
        EXPECT_TRUE(!raw->GetKernel()->GetBody() || raw->GetKernel()->GetBody()[0] == 0);
        EXPECT_EQ(Text(InvokeName(c.Get(), "ObjectName", DISPATCH_PROPERTYGET)), "tkOpComment");
    }
}

TEST_F(CommentTest, DatesFollowTheKernelsTwoSecondStepsFrom1980To2107)
{
    // OLE dates from Python: (datetime(...) - datetime(1899, 12, 30)) / one day.
    struct Case
    {
        const char *when;
        double in;
        long long stored; // -1: refused with 508
        double out;
    };
    // 1970-01-01 is OLE date 25569, so the stored time is (in - 25569) * 86400, taken down to an
    // even second. 29221.0 gives 3652 * 86400 = 315532800; 36525.99998842592 gives 946684799, kept
    // as 946684798. NaN has a row of its own because it compares false with both ends of a range,
    // so a plain "outside" test would let it through.
    const Case cases[] = {
        {"1980-01-01 00:00:00", 29221.0, 315532800, 29221.0},
        {"1999-12-31 23:59:59", 36525.99998842592, 946684798, 36525.999976851854},
        {"2000-02-29 12:34:57", 36585.52427083333, 951827696, 36585.52425925926},
        {"2000-02-29 12:34:56", 36585.52425925926, 951827696, 36585.52425925926},
        {"2038-01-19 03:14:08", 50424.13481481482, 2147483648LL, 50424.13481481482},
        {"2107-12-31 23:59:58", 75971.99997685185, 4354819198LL, 75971.99997685185},
        {"2107-12-31 23:59:59", 75971.99998842593, 4354819198LL, 75971.99997685185},
        {"1979-12-31 23:59:59", 29220.999988425927, -1, 0},
        {"2108-01-01 00:00:00", 75972.0, -1, 0},
        {"NaN", std::numeric_limits<double>::quiet_NaN(), -1, 0},
    };
    for (bool byName : {false, true}) {
        tkOpComment *raw = nullptr;
        LcAuPtr<IDispatch> c = NewComment(nullptr, &raw);
        // A known time inside the range that matches no row, so a put that does nothing cannot
        // pass for a success.
        raw->GetKernel()->SetTime(1000000000);
        for (const Case &k : cases) {
            // For the refused rows this is what the last accepted row left, 4354819198, and they
            // must not move it.
            const long before = raw->GetKernel()->GetTime();
            CallResult r = byName ? InvokeName(c.Get(), "Date", DISPATCH_PROPERTYPUT, {Date(k.in)})
                                  : InvokeId(c.Get(), kDate, DISPATCH_PROPERTYPUT, {Date(k.in)});
            if (k.stored < 0) {
                EXPECT_EQ(r.code, 508) << k.when;
                EXPECT_EQ(r.hr, kErrorResult) << k.when;
                EXPECT_EQ(raw->GetKernel()->GetTime(), before) << k.when;
                continue;
            }
            ASSERT_EQ(r.hr, S_OK) << k.when << " " << r.description;
            // The stored value is checked besides the get, so that an error in one conversion
            // cannot be hidden by the opposite error in the other.
            EXPECT_EQ(raw->GetKernel()->GetTime(), k.stored) << k.when;
            CallResult back = byName ? InvokeName(c.Get(), "Date", DISPATCH_PROPERTYGET)
                                     : InvokeId(c.Get(), kDate, DISPATCH_PROPERTYGET);
            ASSERT_EQ(back.value.vt, VT_DATE) << k.when;
            // 1e-9 day is less than a tenth of a millisecond, while a two-second step is about
            // 2.3e-5 day, so a time off by one step cannot slip through.
            EXPECT_NEAR(back.value.date, k.out, 1e-9) << k.when;
        }
        // Only VT_DATE is a date.
        raw->GetKernel()->SetTime(1000000000);
        // Automation could convert these three into dates, and 36525 is in range as a number, yet
        // the put goes by the type and refuses them.
        for (LcAuVariant v :
             {LcAuVariant::Str("2000-01-01"), LcAuVariant::R8(36525.0), LcAuVariant::I4(36525)}) {
            EXPECT_EQ(InvokeName(c.Get(), "Date", DISPATCH_PROPERTYPUT, {v}).code, 508);
        }
        EXPECT_EQ(raw->GetKernel()->GetTime(), 1000000000);
        // A stored time the interface cannot show answers 500.
        raw->GetKernel()->SetTime(4354819200L);
        // 4354819200 is 2108-01-01 00:00:00, the first second past the range. The code is 500 and
        // not 508 because the stored value is what does not fit; a get has no argument to refuse.
        EXPECT_EQ(InvokeName(c.Get(), "Date", DISPATCH_PROPERTYGET).code, 500);
    }
}

TEST_F(CommentTest, CopiesAreStandaloneWithTheSameId)
{
    tkOpComment *raw = nullptr;
    LcAuPtr<IDispatch> c = NewComment("first", &raw);
    // An id set by hand, so that the copy cannot match it merely by a default.
    raw->GetKernel()->SetId(41);
    LcAuPtr<IDispatch> copy = ObjectOf(InvokeName(c.Get(), "Copy", DISPATCH_METHOD));
    ASSERT_TRUE(copy);
    EXPECT_EQ(BodyOf(copy.Get()), "first");
    EXPECT_EQ(InvokeName(copy.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    // Writing to the copy and then reading the source shows that the two wrappers stand over
    // different kernel comments.
    ASSERT_EQ(InvokeName(copy.Get(), "Body", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("second")}).hr, S_OK);
    EXPECT_EQ(BodyOf(c.Get()), "first");
    EXPECT_EQ(tkOpComment::Unwrap(copy.Get(), true)->GetId(), 41u);
}

TEST_F(CommentTest, CollectionAdoptsNewCommentsAndIndexesFromOne)
{
    LcOpCommentList list;
    Append(&list, u"a");
    Append(&list, u"b");
    LcAuPtr<IDispatch> coll = Comments(&list, s.Writable());
    EXPECT_EQ(InvokeId(coll.Get(), kCount, DISPATCH_PROPERTYGET).value.lVal, 2);
    EXPECT_EQ(BodyOf(ObjectOf(InvokeId(coll.Get(), kItem, DISPATCH_PROPERTYGET, {LcAuVariant::I4(1)})).Get()),
              "a");
    // A text that reads as a number is converted, so "2" finds "b". The text "b" itself is no
    // index and answers 506 below: bodies are not a lookup key.
    EXPECT_EQ(
        BodyOf(ObjectOf(InvokeName(coll.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::Str("2")})).Get()),
        "b");
    EXPECT_EQ(InvokeName(coll.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(0)}).code, 507);
    EXPECT_EQ(InvokeName(coll.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(3)}).code, 507);
    EXPECT_EQ(InvokeName(coll.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::Str("b")}).code, 506);

    // Add: the list takes the comment, the wrapper writes into it.
    LcAuPtr<IDispatch> c = NewComment("c");
    ASSERT_EQ(InvokeId(coll.Get(), kAdd, DISPATCH_METHOD, {Dispatch(c.Get())}).hr, S_OK);
    EXPECT_EQ(Bodies(list), "a;b;c;");
    EXPECT_EQ(InvokeName(c.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
    ASSERT_EQ(InvokeName(c.Get(), "Body", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("C")}).hr, S_OK);
    EXPECT_EQ(Bodies(list), "a;b;C;");
    // The very wrapper that was added comes back, not a second one over the same comment.
    EXPECT_EQ(InvokeName(coll.Get(), "Last", DISPATCH_METHOD).value.pdispVal, c.Get());

    // What cannot be adopted changes nothing.
    LcAuPtr<IDispatch> pos = s.Own<tkLPos3f>(LcLPos3f(1, 2, 3));
    struct Refused
    {
        IDispatch *object;
        int code;
    };
    // c is refused with 510 because it is no longer new, pos with 505 because of its class. Insert
    // gets the valid index 1, so its code comes from the object and not from the index.
    for (const Refused &r : {Refused{c.Get(), 510}, Refused{pos.Get(), 505}}) {
        EXPECT_EQ(InvokeName(coll.Get(), "Add", DISPATCH_METHOD, {Dispatch(r.object)}).code, r.code);
        EXPECT_EQ(
            InvokeName(coll.Get(), "Insert", DISPATCH_METHOD, {LcAuVariant::I4(1), Dispatch(r.object)}).code,
            r.code);
    }
    // A null object (which Invoke refuses as a type mismatch before the
    // member runs) is no comment either.
    ItkCommentsColl *direct = nullptr;
    // A call through the interface goes past Invoke, so the null reaches Add and Insert
    // themselves. QueryInterface hands out a reference, which the Release below gives back.
    ASSERT_EQ(coll->QueryInterface(IID_ItkCommentsColl, reinterpret_cast<void **>(&direct)), S_OK);
    EXPECT_EQ(direct->Add(nullptr), kErrorResult);
    EXPECT_EQ(direct->Insert(1, nullptr), kErrorResult);
    direct->Release();
    EXPECT_EQ(Bodies(list), "a;b;C;");

    // Insert stands before the one at the index; behind the last is 507.
    ASSERT_EQ(InvokeName(coll.Get(), "Insert", DISPATCH_METHOD,
                         {LcAuVariant::I4(1), Dispatch(NewComment("0").Get())})
                  .hr,
              S_OK);
    // Four comments stand in the list, so 5 would be the place behind the last. Insert wants an
    // existing element to stand before; appending is left to Add.
    EXPECT_EQ(InvokeName(coll.Get(), "Insert", DISPATCH_METHOD,
                         {LcAuVariant::I4(5), Dispatch(NewComment("x").Get())})
                  .code,
              507);
    EXPECT_EQ(Bodies(list), "0;a;b;C;");
    for (int i = 1; i <= 4; ++i) {
        LcAuPtr<IDispatch> item =
            ObjectOf(InvokeName(coll.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(i)}));
        // Index i of the collection is element i - 1 of the list, and the wrapper must stand over
        // that very object, not over a copy.
        EXPECT_EQ(tkOpComment::Unwrap(item.Get(), true), list[i - 1]) << i;
    }
}

TEST_F(CommentTest, RemovedCommentsLiveOnInTheirWrappersAndClearedOnesAnswer513)
{
    // Held by pointer so that the list can be destroyed in the middle of the test while wrappers
    // are still held.
    auto list = std::make_unique<LcOpCommentList>();
    for (const char16_t *b : {u"a", u"b", u"c", u"d", u"e"})
        Append(list.get(), b);
    LcAuPtr<IDispatch> coll = Comments(list.get(), s.Writable());
    // These wrappers are taken with the indexes of the full list, a to e. The removals below shift
    // the indexes, but not the comment a wrapper stands for.
    LcAuPtr<IDispatch> b =
        ObjectOf(InvokeName(coll.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(2)}));
    LcAuPtr<IDispatch> c =
        ObjectOf(InvokeName(coll.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(3)}));
    LcAuPtr<IDispatch> e =
        ObjectOf(InvokeName(coll.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(5)}));
    LcAuPtr<IDispatch> a =
        ObjectOf(InvokeName(coll.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(1)}));

    // Remove: out of the list, not destroyed; the wrapper owns it now.
    ASSERT_EQ(InvokeId(coll.Get(), kRemove, DISPATCH_METHOD, {LcAuVariant::I4(2)}).hr, S_OK);
    EXPECT_EQ(Bodies(*list), "a;c;d;e;");
    EXPECT_EQ(BodyOf(b.Get()), "b");
    EXPECT_EQ(InvokeName(b.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    ASSERT_EQ(InvokeName(b.Get(), "Body", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("B")}).hr, S_OK);
    // Being standalone again, it can go into another owner's list.
    LcOpCommentList other;
    LcAuPtr<IDispatch> otherColl = Comments(&other, s.Writable());
    ASSERT_EQ(InvokeName(otherColl.Get(), "Add", DISPATCH_METHOD, {Dispatch(b.Get())}).hr, S_OK);
    EXPECT_EQ(Bodies(other), "B;");

    // Replace and Item put: the one replaced is taken out the same way.
    ASSERT_EQ(InvokeName(coll.Get(), "Replace", DISPATCH_METHOD,
                         {LcAuVariant::I4(2), Dispatch(NewComment("C2").Get())})
                  .hr,
              S_OK);
    // With "b" gone, "c" had moved from index 3 to index 2, so it was the one replaced.
    EXPECT_EQ(Bodies(*list), "a;C2;d;e;");
    EXPECT_EQ(BodyOf(c.Get()), "c");
    ASSERT_EQ(InvokeName(coll.Get(), "Item", DISPATCH_PROPERTYPUT,
                         {LcAuVariant::I4(1), Dispatch(NewComment("A2").Get())})
                  .hr,
              S_OK);
    EXPECT_EQ(Bodies(*list), "A2;C2;d;e;");
    EXPECT_EQ(BodyOf(a.Get()), "a");
    EXPECT_EQ(
        InvokeName(coll.Get(), "Replace", DISPATCH_METHOD, {LcAuVariant::I4(5), Dispatch(NewComment().Get())})
            .code,
        507);

    // RemoveLast takes the last one out.
    ASSERT_EQ(InvokeName(coll.Get(), "RemoveLast", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(Bodies(*list), "A2;C2;d;");
    EXPECT_EQ(BodyOf(e.Get()), "e");

    // Clear destroys: a held wrapper of a cleared comment answers 513.
    LcAuPtr<IDispatch> d =
        ObjectOf(InvokeName(coll.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(3)}));
    ASSERT_EQ(InvokeName(coll.Get(), "Clear", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(list->Size(), 0);
    // Clear leaves the wrapper nothing to own, unlike Remove, Replace and RemoveLast, so it has to
    // refuse instead of reading a destroyed comment.
    EXPECT_EQ(InvokeName(d.Get(), "Body", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(InvokeName(d.Get(), "tkInvalidated", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    for (const char *name : {"RemoveLast", "Last"}) {
        EXPECT_EQ(InvokeName(coll.Get(), name, DISPATCH_METHOD).code, 507) << name;
    }
    EXPECT_EQ(InvokeName(coll.Get(), "Remove", DISPATCH_METHOD, {LcAuVariant::I4(1)}).code, 507);

    // The owner's list goes; comments taken out before stay with their wrappers.
    list.reset();
    // Both wrappers own their comments since the removal, so the end of the list does not reach
    // them.
    EXPECT_EQ(BodyOf(c.Get()), "c");
    EXPECT_EQ(BodyOf(e.Get()), "e");
}

TEST_F(CommentTest, LockCasesOfCommentsAndTheirCollection)
{
    LcOpComment held(3);
    held.SetTime(1000000000);
    LcAuPtr<IDispatch> template_ = NewComment();
    // held is a local, so the last argument of Make is false: the wrapper must not own and delete
    // it. The closing flag of a row marks a member that writes.
    ExpectLockCases(s, [&](const LcOcomLockRef &lock) { return s.Make<tkOpComment>(&held, lock, false); },
                    {
                        {"Body", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("x")}, true},
                        {"Body", DISPATCH_PROPERTYGET, {}, false},
                        {"User", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("x")}, true},
                        {"User", DISPATCH_PROPERTYGET, {}, false},
                        {"Date", DISPATCH_PROPERTYPUT, {Date(36525.0)}, true},
                        {"Date", DISPATCH_PROPERTYGET, {}, false},
                        {"Copy", DISPATCH_METHOD, {}, false},
                    });
    EXPECT_EQ(held.GetTime(), 1000000000);
    EXPECT_TRUE(!held.GetBody() || held.GetBody()[0] == 0);

    LcOpCommentList list;
    Append(&list, u"kept");
    std::vector<LcAuPtr<IDispatch>> fresh;
    for (int i = 0; i < 12; ++i)
        fresh.push_back(NewComment("new"));
    std::size_t next = 0;
    // Rows are built in order, so the four adopting calls get fresh[0] to fresh[3]. A comment
    // offered twice could answer 510 after an adoption and blur what the lock did.
    auto one = [&] { return Dispatch(fresh[next++ % fresh.size()].Get()); };
    ExpectLockCases(s, [&](const LcOcomLockRef &lock) { return Comments(&list, lock); },
                    {
                        {"Count", DISPATCH_PROPERTYGET, {}, false},
                        {"Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(1)}, false},
                        {"Last", DISPATCH_METHOD, {}, false},
                        {"Add", DISPATCH_METHOD, {one()}, true},
                        {"Insert", DISPATCH_METHOD, {LcAuVariant::I4(1), one()}, true},
                        {"Replace", DISPATCH_METHOD, {LcAuVariant::I4(1), one()}, true},
                        {"Item", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(1), one()}, true},
                        {"Remove", DISPATCH_METHOD, {LcAuVariant::I4(1)}, true},
                        {"RemoveLast", DISPATCH_METHOD, {}, true},
                        {"Clear", DISPATCH_METHOD, {}, true},
                    });
    // The index and the offered comments were valid, so the lock alone kept these calls from
    // changing the list.
    EXPECT_EQ(Bodies(list), "kept;");
    // ReadOnly answers without a check.
    LcAuPtr<IDispatch> ro = Comments(&list, s.ReadOnly());
    EXPECT_EQ(InvokeName(ro.Get(), "ReadOnly", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    // Nothing offered was adopted.
    for (auto &c : fresh) {
        EXPECT_EQ(InvokeName(c.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    }
}

TEST_F(CommentTest, AScriptKeepsTheComments)
{
    LcOpCommentList list;
    Append(&list, u"first");
    LcAuPtr<IDispatch> coll = Comments(&list, s.Writable());
    LcAuPtr<IDispatch> n1 = NewComment(), n2 = NewComment();
    // The list runs from first to first, second, then zeroth, first, second after the Insert, so
    // Remove(2) takes "first", which lives on in taken. Clear then destroys the other two, and n1
    // answers as invalidated. Lua sees a date as a number, which is why it can be compared with
    // 29221 but not put back: n2.Date = n1.Date no longer carries VT_DATE.
    RunLua({{"comments", coll.Get()}, {"n1", n1.Get()}, {"n2", n2.Get()}}, R"(
        assert(comments.Count == 1 and comments:Item(1).Body == "first")
        n1.Body = "second"
        n1.User = "anna"
        comments:Add(n1)
        assert(code_of(function() comments:Add(n1) end) == "<<Tarnwick Error - Object not 'New'>>")
        assert(code_of(function() n2.Date = "2000-01-01" end) == "<<Tarnwick Error - Invalid argument>>")
        assert(code_of(function() n2.Date = n1.Date end) == "<<Tarnwick Error - Invalid argument>>")
        assert(n1.Date > 29221 and n1.Date < 75972)
        comments:Insert(1, n2)
        n2.Body = "zeroth"
        assert(comments.Count == 3 and comments:Last().User == "anna")
        local taken = comments:Item(2)
        comments:Remove(2)
        assert(taken.Body == "first" and taken.tkOwn == true)
        assert(comments:Item(2).Body == "second")
        comments:Clear()
        assert(comments.Count == 0)
        assert(code_of(function() return n1.Body end) == "<<Tarnwick Error - Object status invalidated>>")
        assert(code_of(function() comments:RemoveLast() end) == "<<Tarnwick Error - Invalid index>>")
    )");
    EXPECT_EQ(list.Size(), 0);
}

TEST_F(CommentTest, AStaleCollectionChangesWhatTheListHoldsNowAndNothingBeyondIt)
{
    LcOpCommentList list;
    for (const char16_t *b : {u"a", u"b", u"c"})
        Append(&list, b);
    LcAuPtr<IDispatch> first = Comments(&list, s.Writable()), second = Comments(&list, s.Writable());
    ASSERT_EQ(InvokeName(first.Get(), "Remove", DISPATCH_METHOD, {LcAuVariant::I4(1)}).hr, S_OK);
    EXPECT_EQ(Bodies(list), "b;c;");
    // The second still shows three: its third is beyond the list now.
    EXPECT_EQ(InvokeName(second.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, 3);
    // 3 is within the count this collection still shows, so the index has to be checked against
    // the list itself, which holds two.
    EXPECT_EQ(InvokeName(second.Get(), "Remove", DISPATCH_METHOD, {LcAuVariant::I4(3)}).code, 507);
    EXPECT_EQ(InvokeName(second.Get(), "Replace", DISPATCH_METHOD,
                         {LcAuVariant::I4(3), Dispatch(NewComment().Get())})
                  .code,
              507);
    EXPECT_EQ(Bodies(list), "b;c;");
    // An index names the element the list holds there now.
    ASSERT_EQ(InvokeName(second.Get(), "Remove", DISPATCH_METHOD, {LcAuVariant::I4(1)}).hr, S_OK);
    EXPECT_EQ(Bodies(list), "c;");
    ASSERT_EQ(InvokeName(first.Get(), "Add", DISPATCH_METHOD, {Dispatch(NewComment("d").Get())}).hr, S_OK);
    ASSERT_EQ(InvokeName(second.Get(), "Add", DISPATCH_METHOD, {Dispatch(NewComment("e").Get())}).hr, S_OK);
    EXPECT_EQ(Bodies(list), "c;d;e;");
    // This takes out "e", which the other collection added: RemoveLast goes by the end of the
    // list, not by what first saw last.
    ASSERT_EQ(InvokeName(first.Get(), "RemoveLast", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(Bodies(list), "c;d;");
    // After a change of its own the collection counts the list as it stands.
    EXPECT_EQ(InvokeName(first.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, 2);
}
