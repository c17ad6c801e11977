// The interference-test ignore rule keeps the first description its plug-in
// gave and asks about pairs of fragments only when both are there; the
// materials module gets the partition and the flags unchanged; an export
// with a progress report hands the plug-in a progress object for that
// export only.
#include <gtest/gtest.h>

#include "AdaptorKernelFixture.h"
#include "shape/LcOaCoreShape.h"
#include "fragment/tkOaFragment.h"
#include "progress/LcOpDummyProgress.h"
#include "scene/tkOaPartition.h"

using namespace adaptortest;

namespace
{

class OtherKinds : public AdaptorKernelFixture
{};

} // namespace

TEST_F(OtherKinds, TheIgnoreDescriptionIsTheFirstAnswerEveryTime)
{
    auto *plugin = new FakePlugin({&kItkPluginTable, &kItkCollidorPluginTable});
    int calls = 0;
    plugin->On("iGetIgnoreDescription", [&](Args &a, VARIANT *) {
        // The description goes in as a null text.
        EXPECT_EQ(*a[0]->pbstrVal, nullptr);
        SetText(a[0], ++calls == 1 ? u"Touching flanges" : u"Something else");
        SetBool(a[1], VARIANT_TRUE);
        return S_OK;
    });
    auto *kernel = static_cast<LcOpCollidorPlugin *>(Register(plugin)->GetKernelPlugin());
    plugin->Release();
    for (int i = 0; i < 2; ++i) {
        LcUWideString text;
        kernel->GetDescription(&text);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(text.GetString())), u"Touching flanges");
    }
    EXPECT_EQ(calls, 1);
}

TEST_F(OtherKinds, IgnoreAsksThePluginAboutTwoFragmentsOnly)
{
    auto *plugin = new FakePlugin({&kItkPluginTable, &kItkCollidorPluginTable});
    std::vector<std::pair<LcOaFragment *, LcOaFragment *>> asked;
    VARIANT_BOOL answer = VARIANT_TRUE;
    plugin->On("iIgnore", [&](Args &a, VARIANT *) {
        asked.push_back(
            {tkOaFragment::Unwrap(a[0]->pdispVal, false), tkOaFragment::Unwrap(a[1]->pdispVal, false)});
        EXPECT_NE(a[2]->pdispVal, nullptr);
        SetBool(a[3], answer);
        return S_OK;
    });
    auto *kernel = static_cast<LcOpCollidorPlugin *>(Register(plugin)->GetKernelPlugin());
    plugin->Release();
    LcOaCoreShape first;
    LcOaCoreShape second;
    EXPECT_EQ(kernel->Ignore(&first, &second, m_kernel.get()), 1);
    answer = 1; // not VARIANT_TRUE
    EXPECT_EQ(kernel->Ignore(&first, &second, m_kernel.get()), 0);
    answer = VARIANT_TRUE;
    // A missing fragment keeps the interference without asking.
    EXPECT_EQ(kernel->Ignore(nullptr, &second, m_kernel.get()), 0);
    EXPECT_EQ(kernel->Ignore(&first, nullptr, m_kernel.get()), 0);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].first, static_cast<LcOaFragment *>(&first));
    EXPECT_EQ(asked[0].second, static_cast<LcOaFragment *>(&second));

    // Failures of this kind are posted with the kind's error information.
    PostRecorder posts;
    plugin->On("iIgnore",
               [](Args &, VARIANT *) { return Raise(IID_ItkCollidorPlugin, "rule table missing"); });
    plugin->On("iBeginTest", [](Args &a, VARIANT *) {
        EXPECT_EQ(a[0]->pvarVal->vt, VT_EMPTY);
        return Raise(IID_ItkCollidorPlugin, "not ready");
    });
    EXPECT_EQ(kernel->Ignore(&first, &second, m_kernel.get()), 0);
    kernel->BeginTest();
    kernel->EndTest();
    EXPECT_EQ(PostRecorder::Texts(), (std::vector<std::string>{"COM Plugin Error:iIgnore:rule table missing",
                                                               "COM Plugin Error:iBeginTest:not ready"}));
}

TEST_F(OtherKinds, TheMaterialsModuleGetsThePartitionAndFlagsUnchanged)
{
    auto *plugin = new FakePlugin({&kItkPluginTable, &kItkVistrelPluginTable});
    std::vector<std::pair<bool, std::int32_t>> applied;
    plugin->On("iApply", [&](Args &a, VARIANT *) {
        CallResult name =
            a[0]->pdispVal ? InvokeName(a[0]->pdispVal, "ObjectName", DISPATCH_PROPERTYGET) : CallResult();
        applied.push_back(
            {a[0]->pdispVal && LcAuNarrowBstr(name.value.bstrVal) == "tkOaPartition", a[2]->lVal});
        EXPECT_NE(a[1]->pdispVal, nullptr);
        return S_OK;
    });
    plugin->On("iGetDescription", [](Args &a, VARIANT *) {
        SetText(a[0], u"Paints by layer");
        return S_OK;
    });
    auto *kernel = static_cast<LcOpVistrelPlugin *>(Register(plugin)->GetKernelPlugin());
    plugin->Release();
    kernel->Apply(m_kernel->GetPartition(), m_kernel.get(), 5);
    kernel->Apply(nullptr, m_kernel.get(), 0x7fffffff);
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(applied[0], (std::pair<bool, std::int32_t>{true, 5}));
    EXPECT_EQ(applied[1], (std::pair<bool, std::int32_t>{false, 0x7fffffff}));
    LcUWideStringBuffer text;
    kernel->GetDescription(&text);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(text.GetString())), u"Paints by layer");
}

TEST_F(OtherKinds, AProgressObjectKeptPastItsExportNoLongerReachesTheReport)
{
    auto *plugin = new FakePlugin({&kItkPluginTable, &kItkExportPluginTable});
    LcAuPtr<IDispatch> kept;
    VARIANT_BOOL cancelled = VARIANT_TRUE;
    plugin->On("iExport", [&](Args &a, VARIANT *) {
        EXPECT_NE(a[3]->pdispVal, nullptr);
        kept = LcAuPtr<IDispatch>(a[3]->pdispVal);
        CallResult r = InvokeName(a[3]->pdispVal, "Progress", DISPATCH_METHOD, {LcAuVariant::R8(0.5)});
        EXPECT_EQ(r.hr, S_OK);
        cancelled = r.value.boolVal;
        SetI4(a[4], 0);
        return S_OK;
    });
    auto *kernel = static_cast<LcOpExportPlugin *>(Register(plugin)->GetKernelPlugin());
    plugin->Release();
    LcOpDummyProgress progress;
    const LcUWideString name(reinterpret_cast<const unsigned short *>(u"unused"));
    EXPECT_EQ(kernel->Export(2, m_kernel.get(), &progress, &name), LcOpPluginEnum::eEXPORT_OK);
    EXPECT_EQ(cancelled, VARIANT_FALSE);
    ASSERT_TRUE(kept);
    // Unbound when the export ended: the progress object's answer for a
    // missing report.
    EXPECT_EQ(InvokeName(kept.Get(), "Progress", DISPATCH_METHOD, {LcAuVariant::R8(0.9)}).code, 500);
}
