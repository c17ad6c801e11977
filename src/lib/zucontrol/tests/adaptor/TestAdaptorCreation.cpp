// Automation objects become kernel plug-ins of the first kind whose interface
// they answer; a failing InitialisePlugin or ObjectName gives no adaptor and
// posts the plug-in's own description once.
#include <gtest/gtest.h>

#include <memory>

#include "AdaptorTestKit.h"
#include "adaptor/LcOieKinds.h"
#include "plugin/LcOpPlugin.h"
#include "tree/LcOpSelectionTreePlugin.h"

using namespace adaptortest;

namespace
{

struct Deleter
{
    void operator()(LcOieAdaptor *a) const { delete a->GetKernelPlugin(); }
};
using AdaptorPtr = std::unique_ptr<LcOieAdaptor, Deleter>;

AdaptorPtr Create(FakePlugin *plugin)
{
    return AdaptorPtr(LcOieAdaptor::CreateFromAutomation(plugin->Main()));
}

class AdaptorCreation : public ::testing::Test
{
protected:
    void SetUp() override { LcOpPlugin::Initialise(); }
    void TearDown() override { LcOpPlugin::Terminate(); }
};

} // namespace

TEST_F(AdaptorCreation, TheFirstKindTheObjectAnswersMakesTheAdaptor)
{
    struct Case
    {
        std::vector<const LcAuMemberTable *> tables;
        LcOieAdaptor::Kind kind;
        LcOpPlugin::PluginType type;
        const char *name;
    };
    const Case cases[] = {
        {{&kItkPluginTable, &kItkExportPluginTable},
         LcOieAdaptor::eKIND_EXPORT,
         LcOpPlugin::ePLUGIN_EXPORT,
         "tkCOMExportPluginBase_Alpha"},
        {{&kItkPluginTable, &kItkCollidorPluginTable},
         LcOieAdaptor::eKIND_COLLIDOR,
         LcOpPlugin::ePLUGIN_COLLIDOR,
         "tkCOMCollidorPluginBase_Alpha"},
        {{&kItkPluginTable, &kItkPropertyPluginTable},
         LcOieAdaptor::eKIND_PROPERTY,
         LcOpPlugin::ePLUGIN_PROPERTY,
         "tkCOMPropertyPluginBase_Alpha"},
        {{&kItkPluginTable, &kItkPropertyPlugin2Table},
         LcOieAdaptor::eKIND_PROPERTY2,
         LcOpPlugin::ePLUGIN_PROPERTY2,
         "tkCOMPropertyPlugin2Base_Alpha"},
        {{&kItkPluginTable, &kItkVistrelPluginTable},
         LcOieAdaptor::eKIND_VISTREL,
         LcOpPlugin::ePLUGIN_VISTREL,
         "tkCOMVistrelPluginBase_Alpha"},
        {{&kItkPluginTable, &kItkSelectionTreePluginTable},
         LcOieAdaptor::eKIND_SELECTION_TREE,
         LcOpPlugin::ePLUGIN_SELECTION_TREE,
         "tkCOMSelectionTreePluginBase_Alpha"},
        // Export is tried before the property page.
        {{&kItkPluginTable, &kItkPropertyPluginTable, &kItkExportPluginTable},
         LcOieAdaptor::eKIND_EXPORT,
         LcOpPlugin::ePLUGIN_EXPORT,
         "tkCOMExportPluginBase_Alpha"},
        // The property page before the second property kind.
        {{&kItkPluginTable, &kItkPropertyPlugin2Table, &kItkPropertyPluginTable},
         LcOieAdaptor::eKIND_PROPERTY,
         LcOpPlugin::ePLUGIN_PROPERTY,
         "tkCOMPropertyPluginBase_Alpha"},
    };
    for (const Case &c : cases) {
        FakePlugin *plugin = nullptr;
        if (c.tables.size() == 2)
            plugin = new FakePlugin({c.tables[0], c.tables[1]});
        else
            plugin = new FakePlugin({c.tables[0], c.tables[1], c.tables[2]});
        plugin->m_caps = 0x7;
        plugin->m_version = 42;
        AdaptorPtr adaptor = Create(plugin);
        ASSERT_TRUE(adaptor) << c.name;
        EXPECT_EQ(adaptor->GetKind(), c.kind) << c.name;
        LcOpPlugin *kernel = adaptor->GetKernelPlugin();
        EXPECT_EQ(kernel->GetType(), c.type) << c.name;
        EXPECT_STREQ(kernel->GetName(), c.name);
        EXPECT_EQ(kernel->GetCapBits(), 0x7u) << c.name;
        EXPECT_EQ(kernel->GetVersion(), 42) << c.name;
        EXPECT_EQ(LcOieAdaptor::Of(kernel), adaptor.get());
        EXPECT_EQ(plugin->CallsOf("InitialisePlugin"), 1) << c.name;
        plugin->Release();
    }
}

TEST_F(AdaptorCreation, AnObjectWithoutAKindOrWithoutItkPluginMakesNoAdaptor)
{
    auto *noKind = new FakePlugin({&kItkPluginTable});
    EXPECT_FALSE(Create(noKind));
    EXPECT_EQ(noKind->CallsOf("InitialisePlugin"), 0);
    noKind->Release();

    auto *noBase = new FakePlugin({&kItkExportPluginTable});
    EXPECT_FALSE(Create(noBase));
    noBase->Release();

    EXPECT_EQ(LcOieAdaptor::CreateFromAutomation(nullptr), nullptr);
}

TEST_F(AdaptorCreation, AFailingInitialisePostsItsDescriptionOnceAndMakesNoAdaptor)
{
    struct Case
    {
        const char *member;
        bool errorInfo;
        std::vector<std::string> posts;
    };
    const Case cases[] = {
        {"InitialisePlugin", true, {"COM Plugin Error:InitialisePlugin:no licence"}},
        {"ObjectName", true, {"COM Plugin Error:get_ObjectName:no licence"}},
        // Without ISupportErrorInfo the thread's information is not the
        // object's to give: nothing is posted.
        {"InitialisePlugin", false, {}},
        {"ObjectName", false, {}},
    };
    for (const Case &c : cases) {
        PostRecorder posts;
        LcUError::ClearLogBuffer();
        auto *plugin = new FakePlugin({&kItkPluginTable, &kItkVistrelPluginTable}, c.errorInfo);
        const IID iid = std::string(c.member) == "ObjectName" ? IID_ItkPlugin : IID_ItkVistrelPlugin;
        plugin->On(c.member, [iid](Args &, VARIANT *) { return Raise(iid, "no licence"); });
        EXPECT_FALSE(Create(plugin)) << c.member;
        EXPECT_EQ(PostRecorder::Texts(), c.posts) << c.member << " " << c.errorInfo;
        // The log holds each post once.
        std::string log;
        LcUError::OutputLogBuffer([](const char *text, void *to) { *static_cast<std::string *>(to) += text; },
                                  &log);
        int lines = 0;
        for (std::size_t at = log.find("COM Plugin Error:"); at != std::string::npos;
             at = log.find("COM Plugin Error:", at + 1))
            ++lines;
        EXPECT_EQ(lines, static_cast<int>(c.posts.size())) << log;
        if (!c.posts.empty()) {
            EXPECT_NE(log.find(c.posts[0]), std::string::npos) << log;
        }
        plugin->Release();
    }
}

TEST_F(AdaptorCreation, AFailureWithoutErrorInformationPostsNothing)
{
    PostRecorder posts;
    auto *plugin = new FakePlugin({&kItkPluginTable, &kItkExportPluginTable});
    plugin->On("InitialisePlugin", [](Args &, VARIANT *) { return E_FAIL; });
    EXPECT_FALSE(Create(plugin));
    // E_FAIL without error information: nothing to post.
    EXPECT_TRUE(PostRecorder::Texts().empty());
    plugin->Release();
}

TEST_F(AdaptorCreation, NamesOfFourByteCharactersBecomeTheirFullUtf8Form)
{
    // U+1F600 is two UTF-16 units and four UTF-8 bytes: a buffer sized from
    // the unit count would be too short for a name made only of them.
    const std::u16string face = u"\U0001F600";
    const std::string faceUtf8 = "\xF0\x9F\x98\x80";
    for (int n : {1, 2, 7, 64}) {
        auto *plugin = new FakePlugin({&kItkPluginTable, &kItkExportPluginTable});
        plugin->m_name.clear();
        std::string expected = "tkCOMExportPluginBase_";
        for (int i = 0; i < n; ++i) {
            plugin->m_name += face;
            expected += faceUtf8;
        }
        AdaptorPtr adaptor = Create(plugin);
        ASSERT_TRUE(adaptor);
        EXPECT_EQ(std::string(adaptor->GetKernelPlugin()->GetName()), expected) << n;
        plugin->Release();
    }
}

TEST_F(AdaptorCreation, TheAdaptorHoldsThePluginUntilTheKernelDeletesIt)
{
    const int before = FakePlugin::Live();
    auto *plugin = new FakePlugin({&kItkPluginTable, &kItkSelectionTreePluginTable});
    plugin->On("iActivate", [](Args &a, VARIANT *) {
        SetBool(a[0], VARIANT_TRUE);
        return S_OK;
    });
    LcOieAdaptor *adaptor = LcOieAdaptor::CreateFromAutomation(plugin->Main());
    ASSERT_NE(adaptor, nullptr);
    // The creator lets go; the kernel still reaches the plug-in.
    plugin->Release();
    EXPECT_EQ(FakePlugin::Live(), before + 1);
    EXPECT_EQ(adaptor->GetKernelPlugin()->Activate(), 1);
    EXPECT_EQ(adaptor->GetPluginObject()->GetTypeInfo(), &kItkPluginTable);
    delete adaptor->GetKernelPlugin();
    EXPECT_EQ(FakePlugin::Live(), before);
}
