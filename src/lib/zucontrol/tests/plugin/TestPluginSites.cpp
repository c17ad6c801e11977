// The sites automation plug-ins receive: which kind a plug-in is bound as,
// the members every site shares (by id, by name and from Lua), the site's
// keys, NotifyChange of the second property kind, and a site that outlives
// its adaptor.
#include <unistd.h>

#include "PluginTestKit.h"
#include "lock/LcOcomLockSet.h"
#include "standard/LcOpBackgroundElement.h"
#include "state/LcOpAutoLock.h"
#include "plugin/tkPluginSite.h"
#include "state/LcOpUserPropertyData.h"
#include "watcher/LcOpStateWatcher.h"

namespace
{
using namespace plugintest;

// The user-property events a kernel raises, as "<type>:<class>[:path]".
class UserPropertyEvents : public LcOpStateWatcher
{
public:
    explicit UserPropertyEvents(LcOpKernel *kernel) : m_kernel(kernel)
    {
        BeginNoWatch(kernel);
        AddWatch(kernel->GetUserPropertyEvent());
    }
    void Notify(unsigned, Access) override {}
    void NotifyEvent(const LcOpStateEvent *, Access) override
    {
        const LcOpUserPropertyData &data = m_kernel->GetUserPropertyEvent()->GetData();
        m_seen.push_back(std::to_string(data.GetType()) + ":" +
                         (data.GetAttributeClassName() ? data.GetAttributeClassName() : "") +
                         (data.GetPath() ? ":path" : ""));
    }
    LcOpKernel *m_kernel;
    std::vector<std::string> m_seen;
};

class PluginSites : public PluginFixture
{
protected:
    // Creates the plug-in; its site, counted.
    LcAuPtr<IDispatch> SiteOf(const char *progId, std::int32_t *handle = nullptr)
    {
        CallResult made = Create(progId);
        EXPECT_EQ(made.hr, S_OK) << progId;
        if (handle)
            *handle = made.value.lVal;
        return LcAuPtr<IDispatch>(LastSite());
    }
};

// The identifiers outside plug-ins compile against.
TEST(PluginSiteIdentifiers, AreThoseOfTheTypeLibrary)
{
    const std::pair<const IID *, const char *> ids[] = {
        {&IID_ItkBase, "{0FE377C3-CD02-11D4-A060-00B0D011BBC8}"},
        {&IID_ItkPlugin_Site, "{136EB538-DBD6-11D4-A061-00B0D011BBC8}"},
        {&IID_ItkExportPlugin_Site, "{136EB53C-DBD6-11D4-A061-00B0D011BBC8}"},
        {&IID_ItkCollidorPlugin_Site, "{7CA0D677-EAFF-11D4-A066-00B0D011BBC8}"},
        {&IID_ItkPropertyPlugin_Site, "{6F003D61-4883-11D5-A06C-00B0D011BBC8}"},
        {&IID_ItkPropertyPlugin2_Site, "{449E9ECF-E523-4154-8FF1-6E21F323A5B7}"},
        {&IID_ItkVistrelPlugin_Site, "{EAA53342-B749-4EF0-9221-7E133ECC0D25}"},
        {&IID_ItkSelectionTreePlugin_Site, "{A5E0BDCA-21A6-457E-9784-55B325DFFD24}"},
    };
    for (const auto &id : ids)
        EXPECT_EQ(LcAuClassTable::GuidToString(*id.first), id.second);
}

TEST_F(PluginSites, EachKindGetsItsOwnSite)
{
    struct Case
    {
        const char *progId;
        const char *adaptor;
        const char *site;
        const IID &iid;
        bool notifies;
    } cases[] = {
        {"TkTest.Export", "tkCOMExportPluginBase_Alpha", "tkExportPlugin_Site", IID_ItkExportPlugin_Site,
         false},
        // Both property interfaces: the first form wins, and its site has
        // no NotifyChange.
        {"TkTest.TwoProps", "tkCOMPropertyPluginBase_Both", "tkPropertyPlugin_Site",
         IID_ItkPropertyPlugin_Site, false},
        {"TkTest.Props2", "tkCOMPropertyPlugin2Base_Second", "tkPropertyPlugin2_Site",
         IID_ItkPropertyPlugin2_Site, true},
    };
    for (const Case &c : cases) {
        LcAuPtr<IDispatch> site = SiteOf(c.progId);
        ASSERT_TRUE(site) << c.progId;
        EXPECT_NE(LcOpDB::GetPluginByName(c.adaptor), nullptr) << c.adaptor;
        EXPECT_EQ(LcAuNarrowBstr(InvokeName(site.Get(), "ObjectName", DISPATCH_PROPERTYGET).value.bstrVal),
                  c.site);
        IUnknown *itf = nullptr;
        EXPECT_EQ(site->QueryInterface(c.iid, reinterpret_cast<void **>(&itf)), S_OK) << c.site;
        if (itf)
            itf->Release();
        EXPECT_EQ(site->QueryInterface(IID_ItkPlugin_Site, reinterpret_cast<void **>(&itf)), S_OK) << c.site;
        if (itf)
            itf->Release();
        EXPECT_EQ(site->QueryInterface(IID_ItkBase, reinterpret_cast<void **>(&itf)), S_OK) << c.site;
        if (itf)
            itf->Release();
        EXPECT_EQ(IdOf(site.Get(), "NotifyChange") != DISPID_UNKNOWN, c.notifies) << c.site;
        // Error information is claimed for the site's own interface only.
        LcAuPtr<ISupportErrorInfo> support;
        ASSERT_EQ(site->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void **>(support.Out())),
                  S_OK);
        EXPECT_EQ(support->InterfaceSupportsErrorInfo(c.iid), S_OK);
        EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_ItkPlugin_Site), S_FALSE);
    }
    LcOpPlugin *both = LcOpDB::GetPluginByName("tkCOMPropertyPluginBase_Both");
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->GetType(), LcOpPlugin::ePLUGIN_PROPERTY);
    EXPECT_EQ(AdvisedSites(), 3);
}

// The members every site shares, by dispatch id and by name.
TEST_F(PluginSites, TheSharedMembersAnswerByIdAndByName)
{
    std::int32_t handle = 0;
    LcAuPtr<IDispatch> site = SiteOf("TkTest.Export", &handle);
    ASSERT_TRUE(site);
    ASSERT_NE(handle, 0);
    struct Read
    {
        const char *name;
        DISPID id;
        VARTYPE vt;
        std::int32_t value;
    } reads[] = {
        {"tkReadOnly", 1610743808, VT_BOOL, VARIANT_FALSE},
        {"tkInvalidated", 1610743809, VT_BOOL, VARIANT_FALSE},
        {"tkHandle", 1610743810, VT_I4, handle},
        {"tkID", 1610743811, VT_I4, handle},
        {"tkProcess", 1610743813, VT_I4, static_cast<std::int32_t>(getpid())},
        {"tkOwn", 1610743818, VT_BOOL, VARIANT_FALSE},
    };
    for (const Read &r : reads) {
        ASSERT_EQ(IdOf(site.Get(), r.name), r.id) << r.name;
        for (const CallResult &got : {InvokeId(site.Get(), r.id, DISPATCH_PROPERTYGET),
                                      InvokeName(site.Get(), r.name, DISPATCH_PROPERTYGET)}) {
            ASSERT_EQ(got.hr, S_OK) << r.name;
            EXPECT_EQ(got.value.vt, r.vt) << r.name;
            EXPECT_EQ(r.vt == VT_BOOL ? got.value.boolVal : got.value.lVal, r.value) << r.name;
        }
    }
    // Not implemented on a site: 506, and Copy leaves its result empty.
    CallResult copy = InvokeId(site.Get(), 1610743820, DISPATCH_METHOD);
    EXPECT_EQ(copy.code, 506);
    EXPECT_EQ(copy.value.vt, VT_EMPTY);
    EXPECT_EQ(InvokeName(site.Get(), "Xtension", DISPATCH_METHOD, {LcAuVariant::I4(1)}).code, 506);
    // Inside the control nobody stores an application object.
    CallResult app = InvokeId(site.Get(), 1610809344, DISPATCH_METHOD);
    ASSERT_EQ(app.hr, S_OK);
    EXPECT_EQ(app.value.vt, VT_DISPATCH);
    EXPECT_EQ(app.value.pdispVal, nullptr);

    // Own: only VARIANT_TRUE (-1) sets it.
    struct Own
    {
        LcAuVariant value;
        VARIANT_BOOL stored;
    } owns[] = {{LcAuVariant::I4(1), VARIANT_FALSE},
                {LcAuVariant::Bool(true), VARIANT_TRUE},
                {LcAuVariant::Bool(false), VARIANT_FALSE}};
    for (const Own &o : owns) {
        VARIANT_BOOL value =
            o.value.vt == VT_BOOL ? o.value.boolVal : static_cast<VARIANT_BOOL>(o.value.lVal);
        ASSERT_EQ(InvokeName(site.Get(), "tkOwn", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(0)}).hr, S_OK);
        LcAuVariant arg;
        arg.vt = VT_BOOL;
        arg.boolVal = value;
        ASSERT_EQ(InvokeId(site.Get(), 1610743818, DISPATCH_PROPERTYPUT, {arg}).hr, S_OK);
        EXPECT_EQ(InvokeName(site.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, o.stored);
    }

    RunLua({{"site", site.Get()}}, "assert(site.ObjectName == 'tkExportPlugin_Site')\n"
                                   "assert(site.tkReadOnly == false and site.tkInvalidated == false)\n"
                                   "assert(site.tkHandle == " +
                                       std::to_string(handle) +
                                       " and site.tkID == site.tkHandle)\n"
                                       "assert(site:GetApplication() == nil)\n"
                                       "assert(code_of(site.Copy, site) ~= '')\n");

    // Invalidated: the handle goes, and the adaptor is no longer reached.
    ASSERT_EQ(InvokeName(site.Get(), "tkInvalidate", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(InvokeName(site.Get(), "tkInvalidated", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    EXPECT_EQ(InvokeName(site.Get(), "tkHandle", DISPATCH_PROPERTYGET).value.lVal, 0);
    EXPECT_EQ(InvokeName(site.Get(), "tkID", DISPATCH_PROPERTYGET).value.lVal, 0);
    EXPECT_EQ(InvokeName(site.Get(), "GetApplication", DISPATCH_METHOD).code, 505);
}

// Keys, never addresses: tkInit and tkLock take only keys handed out.
TEST_F(PluginSites, TheSiteTakesKeysOnly)
{
    std::int32_t handle = 0;
    LcAuPtr<IDispatch> site = SiteOf("TkTest.Export", &handle);
    ASSERT_TRUE(site);
    const std::int32_t bogus[] = {handle + 1, 0, -1,
                                  static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(
                                      LcOpDB::GetPluginByName("tkCOMExportPluginBase_Alpha")))};
    for (std::int32_t key : bogus) {
        EXPECT_EQ(
            InvokeName(site.Get(), "tkInit", DISPATCH_METHOD, {LcAuVariant::I4(key), LcAuVariant::I4(0)}).hr,
            E_FAIL)
            << key;
        EXPECT_EQ(InvokeName(site.Get(), "tkLock", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(key)}).code, 505)
            << key;
    }
    // Its own key, but the site's lock belongs to no review state: nothing
    // to bind under.
    EXPECT_EQ(
        InvokeName(site.Get(), "tkInit", DISPATCH_METHOD, {LcAuVariant::I4(handle), LcAuVariant::I4(0)}).hr,
        E_FAIL);
    EXPECT_EQ(InvokeName(site.Get(), "tkHandle", DISPATCH_PROPERTYGET).value.lVal, handle);
    // Given the state object's lock, it binds again under the state's
    // permanent lock.
    CallResult lock = InvokeName(State(), "tkLock", DISPATCH_PROPERTYGET);
    ASSERT_EQ(InvokeName(site.Get(), "tkLock", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(lock.value.lVal)}).hr,
              S_OK);
    EXPECT_EQ(
        InvokeName(site.Get(), "tkInit", DISPATCH_METHOD, {LcAuVariant::I4(handle), LcAuVariant::I4(0)}).hr,
        S_OK);
    EXPECT_EQ(InvokeName(site.Get(), "tkHandle", DISPATCH_PROPERTYGET).value.lVal, handle);
    EXPECT_EQ(InvokeName(site.Get(), "tkInvalidated", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
    // Once invalidated the adaptor's key is gone with the site's binding,
    // so it binds nothing any more.
    ASSERT_EQ(InvokeName(site.Get(), "tkInvalidate", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(
        InvokeName(site.Get(), "tkInit", DISPATCH_METHOD, {LcAuVariant::I4(handle), LcAuVariant::I4(0)}).hr,
        E_FAIL);
}

TEST_F(PluginSites, NotifyChangeTellsTheReviewOfTheStateItIsGiven)
{
    LcAuPtr<IDispatch> site = SiteOf("TkTest.Props2");
    ASSERT_TRUE(site);
    UserPropertyEvents events(m_kernel.get());
    const DISPID id = 1610874880;
    ASSERT_EQ(IdOf(site.Get(), "NotifyChange"), id);
    // Both optional arguments left out: no path, no class name.
    ASSERT_EQ(InvokeId(site.Get(), id, DISPATCH_METHOD, {Dispatch(State())}).hr, S_OK);
    ASSERT_EQ(InvokeName(site.Get(), "NotifyChange", DISPATCH_METHOD,
                         {Dispatch(State()), LcAuVariant(), LcAuVariant::Str("TkTestClass")})
                  .hr,
              S_OK);
    RunLua({{"site", site.Get()}, {"m_state", State()}}, "site:NotifyChange(m_state, nil, 'FromLua')\n");
    EXPECT_EQ(events.m_seen, (std::vector<std::string>{"3:", "3:TkTestClass", "3:FromLua"}));
    // A path of the review: the record carries its link.
    RunLua({{"site", site.Get()}, {"m_state", State()}}, R"(
        local sel = m_state:ObjectFactory(18)
        sel:SelectAll()
        local path = sel:Paths():Item(1)
        site:NotifyChange(m_state, path, 'WithPath')
    )");
    ASSERT_EQ(events.m_seen.size(), 4u);
    EXPECT_EQ(events.m_seen[3], "3:WithPath:path");
    events.m_seen.resize(3);

    // No review state anywhere: 505 and nothing raised.
    EXPECT_EQ(InvokeId(site.Get(), id, DISPATCH_METHOD, {Dispatch(nullptr)}).code, 505);
    // A path argument that is no path object of this module: 505.
    EXPECT_EQ(InvokeId(site.Get(), id, DISPATCH_METHOD, {Dispatch(State()), Dispatch(State())}).code, 505);
    EXPECT_EQ(events.m_seen.size(), 3u);
}

TEST_F(PluginSites, NotifyChangeAnswersTheLockErrors)
{
    LcAuPtr<IDispatch> site = SiteOf("TkTest.Props2");
    ASSERT_TRUE(site);
    UserPropertyEvents events(m_kernel.get());
    // Under a read-only lock of the review: 503.
    LcAuPtr<IDispatch> partition(
        InvokeName(State(), "CurrentPartition", DISPATCH_PROPERTYGET).value.pdispVal);
    CallResult key = InvokeName(partition.Get(), "tkLock", DISPATCH_PROPERTYGET);
    ASSERT_EQ(InvokeName(site.Get(), "tkLock", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(key.value.lVal)}).hr,
              S_OK);
    EXPECT_EQ(InvokeName(site.Get(), "NotifyChange", DISPATCH_METHOD, {Dispatch(State())}).code, 503);
    EXPECT_TRUE(events.m_seen.empty());
    // Under the element lock of a live value whose element another holder
    // keeps locked: 504.
    LcAuPtr<IDispatch> colour(InvokeName(State(), "BackgroundColor", DISPATCH_PROPERTYGET).value.pdispVal);
    ASSERT_TRUE(colour);
    CallResult colourKey = InvokeName(colour.Get(), "tkLock", DISPATCH_PROPERTYGET);
    ASSERT_EQ(
        InvokeName(site.Get(), "tkLock", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(colourKey.value.lVal)}).hr,
        S_OK);
    {
        LcOpAutoLock held(LcOpBackgroundElement::GetClass(), m_kernel.get(), 0);
        ASSERT_TRUE(held.IsLocked());
        EXPECT_EQ(InvokeName(site.Get(), "NotifyChange", DISPATCH_METHOD, {Dispatch(State())}).code, 504);
    }
    EXPECT_TRUE(events.m_seen.empty());
    // A new document invalidates that lock: 513.
    ASSERT_EQ(Open(), 0);
    const std::size_t afterOpen = events.m_seen.size();
    EXPECT_EQ(InvokeName(site.Get(), "NotifyChange", DISPATCH_METHOD, {Dispatch(State())}).code, 513);
    EXPECT_EQ(InvokeName(site.Get(), "tkInvalidated", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    EXPECT_EQ(events.m_seen.size(), afterOpen);
}

// The adaptor belongs to the plug-in database; when the plug-ins are
// released, a site kept past that answers as invalidated rather than
// reaching the freed adaptor.
TEST_F(PluginSites, ASiteKeptPastItsAdaptorIsInvalidated)
{
    LcAuPtr<IDispatch> site = SiteOf("TkTest.Props2");
    ASSERT_TRUE(site);
    // As a program ends: the review goes, then the plug-ins.
    static_cast<IDispatch *>(m_state)->Release();
    m_state = nullptr;
    m_kernel->DestroyTools();
    m_kernel.reset();
    LcOpDB::ReleasePlugins();
    EXPECT_EQ(InvokeName(site.Get(), "tkInvalidated", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    EXPECT_EQ(InvokeName(site.Get(), "GetApplication", DISPATCH_METHOD).code, 505);
    EXPECT_EQ(InvokeName(site.Get(), "NotifyChange", DISPATCH_METHOD, {Dispatch(nullptr)}).code, 505);
}

} // namespace
