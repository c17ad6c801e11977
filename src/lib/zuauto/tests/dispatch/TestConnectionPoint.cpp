// Events reach every connected sink; answers by reference pass from sink
// to sink and back; a sink that disconnects while firing breaks nothing.
#include <gtest/gtest.h>

#include "dispatch/LcAuDispatchImpl.h"
#include "events/LcAuConnectionPoint.h"
#include "variant/LcAuBstr.h"
#include "variant/LcAuVariant.h"

namespace
{
// {6A0D1F3B-7E55-4F8C-8B62-3D4E5F607182}
constexpr IID IID_TestEvents = {0x6A0D1F3B, 0x7E55, 0x4F8C, {0x8B, 0x62, 0x3D, 0x4E, 0x5F, 0x60, 0x71, 0x82}};

// Three sinks hang on one connection point, and Fire hands them the same by-reference arguments in
// turn. The member table turns each event into a call of OnName, which rewrites the caller's name
// and flag in place, so the final text records which sinks ran and in what order. The table is
// declared ahead of the class because Sink's constructor needs it, while the table's call function
// needs the complete Sink.
extern const LcAuMemberTable kSinkTable;

class Sink : public LcAuDispatchImpl<IDispatch>
{
public:
    explicit Sink(const char *suffix) : LcAuDispatchImpl<IDispatch>(kSinkTable), m_suffix(suffix) {}

    // Appends its suffix to the name and marks the event handled.
    HRESULT OnName(BSTR *name, VARIANT_BOOL *handled)
    {
        ++calls;
        std::string text = LcAuNarrowBstr(*name) + m_suffix;
        // Freed only after its text was copied above; the in-out string is replaced, so the caller
        // ends up owning the new one.
        SysFreeString(*name);
        *name = LcAuBstrFromAscii(text.c_str());
        *handled = VARIANT_TRUE;
        // Clearing the cookie makes the disconnect happen once, even if the sink were called
        // again.
        if (point && cookie) {
            point->Unadvise(cookie);
            cookie = 0;
        }
        return S_OK;
    }

    int calls = 0;
    LcAuConnectionPoint *point = nullptr; // set: disconnect during the event
    std::uint32_t cookie = 0;

private:
    std::string m_suffix;
};

const LcAuParam kOnNameParams[] = {{"name", VT_BSTR, kLcAuIn | kLcAuOut},
                                   {"handled", VT_BOOL, kLcAuIn | kLcAuOut}};
// Arguments arrive here in declared order, name first, although DISPPARAMS holds them last first.
// The static cast makes this table fit for Sink objects only.
const LcAuMember kSinkMembers[] = {
    {"OnName", 1, DISPATCH_METHOD, VT_EMPTY, kOnNameParams, 2,
     [](IDispatch *o, LcAuArgs &a) { return static_cast<Sink *>(o)->OnName(&a[0].bstrVal, &a[1].boolVal); }},
};
const LcAuMemberTable kSinkTable("_TestEvents", IID_TestEvents, kSinkMembers);
} // namespace

TEST(ConnectionPoint, FiresToEverySinkAndCopiesAnswersBack)
{
    LcAuConnectionPoint point(IID_TestEvents);
    LcAuPtr<Sink> a = LcAuPtr<Sink>::Adopt(new Sink("-a")), b = LcAuPtr<Sink>::Adopt(new Sink("-b")),
                  c = LcAuPtr<Sink>::Adopt(new Sink("-c"));
    std::uint32_t ka = 0, kb = 0, kc = 0;
    ASSERT_EQ(point.Advise(a.Get(), &ka), S_OK);
    ASSERT_EQ(point.Advise(b.Get(), &kb), S_OK);
    ASSERT_EQ(point.Advise(c.Get(), &kc), S_OK);
    // b leaves during the first event.
    b->point = &point;
    b->cookie = kb;

    BSTR name = LcAuBstrFromAscii("doc");
    VARIANT_BOOL handled = VARIANT_FALSE;
    VARIANT args[2]; // last argument first
    VariantInit(&args[0]);
    VariantInit(&args[1]);
    args[0].vt = VT_BYREF | VT_BOOL;
    args[0].pboolVal = &handled;
    args[1].vt = VT_BYREF | VT_BSTR;
    args[1].pbstrVal = &name;
    DISPPARAMS dp = {args, nullptr, 2, 0};
    // All three count: b leaves inside its own call, yet c after it is still reached.
    EXPECT_EQ(point.Fire(1, &dp), 3u);
    EXPECT_EQ(LcAuNarrowBstr(name), "doc-a-b-c");
    EXPECT_EQ(handled, VARIANT_TRUE);
    EXPECT_EQ(point.GetCount(), 2u);

    // Only a and c are left, so the text grows by "-a-c".
    EXPECT_EQ(point.Fire(1, &dp), 2u);
    EXPECT_EQ(LcAuNarrowBstr(name), "doc-a-b-c-a-c");
    EXPECT_EQ(b->calls, 1);
    SysFreeString(name);

    EXPECT_EQ(point.Unadvise(kb), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(point.Unadvise(ka), S_OK);
    EXPECT_EQ(point.Unadvise(ka), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(point.Unadvise(12345), CONNECT_E_NOCONNECTION);
    // Starts nonzero to show that a refused Advise resets it.
    std::uint32_t cookie = 7;
    EXPECT_EQ(point.Advise(nullptr, &cookie), E_POINTER);
    EXPECT_EQ(cookie, 0u);
}
