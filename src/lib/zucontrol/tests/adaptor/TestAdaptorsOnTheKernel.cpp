// Adaptors registered with a real kernel: the kernel's export writes the
// plug-in's file, its property view shows the plug-in's properties, its
// parameters reach the plug-in one index up, and failures or exceptions of
// the plug-in reach the kernel as the documented answers and posts.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "AdaptorKernelFixture.h"
#include "attribute/tkOaProperty.h"
#include "lock/LockTestState.h"
#include "property/LcOpPropertyNode.h"
#include "scene/tkOaPath.h"
#include "value/LcOaData.h"

using namespace adaptortest;

namespace
{

class AdaptorOnKernel : public AdaptorKernelFixture
{};

std::string ReadAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST_F(AdaptorOnKernel, TheKernelsExportRunsThePluginWhichWritesTheFile)
{
    auto *plugin = new FakePlugin({&kItkPluginTable, &kItkExportPluginTable});
    LcOpState *seen = nullptr;
    std::int32_t reason = -1;
    bool progressGiven = true;
    plugin->On("iExport", [&](Args &a, VARIANT *) {
        seen = tkOpState::Unwrap(a[0]->pdispVal, false);
        reason = a[1]->lVal;
        progressGiven = a[3]->pdispVal != nullptr;
        std::ofstream out(LcAuNarrowBstr(a[2]->bstrVal), std::ios::binary);
        out << "tarnwick\x01\x02\n";
        SetI4(a[4], 0);
        return S_OK;
    });
    ASSERT_NE(Register(plugin), nullptr);
    plugin->Release();

    const std::string file = m_folder.Path() + "/out.bin";
    std::u16string wide(file.begin(), file.end());
    EXPECT_EQ(m_kernel->ExecuteExportPlugin(
                  "tkCOMExportPluginBase_Alpha",
                  LcUWideString(reinterpret_cast<const unsigned short *>(wide.c_str())), nullptr),
              LcOpPluginEnum::eEXPORT_OK);
    EXPECT_EQ(ReadAll(file), std::string("tarnwick\x01\x02\n"));
    EXPECT_EQ(seen, m_kernel.get());
    EXPECT_EQ(reason, 2); // eCAP_EXPORT_EXPLICIT: run by name
    EXPECT_FALSE(progressGiven);
}

TEST_F(AdaptorOnKernel, TheExportStatusOfThePluginReachesTheKernelUnchanged)
{
    auto *plugin = new FakePlugin({&kItkPluginTable, &kItkExportPluginTable});
    std::int32_t answer = 0;
    plugin->On("iExport", [&](Args &a, VARIANT *) {
        SetI4(a[4], answer);
        return S_OK;
    });
    ASSERT_NE(Register(plugin), nullptr);
    const LcUWideString name(reinterpret_cast<const unsigned short *>(u"/nonexistent/x"));
    for (std::int32_t status : {0, 1, 2, 3, 4, 5, 6}) {
        answer = status;
        EXPECT_EQ(m_kernel->ExecuteExportPlugin("tkCOMExportPluginBase_Alpha", name, nullptr), status);
    }
    // A plug-in that throws fails the export instead of unwinding through
    // the kernel.
    plugin->On("iExport", [](Args &, VARIANT *) -> HRESULT { throw std::runtime_error("disk on fire"); });
    EXPECT_EQ(m_kernel->ExecuteExportPlugin("tkCOMExportPluginBase_Alpha", name, nullptr),
              LcOpPluginEnum::eEXPORT_FAIL);
    plugin->Release();
}

TEST_F(AdaptorOnKernel, CallsWithTheSameStateHandThePluginTheSameStateObject)
{
    auto *plugin = new FakePlugin({&kItkPluginTable, &kItkExportPluginTable});
    std::vector<IDispatch *> states;
    plugin->On("iCanExport", [&](Args &a, VARIANT *) {
        states.push_back(a[0]->pdispVal);
        SetBool(a[2], states.size() == 1 ? VARIANT_TRUE : 1);
        return S_OK;
    });
    auto *adaptor = static_cast<LcOpExportPlugin *>(Register(plugin)->GetKernelPlugin());
    plugin->Release();
    EXPECT_EQ(adaptor->CanExport(2, m_kernel.get()), 1);
    // Only VARIANT_TRUE counts as true.
    EXPECT_EQ(adaptor->CanExport(2, m_kernel.get()), 0);
    ASSERT_EQ(states.size(), 2u);
    EXPECT_NE(states[0], nullptr);
    EXPECT_EQ(states[0], states[1]);
    // Another state gets a state object of its own, bound to it.
    LockTestState other;
    adaptor->CanExport(2, &other);
    ASSERT_EQ(states.size(), 3u);
    EXPECT_NE(states[2], states[0]);
    EXPECT_EQ(tkOpState::Unwrap(states[2], false), &other);
    EXPECT_EQ(adaptor->CanExport(2, m_kernel.get()), 0);
    EXPECT_EQ(tkOpState::Unwrap(states[3], false), m_kernel.get());
}

TEST_F(AdaptorOnKernel, KernelParameterIndicesAreThePluginsOneUp)
{
    auto *plugin = new FakePlugin({&kItkPluginTable, &kItkVistrelPluginTable});
    std::int32_t count = 2;
    std::vector<std::int32_t> asked;
    plugin->On("iGetNumParameters", [&](Args &a, VARIANT *) {
        SetI4(a[0], count);
        return S_OK;
    });
    plugin->On("iGetParameter", [&](Args &a, VARIANT *) {
        asked.push_back(a[0]->lVal);
        VariantClear(a[1]->pvarVal);
        a[1]->pvarVal->vt = VT_I4;
        a[1]->pvarVal->lVal = 100 + a[0]->lVal;
        SetText(a[2], a[0]->lVal == 1 ? u"Width" : u"Label now");
        return S_OK;
    });
    std::vector<std::pair<std::int32_t, VARTYPE>> set;
    plugin->On("iSetParameter", [&](Args &a, VARIANT *) {
        set.push_back({a[0]->lVal, a[1]->vt});
        SetBool(a[2], a[0]->lVal == 2 ? VARIANT_TRUE : 1);
        return S_OK;
    });
    LcOpPlugin *kernel = Register(plugin)->GetKernelPlugin();
    plugin->Release();
    asked.clear();
    // The count stays what was read at load.
    count = 9;
    EXPECT_EQ(kernel->GetNumParameters(), 2);

    LcOaData value;
    const unsigned short *name = kernel->GetParameter(1, &value);
    ASSERT_EQ(asked, std::vector<std::int32_t>{2});
    EXPECT_EQ(value.GetSafeInt32(), 102);
    // The name stored at load, not the one the plug-in answers now.
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(name)), u"Label now");
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(kernel->GetParameter(0, &value))), u"Width");

    LcOaData text;
    text.SetWideString(reinterpret_cast<const unsigned short *>(u"x"));
    EXPECT_EQ(kernel->SetParameter(1, text), 1);
    EXPECT_EQ(kernel->SetParameter(0, text), 0); // the plug-in answered 1, not VARIANT_TRUE
    ASSERT_EQ(set.size(), 2u);
    EXPECT_EQ(set[0], (std::pair<std::int32_t, VARTYPE>{2, VT_BSTR}));
    EXPECT_EQ(set[1].first, 1);

    plugin->On("iGetParameter", [](Args &, VARIANT *) -> HRESULT { throw 7; });
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(kernel->GetParameter(0, &value))), u"error");
    plugin->On("iSetParameter", [](Args &, VARIANT *) -> HRESULT { throw 7; });
    EXPECT_EQ(kernel->SetParameter(0, text), 0);
}

TEST_F(AdaptorOnKernel, APluginClaimingCountlessParametersIsReadOnlyAsFarAsAPageShows)
{
    auto *plugin = new FakePlugin({&kItkPluginTable, &kItkVistrelPluginTable});
    plugin->On("iGetNumParameters", [&](Args &a, VARIANT *) {
        SetI4(a[0], 0x7fffffff);
        return S_OK;
    });
    LcOpPlugin *kernel = Register(plugin)->GetKernelPlugin();
    EXPECT_EQ(kernel->GetNumParameters(), LcOieVistrelPlugin::kMaxParameters);
    EXPECT_EQ(plugin->CallsOf("iGetParameter"), LcOieVistrelPlugin::kMaxParameters);
    plugin->Release();
}

TEST_F(AdaptorOnKernel, FailuresOfTheCommonMembersArePostedAndExceptionsAnsweredQuietly)
{
    auto *plugin = new FakePlugin({&kItkPluginTable, &kItkVistrelPluginTable});
    for (const char *m : {"iActivate", "iDeactivate", "iAppInitialising", "iAppTerminating",
                          "iGetDisplayName", "iDoCustomOption", "iSetParameter", "iGetParameter"})
        plugin->On(m, [m](Args &, VARIANT *) {
            return Raise(IID_ItkPlugin, (std::string(m) + " refused").c_str());
        });
    LcOpPlugin *kernel = Register(plugin)->GetKernelPlugin();
    plugin->Release();

    PostRecorder posts;
    EXPECT_EQ(kernel->Activate(), 0);
    EXPECT_EQ(kernel->Deactivate(), 0);
    kernel->AppInitialising();
    kernel->AppTerminating();
    LcUWideStringBuffer display;
    kernel->GetDisplayName(&display);
    kernel->DoCustomOption();
    LcOaData value;
    EXPECT_EQ(kernel->SetParameter(0, value), 0);
    kernel->GetParameter(0, &value);
    const std::vector<std::string> expected = {
        "COM Plugin Error:iActivate:iActivate refused",
        "COM Plugin Error:iDeactivate:iDeactivate refused",
        "COM Plugin Error:iAppInitialising:iAppInitialising refused",
        "COM Plugin Error:iAppTerminating:iAppTerminating refused",
        "COM Plugin Error:iGetDisplayName:iGetDisplayName refused",
        // iDoCustomOption's answer is not looked at.
        "COM Plugin Error:iSetParameter:iSetParameter refused",
        "COM Plugin Error:iGetParameter:iGetParameter refused",
    };
    EXPECT_EQ(PostRecorder::Texts(), expected);

    PostRecorder quiet;
    for (const char *m : {"iActivate", "iDeactivate", "iAppInitialising", "iGetDisplayName"})
        plugin->On(m, [](Args &, VARIANT *) -> HRESULT { throw std::bad_alloc(); });
    EXPECT_EQ(kernel->Activate(), 0);
    EXPECT_EQ(kernel->Deactivate(), 0);
    kernel->AppInitialising();
    kernel->GetDisplayName(&display);
    EXPECT_TRUE(PostRecorder::Texts().empty());
}

TEST_F(AdaptorOnKernel, PropertiesThePluginAddsAreInTheKernelsPropertyView)
{
    const LcOaPathLink *link = LinkWithAttribute();
    ASSERT_NE(link, nullptr);
    auto *plugin = new FakePlugin({&kItkPluginTable, &kItkPropertyPluginTable});
    plugin->m_caps = LcOpPlugin::eCAP_PROPERTY_TEXT;
    plugin->On("iCanTake", [](Args &a, VARIANT *) {
        SetI4(a[3], 2);
        return S_OK;
    });
    LcAuPtr<IDispatch> kept;
    bool attributeGiven = false;
    plugin->On("iContentsProperties", [&](Args &a, VARIANT *) {
        attributeGiven = a[0]->pdispVal != nullptr;
        IDispatch *coll = a[4]->pdispVal;
        EXPECT_NE(coll, nullptr);
        // A new property from the state's factory, added to the collection.
        CallResult made = InvokeName(a[2]->pdispVal, "ObjectFactory", DISPATCH_METHOD, {LcAuVariant::I4(20)});
        EXPECT_EQ(made.hr, S_OK);
        LcAuPtr<IDispatch> p = statetest::AsDispatch(made.value);
        EXPECT_EQ(InvokeName(p.Get(), "name", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("plugin_prop")}).hr,
                  S_OK);
        EXPECT_EQ(InvokeName(p.Get(), "value", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(5)}).hr, S_OK);
        EXPECT_EQ(InvokeName(coll, "Add", DISPATCH_METHOD, {Dispatch(p.Get())}).hr, S_OK);
        kept = LcAuPtr<IDispatch>(coll);
        return S_OK;
    });
    ASSERT_NE(Register(plugin), nullptr);
    plugin->Release();

    LcOpPropertyNode node(m_kernel.get(), link, 0);
    LcOaPropertyVector props;
    node.GetAttribProps(1, &props, 0);
    EXPECT_TRUE(attributeGiven);
    int at = Find(props, "plugin_prop");
    ASSERT_GE(at, 0);
    EXPECT_EQ(props[at]->GetValue().GetSafeInt32(), 5);
    // The collection the plug-in kept is empty now: the vector was the
    // kernel's for that call only.
    ASSERT_TRUE(kept);
    CallResult count = InvokeName(kept.Get(), "Count", DISPATCH_PROPERTYGET);
    EXPECT_EQ(count.hr, S_OK);
    EXPECT_EQ(count.value.lVal, 0);
}

TEST_F(AdaptorOnKernel, ShowSheetComesBackAsThePluginLeftIt)
{
    const LcOaPathLink *link = LinkWithAttribute();
    ASSERT_NE(link, nullptr);
    auto *plugin = new FakePlugin({&kItkPluginTable, &kItkPropertyPluginTable});
    VARIANT_BOOL leave = VARIANT_TRUE;
    bool change = false;
    VARIANT_BOOL got = 0;
    plugin->On("iContentsText", [&](Args &a, VARIANT *) {
        got = *a[3]->pboolVal;
        if (change)
            SetBool(a[3], leave);
        SetText(a[4], u"from the plug-in");
        return S_OK;
    });
    auto *kernel = static_cast<LcOpPropertyPlugin *>(Register(plugin)->GetKernelPlugin());
    plugin->Release();
    const LcOaAttribute *attribute = link->GetNode()->GetAttribute(0);
    struct Case
    {
        int in;
        bool change;
        VARIANT_BOOL set;
        VARIANT_BOOL passed;
        int out;
    };
    const Case cases[] = {
        {1, true, VARIANT_FALSE, VARIANT_TRUE, 0}, // cleared by the plug-in
        {1, false, 0, VARIANT_TRUE, 1},            // left as it was
        {5, false, 0, VARIANT_TRUE, 1},            // any non-zero goes in as true
        {0, false, 0, VARIANT_FALSE, 0},
        {0, true, 1, VARIANT_FALSE, 0}, // 1 is not VARIANT_TRUE
        {0, true, VARIANT_TRUE, VARIANT_FALSE, 1},
    };
    for (const Case &c : cases) {
        change = c.change;
        leave = c.set;
        int sheet = c.in;
        LcUWideString text = kernel->ContentsText(attribute, link, m_kernel.get(), sheet);
        EXPECT_EQ(got, c.passed) << c.in;
        EXPECT_EQ(sheet, c.out) << c.in << " " << c.set;
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(text.GetString())), u"from the plug-in");
    }
}

TEST_F(AdaptorOnKernel, AnAttributeTheNodeDoesNotHoldReachesThePluginAsNull)
{
    const LcOaPathLink *link = LinkWithAttribute();
    ASSERT_NE(link, nullptr);
    const LcOaPathLink *other =
        link->GetFirstChild() ? link->GetFirstChild() : m_kernel->GetPartition()->GetRootLink();
    auto *plugin = new FakePlugin({&kItkPluginTable, &kItkPropertyPluginTable});
    std::vector<bool> given;
    plugin->On("iClassUserName", [&](Args &a, VARIANT *) {
        given.push_back(a[0]->pdispVal != nullptr);
        return S_OK;
    });
    auto *kernel = static_cast<LcOpPropertyPlugin *>(Register(plugin)->GetKernelPlugin());
    plugin->Release();
    const LcOaAttribute *attribute = link->GetNode()->GetAttribute(0);
    kernel->ClassUserName(attribute, link, m_kernel.get());
    // The same attribute with an item whose node does not carry it: the
    // search stops at that node's attribute count.
    if (other->GetNode() != link->GetNode())
        kernel->ClassUserName(attribute, other, m_kernel.get());
    kernel->ClassUserName(attribute, nullptr, m_kernel.get());
    kernel->ClassUserName(nullptr, link, m_kernel.get());
    ASSERT_GE(given.size(), 3u);
    EXPECT_TRUE(given.front());
    for (std::size_t i = 1; i < given.size(); ++i)
        EXPECT_FALSE(given[i]) << i;
}

TEST_F(AdaptorOnKernel, ThePathObjectIsTheSameAcrossCallsAndShowsEachCallsItem)
{
    const LcOaPathLink *link = LinkWithAttribute();
    ASSERT_NE(link, nullptr);
    const LcOaPathLink *root = m_kernel->GetPartition()->GetRootLink();
    auto *plugin = new FakePlugin({&kItkPluginTable, &kItkPropertyPluginTable});
    std::vector<IDispatch *> paths;
    std::vector<LcOaBasePath *> shown;
    std::vector<int> lengths;
    plugin->On("iCanTake", [&](Args &a, VARIANT *) {
        paths.push_back(a[1]->pdispVal);
        LcOaBasePath *p = tkOaPath::Unwrap(a[1]->pdispVal, false);
        shown.push_back(p);
        lengths.push_back(p ? p->GetLength() : -1);
        return S_OK;
    });
    auto *kernel = static_cast<LcOpPropertyPlugin *>(Register(plugin)->GetKernelPlugin());
    plugin->Release();
    EXPECT_EQ(kernel->HandlesAttribute(nullptr, link, m_kernel.get()), 0);
    EXPECT_EQ(kernel->HandlesAttribute(nullptr, root, m_kernel.get()), 0);
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0], paths[1]);
    EXPECT_NE(shown[0], nullptr);
    LcOaTempPath expected;
    link->MakePath(&expected);
    EXPECT_EQ(lengths[0], expected.GetLength());
    EXPECT_EQ(lengths[1], 1);
    // The adaptor hands out the same object, still showing the last item.
    LcAuPtr<IDispatch> same;
    ASSERT_EQ(static_cast<LcOiePropertyPlugin *>(kernel)->GetPathTearOff(same.Out()), S_OK);
    EXPECT_EQ(same.Get(), paths[0]);
    ASSERT_NE(tkOaPath::Unwrap(same.Get(), false), nullptr);
    EXPECT_EQ(tkOaPath::Unwrap(same.Get(), false)->GetLength(), 1);
}
