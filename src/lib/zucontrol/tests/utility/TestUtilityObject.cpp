// The utility object, through Invoke by name as a host calls it and from
// Lua as a script does: enumeration values by exact name and the factory of
// resource-string objects.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

extern "C" {
#include <lua.h>
}

#include "classes/LcAuClassTable.h"
#include "errorinfo/LcAuErrorInfo.h"
#include "lua/LcAuLua.h"
#include "attribute/tkUResource.h"
#include "control/tkControlModule.h"
#include "utility/tkUtilityObject.h"
#include "values/ValueTestKit.h"
#include "zugui/tests/viewer/ViewerTestSupport.h"

namespace
{

// Gives each test its own object. CreateInstance returns it with one reference, which TearDown
// releases; if creation failed, the pointer is null and the release is skipped.
class UtilityObject : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(tkUtilityObject::CreateInstance(&m_util), S_OK); }
    void TearDown() override
    {
        if (m_util)
            static_cast<IDispatch *>(m_util)->Release();
    }
    IDispatch *Util() { return static_cast<IDispatch *>(m_util); }
    // A new resource object through the factory.
    LcAuPtr<IDispatch> Resource()
    {
        // Only the type is given; the other two arguments of ObjectFactory are optional, and tests
        // that call it directly have to pass a "missing" variant for each.
        CallResult r = InvokeName(Util(), "ObjectFactory", DISPATCH_METHOD, {LcAuVariant::I4(1)});
        EXPECT_EQ(r.hr, S_OK);
        LcAuPtr<IDispatch> d;
        // The factory answers with VT_UNKNOWN, so IDispatch has to be asked for. If anything
        // fails, the returned pointer is empty, and callers assert it before use.
        if (r.value.vt == VT_UNKNOWN && r.value.punkVal)
            r.value.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(d.Out()));
        return d;
    }

    tkUtilityObject *m_util = nullptr;
};

TEST_F(UtilityObject, GetEnumAnswersExactNamesOnly)
{
    struct Case
    {
        const char *name;
        HRESULT hr;
        int code;
        std::int32_t value;
    } cases[] = {
        {"eCap_EXPORT_HELP", S_OK, 0, 1024},
        {"ePluginType_PROPERTY", S_OK, 0, 4},
        {"ecap_export_help", HRESULT(LcOcomErr::kResultBase), 508, 0},
        {"eCap_EXPORT_HELP ", HRESULT(LcOcomErr::kResultBase), 508, 0},
        {"", HRESULT(LcOcomErr::kResultBase), 508, 0},
    };
    // Names are matched exactly: neither another case nor a trailing space is forgiven, and both
    // give 508. The value is compared only on success, since a refused call has none to offer.
    for (const Case &c : cases) {
        CallResult r = InvokeName(Util(), "GetEnum", DISPATCH_METHOD, {LcAuVariant::Str(c.name)});
        EXPECT_EQ(r.hr, c.hr) << c.name;
        EXPECT_EQ(r.code, c.code) << c.name;
        if (c.hr == S_OK) {
            EXPECT_EQ(r.value.vt, VT_I4);
            EXPECT_EQ(r.value.lVal, c.value) << c.name;
        }
    }
}

TEST_F(UtilityObject, TheFactoryMakesDistinctResourceObjectsOfTypeOneOnly)
{
    // The variant is filled with a known value beforehand, so the check after the refused call
    // shows that the result was not written to.
    VARIANT untouched;
    untouched.vt = VT_I4;
    untouched.lVal = 77;
    VARIANT missing;
    // This is how Automation marks an optional argument that was left out. A direct call has no
    // Invoke to fill it in.
    missing.vt = VT_ERROR;
    missing.scode = DISP_E_PARAMNOTFOUND;
    EXPECT_EQ(m_util->ObjectFactory(0, missing, missing, &untouched), E_INVALIDARG);
    EXPECT_EQ(untouched.vt, VT_I4);
    EXPECT_EQ(untouched.lVal, 77);

    LcAuVariant a, b;
    ASSERT_EQ(m_util->ObjectFactory(1, missing, missing, &a), S_OK);
    ASSERT_EQ(m_util->ObjectFactory(1, missing, missing, &b), S_OK);
    ASSERT_EQ(a.vt, VT_UNKNOWN);
    ASSERT_EQ(b.vt, VT_UNKNOWN);
    // Both objects are still held here, so different addresses really mean two objects and not one
    // that is handed out twice.
    EXPECT_NE(a.punkVal, b.punkVal);
    for (const IID &iid : {IID_ItkUResource2, IID_IDispatch}) {
        void *p = nullptr;
        EXPECT_EQ(a.punkVal->QueryInterface(iid, &p), S_OK);
        if (p)
            static_cast<IUnknown *>(p)->Release();
    }
}

// The identifiers outside hosts and plug-ins compile against: the two
// interfaces, the place of each member in them, which one claims error
// information and which one failures are reported through.
// A host makes the utility object by its class through the module's class
// object, as it makes the control and the script parser.
TEST_F(UtilityObject, TheModuleMakesItByItsClass)
{
    IClassFactory *factory = nullptr;
    ASSERT_EQ(
        DllGetClassObject(CLSID_tkUtilityObject, IID_IClassFactory, reinterpret_cast<void **>(&factory)),
        S_OK);
    ItkUtilityObject *util = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_ItkUtilityObject, reinterpret_cast<void **>(&util)), S_OK);
    // Released before the object is used, which shows that the object doesn't need its factory to
    // stay alive.
    factory->Release();
    ASSERT_NE(util, nullptr);
    CallResult r = InvokeName(util, "GetEnum", DISPATCH_METHOD, {LcAuVariant::Str("eCap_EXPORT_HELP")});
    EXPECT_EQ(r.value.lVal, 1024);
    util->Release();
}

TEST_F(UtilityObject, TheResourceObjectAnswersBothInterfaceIdentifiers)
{
    // Programs built earlier have these identifiers compiled in, so a changed digit would cut them
    // off even though everything here still builds.
    EXPECT_EQ(LcAuClassTable::GuidToString(IID_ItkUResource2), "{6F7E4150-8466-44E4-B585-276A5562C7FB}");
    EXPECT_EQ(LcAuClassTable::GuidToString(IID_ItkUResource), "{B0E23EA7-8598-47EC-8242-AE444037ED47}");
    LcAuPtr<IDispatch> res = Resource();
    ASSERT_TRUE(res);
    // Each successful query adds a reference, which has to be released at once or the object would
    // never be freed.
    for (const IID &iid : {IID_ItkUResource, IID_ItkUResource2, IID_IDispatch, IID_IUnknown}) {
        void *p = nullptr;
        EXPECT_EQ(res->QueryInterface(iid, &p), S_OK) << LcAuClassTable::GuidToString(iid);
        if (p)
            static_cast<IUnknown *>(p)->Release();
    }
    // MakeTempFileName is the last entry of the first form, CleanAutoDeleteDir
    // the first of the second.
    const std::pair<const char *, DISPID> members[] = {{"CurPrimaryLocaleCode", 1610743808},
                                                       {"AddStrings", 1610743812},
                                                       {"MakeTempFileName", 1610743813},
                                                       {"CleanAutoDeleteDir", 1610809344}};
    // The ids follow the position in the interface: AddStrings is 1610743808 + 4 and
    // MakeTempFileName comes right after it. The second interface starts a new block 65536 higher,
    // at 1610809344. Inserting or moving a member would shift the ids that follow.
    for (const auto &m : members)
        EXPECT_EQ(IdOf(res.Get(), m.first), m.second) << m.first;

    LcAuPtr<ISupportErrorInfo> support;
    ASSERT_EQ(res->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void **>(support.Out())), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_ItkUResource2), S_OK);
    // Error support is claimed for the second interface only, although the report below carries
    // the identifier of the first. Hosts can see both answers, so the two are checked separately.
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_ItkUResource), S_FALSE);

    // A folder outside the private temporary folder is refused (508); the
    // report names ItkUResource.
    LcAuPtr<ItkUResource2> direct;
    // The method is called through the interface itself and not through Invoke, so the error has
    // to be fetched from the error information by hand.
    ASSERT_EQ(res->QueryInterface(IID_ItkUResource2, reinterpret_cast<void **>(direct.Out())), S_OK);
    BSTR folder = LcAuBstrFromAscii("/");
    VARIANT missing;
    VariantInit(&missing);
    missing.vt = VT_ERROR;
    missing.scode = DISP_E_PARAMNOTFOUND;
    // Clears what an earlier call may have left, so that the report read below can only come from
    // AddStrings.
    LcAuSetErrorInfo(nullptr);
    EXPECT_TRUE(FAILED(direct->AddStrings(folder, missing, missing)));
    // The caller owns a BSTR it passes in, so it is freed here whether or not the call succeeded.
    SysFreeString(folder);
    LcAuErrorInfo info;
    ASSERT_TRUE(LcAuGetErrorInfo(&info));
    EXPECT_EQ(LcAuClassTable::GuidToString(info.guid), LcAuClassTable::GuidToString(IID_ItkUResource));
    // The interface returns just a failed HRESULT; the code 508 is taken out of the description
    // text.
    EXPECT_EQ(ErrorCodeOf(LcAuNarrow(info.description.c_str(), info.description.size())), 508);
}

TEST_F(UtilityObject, FindStringFallsBackToTheDefault)
{
    LcAuPtr<IDispatch> res = Resource();
    ASSERT_TRUE(res);
    // Establishes first that the key is unknown, otherwise FindString could return a stored text
    // and the default would not be tested.
    CallResult has =
        InvokeName(res.Get(), "HasString", DISPATCH_METHOD, {LcAuVariant::Str("no.such.key.here")});
    EXPECT_EQ(has.value.boolVal, VARIANT_FALSE);
    CallResult r = InvokeName(res.Get(), "FindString", DISPATCH_METHOD,
                              {LcAuVariant::Str("no.such.key.here"), LcAuVariant::Str("fallback")});
    ASSERT_EQ(r.hr, S_OK);
    EXPECT_EQ(LcAuNarrowBstr(r.value.bstrVal), "fallback");
    r = InvokeName(res.Get(), "FindString", DISPATCH_METHOD,
                   {LcAuVariant::Str("no.such.key.here"), LcAuVariant::Str("")});
    EXPECT_EQ(LcAuNarrowBstr(r.value.bstrVal), "");
}

TEST_F(UtilityObject, ScriptsReachTheValuesAndTheFactory)
{
    LcAuLua lua;
    ASSERT_TRUE(lua.SetGlobal("util", Util()));
    // The method is taken with a dot for pcall, so util is passed as its first argument by hand.
    // If GetEnum did not raise an error, refused would be false and read as 0 below.
    ASSERT_TRUE(lua.Run("help = util:GetEnum('eCap_EXPORT_HELP')\n"
                        "local r1, r2 = util:ObjectFactory(1), util:ObjectFactory(1)\n"
                        "distinct = r1 ~= r2 and tostring(r1) == 'ItkUResource2 object'\n"
                        "local ok, err = pcall(util.GetEnum, util, 'ecap_export_help')\n"
                        "refused = not ok and err.code\n"))
        << lua.GetError();
    lua_State *L = lua.GetState();
    lua_getglobal(L, "help");
    EXPECT_EQ(lua_tointeger(L, -1), 1024);
    lua_getglobal(L, "distinct");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_getglobal(L, "refused");
    // A failed HRESULT is negative as a signed 32-bit number, while Lua may hold it in a wider
    // integer. Casting both sides to 32 unsigned bits compares the same bits whichever sign the
    // script saw.
    EXPECT_EQ(static_cast<std::uint32_t>(lua_tointeger(L, -1)),
              static_cast<std::uint32_t>(HRESULT(LcOcomErr::kResultBase)));
    // Each lua_getglobal pushed one value, so three are taken off to leave the stack as it was.
    lua_pop(L, 3);
}

} // namespace
