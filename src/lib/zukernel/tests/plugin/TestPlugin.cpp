// The plug-in base: display names and parameters from configuration files,
// parameter ids of parameters a kind adds itself, typed parameter writes,
// activation counting, help, and the application's resolution of
// cross-references in the order its action asks.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "config/ConfigTestText.h"
#include "config/LcOpConfigParser.h"
#include "name/LcOaName.h"
#include "plugin/LcOpPlugin.h"
#include "property/LcOaProperty.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"
#include "value/LcOaData.h"

namespace
{

// A plain plug-in whose activation the test decides, with one parameter of
// its own after the configured ones.
class CountingPlugin : public LcOpPlugin
{
public:
    CountingPlugin() : LcOpPlugin(ePLUGIN_GUI, 0, "tkcounting", 1) {}

    int Activate() override
    {
        // Counted before the answer is known, so failed attempts are included.
        ++m_activations;
        return m_activate_answer ? LcOpPlugin::Activate() : 0;
    }

    int m_activate_answer = 1;
    int m_activations = 0;

protected:
    // The extra parameter sits behind the configured ones: with the three of kParameters the count
    // is 4 and the extra index is 3.
    int IGetNumParameters() const override { return LcOpPlugin::IGetNumParameters() + 1; }
    const unsigned short *IGetParameter(int index, LcOaData *value) override
    {
        // Every index but the extra one goes to the base, including those out of range such as -1
        // or 7.
        if (index != LcOpPlugin::IGetNumParameters())
            return LcOpPlugin::IGetParameter(index, value);
        // The value may be null when a caller wants only the name.
        if (value)
            value->SetInt32(5);
        // Points into the member's text, so it stays usable while the plug-in lives; a name made
        // locally would be gone on return.
        return m_extra_name.GetString();
    }

private:
    LcUWideString m_extra_name = Wide("Extra Value");
};

// Each Param line starts a parameter, and the lines after it give its id and typed value. The
// order fixes the indexes the tests use: scale 0, count 1, label 2.
const char kParameters[] = "Name: Counting\n"
                           "Param: Scale factor\nId: scale\nFloat: 1.5\n"
                           "Param: Count\nId: count\nInt32: 3\n"
                           "Param: Label\nId: label\nString: none\n";

// The name gets an empty user text and carries the id as its internal name, so a match in
// SetParameters can come only from the id.
LcOaProperty Property(const char *id, const LcOaData &value)
{
    const unsigned short empty[] = {0};
    return LcOaProperty(new LcOaName(empty, id), value);
}

} // namespace

TEST(Plugin, DisplayNameIsTheConfiguredNameElseTheInternalName)
{
    CountingPlugin plugin;
    LcUWideStringBuffer name;
    plugin.GetDisplayName(&name);
    EXPECT_EQ(Utf8(name.GetString()), "tkcounting");

    // Having a configuration is not enough: without a Name line the internal name still stands.
    LcOpConfigParser parser = Config("Version: 1\n");
    plugin.SetDefaultConfig(&parser);
    plugin.GetDisplayName(&name);
    EXPECT_EQ(Utf8(name.GetString()), "tkcounting");

    parser = Config(kParameters);
    plugin.SetDefaultConfig(&parser);
    plugin.GetDisplayName(&name);
    EXPECT_EQ(Utf8(name.GetString()), "Counting");
}

TEST(Plugin, ParametersFromTheConfiguration)
{
    CountingPlugin plugin;
    LcOpConfigParser parser = Config(kParameters);
    plugin.SetDefaultConfig(&parser);
    ASSERT_EQ(plugin.GetNumParameters(), 4);

    LcUStringBuffer id;
    plugin.GetParameterId(0, &id);
    EXPECT_STREQ(id.GetString(), "scale");
    // The kind's own parameter: its user name, narrowed, is its id.
    plugin.GetParameterId(3, &id);
    EXPECT_STREQ(id.GetString(), "Extra Value");
    // An index out of range empties the buffer, which still held the previous id.
    plugin.GetParameterId(-1, &id);
    EXPECT_TRUE(id.IsEmpty());

    LcOaData value;
    // Gives the value a known type, so the check after the failed read can tell that index 7 of 4
    // parameters left that type alone.
    value.SetInt32(99);
    EXPECT_EQ(plugin.GetParameter(7, &value), nullptr);
    EXPECT_EQ(value.GetType(), LcOaData::eTYPE_INT32);

    // Another type leaves the stored value as it was.
    LcOaData wrong;
    // Parameter 0 is a float, so an Int32 is refused rather than converted, and 1.5 must still be
    // read back.
    wrong.SetInt32(2);
    EXPECT_EQ(plugin.SetParameter(0, wrong), 0);
    ASSERT_NE(plugin.GetParameter(0, &value), nullptr);
    EXPECT_EQ(value.GetType(), LcOaData::eTYPE_FLOAT);
    EXPECT_EQ(value.GetFloat(), 1.5);
    EXPECT_EQ(plugin.SetParameter(-1, wrong), 0);
}

TEST(Plugin, SetParametersGoesOnPastAFailure)
{
    CountingPlugin plugin;
    LcOpConfigParser parser = Config(kParameters);
    plugin.SetDefaultConfig(&parser);

    LcOaData scale, unknown, count;
    scale.SetFloat(4.0);
    unknown.SetInt32(1);
    count.SetInt32(8);
    LcOaPropertyVector properties;
    properties.PushBackCopy(Property("scale", scale));
    // The unknown id stands between two known ones, so the new value of count proves that the loop
    // went on after the failure.
    properties.PushBackCopy(Property("missing", unknown));
    properties.PushBackCopy(Property("count", count));
    // One failure makes the whole answer 0, though the other two values were stored.
    EXPECT_EQ(plugin.SetParameters(properties), 0);

    LcOaData value;
    plugin.GetParameter(0, &value);
    EXPECT_EQ(value.GetFloat(), 4.0);
    plugin.GetParameter(1, &value);
    EXPECT_EQ(value.GetInt32(), 8);

    // Read back as named properties, the kind's own parameter included.
    LcOaPropertyVector all;
    // The answer is the number of properties read, three configured and one extra, in index order.
    EXPECT_EQ(plugin.GetParameters(&all, nullptr), 4);
    EXPECT_STREQ(all[1]->GetInternalName(), "count");
    EXPECT_STREQ(all[3]->GetInternalName(), "Extra Value");
}

TEST(Plugin, ActivationCountsAndRetriesAFailedActivation)
{
    CountingPlugin plugin;
    // Slot 1 counts activations heard and slot 0 deactivations. The array goes in as the
    // callback's data, since a lambda used as a plain function pointer cannot capture it.
    int heard[2] = {0, 0};
    plugin.SetActivateCB([](int active, void *data) { ++static_cast<int *>(data)[active ? 1 : 0]; }, heard);

    plugin.m_activate_answer = 0;
    plugin.Ref();
    EXPECT_FALSE(plugin.IsActive());
    // The first Ref failed and left the plug-in inactive, so the second tries to activate again
    // and brings the attempts to 2.
    plugin.Ref();
    EXPECT_EQ(plugin.m_activations, 2);
    EXPECT_FALSE(plugin.IsActive());

    plugin.m_activate_answer = 1;
    plugin.Ref();
    // Only the first of these two Refs activates, as attempt 3; the second just raises the count.
    // The count of 2 shows that the two failed Refs were never counted.
    plugin.Ref();
    EXPECT_EQ(plugin.m_activations, 3);
    EXPECT_EQ(plugin.GetActivationCount(), 2);
    // From 2 to 1 the plug-in stays active; only the Unref that reaches 0 deactivates it.
    plugin.Unref();
    EXPECT_TRUE(plugin.IsActive());
    plugin.Unref();
    EXPECT_FALSE(plugin.IsActive());
    // Four Refs and two Unrefs are heard as one activation and one deactivation: failed attempts
    // and mere changes of the count are silent.
    EXPECT_EQ(heard[1], 1);
    EXPECT_EQ(heard[0], 1);
}

TEST(Plugin, HelpGoesThroughTheApplicationsCallback)
{
    CountingPlugin plugin;
    EXPECT_EQ(plugin.HelpParameters(), 0);

    LcOpConfigParser parser = Config("HelpFile: /opt/help/counting.html\nHelpParam: 17\n");
    plugin.SetDefaultConfig(&parser);
    EXPECT_EQ(plugin.HelpParameters(), 0); // no callback set

    // Static so that the lambda can write to them without a capture, which a plain function
    // pointer does not allow.
    static std::string s_file;
    static int s_context = 0;
    LcOpPlugin::SetHelpCB(
        [](const unsigned short *file, int context, void *) {
            s_file = Utf8(file);
            s_context = context;
        },
        nullptr);
    EXPECT_EQ(plugin.HelpParameters(), 1);
    // The callback belongs to the class, so it is taken back here to keep it out of other tests.
    LcOpPlugin::SetHelpCB(nullptr, nullptr);
    EXPECT_EQ(s_file, "/opt/help/counting.html");
    EXPECT_EQ(s_context, 17);
}

// The application's resolution over real files: a project folder with a
// document in site/ and models in parts/.
class ResolveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char *tmp = std::getenv("TMPDIR");
        // TMPDIR is used only when it is set and not empty, otherwise /tmp.
        m_root = std::string(tmp && *tmp ? tmp : "/tmp") + "/tkresolve-XXXXXX";
        // mkdtemp replaces the six X in m_root itself, so every path built afterwards names the
        // folder really made. The check comes first because the rest of the set-up depends on it.
        ASSERT_NE(mkdtemp(m_root.data()), nullptr);
        mkdir((m_root + "/site").c_str(), 0700);
        mkdir((m_root + "/parts").c_str(), 0700);
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the test looks for it.
        std::ofstream(m_root + "/parts/a.tkd") << "model";
        // The count is static and survives from test to test, so it has to start again at 0.
        s_calls = 0;
    }
    void TearDown() override
    {
        // Run after each test, so the tests of this class may set a callback and leave it in
        // place.
        LcOpPlugin::SetResolveXRefCB(nullptr, LcOpPlugin::eRESOLVE_CALLBACK, nullptr);
        // rmdir removes only empty folders, so the file goes first, then the two subfolders and
        // the root last.
        unlink((m_root + "/parts/a.tkd").c_str());
        rmdir((m_root + "/parts").c_str());
        rmdir((m_root + "/site").c_str());
        rmdir(m_root.c_str());
    }

    // Answers with a status and a path that the search over the real folders would not give, so a
    // test can tell who resolved the reference.
    static LcOpPlugin::XrefStatus Callback(const unsigned short *, const LcUWideString &,
                                           LcUWideString *reference, int, void *)
    {
        ++s_calls;
        *reference = Wide("/from/callback.tkd");
        return LcOpPlugin::eXREF_UNRESOLVED;
    }

    std::string m_root;
    static inline int s_calls = 0;
};

TEST_F(ResolveTest, RelativeReferenceIsFoundInTheFoldersAboveTheDocument)
{
    // The document itself is never created; only its folder matters. site/ has no parts folder, so
    // the model is found one level up, in the root.
    LcUWideString base = Wide(m_root + "/site/doc.tkf");
    LcUWideString reference = Wide("parts/a.tkd");
    EXPECT_EQ(LcOpPlugin::ResolveXRefApp(nullptr, base, &reference, 0), LcOpPlugin::eXREF_RESOLVED);
    EXPECT_EQ(Utf8(reference.GetString()), m_root + "/parts/a.tkd");

    LcUWideString missing = Wide("parts/none.tkd");
    EXPECT_EQ(LcOpPlugin::ResolveXRefApp(nullptr, base, &missing, 0), LcOpPlugin::eXREF_NOT_FOUND);
    // An empty reference counts as not found instead of resolving to a folder.
    LcUWideString empty = Wide("");
    EXPECT_EQ(LcOpPlugin::ResolveXRefApp(nullptr, base, &empty, 0), LcOpPlugin::eXREF_NOT_FOUND);
}

TEST_F(ResolveTest, MovedAbsoluteReferenceIsFoundByItsTrailingFolders)
{
    LcUWideString base = Wide(m_root + "/site/doc.tkf");
    // The first folders of the old path are dropped until the rest fits: parts/a.tkd, looked up
    // from the document's folder upwards, gives the file under the root.
    LcUWideString reference = Wide("/old/place/parts/a.tkd");
    EXPECT_EQ(LcOpPlugin::ResolveXRefApp(nullptr, base, &reference, 0), LcOpPlugin::eXREF_RESOLVED);
    EXPECT_EQ(Utf8(reference.GetString()), m_root + "/parts/a.tkd");
}

TEST_F(ResolveTest, CallbackActionDecidesTheOrder)
{
    LcUWideString base = Wide(m_root + "/site/doc.tkf");

    // Default first: a reference the search resolves never reaches the callback.
    LcOpPlugin::SetResolveXRefCB(&Callback, LcOpPlugin::eRESOLVE_DEFAULT_FIRST, nullptr);
    LcUWideString found = Wide("parts/a.tkd");
    EXPECT_EQ(LcOpPlugin::ResolveXRefApp(nullptr, base, &found, 0), LcOpPlugin::eXREF_RESOLVED);
    EXPECT_EQ(s_calls, 0);
    LcUWideString missing = Wide("parts/none.tkd");
    // The search fails first, and the callback's status then replaces the not-found answer the
    // same reference gets without a callback.
    EXPECT_EQ(LcOpPlugin::ResolveXRefApp(nullptr, base, &missing, 0), LcOpPlugin::eXREF_UNRESOLVED);
    EXPECT_EQ(s_calls, 1);

    // The callback alone: asked even for a reference the search would find.
    LcOpPlugin::SetResolveXRefCB(&Callback, LcOpPlugin::eRESOLVE_CALLBACK, nullptr);
    LcUWideString again = Wide("parts/a.tkd");
    EXPECT_EQ(LcOpPlugin::ResolveXRefApp(nullptr, base, &again, 0), LcOpPlugin::eXREF_UNRESOLVED);
    EXPECT_EQ(s_calls, 2);
    // The path put in by the callback reaches the caller even though its status is unresolved.
    EXPECT_EQ(Utf8(again.GetString()), "/from/callback.tkd");
}

TEST_F(ResolveTest, RemoteDocumentsReferencesNeverReachALocalPath)
{
    // This action would ask the callback first for a local document, so the zero count at the end
    // shows that it was passed over here.
    LcOpPlugin::SetResolveXRefCB(&Callback, LcOpPlugin::eRESOLVE_CALLBACK, nullptr);
    LcUWideString base = Wide("http://models.invalid/review/doc.tkf");
    // Three ways to name a local file: an absolute path, a climb through parent folders and a file
    // URL.
    for (const char *ref : {"/etc/passwd", "../../../etc/passwd", "file:///etc/passwd"}) {
        SCOPED_TRACE(ref);
        LcUWideString reference = Wide(ref);
        EXPECT_NE(LcOpPlugin::ResolveXRefApp(nullptr, base, &reference, 0), LcOpPlugin::eXREF_RESOLVED);
        // The reference must also keep its text, so a caller that ignores the status is not handed
        // a rewritten path.
        EXPECT_EQ(Utf8(reference.GetString()), ref);
    }
    EXPECT_EQ(s_calls, 0);
}
