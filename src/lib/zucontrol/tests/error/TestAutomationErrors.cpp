// Texts and results of automation errors, the localisation set, and the
// catch sequence at a member's edge, from C++ and from a Lua script.
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "classes/LcAuClassTable.h"
#include "dispatch/LcAuDispatchImpl.h"
#include "error/LcOcomErrorSource.h"
#include "errorinfo/LcAuErrorInfo.h"
#include "lua/LcAuLua.h"
#include "resource/LcUResource.h"
#include "resource/LcUResourceParser.h"
#include "string/LcUWideStringBuffer.h"
#include "variant/LcAuBstr.h"

namespace
{
std::string Utf8(const LcUWideString &s)
{
    return LcAuNarrow(s.GetString(), s.GetString() ? std::size_t(s.GetLength()) : 0);
}

std::string Describe(const LcOcomErr &e, HRESULT *hr)
{
    LcUWideString text;
    *hr = LoadErrorString(e, &text);
    return Utf8(text);
}

LcAuWideText Wide(const char *s)
{
    return LcAuWiden(s);
}

constexpr HRESULT kBase = static_cast<HRESULT>(0x80040000u);
constexpr IID IID_Reporter = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};

// The localisation set is process-wide: each test that names one puts the
// module's table back when it ends.
struct SetName
{
    explicit SetName(const char *name) { SetErrorLocalisationSet(Wide(name).c_str()); }
    ~SetName() { SetErrorLocalisationSet(nullptr); }
};

// Loads the set shipped beside the libraries and removes it again.
struct ShippedSet
{
    ShippedSet()
    {
        FILE *f = std::fopen(TK_BINARY_DIR "/lib/zucontrols_localise.name", "r");
        EXPECT_NE(f, nullptr);
        if (f) {
            LcUResourceParser parser;
            loaded = LcUResource::AddStrings(f, nullptr, &parser) == 1;
            std::fclose(f);
        }
    }
    ~ShippedSet()
    {
        for (int i = 0; i <= 13; ++i)
            LcUResource::RemoveString(("zucontrols_localise_res_" + std::to_string(i)).c_str());
    }
    bool loaded = false;
};
} // namespace

TEST(AutomationErrors, EveryCodeAnswers0x80040000WithItsText)
{
    // The localisation set is process-wide and a control sets it; this test
    // reads the module's own table, whatever ran before it.
    SetErrorLocalisationSet(nullptr);
    const struct
    {
        int code;
        const char *text;
    } cases[] = {
        {500, "<<Tarnwick Error - Unspecific>>"},
        {501, "<<Tarnwick Error - Unspecific COM error>>"},
        {503, "<<Tarnwick Error - Read only>>"},
        {504, "<<Tarnwick Error - Lock failed>>"},
        {505, "<<Tarnwick Error - Invalid object>>"},
        {506, "<<Tarnwick Error - Not implemented>>"},
        {507, "<<Tarnwick Error - Invalid index>>"},
        {508, "<<Tarnwick Error - Invalid argument>>"},
        {509, "<<Tarnwick Error - First node must be root partition>>"},
        {510, "<<Tarnwick Error - Object not 'New'>>"},
        {511, "<<Tarnwick Error - Element not present>>"},
        {512, "<<Tarnwick Error - New node must be child of last node>>"},
        {513, "<<Tarnwick Error - Object status invalidated>>"},
        // Codes the table lacks take string 502's format.
        {499, "<<Tarnwick Error - (failed to load error string (499))>>"},
        {514, "<<Tarnwick Error - (failed to load error string (514))>>"},
        {-7, "<<Tarnwick Error - (failed to load error string (-7))>>"},
    };
    for (const auto &c : cases) {
        HRESULT hr = 0;
        EXPECT_EQ(Describe(LcOcomErr(c.code, 0), &hr), c.text) << c.code;
        EXPECT_EQ(hr, kBase) << c.code;
    }
}

TEST(AutomationErrors, TextErrorsCarryTheirOwnDescriptionAndDetail)
{
    HRESULT hr = 0;
    EXPECT_EQ(Describe(LcOcomErr(Wide("abc").c_str(), 0), &hr), "abc");
    EXPECT_EQ(hr, kBase);
    EXPECT_EQ(Describe(LcOcomErr(Wide("abc").c_str(), 5), &hr), "abc");
    EXPECT_EQ(hr, static_cast<HRESULT>(0x80040005u));
    // A copy is deep.
    LcOcomErr *original = new LcOcomErr(Wide("kept").c_str(), 0);
    LcOcomErr copy(*original);
    delete original;
    EXPECT_EQ(Utf8(copy.GetText()), "kept");
}

TEST(AutomationErrors, LocalisationSetIsReadAtCodeMinus500)
{
    ShippedSet shipped;
    ASSERT_TRUE(shipped.loaded);
    SetName name("zucontrols_localise");
    HRESULT hr = 0;
    EXPECT_EQ(Describe(LcOcomErr(513, 0), &hr), "<<Tarnwick Error - Object status invalidated>>");
    LcUResource::AddString("zucontrols_localise_res_5", Wide("Objet non valable").c_str());
    EXPECT_EQ(Describe(LcOcomErr(505, 0), &hr), "Objet non valable");
    EXPECT_EQ(hr, kBase);
    // An empty entry, or one the set lacks, gives the fixed fallback and
    // never the module's own text.
    LcUResource::AddString("zucontrols_localise_res_5", Wide("").c_str());
    EXPECT_EQ(Describe(LcOcomErr(505, 0), &hr),
              "Tarnwick Error - (failed to load error string (505) and default)");
    EXPECT_EQ(Describe(LcOcomErr(499, 0), &hr),
              "Tarnwick Error - (failed to load error string (499) and default)");
    // A set entry is a plain text: conversions in it are never formatted.
    LcUResource::AddString("zucontrols_localise_res_2", Wide("%s%s%n").c_str());
    EXPECT_EQ(Describe(LcOcomErr(502, 0), &hr), "%s%s%n");
}

TEST(AutomationErrors, AnEmptySetNameGoesBackToTheModuleTable)
{
    SetName name("");
    HRESULT hr = 0;
    EXPECT_EQ(Describe(LcOcomErr(503, 0), &hr), "<<Tarnwick Error - Read only>>");
}

TEST(AutomationErrors, CatchSequenceReportsEachKindOfFailure)
{
    // The state object's row of the control library's class table names the
    // source by its programmatic identifier.
    std::string progId;
    ASSERT_TRUE(LcAuClassTable::ProgIDFromCLSID(CLSID_tkOpState, &progId));
    EXPECT_EQ(progId, "TarnwickFullCtrlAPI.tkOpState.4");
    LcOcomErrorSource source(CLSID_tkOpState, IID_Reporter);
    LcAuErrorInfo info;
    LcAuGetErrorInfo(nullptr);

    // A coded error.
    EXPECT_EQ(source.Guard([]() -> HRESULT { throw LcOcomErr(513, 0); }), kBase);
    ASSERT_TRUE(LcAuGetErrorInfo(&info));
    EXPECT_EQ(LcAuNarrow(info.description.data(), info.description.size()),
              "<<Tarnwick Error - Object status invalidated>>");
    EXPECT_TRUE(info.guid == IID_Reporter);
    EXPECT_EQ(LcAuNarrow(info.source.data(), info.source.size()), progId);

    // A failed call without an interface identifier: error 501, whatever
    // its own result.
    EXPECT_EQ(source.Guard([]() -> HRESULT { throw LcAuComError(E_NOINTERFACE); }), kBase);
    ASSERT_TRUE(LcAuGetErrorInfo(&info));
    EXPECT_EQ(LcAuNarrow(info.description.data(), info.description.size()),
              "<<Tarnwick Error - Unspecific COM error>>");
    EXPECT_TRUE(info.guid == IID_Reporter);

    // With one: its own description, identifier and result.
    LcAuErrorInfo callee;
    callee.guid = {0xABCDEF01, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    callee.description = Wide("callee says no");
    callee.hr = E_INVALIDARG;
    EXPECT_EQ(source.Guard([&]() -> HRESULT { throw LcAuComError(E_INVALIDARG, callee); }), E_INVALIDARG);
    ASSERT_TRUE(LcAuGetErrorInfo(&info));
    EXPECT_EQ(LcAuNarrow(info.description.data(), info.description.size()), "callee says no");
    EXPECT_TRUE(info.guid == callee.guid);
    callee.description.clear();
    EXPECT_EQ(source.Guard([&]() -> HRESULT { throw LcAuComError(E_INVALIDARG, callee); }), E_INVALIDARG);
    ASSERT_TRUE(LcAuGetErrorInfo(&info));
    EXPECT_EQ(LcAuNarrow(info.description.data(), info.description.size()), "Unknown Error");

    // Anything else: error 500.
    EXPECT_EQ(source.Guard([]() -> HRESULT { throw std::runtime_error("x"); }), kBase);
    ASSERT_TRUE(LcAuGetErrorInfo(&info));
    EXPECT_EQ(LcAuNarrow(info.description.data(), info.description.size()),
              "<<Tarnwick Error - Unspecific>>");

    // A body that returns leaves the error information alone.
    EXPECT_EQ(source.Guard([]() -> HRESULT { return E_FAIL; }), E_FAIL);
    EXPECT_FALSE(LcAuGetErrorInfo(&info));
}

namespace
{
// An automation object whose member raises a coded error through the catch
// sequence, for the Lua binding.
extern const LcAuMemberTable kRaiserTable;
class Raiser : public LcAuDispatchImpl<IDispatch>, public LcOcomErrorSource
{
public:
    Raiser() : LcAuDispatchImpl<IDispatch>(kRaiserTable), LcOcomErrorSource(CLSID_tkOpState, IID_Reporter) {}
    HRESULT Raise(std::int32_t code)
    {
        return Guard([&]() -> HRESULT { throw LcOcomErr(code, 0); });
    }
};
const LcAuParam kRaiseParams[] = {{"code", VT_I4, kLcAuIn}};
const LcAuMember kRaiserMembers[] = {
    {"Raise", 1, DISPATCH_METHOD, VT_EMPTY, kRaiseParams, 1,
     [](IDispatch *o, LcAuArgs &a) { return static_cast<Raiser *>(o)->Raise(a[0].lVal); }},
};
const LcAuMemberTable kRaiserTable("ItkRaiser", IID_Reporter, kRaiserMembers);
} // namespace

TEST(AutomationErrors, CodedErrorsReachLuaWithDescriptionAndCode)
{
    LcAuLua lua;
    LcAuPtr<IDispatch> raiser = LcAuPtr<IDispatch>::Adopt(new Raiser);
    lua.SetGlobal("obj", raiser.Get());
    ASSERT_TRUE(lua.Run(R"lua(
        for code = 500, 513 do
            local ok, e = pcall(obj.Raise, obj, code)
            assert(not ok and e.code == 0x80040000, code)
            assert(e.description:match("^<<Tarnwick Error %- "), e.description)
        end
        local ok, e = pcall(obj.Raise, obj, 513)
        assert(e.description == "<<Tarnwick Error - Object status invalidated>>")
    )lua"))
        << lua.GetError();
}
