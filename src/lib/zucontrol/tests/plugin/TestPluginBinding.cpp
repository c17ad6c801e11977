// Binding automation plug-ins of every kind, written in C++ in the test:
// the kind a plug-in is bound as, the site it is given, what it is never
// given when it is refused, the plug-ins' own failures, and who owns the
// adaptor (the plug-in database, which lets the plug-in go when the
// plug-ins are released).
#include "PluginTestKit.h"
#include "adaptor/AdaptorTestKit.h"
#include "plugin/tkPluginSite.h"

namespace
{
using namespace plugintest;
using adaptortest::Args;
using adaptortest::FakePlugin;

class PluginBinding : public PluginFixture
{
protected:
    // A plug-in answering `tables` that keeps the site it is given.
    static FakePlugin *Keeping(std::initializer_list<const LcAuMemberTable *> tables, IDispatch **site)
    {
        auto *plugin = new FakePlugin(tables);
        plugin->On("AdviseSite", [site](Args &a, VARIANT *) {
            *site = a[0]->pdispVal;
            if (*site)
                (*site)->AddRef();
            return S_OK;
        });
        return plugin;
    }
};

TEST_F(PluginBinding, EveryKindIsBoundWithTheSiteOfItsKind)
{
    struct Case
    {
        const LcAuMemberTable *kind;
        LcOpPlugin::PluginType type;
        const char *adaptor;
        const char *site;
        const IID &siteIid;
    } cases[] = {
        {&kItkExportPluginTable, LcOpPlugin::ePLUGIN_EXPORT, "tkCOMExportPluginBase_K1",
         "tkExportPlugin_Site", IID_ItkExportPlugin_Site},
        {&kItkCollidorPluginTable, LcOpPlugin::ePLUGIN_COLLIDOR, "tkCOMCollidorPluginBase_K2",
         "tkCollidorPlugin_Site", IID_ItkCollidorPlugin_Site},
        {&kItkPropertyPluginTable, LcOpPlugin::ePLUGIN_PROPERTY, "tkCOMPropertyPluginBase_K3",
         "tkPropertyPlugin_Site", IID_ItkPropertyPlugin_Site},
        {&kItkPropertyPlugin2Table, LcOpPlugin::ePLUGIN_PROPERTY2, "tkCOMPropertyPlugin2Base_K4",
         "tkPropertyPlugin2_Site", IID_ItkPropertyPlugin2_Site},
        {&kItkVistrelPluginTable, LcOpPlugin::ePLUGIN_VISTREL, "tkCOMVistrelPluginBase_K5",
         "tkVistrelPlugin_Site", IID_ItkVistrelPlugin_Site},
        {&kItkSelectionTreePluginTable, LcOpPlugin::ePLUGIN_SELECTION_TREE, "tkCOMSelectionTreePluginBase_K6",
         "tkSelectionTreePlugin_Site", IID_ItkSelectionTreePlugin_Site},
    };
    int k = 0;
    for (const Case &c : cases) {
        IDispatch *site = nullptr;
        FakePlugin *plugin = Keeping({&kItkPluginTable, c.kind}, &site);
        plugin->m_name = u"K" + std::u16string(1, char16_t(u'1' + k++));
        std::int32_t handle = 0;
        ASSERT_EQ(tkPluginBinding::BindPlugin(plugin->Main(), &handle), S_OK) << c.adaptor;
        LcOpPlugin *adaptor = LcOpDB::GetPluginByName(c.adaptor);
        ASSERT_NE(adaptor, nullptr) << c.adaptor;
        EXPECT_EQ(adaptor->GetType(), c.type) << c.adaptor;
        ASSERT_NE(site, nullptr) << c.adaptor;
        EXPECT_EQ(plugin->CallsOf("AdviseSite"), 1) << c.adaptor;
        EXPECT_EQ(LcAuNarrowBstr(InvokeName(site, "ObjectName", DISPATCH_PROPERTYGET).value.bstrVal), c.site);
        EXPECT_EQ(InvokeName(site, "tkHandle", DISPATCH_PROPERTYGET).value.lVal, handle) << c.site;
        EXPECT_EQ(InvokeName(site, "tkReadOnly", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE)
            << c.site;
        CallResult app = InvokeName(site, "GetApplication", DISPATCH_METHOD);
        EXPECT_EQ(app.hr, S_OK) << c.site;
        EXPECT_EQ(app.value.pdispVal, nullptr) << c.site;
        LcAuPtr<ISupportErrorInfo> support;
        ASSERT_EQ(site->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void **>(support.Out())),
                  S_OK);
        EXPECT_EQ(support->InterfaceSupportsErrorInfo(c.siteIid), S_OK) << c.site;
        EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_ItkPlugin_Site), S_FALSE) << c.site;
        // The plug-in's one reference is the adaptor's now; the site is the
        // plug-in's.
        plugin->Release();
        site->Release();
    }
}

TEST_F(PluginBinding, APluginOfNoKindGetsNoSite)
{
    const int before = LcOpDB::GetNumPlugins();
    const int live = FakePlugin::Live();
    IDispatch *site = nullptr;
    FakePlugin *plugin = Keeping({&kItkPluginTable}, &site);
    std::int32_t handle = 7;
    EXPECT_EQ(tkPluginBinding::BindPlugin(plugin->Main(), &handle), E_NOINTERFACE);
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(plugin->CallsOf("AdviseSite"), 0);
    EXPECT_EQ(site, nullptr);
    EXPECT_EQ(LcOpDB::GetNumPlugins(), before);
    // Nothing kept a reference.
    plugin->Release();
    EXPECT_EQ(FakePlugin::Live(), live);
    EXPECT_EQ(tkPluginBinding::BindPlugin(nullptr, &handle), E_POINTER);
}

// The adaptor is the plug-in database's: the plug-in lives as long as it,
// and goes when the plug-ins are released, leaving its site invalidated.
TEST_F(PluginBinding, ThePluginDatabaseOwnsTheAdaptor)
{
    const int live = FakePlugin::Live();
    IDispatch *site = nullptr;
    FakePlugin *plugin = Keeping({&kItkPluginTable, &kItkExportPluginTable}, &site);
    std::int32_t handle = 0;
    ASSERT_EQ(tkPluginBinding::BindPlugin(plugin->Main(), &handle), S_OK);
    plugin->Release();
    EXPECT_EQ(FakePlugin::Live(), live + 1);
    ASSERT_NE(site, nullptr);
    // As a program ends: the review goes, then the plug-ins.
    static_cast<IDispatch *>(m_state)->Release();
    m_state = nullptr;
    m_kernel->DestroyTools();
    m_kernel.reset();
    LcOpDB::ReleasePlugins();
    EXPECT_EQ(InvokeName(site, "tkInvalidated", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    EXPECT_EQ(InvokeName(site, "GetApplication", DISPATCH_METHOD).code, 505);
    // The adaptor that held the plug-in is gone, and the plug-in with it.
    EXPECT_EQ(FakePlugin::Live(), live);
    site->Release();
}

} // namespace
