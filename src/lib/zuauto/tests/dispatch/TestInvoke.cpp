// Late binding through a member table: by identifier and by name,
// property get and put, optional and out arguments, errors.
#include <gtest/gtest.h>

#include <thread>

#include "dispatch/TestCalc.h"

namespace
{
// Late-bound calls run against a TestCalc object: Id turns a name into an identifier, Call packs
// positional arguments into DISPPARAMS for Invoke, and the tests look at the result, the failure
// code, the argument index and the thread's error information. The object keeps state between
// calls, so a value put earlier decides what a later method returns. Arguments are passed as plain
// VARIANT copies that own nothing, so the variables they were copied from must outlive the call.
struct Calc
{
    LcAuPtr<ITestCalc> obj = LcAuPtr<ITestCalc>::Adopt(new TestCalc);

    // Invoke with positional arguments given first first.
    HRESULT Call(DISPID id, std::uint16_t flags, std::vector<VARIANT> args, VARIANT *result,
                 EXCEPINFO *info = nullptr, unsigned *argErr = nullptr)
    {
        // DISPPARAMS holds the last argument first: {two, four} goes in as {four, two}. An
        // argument index of 0 that comes back therefore means the last argument.
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        DISPID put = DISPID_PROPERTYPUT;
        // A put has to name its value with DISPID_PROPERTYPUT as its one named argument. The flags
        // are compared for equality, so a put combined with another flag would go out without that
        // name.
        DISPPARAMS dp = {reversed.data(), flags == DISPATCH_PROPERTYPUT ? &put : nullptr,
                         unsigned(reversed.size()), flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
        return obj->Invoke(id, flags, &dp, result, info, argErr);
    }
    DISPID Id(const char16_t *name)
    {
        BSTR b = SysAllocString(name);
        // A start value no test expects, so an identifier left unwritten shows up.
        DISPID id = 99;
        const OLECHAR *names[] = {b};
        EXPECT_EQ(obj->GetIDsOfNames(names, 1, &id), S_OK);
        SysFreeString(b);
        return id;
    }
};
} // namespace

TEST(Invoke, PropertyGetAndPutByIdentifierAndByName)
{
    Calc c;
    // Names match without regard to case, so all three entries are identifier 0.
    for (DISPID id : {DISPID(0), c.Id(u"value"), c.Id(u"VALUE")}) {
        EXPECT_EQ(id, 0);
        LcAuVariant v = LcAuVariant::I4(41 + id);
        // A text argument is coerced to the declared type.
        LcAuVariant text = LcAuVariant::Str("12");
        ASSERT_EQ(c.Call(id, DISPATCH_PROPERTYPUT, {text}, nullptr), S_OK);
        LcAuVariant r;
        // Get and method flags together are what callers send that cannot tell a property read
        // from a call without arguments; the get must still be found.
        ASSERT_EQ(c.Call(id, DISPATCH_PROPERTYGET | DISPATCH_METHOD, {}, &r), S_OK);
        EXPECT_EQ(r.vt, VT_I4);
        EXPECT_EQ(r.lVal, 12);
    }
    EXPECT_EQ(c.Id(u"Name"), 1);
    // The last character takes two bytes in UTF-8 and one unit in a BSTR, so equal bytes at the
    // end prove the conversion both ways.
    LcAuVariant name = LcAuVariant::Str("caf\xC3\xA9");
    ASSERT_EQ(c.Call(1, DISPATCH_PROPERTYPUT, {name}, nullptr), S_OK);
    LcAuVariant r;
    ASSERT_EQ(c.Call(1, DISPATCH_PROPERTYGET, {}, &r), S_OK);
    EXPECT_EQ(LcAuNarrowBstr(r.bstrVal), "caf\xC3\xA9");
}

TEST(Invoke, OptionalArgumentLeftOutReachesTheMemberAsParamNotFound)
{
    Calc c;
    LcAuVariant three = LcAuVariant::I4(3), two = LcAuVariant::R8(2);
    // The stored 3 is a factor in the products below: 3 * 2 = 6 without the optional argument, 3 *
    // 2 * 4 = 24 with it.
    c.Call(0, DISPATCH_PROPERTYPUT, {three}, nullptr);
    LcAuVariant r, missing;
    ASSERT_EQ(c.Call(2, DISPATCH_METHOD, {two}, &r), S_OK);
    EXPECT_EQ(r.dblVal, 6.0);
    // Asked separately because the product cannot tell: an optional argument passed as 1 would
    // give 6 as well.
    ASSERT_EQ(c.Call(5, DISPATCH_PROPERTYGET, {}, &missing), S_OK);
    EXPECT_EQ(missing.boolVal, VARIANT_TRUE);
    // Left out explicitly, as VT_ERROR holding DISP_E_PARAMNOTFOUND.
    LcAuVariant skip;
    skip.vt = VT_ERROR;
    skip.scode = DISP_E_PARAMNOTFOUND;
    ASSERT_EQ(c.Call(2, DISPATCH_METHOD, {two, skip}, &r), S_OK);
    EXPECT_EQ(r.dblVal, 6.0);
    LcAuVariant four = LcAuVariant::I4(4);
    ASSERT_EQ(c.Call(2, DISPATCH_METHOD, {two, four}, &r), S_OK);
    EXPECT_EQ(r.dblVal, 24.0);
    ASSERT_EQ(c.Call(5, DISPATCH_PROPERTYGET, {}, &missing), S_OK);
    EXPECT_EQ(missing.boolVal, VARIANT_FALSE);
    // A required argument left out.
    EXPECT_EQ(c.Call(2, DISPATCH_METHOD, {}, &r), DISP_E_BADPARAMCOUNT);
    // Preset to 99 so that the 0 expected below must have been written by Invoke.
    unsigned argErr = 99;
    EXPECT_EQ(c.Call(2, DISPATCH_METHOD, {skip}, &r, nullptr, &argErr), DISP_E_PARAMNOTOPTIONAL);
    EXPECT_EQ(argErr, 0u); // the one argument, left out
    EXPECT_EQ(c.Call(2, DISPATCH_METHOD, {two, four, four}, &r), DISP_E_BADPARAMCOUNT);
}

TEST(Invoke, OutArgumentIsWrittenThroughItsReference)
{
    Calc c;
    // The text is split at the comma: "ab" goes to the out argument and the result is the length
    // of "cde", 3.
    LcAuVariant text = LcAuVariant::Str("ab,cde");
    BSTR head = LcAuBstrFromAscii("old"); // freed when the answer replaces it
    VARIANT out;
    VariantInit(&out);
    out.vt = VT_BYREF | VT_BSTR;
    out.pbstrVal = &head;
    LcAuVariant r;
    ASSERT_EQ(c.Call(3, DISPATCH_METHOD, {text, out}, &r), S_OK);
    EXPECT_EQ(r.lVal, 3);
    EXPECT_EQ(LcAuNarrowBstr(head), "ab");
    SysFreeString(head);

    // Through a VARIANT reference too; a by-value out argument is refused.
    LcAuVariant holder;
    // The reference is now to a whole VARIANT that starts empty, so the call has to set its type
    // as well as its string.
    out.vt = VT_BYREF | VT_VARIANT;
    out.pvarVal = &holder;
    ASSERT_EQ(c.Call(3, DISPATCH_METHOD, {text, out}, &r), S_OK);
    ASSERT_EQ(holder.vt, VT_BSTR);
    EXPECT_EQ(LcAuNarrowBstr(holder.bstrVal), "ab");
    unsigned argErr = 99;
    EXPECT_EQ(c.Call(3, DISPATCH_METHOD, {text, text}, &r, nullptr, &argErr), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argErr, 0u); // the last argument sits first
}

TEST(Invoke, FailedMemberFillsExcepInfoFromTheThreadsErrorInformation)
{
    Calc c;
    LcAuVariant why = LcAuVariant::Str("it broke");
    EXCEPINFO info;
    // Given an EXCEPINFO, Invoke answers DISP_E_EXCEPTION and moves the member's own code to
    // scode. The strings then belong to the caller, who frees them.
    ASSERT_EQ(c.Call(4, DISPATCH_METHOD, {why}, nullptr, &info), DISP_E_EXCEPTION);
    EXPECT_EQ(info.scode, kTestCalcError);
    EXPECT_EQ(LcAuNarrowBstr(info.bstrDescription), "it broke");
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrSource);
    EXPECT_FALSE(LcAuGetErrorInfo(nullptr)); // taken by Invoke

    // Without EXCEPINFO the member's result comes back and the information
    // stays for the caller.
    ASSERT_EQ(c.Call(4, DISPATCH_METHOD, {why}, nullptr), kTestCalcError);
    LcAuErrorInfo e;
    ASSERT_TRUE(LcAuGetErrorInfo(&e));
    EXPECT_TRUE(e.guid == IID_ITestCalc);
    EXPECT_EQ(e.hr, kTestCalcError);
}

TEST(Invoke, AFailureWithoutItsOwnInformationNeverReportsAnEarlierOne)
{
    Calc c;
    // A direct call fails and nobody takes its information.
    BSTR why = SysAllocString(u"stale");
    ASSERT_EQ(c.obj->Fail(why), kTestCalcError);
    SysFreeString(why);
    EXCEPINFO info;
    // Member 6 fails without reporting anything, so a description of "stale" here would come from
    // the call before.
    ASSERT_EQ(c.Call(6, DISPATCH_METHOD, {}, nullptr, &info), DISP_E_EXCEPTION);
    EXPECT_EQ(info.scode, E_FAIL);
    EXPECT_EQ(info.bstrDescription, nullptr);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrSource);
    // The old information is gone from the thread too, not merely left out of the answer.
    EXPECT_FALSE(LcAuGetErrorInfo(nullptr));
}

TEST(Invoke, RefusesUnknownMembersNamesAndNamedArguments)
{
    Calc c;
    LcAuVariant r;
    EXPECT_EQ(c.Call(77, DISPATCH_METHOD, {}, &r), DISP_E_MEMBERNOTFOUND);
    // LastTimesMissing has no put.
    LcAuVariant v = LcAuVariant::Bool(true);
    EXPECT_EQ(c.Call(5, DISPATCH_PROPERTYPUT, {v}, nullptr), DISP_E_MEMBERNOTFOUND);
    BSTR b = LcAuBstrFromAscii("Nope");
    const OLECHAR *names[] = {b};
    DISPID id = 0;
    EXPECT_EQ(c.obj->GetIDsOfNames(names, 1, &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, DISPID_UNKNOWN);
    SysFreeString(b);
    // Only a put's value may be named; naming the argument by its position, 0, is refused although
    // the number of arguments fits.
    DISPID named = 0;
    DISPPARAMS dp = {&v, &named, 1, 1};
    EXPECT_EQ(c.obj->Invoke(2, DISPATCH_METHOD, &dp, &r, nullptr, nullptr), DISP_E_NONAMEDARGS);
    LcAuVariant text = LcAuVariant::Str("x");
    unsigned argErr = 9;
    EXPECT_EQ(c.Call(2, DISPATCH_METHOD, {text}, &r, nullptr, &argErr), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argErr, 0u);
}

TEST(Invoke, QueryInterfaceCountsReferences)
{
    // Compared with the count before the block, so objects alive elsewhere do not matter. The
    // inner block ends first so that c, d and u have all given up their references.
    int before = TestCalc::Live();
    {
        Calc c;
        EXPECT_EQ(TestCalc::Live(), before + 1);
        LcAuPtr<IDispatch> d;
        ASSERT_EQ(c.obj->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(d.Out())), S_OK);
        LcAuPtr<IUnknown> u;
        ASSERT_EQ(c.obj->QueryInterface(IID_IUnknown, reinterpret_cast<void **>(u.Out())), S_OK);
        // Starts non-null to show that a refused QueryInterface clears the pointer.
        void *none = reinterpret_cast<void *>(1);
        EXPECT_EQ(c.obj->QueryInterface(CLSID_TestCalc, &none), E_NOINTERFACE);
        EXPECT_EQ(none, nullptr);
        EXPECT_STREQ(d->GetTypeInfo()->GetName(), "ITestCalc");
    }
    EXPECT_EQ(TestCalc::Live(), before);
}

TEST(ErrorInfo, BelongsToTheThreadThatReportedIt)
{
    // Takes whatever earlier tests left on this thread.
    LcAuGetErrorInfo(nullptr);
    LcAuReportError(CLSID_TestCalc, IID_ITestCalc, kTestCalcError, LcAuWiden("here").c_str());
    // Starts true, so the check passes only if the other thread really wrote false; the join comes
    // before the read.
    bool seenElsewhere = true;
    std::thread other([&] { seenElsewhere = LcAuGetErrorInfo(nullptr); });
    other.join();
    EXPECT_FALSE(seenElsewhere);
    LcAuErrorInfo e;
    ASSERT_TRUE(LcAuGetErrorInfo(&e));
    EXPECT_EQ(LcAuNarrow(e.description.data(), e.description.size()), "here");
    EXPECT_FALSE(LcAuGetErrorInfo(&e)); // taken once
}
