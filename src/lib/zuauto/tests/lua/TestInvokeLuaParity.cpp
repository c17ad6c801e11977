// One table of calls made through Invoke (by name) and through the Lua
// binding: both give the same results and the same failures.
#include <gtest/gtest.h>

#include "dispatch/TestCalc.h"
#include "lua/LcAuLua.h"

extern "C" {
#include <lua.h>
}

namespace
{
// One list of calls is played against two TestCalc objects, one through Invoke and one through
// Lua, and the answers are compared as text. ByInvoke builds VARIANTs from the Lua literals and
// prints the result and the out arguments; ByLua pastes the same literals into a script that
// prints in the same form. The calls build on each other, as the first put of Value feeds the
// Scale calls after it, so both objects must get them in the same order.
struct Call
{
    const char *member;
    std::uint16_t flags;
    std::vector<const char *> args; // Lua literals; "nil" leaves one out
};

// Picks the type Lua would give the literal: "2" becomes an I4, "1.5" an R8, and quoted text a
// string without its quotes. Escapes inside the quotes are not decoded.
LcAuVariant FromLiteral(const std::string &text)
{
    if (text == "nil") {
        LcAuVariant v;
        v.vt = VT_ERROR;
        v.scode = DISP_E_PARAMNOTFOUND;
        return v;
    }
    if (text.front() == '"')
        return LcAuVariant::Str(text.substr(1, text.size() - 2).c_str());
    if (text.find('.') != std::string::npos)
        return LcAuVariant::R8(std::stod(text));
    return LcAuVariant::I4(std::stoi(text));
}

std::string Show(const VARIANT &v)
{
    LcAuVariant text;
    if (v.vt == VT_EMPTY)
        return "nil";
    // VARIANT_ALPHABOOL yields True and False, the words ByLua's script prints; without it a
    // boolean would read -1 or 0.
    if (FAILED(VariantChangeType(&text, &v, VARIANT_ALPHABOOL, VT_BSTR)))
        return "?";
    return LcAuNarrowBstr(text.bstrVal);
}

// The results (result first, then out arguments) or "error <code>".
std::string ByInvoke(ITestCalc *calc, const Call &c)
{
    BSTR name = LcAuBstrFromAscii(c.member);
    const OLECHAR *names[] = {name};
    DISPID id = 0;
    calc->GetIDsOfNames(names, 1, &id);
    SysFreeString(name);
    // Needed for the parameter list. Where no entry fits, m is null and the call goes out without
    // arguments, so that Invoke itself refuses it.
    const LcAuMember *m = calc->GetTypeInfo()->Find(id, c.flags);
    std::vector<LcAuVariant> given;
    for (const char *a : c.args)
        given.push_back(FromLiteral(a));
    // Sized once, before any pointer into it is taken; growing it later would leave the references
    // in passed dangling.
    std::vector<LcAuVariant> outs(m ? m->paramCount : 0);
    std::vector<VARIANT> passed;
    for (unsigned i = 0; m && i < m->paramCount; ++i) {
        VARIANT p;
        // An out parameter gets a reference even though the call list does not mention it.
        // Literals are matched by parameter position, so a member's in parameters must come before
        // its out ones, as in Split.
        if (m->params[i].flags & kLcAuOut) {
            p.vt = VT_BYREF | VT_VARIANT;
            p.pvarVal = &outs[i];
        } else if (i < given.size()) {
            p = given[i];
        } else {
            // Nothing is passed for a missing literal, so Invoke sees the short count; "nil", by
            // contrast, is passed as a left-out argument.
            continue;
        }
        passed.insert(passed.begin(), p);
    }
    DISPID put = DISPID_PROPERTYPUT;
    bool isPut = c.flags == DISPATCH_PROPERTYPUT;
    DISPPARAMS dp = {passed.data(), isPut ? &put : nullptr, unsigned(passed.size()), isPut ? 1u : 0u};
    LcAuVariant result;
    EXCEPINFO info = {};
    HRESULT hr = calc->Invoke(id, c.flags, &dp, &result, &info, nullptr);
    // The member itself failed, so the code that matters is in scode. Calls Invoke refuses,
    // handled below, print a code only.
    if (hr == DISP_E_EXCEPTION) {
        std::string d = LcAuNarrowBstr(info.bstrDescription);
        SysFreeString(info.bstrDescription);
        SysFreeString(info.bstrSource);
        char code[16];
        std::snprintf(code, sizeof code, "%08X", unsigned(info.scode));
        return "error " + d + " " + code;
    }
    if (FAILED(hr)) {
        char code[16];
        std::snprintf(code, sizeof code, "%08X", unsigned(hr));
        return std::string("error ") + code;
    }
    // A member without a result starts from empty text, so a successful put yields "", the same as
    // Lua's empty result list.
    std::string s = m && m->result != VT_EMPTY ? Show(result) : "";
    for (unsigned i = 0; m && i < m->paramCount; ++i)
        if (m->params[i].flags & kLcAuOut)
            s += (s.empty() ? "" : ",") + Show(outs[i]);
    return s;
}

// Lua's answer in the same form.
std::string ByLua(LcAuLua &lua, const Call &c)
{
    std::string args;
    for (const char *a : c.args)
        args += (args.empty() ? "" : ", ") + std::string(a);
    const std::string m = c.member;
    std::string call = c.flags == DISPATCH_PROPERTYPUT   ? "calc." + m + " = " + args
                       : c.flags == DISPATCH_PROPERTYGET ? "return calc." + m
                                                         : "return calc:" + m + "(" + args + ")";
    // The show function evens out the formats: Scale of 2 and 3 on a Value of 7 is 42.0 in Lua but
    // prints as 42, as the VARIANT conversion does. table.pack keeps the number of results, so a
    // nil among them still counts.
    std::string script =
        "local function show(v) if type(v) == 'boolean' then return v and 'True' or 'False' end "
        "if math.type(v) == 'float' and v == math.floor(v) then return string.format('%d', v) end "
        "return tostring(v) end "
        "local r = table.pack((function() " +
        call +
        " end)()) "
        "local t = {} for i = 1, r.n do t[i] = show(r[i]) end "
        "result = table.concat(t, ',')";
    if (!lua.Run(script)) {
        char code[16];
        std::snprintf(code, sizeof code, "%08X", unsigned(lua.GetErrorCode()));
        const std::string &e = lua.GetError();
        // The message ends in the code, as in "broken (0x80040000)". Cutting at the last " (0x"
        // leaves a description that contains the same characters whole.
        if (lua.GetErrorCode() == kTestCalcError)
            return "error " + e.substr(0, e.rfind(" (0x")) + " " + code;
        return std::string("error ") + code;
    }
    lua_getglobal(lua.GetState(), "result");
    // Copied before the pop, since Lua guarantees the pointer only while the string is still on
    // the stack.
    std::string out = lua_tostring(lua.GetState(), -1);
    lua_pop(lua.GetState(), 1);
    return out;
}
} // namespace

TEST(InvokeLuaParity, SameResultsAndFailuresBothWays)
{
    const Call calls[] = {
        {"Value", DISPATCH_PROPERTYPUT, {"7"}},
        {"Value", DISPATCH_PROPERTYGET, {}},
        {"Scale", DISPATCH_METHOD, {"1.5"}},
        {"LastTimesMissing", DISPATCH_PROPERTYGET, {}},
        {"Scale", DISPATCH_METHOD, {"2", "3"}},
        {"Scale", DISPATCH_METHOD, {"2", "nil"}},
        {"LastTimesMissing", DISPATCH_PROPERTYGET, {}},
        {"Scale", DISPATCH_METHOD, {"\"2.5\"", "\"2\""}},
        {"Scale", DISPATCH_METHOD, {"\"x\""}},
        {"Scale", DISPATCH_METHOD, {}},
        {"Split", DISPATCH_METHOD, {"\"head,rest\""}},
        {"Split", DISPATCH_METHOD, {"\"nocomma\""}},
        {"Name", DISPATCH_PROPERTYPUT, {"42"}},
        {"Name", DISPATCH_PROPERTYGET, {}},
        {"Fail", DISPATCH_METHOD, {"\"broken\""}},
        {"Value", DISPATCH_PROPERTYPUT, {"\"12\""}},
        {"Value", DISPATCH_PROPERTYPUT, {"\"twelve\""}},
        {"Value", DISPATCH_PROPERTYGET, {}},
    };
    LcAuPtr<ITestCalc> viaInvoke = LcAuPtr<ITestCalc>::Adopt(new TestCalc);
    LcAuPtr<ITestCalc> viaLua = LcAuPtr<ITestCalc>::Adopt(new TestCalc);
    LcAuLua lua;
    lua.SetGlobal("calc", viaLua.Get());
    for (const Call &c : calls) {
        std::string a = ByInvoke(viaInvoke.Get(), c), b = ByLua(lua, c);
        EXPECT_EQ(a, b) << c.member << " " << c.flags;
    }
    // A few answers spelled out, so both ways cannot be wrong together.
    EXPECT_EQ(ByInvoke(viaInvoke.Get(), {"Split", DISPATCH_METHOD, {"\"ab,c\""}}), "1,ab");
    EXPECT_EQ(ByInvoke(viaInvoke.Get(), {"Fail", DISPATCH_METHOD, {"\"no\""}}), "error no 80040000");
    EXPECT_EQ(ByInvoke(viaInvoke.Get(), {"Scale", DISPATCH_METHOD, {}}), "error 8002000E");
    // The put of "twelve" was refused, so the 12 put before it still stands.
    EXPECT_EQ(ByInvoke(viaInvoke.Get(), {"Value", DISPATCH_PROPERTYGET, {}}), "12");
}
